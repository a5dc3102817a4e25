/*
 * Paints QR codes inside a QTextDocument as custom inline objects. source() carries the payload in
 * an image's name; place() finds those images, encodes each distinct payload and retags the image
 * with an object type served by Handler, which the layout then asks for size and drawing. The
 * symbols sit in Handler's hash, keyed by the payload bytes that each format also holds. place()
 * must therefore run once the HTML is in the document and before it is laid out.
 */
#include "core/report/QrCode.h"
#include "core/Failure.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextFragment>
#include <QTextObjectInterface>

#include <cerrno>
#include <qrencode.h>

namespace QrCode {

namespace {

constexpr int QuietZone = 4;
const QString Scheme = QStringLiteral("qr:");
constexpr int ObjectType = QTextFormat::UserObject + 71;
constexpr int PayloadProperty = QTextFormat::UserProperty + 71;

// Draws the QR codes of a document, sized as their images were.
class Handler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &format) override
    {
        // Width and height are those of the image tag, which place() leaves in the format; a
        // dimension not given there counts as 0.
        const QTextImageFormat image = format.toImageFormat();
        return {image.width(), image.height()};
    }
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format) override
    {
        const auto symbol = symbols.constFind(format.property(PayloadProperty).toByteArray());
        if (symbol != symbols.constEnd())
            draw(*painter, rect, *symbol);
    }
    // Encoded when placed: nothing can fail while a page is painted.
    QHash<QByteArray, Symbol> symbols;
};

} // namespace

Symbol encode(const QByteArray &payload)
{
    // Cleared first, so that an ERANGE left by an earlier call cannot pick the wrong message
    // below.
    errno = 0;
    QRcode *code = QRcode_encodeData(int(payload.size()), reinterpret_cast<const unsigned char *>(payload.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code)
        throw Failure(errno == ERANGE ? QStringLiteral("LOS DATOS DEL CODIGO QR NO CABEN EN UN CODIGO QR")
                                      : QStringLiteral("NO SE PUDO HACER EL CODIGO QR"));
    Symbol s;
    s.size = code->width;
    s.dark.resize(size_t(s.size) * size_t(s.size));
    // Only the lowest bit tells dark from light; libqrencode uses the others to mark a module's
    // role.
    for (size_t i = 0; i < s.dark.size(); ++i)
        s.dark[i] = code->data[i] & 1;
    QRcode_free(code);
    return s;
}

void draw(QPainter &painter, const QRectF &box, const Symbol &symbol)
{
    // A symbol of 21 modules in a 120 by 120 box gets 120 / (21 + 8), about 4.14 units a module,
    // and starts about 16.6 units in.
    const double module = std::min(box.width(), box.height()) / (symbol.size + 2 * QuietZone);
    const QPointF origin = box.topLeft() + QPointF(QuietZone * module, QuietZone * module);
    // One shape of every dark module, each row's runs as one rectangle, none
    // overlapping another: filled at once, so no seam shows between
    // neighbours, however it is scaled.
    QPainterPath dark;
    for (int y = 0; y < symbol.size; ++y) {
        for (int x = 0; x < symbol.size;) {
            if (!symbol.at(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < symbol.size && symbol.at(end, y))
                ++end;
            dark.addRect(QRectF(origin.x() + x * module, origin.y() + y * module, (end - x) * module, module));
            x = end;
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(box, Qt::white);
    painter.fillPath(dark, Qt::black);
    painter.restore();
}

QString source(const QByteArray &payload)
{
    // Percent-encoding leaves only ASCII, so any byte survives the trip through the HTML
    // attribute: 0xFF travels as %FF.
    return Scheme + QString::fromLatin1(payload.toPercentEncoding());
}

void place(QTextDocument &doc)
{
    struct Found {
        int from, to;
        QTextImageFormat format;
    };
    // Collected first and changed afterwards, since setting formats can split or join the
    // fragments being walked.
    QList<Found> found;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat format = f.charFormat();
            if (format.isImageFormat() && format.toImageFormat().name().startsWith(Scheme))
                found.append({f.position(), f.position() + f.length(), format.toImageFormat()});
        }
    }
    if (found.isEmpty())
        return;
    // Owned by the document, so the handler lives as long as the layout that calls it.
    auto *handler = new Handler(&doc);
    doc.documentLayout()->registerHandler(ObjectType, handler);
    for (const Found &f : found) {
        QTextImageFormat qr = f.format;
        const QByteArray payload = QByteArray::fromPercentEncoding(qr.name().mid(Scheme.size()).toLatin1());
        // Repeated payloads share one symbol; one that does not fit throws here, before painting.
        if (!handler->symbols.contains(payload))
            handler->symbols.insert(payload, encode(payload));
        qr.setObjectType(ObjectType);
        qr.setProperty(PayloadProperty, payload);
        // Formats are changed in place: the text keeps its positions.
        QTextCursor cursor(&doc);
        cursor.setPosition(f.from);
        cursor.setPosition(f.to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(qr);
    }
}

} // namespace QrCode

#include "QrCode.moc"
