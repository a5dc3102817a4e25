/*
 * Sorts the arguments in a single pass into modes, flags, toolkit options and plain names, and
 * judges how they combine only afterwards, so an option may stand before or after the names as
 * long as no "--" precedes it. An unknown option, a missing value or two clashing modes end the
 * pass at once; the other refusals wait for the later checks, whose order decides which one is
 * told. Each refusal comes back as a Request, so a caller has to look at its action before its
 * lists.
 */
#include "core/app/CommandLine.h"

#include <QFile>

namespace CommandLine {

namespace {

// The toolkit's own options that a window may be started with (a session
// manager restores a window with -session): handed to it, never read as files.
const QStringList ToolkitWithValue = {
    QStringLiteral("-platform"), QStringLiteral("-platformpluginpath"), QStringLiteral("-platformtheme"),
    QStringLiteral("-plugin"), QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
    QStringLiteral("-qwindowtitle"), QStringLiteral("-session"), QStringLiteral("-display"),
    QStringLiteral("-geometry"), QStringLiteral("-style"), QStringLiteral("-stylesheet")};
// These take no value. One listed among the options with a value would swallow the argument after
// it, and the reverse would leave that value to be read as a file name.
const QStringList ToolkitFlags = {QStringLiteral("-reverse"), QStringLiteral("-widgetcount"), QStringLiteral("-nograb"),
                                  QStringLiteral("-dograb"), QStringLiteral("-sync")};

// Only for the wording of mistakes: parse asks it about the three modes that an option chooses, so
// the empty name is never shown.
const char *nameOf(Action a)
{
    switch (a) {
    case Action::Pdf:
        return "--pdf";
    case Action::Missing:
        return "--faltantes";
    case Action::Fingerprint:
        return "--huella";
    default:
        return "";
    }
}

// Starts from a fresh Request, so no file or toolkit option gathered before the mistake travels
// with it.
Request mistake(const QString &what)
{
    Request r;
    r.action = Action::Mistake;
    r.mistake = what;
    return r;
}

// Judges the name alone, in any capitals ("A.PDF" counts); the disk is not consulted.
bool isPdfName(const QString &name)
{
    return name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

} // namespace

Request parse(const QStringList &arguments)
{
    Request r;
    bool help = false, version = false, optionsEnded = false, whole = false;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // A lone "-" and an empty argument count as names too, and after "--" even "--pdf" does.
        if (optionsEnded || a == QLatin1String("-") || !a.startsWith(QLatin1Char('-'))) {
            positional << a;
            continue;
        }
        // Window here means that this argument chose no mode, which skips the clash check below.
        Action mode = Action::Window;
        if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            help = true;
        } else if (a == QLatin1String("--version")) {
            version = true;
        } else if (a == QLatin1String("--pdf")) {
            mode = Action::Pdf;
        } else if (a == QLatin1String("--faltantes")) {
            mode = Action::Missing;
        } else if (a == QLatin1String("--huella")) {
            mode = Action::Fingerprint;
        } else if (a == QLatin1String("--completa")) {
            whole = true;
        } else if (ToolkitFlags.contains(a)) {
            r.toolkit << a;
        } else if (ToolkitWithValue.contains(a)) {
            // The next argument is taken as the value whatever it looks like: in "-style --pdf"
            // the mode is not set, while "-style" at the very end is a mistake.
            if (i + 1 >= arguments.size())
                return mistake(QStringLiteral("FALTA EL VALOR DE LA OPCION %1").arg(a));
            r.toolkit << a << arguments[++i];
        } else {
            return mistake(QStringLiteral("OPCION DESCONOCIDA: %1").arg(a));
        }
        if (mode != Action::Window) {
            // The same mode twice passes; "--pdf --faltantes" does not. Without this the later
            // mode would silently replace the earlier one.
            if (r.action != Action::Window && r.action != mode)
                return mistake(QStringLiteral("LAS OPCIONES %1 Y %2 NO SE USAN JUNTAS")
                                   .arg(QLatin1String(nameOf(r.action)), QLatin1String(nameOf(mode))));
            r.action = mode;
        }
    }
    // Answered before the combinations are judged, so "--pdf --help" with no file still shows the
    // help. Help wins over version, and the fresh Request drops whatever else was gathered.
    if (help || version) {
        Request asked;
        asked.action = help ? Action::Help : Action::Version;
        return asked;
    }

