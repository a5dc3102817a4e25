#pragma once
// The text of a PDF as printed, line by line, blanks included: pdftotext
// gives each word with its box; words on one line are joined by as many
// blanks as fit the gap between them (a blank of the report font is 0.273
// times the height of its word boxes), so runs of blanks are seen.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

// The words of a PDF as printed: pdftotext gives each with its box.
struct PrintedWord {
    int page;
    double x0, y0, x1, y1;
    QString text;
    // Blanks to the next word on the same line (a blank of the report font is
    // 0.273 times the height of its word boxes), -1 at the end of a line.
    int blanksAfter = -1;
    bool startsLine = false;
};

inline QList<PrintedWord> printedWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                          QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression item(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>)re"));
    QList<PrintedWord> words;
    int page = 0;
    for (auto it = item.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QTextDocument unescape;
        unescape.setHtml(m.captured(5));
        words << PrintedWord{page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                             m.captured(4).toDouble(), unescape.toPlainText()};
    }
    const auto sameLine = [](const PrintedWord &a, const PrintedWord &b) { return a.page == b.page && std::abs(a.y0 - b.y0) <= 1.0; };
    std::stable_sort(words.begin(), words.end(), [&](const PrintedWord &a, const PrintedWord &b) {
        if (!sameLine(a, b))
            return a.page != b.page ? a.page < b.page : a.y0 < b.y0;
        return a.x0 < b.x0;
    });
    // pdftotext ends a word at a break opportunity without width (after the
    // punctuation of a long address); on paper the two parts are one word.
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        if (sameLine(words[i], words[i + 1]) && words[i + 1].x0 - words[i].x1 < 0.05 * (words[i].y1 - words[i].y0)) {
            words[i].text += words[i + 1].text;
            words[i].x1 = words[i + 1].x1;
            words.removeAt(i + 1);
            --i;
        }
    }
    for (qsizetype i = 0; i < words.size(); ++i) {
        words[i].startsLine = i == 0 || !sameLine(words[i - 1], words[i]);
        if (i + 1 < words.size() && sameLine(words[i], words[i + 1]))
            words[i].blanksAfter = std::max(1, int(std::lround((words[i + 1].x0 - words[i].x1) / (0.273 * (words[i].y1 - words[i].y0)))));
    }
    return words;
}

// The PDF's lines as printed, blanks included.
inline QStringList printedLines(const QList<PrintedWord> &words)
{
    QStringList lines;
    for (const PrintedWord &w : words) {
        if (w.startsLine)
            lines << QString();
        lines.last() += w.text + (w.blanksAfter > 0 ? QString(w.blanksAfter, QLatin1Char(' ')) : QString());
    }
    return lines;
}

// Whether `value` is printed exactly: character by character, with exactly
// its runs of blanks between words on a line. Where the cell wraps, the value
// goes on at the cell's left edge on one of the next lines, after the run of
// blanks it was broken at or inside a word too long for the cell.
// Blanks at either end of a value do not show on paper and are not compared.
inline bool printedExactly(const QList<PrintedWord> &words, const QString &value)
{
    const QString v = value.trimmed() == value ? value : QString(value).remove(QRegularExpression(QStringLiteral("^ +| +$")));
    if (v.isEmpty())
        return false;
    const auto wrapped = [&](qsizetype w, qsizetype start) -> qsizetype {
        const double height = words[w].y1 - words[w].y0;
        for (qsizetype n = w + 1; n < words.size() && words[n].page == words[w].page && words[n].y0 < words[w].y0 + 3 * height; ++n)
            if (words[n].y0 > words[w].y0 + 1.0 && std::abs(words[n].x0 - words[start].x0) < 1.5)
                return n;
        // A row that runs onto the next page goes on at the same left edge there.
        bool lastOnPage = true;
        for (qsizetype n = w + 1; n < words.size() && words[n].page == words[w].page; ++n)
            lastOnPage = lastOnPage && words[n].y0 <= words[w].y0 + 1.0;
        if (!lastOnPage)
            return -1;
        for (qsizetype n = w + 1; n < words.size() && words[n].page <= words[w].page + 1; ++n)
            if (words[n].page == words[w].page + 1 && std::abs(words[n].x0 - words[start].x0) < 1.5)
                return n;
        return -1;
    };
    for (qsizetype start = 0; start < words.size(); ++start) {
        qsizetype w = start, i = 0, pos = 0;
        bool ok = true;
        while (ok && pos < v.size()) {
            const QString &t = words[w].text;
            if (i < t.size()) {
                ok = t[i] == v[pos];
                ++i;
                ++pos;
                continue;
            }
            qsizetype run = 0;
            while (pos + run < v.size() && v[pos + run] == QLatin1Char(' '))
                ++run;
            if (run > 0 && words[w].blanksAfter == run && w + 1 < words.size()) {
                w = w + 1;
            } else if ((w = wrapped(w, start)) >= 0) {
            } else {
                ok = false;
                break;
            }
            i = 0;
            pos += run;
        }
        if (ok && pos == v.size() && i == words[w].text.size())
            return true;
    }
    return false;
}
