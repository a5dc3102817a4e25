/*
 * Fills a kind's template from the database and lays it out as a document with the fingerprint in
 * its footer. print() first gathers what the pages depend on (the kind, the items lacking, the
 * digest, the stored CUIT) and puts part of it in the reader; the header is then rendered at once,
 * while body and trailer are closures over that same reader. writeMissing() is the one writer of
 * the list of what is missing, whether the template places it, the trailer adds it or
 * missingHtml() collects it as text.
 */
#include "core/declaration/Declaration.h"
#include "core/app/Kinds.h"
#include "core/db/Database.h"
#include "core/Failure.h"
#include "core/declaration/Completeness.h"
#include "core/declaration/Fingerprint.h"
#include "core/report/ReportTemplate.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

namespace Declaration {

namespace {

// Matches the file name alone, in any capitals and whatever its folder. Empty for a template that
// is no kind's report; print() then sets no code and names the PDF after the template.
QString kindOfTemplate(const QString &templatePath)
{
    const QString name = QFileInfo(templatePath).fileName();
    for (const Kinds::Kind &k : Kinds::all())
        if (k.report.compare(name, Qt::CaseInsensitive) == 0)
            return k.name;
    return {};
}

// The proposed file name goes without the CUIT when it cannot be read.
QString storedCuit(sqlite3 *db)
{
    try {
        // The same row Completeness checks, the first by rowid, so the CUIT in the code and file
        // name is the one the checklist speaks of.
        Database::Statement q(db, QStringLiteral("SELECT CUIT FROM SOL_GENERAL ORDER BY rowid LIMIT 1"), QString(),
                              Database::Statement::Once);
        if (q.next())
            return q.value(0).toString();
    } catch (const Failure &) {
    }
    return {};
}

QString proposedFileName(const QString &name, const QString &storedCuit)
{
    QString cuit;
    // Keeps ASCII letters and digits only, so no separator or slash from the stored text gets into
    // a file name: "30-71234567-1" gives DDJJ_GENERADOR_30712345671.pdf, and an empty CUIT gives
    // DDJJ_GENERADOR.pdf.
    for (const QChar c : storedCuit)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            cuit += c;
    QStringList parts = {QStringLiteral("DDJJ"), name};
    if (!cuit.isEmpty())
        parts << cuit;
    return parts.join(QLatin1Char('_')) + QStringLiteral(".pdf");
}

// What the file holds and the paper does not show, before what it lacks:
// what only a change from outside makes, then the rows of the other kinds.
QString hiddenHtml(const QStringList &hidden, const QStringList &otherKinds)
{
    if (hidden.isEmpty() && otherKinds.isEmpty())
        return {};
    const auto lines = [](const QStringList &said) {
        QString out;
        for (const QString &h : said)
            out += QStringLiteral("<p><b>%1.</b></p>\n").arg(h.toHtmlEscaped());
        return out;
    };
    QString html = QStringLiteral("<h2>LO QUE EL ARCHIVO TIENE Y NO SE IMPRIME</h2>\n");
    if (!hidden.isEmpty())
        html += lines(hidden)
                + QStringLiteral("<p>El programa no hace esto: el archivo se cambió fuera de él, y esta declaración "
                                 "impresa no muestra todo lo que tiene.</p>\n");
    if (!otherKinds.isEmpty())
        html += lines(otherKinds)
                + QStringLiteral("<p>Son de una actividad que no es la declarada: quedan, por ejemplo, si se cambió la "
                                 "actividad en la página de la empresa.</p>\n");
    return html;
}

} // namespace

// External linkage in spite of const, because the header declares both extern.
const QString MissingHeading = QStringLiteral("DECLARACIÓN INCOMPLETA");
const QString DraftMark = QStringLiteral("BORRADOR — DECLARACIÓN INCOMPLETA");

// `poll` answers true to go on and the reader's callback true to stop, hence the negation below;
// without a poll the reader gets an empty function.
std::unique_ptr<ReportDocument> print(const QString &templatePath, const QString &databasePath,
                                      const ReportDocument::Poll &poll)
{
    const Report::Template tpl = Report::Template::load(templatePath);
    sqlite3 *db = Database::connection(databasePath);
    // The rows of the lists are read as their pages are laid out.
    Report::Reader reader(tpl, db, poll ? [&poll] { return !poll(); } : std::function<bool()>());
    reader.printedAt = QDateTime::currentDateTime();

    const QString kind = kindOfTemplate(templatePath);
    // Worked out before any layout, since the header of every page depends on whether the list is
    // empty.
    const QList<Completeness::Item> missing = Completeness::missing(db, kind);
    const QStringList otherKinds = Completeness::otherKinds(db, kind);
    reader.missing = [&](Report::Output &out) { writeMissing(out, missing, otherKinds); };
    // Reads the file by its path over a connection of its own, not over `db`.
    const QByteArray digest = Fingerprint::digest(databasePath);
    const QString cuit = storedCuit(db);
    if (!kind.isEmpty())
        reader.code = codePayload(kind, cuit, digest);
    ReportDocument::Content content;
    // A draft says so on every page, and lists what it lacks where the
    // template puts it.
    content.header = (missing.isEmpty() ? QString() : draftMarkHtml()) + Report::renderHeader(tpl, reader);
    // Body and trailer refer to locals of print(), so they may only be called before it returns.
    content.body = [&](Report::Output &out) { Report::renderBody(tpl, reader, out); };
    // A template without their places gets the list and the code at its end,
    // the code last.
    content.trailer = [&](Report::Output &out) {
        // Both flags are tested when the trailer is written, not here, because the body has not
        // been rendered yet at this point.
        if (!reader.missingPlaced)
            writeMissing(out, missing, otherKinds);
        if (!reader.codePlaced)
            out.text(Report::codeImage(reader.code));
    };
    const QString title = QFileInfo(templatePath).completeBaseName();
    auto doc = std::make_unique<ReportDocument>(content, title,
                                                QStringLiteral("Huella de la declaración: ") + Fingerprint::shown(digest), poll);
    doc->setProposedFileName(proposedFileName(kind.isEmpty() ? title : kind, cuit));
    return doc;
}

// The limit of 20 counts characters before encoding, so the encoded CUIT can be longer. Dots are
// encoded too ("30.7" gives "30%2E7"), so a literal "..." can only be the mark of a cut. The kind
// goes in as it is and must hold no ";".
QByteArray codePayload(const QString &kind, const QString &cuit, const QByteArray &digest)
{
    constexpr int Longest = 20;
    QByteArray c = cuit.left(Longest).toUtf8().toPercentEncoding("-", "._~");
    if (cuit.size() > Longest)
        c += "...";
    return "DDJJ;" + kind.toUtf8() + ';' + c + ';' + Fingerprint::whole(digest).toLatin1();
}

QString draftMarkHtml()
{
    return QStringLiteral("<p align=\"center\" style=\"margin-top: 0px; margin-bottom: 3px\"><b>%1</b></p>\n").arg(DraftMark);
}

// Splits the items, keeping their order: hidden ones become sentences without their page, the
// others rows of the table. With nothing to say it writes nothing, not even the closing break.
void writeMissing(Report::Output &out, const QList<Completeness::Item> &items, const QStringList &otherKinds)
{
    QStringList hidden;
    QList<Completeness::Item> missing;
    for (const Completeness::Item &item : items) {
        if (item.hidden)
            hidden << item.what;
        else
            missing << item;
    }
    if (hidden.isEmpty() && otherKinds.isEmpty() && missing.isEmpty())
        return;
    out.text(hiddenHtml(hidden, otherKinds));
    if (!missing.isEmpty()) {
        out.text(QStringLiteral("<h2>%1</h2>\n"
                                "<p>Esta declaración es un borrador: no está completa hasta que tenga lo siguiente.</p>\n"
                                "<table width=\"100%\" cellspacing=\"1\" cellpadding=\"3\" bgcolor=\"#000000\">\n"
                                "<thead><tr><th width=\"60%\" align=\"left\">FALTA</th>"
                                "<th width=\"40%\" align=\"left\">SE CARGA EN</th></tr></thead>\n")
                     .arg(MissingHeading));
        // One row for each, as the rows of a list are written.
        out.rowsBegin();
        for (const Completeness::Item &item : missing) {
            // An item's text can quote a name or CUIT stored in the file, so it is escaped; giving
            // both values to one arg() call keeps a "%2" inside the first from being replaced by
            // the second.
            out.text(QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n").arg(item.what.toHtmlEscaped(), item.page.toHtmlEscaped()));
            out.recordEnd();
        }
        out.text(QStringLiteral("</table>\n"));
    }
    // Apart from what follows it (the registry's box).
    out.text(QStringLiteral("<br/>\n"));
}

QString missingHtml(const QList<Completeness::Item> &missing, const QStringList &otherKinds)
{
    Report::HtmlText html;
    writeMissing(html, missing, otherKinds);
    return html.html;
}

} // namespace Declaration