    // Checked after the pass because --completa may come before --huella.
    if (whole && r.action != Action::Fingerprint)
        return mistake(QStringLiteral("LA OPCION --completa SOLO SE USA CON --huella"));
    r.whole = whole;
    if (r.action == Action::Window) {
        // No name at all is fine here, unlike in the modes below, and the toolkit options stay in
        // the Request.
        if (positional.size() > 1)
            return mistake(QStringLiteral("EL PROGRAMA ABRE UNA SOLA DECLARACION A LA VEZ"));
        r.files = positional;
        return r;
    }
    // Without a window nothing would take these options, so they are refused rather than ignored;
    // only the first is named.
    if (!r.toolkit.isEmpty())
        return mistake(QStringLiteral("LA OPCION %1 ES DE LA VENTANA Y NO SE USA CON %2")
                           .arg(r.toolkit.first(), QLatin1String(nameOf(r.action))));
    if (positional.isEmpty())
        return mistake(QStringLiteral("FALTA EL ARCHIVO DE LA DECLARACION"));
    // These modes write no PDF, so a name ending in ".pdf" is kept as one more declaration.
    if (r.action != Action::Pdf) {
        r.files = positional;
        return r;
    }
    // Each declaration may be followed by the name of its PDF.
    for (const QString &p : positional) {
        // files and pdfs grow together, so one index serves both. "a b c.pdf" gives files {a, b}
        // and pdfs {"", "c.pdf"}; in "a b.pdf c.pdf" the last slot is already filled and c.pdf is
        // refused. The test for no files comes first because last() needs a non-empty list.
        if (isPdfName(p)) {
            if (r.files.isEmpty() || !r.pdfs.last().isEmpty())
                return mistake(QStringLiteral("EL PDF %1 NO SIGUE A UN ARCHIVO DE DECLARACION").arg(p));
            r.pdfs.last() = p;
        } else {
            r.files << p;
            // The empty slot keeps the two lists the same length and marks that a PDF name may
            // still follow.
            r.pdfs << QString();
        }
    }
    return r;
}

// Decodes as QFile does for file names, so that a name from the shell can be given back to QFile
// to open the same file. It needs only argc and argv, no application object.
QStringList arguments(int argc, char **argv)
{
    QStringList list;
    for (int i = 1; i < argc; ++i)
        list << QFile::decodeName(argv[i]);
    return list;
}

QString usage()
{
    return QStringLiteral("Uso: solicitudes [ARCHIVO]\n"
                          "     solicitudes --pdf ARCHIVO [SALIDA.pdf] [ARCHIVO [SALIDA.pdf]]...\n"
                          "     solicitudes --faltantes ARCHIVO...\n"
                          "     solicitudes --huella [--completa] ARCHIVO...\n"
                          "     solicitudes --help | --version\n");
}

// Built on usage(), so the synopsis shown here and the one shown after a mistake cannot differ.
QString help()
{
    return usage()
        + QStringLiteral(
              "\n"
              "Prepara la declaración jurada (D.D.J.J.) para el registro de residuos peligrosos.\n"
              "Sin ARCHIVO abre la declaración del usuario; con ARCHIVO, esa declaración, con la misma\n"
              "revisión al abrirla, las mismas páginas, la impresión y la exportación.\n"
              "\n"
              "Sin ventana (no necesitan una sesión de escritorio):\n"
              "  --pdf ARCHIVO [SALIDA.pdf]  escribe la declaración impresa de cada ARCHIVO en PDF, con las\n"
              "                              páginas, el pie y la huella que imprime el programa; sin SALIDA,\n"
              "                              junto al ARCHIVO con el nombre que propone el programa\n"
              "                              (DDJJ_<ACTIVIDAD>_<CUIT>.pdf)\n"
              "  --faltantes ARCHIVO...      dice qué le falta a cada declaración, o que está completa\n"
              "  --huella ARCHIVO...         muestra la huella de cada declaración, la que se imprime\n"
              "                              (32 cifras en grupos de cuatro)\n"
              "  --huella --completa ARCHIVO...\n"
              "                              muestra la huella completa (las 64 cifras del SHA-256),\n"
              "                              la que lleva el código QR de la última hoja\n"
              "  --help                      muestra esta ayuda\n"
              "  --version                   muestra la versión\n"
              "  --                          lo que sigue son nombres de archivo\n"
              "\n"
              "Los archivos solo se leen: nada cambia en ellos ni en su carpeta, salvo el PDF pedido.\n"
              "\n"
              "Estado de salida: 0 si cada archivo se leyó (y, con --faltantes, está completo);\n"
              "1 si a una declaración le falta algo; 2 si un archivo no se pudo leer o su PDF no se\n"
              "pudo escribir, o si la orden tiene un error. --huella termina con 1 cuando un archivo\n"
              "no se pudo leer.\n");
}

// The version macro has to be a string literal, since it is joined to its neighbours at compile
// time.
QString version()
{
    return QStringLiteral("solicitudes " SOLICITUDES_VERSION "\n");
}

} // namespace CommandLine
