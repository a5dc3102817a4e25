#pragma once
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
// template is one kind's report, the list of what the declaration lacks (when
// it lacks something) and the QR code for the office where the template puts
// them ({{@FALTANTES}}, {{@QR}}), or else at its end. Its proposed file name is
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

// The heading of the list of what is missing, and its HTML for `missing`
// (what, where) pairs; empty when nothing is missing.
extern const QString MissingHeading;
QString missingHtml(const QList<QPair<QString, QString>> &missing);

} // namespace Declaration
