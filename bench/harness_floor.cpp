// The floor of printing a long list: the administrators (ADMINIST) of a
// declaration, read row by row, each cell's text shaped in the report's font
// and broken into lines at its column's width (the template's widths), and
// drawn page by page into a PDF file with the cells' rules, a header and a
// footer, nothing kept from one row or page to the next: what printing the
// same rows costs without any document.
//
//   harness_floor <database> <pdf>
#include "core/report/ReportDocument.h"

#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <cstdio>
#include <sqlite3.h>

namespace {

double mm(double millimetres)
{
    return millimetres / 25.4 * ReportDocument::LayoutDpi;
}

// Lays `layout` out in lines of `width`; returns its height.
double lay(QTextLayout &layout, double width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

void draw(QPainter &p, const QString &text, const QFont &font, double width, QPointF at)
{
    QTextLayout layout(text, font);
    lay(layout, width);
    for (const QGlyphRun &run : layout.glyphRuns())
        p.drawGlyphRun(at, run);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: harness_floor <database> <pdf>\n", stderr);
        return 64;
    }
    sqlite3 *db = nullptr;
    sqlite3_stmt *rows = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, "SELECT NOMBRE, TIPDOC, NRODOC, CUIT2, CARGO FROM ADMINIST ORDER BY rowid", -1, &rows,
                              nullptr)
               != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", argv[1], sqlite3_errmsg(db));
        return 1;
    }
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    QPdfWriter writer(&file);
    writer.setResolution(ReportDocument::LayoutDpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&writer);
    const QFont font = ReportDocument::font(ReportDocument::BodyPoints);
    const QFont small = ReportDocument::font(ReportDocument::FooterPoints);
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const double left = mm(20), width = mm(a4.width()) - 2 * left;
    const double top = mm(12) + 30, bottom = mm(a4.height()) - mm(12) - 20;
    const double percent[] = {6, 34, 12, 14, 16, 18};
    int page = 1, row = 0;
    double y = top;
    const auto frame = [&] {
        draw(p, QStringLiteral("QUIMICA DEL SUR S.A. - CUIT 30712345678          DECLARACIÓN JURADA - GENERADOR"), small,
             width, QPointF(left, mm(12)));
        draw(p, QStringLiteral("Huella de la declaración: 0000-0000-0000-0000          Página %1").arg(page), small, width,
             QPointF(left, bottom + 6));
    };
    frame();
    while (sqlite3_step(rows) == SQLITE_ROW) {
        QString texts[6] = {QString::number(++row)};
        for (int c = 0; c < 5; ++c)
            texts[c + 1] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(rows, c)));
        QTextLayout cells[6];
        double height = 0;
        for (int c = 0; c < 6; ++c) {
            cells[c].setText(texts[c]);
            cells[c].setFont(font);
            height = std::max(height, lay(cells[c], width * percent[c] / 100 - 6));
        }
        height += 7;
        if (y + height > bottom) {
            writer.newPage();
            ++page;
            y = top;
            frame();
        }
        double x = left;
        for (int c = 0; c < 6; ++c) {
            const double w = width * percent[c] / 100;
            for (const QGlyphRun &run : cells[c].glyphRuns())
                p.drawGlyphRun(QPointF(x + 3, y + 3), run);
            p.drawRect(QRectF(x, y, w, height));
            x += w;
        }
        y += height;
    }
    p.end();
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return file.error() == QFile::NoError ? 0 : 3;
}
