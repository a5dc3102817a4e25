#pragma once
#include "core/declaration/Completeness.h"
#include "core/report/ReportDocument.h"

#include <QList>
#include <QString>
#include <memory>

// The printed declaration, put together: a kind's template filled from the
// database, the list of what the declaration still lacks, its
// fingerprint in every page's footer, and the name a PDF of it is proposed
// under. Laying out, cutting, painting and writing the pages are
// ReportDocument's.
namespace Declaration {

// The template at `templatePath` filled from the database at `databasePath`
// and laid out, with the declaration's fingerprint in the footer and, when the
// template is one kind's report, the list of what the declaration lacks (when
// it lacks something; then also the draft's mark at the top of every page)
// and the QR code for the office where the template puts them ({{@FALTANTES}},
// {{@QR}}), or else at its end. Its proposed file name is
// "DDJJ_OPERADOR_30712345678.pdf": the template's kind (or, for another
// template, its name) and the stored CUIT's letters and digits. Throws
// Failure (the template, the file, the layout), or Cancelled when `poll` said so.
std::unique_ptr<ReportDocument> print(const QString &templatePath, const QString &databasePath,
                                      const ReportDocument::Poll &poll = {});

// What the QR code on the declaration's last page holds, in UTF-8:
// "DDJJ;GENERADOR;30712345671;" and the whole fingerprint, 64 hexadecimal
// digits in capitals (Fingerprint::whole). The CUIT is the stored one, every
// character but ASCII letters, digits and "-" percent-encoded (RFC 3986, so no ";"
// stands in it), and one longer than 20 characters cut there and ended
// with "..."; empty when none is stored.
QByteArray codePayload(const QString &kind, const QString &cuit, const QByteArray &digest);

// The heading of the list of what is missing, and the list's HTML for the
// checklist's `items` (what the file holds and the paper does not show
// first, then the rows of the kinds not declared, Completeness::otherKinds;
// nothing when there is none of them), written to `out` or as one text.
extern const QString MissingHeading;
void writeMissing(Report::Output &out, const QList<Completeness::Item> &items, const QStringList &otherKinds = {});
QString missingHtml(const QList<Completeness::Item> &items, const QStringList &otherKinds = {});
// What every page's header of a draft says first, and its HTML.
extern const QString DraftMark;
QString draftMarkHtml();

} // namespace Declaration
