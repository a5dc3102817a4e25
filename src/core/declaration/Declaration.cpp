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
    for (const QChar c : storedCuit)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            cuit += c;
    QStringList parts = {QStringLiteral("DDJJ"), name};
    if (!cuit.isEmpty())
        parts << cuit;
    return parts.join(QLatin1Char('_')) + QStringLiteral(".pdf");
}

} // namespace

const QString MissingHeading = QStringLiteral("DECLARACIÓN INCOMPLETA");
const QString DraftMark = QStringLiteral("BORRADOR — DECLARACIÓN INCOMPLETA");

std::unique_ptr<ReportDocument> print(const QString &templatePath, const QString &databasePath,
                                      const ReportDocument::Poll &poll)
{
    const Report::Template tpl = Report::Template::load(templatePath);
    sqlite3 *db = Database::connection(databasePath);
    // The rows of the lists are read as their pages are laid out.
    Report::Reader reader(tpl, db, poll ? [&poll] { return !poll(); } : std::function<bool()>());
    reader.printedAt = QDateTime::currentDateTime();

    const QString kind = kindOfTemplate(templatePath);
    const QList<Completeness::Item> missing = Completeness::missing(db, kind);
    ReportDocument::Content content;
    // A draft says so on every page, and lists at its end what it lacks.
    content.header = (missing.isEmpty() ? QString() : draftMarkHtml()) + Report::renderHeader(tpl, reader);
    content.body = [&](Report::Output &out) { Report::renderBody(tpl, reader, out); };
    content.trailer = [&](Report::Output &out) { writeMissing(out, missing); };
    const QString fingerprint = Fingerprint::of(databasePath);
    const QString title = QFileInfo(templatePath).completeBaseName();
    auto doc = std::make_unique<ReportDocument>(content, title, QStringLiteral("Huella de la declaración: ") + fingerprint,
                                                poll);
    doc->setProposedFileName(proposedFileName(kind.isEmpty() ? title : kind, storedCuit(db)));
    return doc;
}

QString draftMarkHtml()
{
    return QStringLiteral("<p align=\"center\" style=\"margin-top: 0px; margin-bottom: 3px\"><b>%1</b></p>\n").arg(DraftMark);
}

void writeMissing(Report::Output &out, const QList<Completeness::Item> &missing)
{
    if (missing.isEmpty())
        return;
    out.text(QStringLiteral("<h2>%1</h2>\n"
                            "<p>Esta declaración es un borrador: no está completa hasta que tenga lo siguiente.</p>\n"
                            "<table width=\"100%\" cellspacing=\"1\" cellpadding=\"3\" bgcolor=\"#000000\">\n"
                            "<thead><tr><th width=\"60%\" align=\"left\">FALTA</th>"
                            "<th width=\"40%\" align=\"left\">SE CARGA EN</th></tr></thead>\n")
                 .arg(MissingHeading));
    // One row for each, as the rows of a list are written.
    out.rowsBegin();
    for (const Completeness::Item &item : missing) {
        out.text(QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n").arg(item.what.toHtmlEscaped(), item.page.toHtmlEscaped()));
        out.recordEnd();
    }
    out.text(QStringLiteral("</table>\n"));
}

QString missingHtml(const QList<Completeness::Item> &missing)
{
    Report::HtmlText html;
    writeMissing(html, missing);
    return html.html;
}

} // namespace Declaration
