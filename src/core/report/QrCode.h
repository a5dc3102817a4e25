#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

class QPainter;
class QRectF;
class QTextDocument;

// QR codes on the printed page, made with libqrencode: bytes in 8-bit mode,
// error correction level M (a stamp or a fold may spoil 15% of it), the
// smallest version that holds them; drawn as filled squares, so that a
// printer, the preview and a PDF viewer keep every edge sharp.
namespace QrCode {

struct Symbol {
    int size = 0;            // modules on a side
    std::vector<bool> dark;  // row by row
    bool at(int x, int y) const { return dark[size_t(y) * size_t(size) + size_t(x)]; }
};

// Throws Failure when the bytes do not fit a QR code.
Symbol encode(const QByteArray &payload);

// Draws `symbol` filling the square `box`, with its quiet zone of four modules.
void draw(QPainter &painter, const QRectF &box, const Symbol &symbol);

// A report places a QR code with an image whose source is html(payload),
// e.g. <img src="qr:..." width="120" height="120"/>: the source for it.
QString source(const QByteArray &payload);
// Turns every such image of `doc` into its QR code (before it is laid out).
void place(QTextDocument &doc);

} // namespace QrCode
