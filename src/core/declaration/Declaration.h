#pragma once
#include "core/declaration/Completeness.h"
#include "core/report/ReportDocument.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>

// The printed declaration, put together: a kind's template filled from the
// database, the list of what the declaration still lacks at its end, its
// fingerprint in every page's footer, and the name a PDF of it is proposed
// under. Laying out, cutting, painting and writing the pages are
// ReportDocument's.
namespace Declaration {

// The template at `templatePath` filled from the database at `databasePath`
// and laid out, with the declaration's fingerprint in the footer and, when the
// template is one kind's report and the declaration lacks something, the
// draft's mark at the top of every page and the list of what it lacks at its
// end. Its proposed file name is
// "DDJJ_OPERADOR_30712345678.pdf": the template's kind (or, for another
// template, its name) and the stored CUIT's letters and digits. Throws
// Failure or Failure, or Cancelled when `poll` said so.
std::unique_ptr<ReportDocument> print(const QString &templatePath, const QString &databasePath,
                                      const ReportDocument::Poll &poll = {});

// The heading of the list of what is missing, and its HTML (nothing when
// nothing is missing), written to `out` or as one text.
extern const QString MissingHeading;
void writeMissing(Report::Output &out, const QList<Completeness::Item> &missing);
QString missingHtml(const QList<Completeness::Item> &missing);
// What every page's header of a draft says first, and its HTML.
extern const QString DraftMark;
QString draftMarkHtml();

} // namespace Declaration
