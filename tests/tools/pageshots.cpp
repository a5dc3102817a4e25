// Opens pages of the program on a fresh copy of the delivered database and
// saves what the screen shows, one PNG per page: for looking at the pages as
// a user would (run it under Xvfb for a real screen), and for the README.
//
//   pageshots [--sample] [--print TEMPLATE] OUTDIR [PAGE...]
//
// All pages of the three sequences by default. --sample fills a small
// declaration of each kind first (tests/tools/sample.sql); --print also
// writes TEMPLATE (e.g. OPERADOR.RPT) as OUTDIR/<template>.pdf.
#include "app/Application.h"
#include "app/Kinds.h"
#include "app/Messages.h"
#include "app/Navigation.h"
#include "app/Page.h"
#include "report/ReportDocument.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool sample = args.removeAll(QStringLiteral("--sample")) > 0;
    QString print;
    if (const int i = args.indexOf(QStringLiteral("--print")); i >= 0 && i + 1 < args.size()) {
        print = args.at(i + 1);
        args.remove(i, 2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: pageshots [--sample] [--print TEMPLATE] OUTDIR [PAGE...]\n");
        return 2;
    }
    const QDir out(args.first());
    QDir().mkpath(out.path());
    QStringList pages = args.mid(1);
    if (pages.isEmpty())
        for (const QString &p : Navigation::pageNames())
            if (p != QLatin1String("frmImpresion") && p != QLatin1String("frmExportarDb"))
                pages << p;

    TestProgramDir dir;
    if (sample) {
        QFile sql(QStringLiteral(SOLICITUDES_SOURCE_DIR "/tests/tools/sample.sql"));
        if (!sql.open(QIODevice::ReadOnly))
            return 1;
        const QStringList statements = QString::fromUtf8(sql.readAll()).split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
        for (const QString &st : statements) {
            QString statement;
            for (const QString &line : st.split(QLatin1Char('\n')))
                if (!line.trimmed().startsWith(QLatin1String("--")))
                    statement += line + QLatin1Char('\n');
            if (!statement.trimmed().isEmpty() && !execOn(dir.databasePath(), statement))
                return 1;
        }
    }
    // No one answers boxes here: each is printed and taken as OK / No.
    Messages::setHandler([](const Messages::Box &b) {
        std::fprintf(stderr, "box: [%s] %s\n", qPrintable(b.title), qPrintable(b.text));
        return b.buttons == Messages::Buttons::YesNo ? Messages::Answer::No : Messages::Answer::Ok;
    });
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (const QString &name : pages) {
        Page *page = Navigation::show(name);
        if (!page) {
            std::fprintf(stderr, "no page %s\n", qPrintable(name));
            continue;
        }
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        const QRect frame = page->frameGeometry();
        const bool fits = QRect(QPoint(0, 0), screen).contains(frame);
        std::printf("%s: %dx%d at %d,%d on %dx%d%s\n", qPrintable(name), frame.width(), frame.height(), frame.x(),
                    frame.y(), screen.width(), screen.height(), fits ? "" : "  DOES NOT FIT");
        page->grab().save(out.filePath(name + QStringLiteral(".png")));
        page->close();
        processDeletes();
    }
    if (!print.isEmpty()) {
        // The sample holds every kind's pages; the declaration printed is of
        // the template's kind.
        for (const Kinds::Kind &k : Kinds::all())
            if (sample && k.report == print)
                execOn(dir.databasePath(), QStringLiteral("UPDATE SOL_GENERAL SET CODIGO = ?"), {k.code});
        try {
            ReportDocument::fromTemplate(dir.path() + QLatin1Char('/') + print, dir.databasePath())
                ->writePdf(out.filePath(print + QStringLiteral(".pdf")));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(print), e.what());
            return 1;
        }
    }
    return 0;
}
