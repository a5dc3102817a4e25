/*
 * Reads the Markdown guide into entries that are looked up by key, and does the text work of its
 * search. parse() goes through the lines once, opening an entry at each heading and tying a key
 * line to the heading just above it; program() does this for the built-in guide on first use and
 * shares the result read-only. For the search, query() folds and bounds what was typed, and
 * places() looks for those words in a text that must have been folded with foldedChars() as well.
 */
#include "gui/help/Guide.h"

#include <QFile>
#include <QSet>
#include <QTextDocument>

#include <algorithm>

namespace Guide {

namespace {

// "## Title": the level and the title, or level 0.
int headingLevel(const QString &line, QString *title)
{
    int level = 0;
    while (level < line.size() && line.at(level) == QLatin1Char('#'))
        ++level;
    // A blank must follow the marks, so "#5" and a bare "##" are text. The title is written only
    // when a level is returned.
    if (level == 0 || level > 6 || level >= line.size() || !line.at(level).isSpace())
        return 0;
    *title = line.mid(level).trimmed();
    return level;
}

// "<!-- Form1.Text4 -->": the key, or an empty text.
QString keyIn(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1String("<!--")) || !t.endsWith(QLatin1String("-->")))
        return {};
    // The 7 is the four characters of the opening mark plus the three of the closing one: "<!--
    // Form1 -->" has 14, so 7 are taken, " Form1 ".
    const QString key = t.mid(4, t.size() - 7).trimmed();
    // Any other comment, such as one with blanks between words, gives no key and stays in the
    // guide as ordinary text.
    if (key.isEmpty() || key.count(QLatin1Char('.')) > 1 || key.startsWith(QLatin1Char('.'))
        || key.endsWith(QLatin1Char('.')))
        return {};
    for (const QChar c : key)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_') && c != QLatin1Char('.'))
            return {};
    return key;
}

QString pageOf(const QString &key)
{
    return key.section(QLatin1Char('.'), 0, 0);
}

} // namespace

const Entry *Document::find(const QString &key) const
{
    const int i = indexOf(key);
    return i < 0 ? nullptr : &entries.at(i);
}

// An empty key finds nothing, although keyless headings store one. Of a repeated key the first
// entry wins.
int Document::indexOf(const QString &key) const
{
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).key == key)
            return i;
    return -1;
}

Document parse(const QString &markdown)
{
    Document d;
    QStringList kept;
    QStringList body;
    // The headings that enclose the current one, outermost first.
    QList<int> open;
    bool keyAllowed = false;
    QSet<QString> keys;
    // Gives the lines gathered so far to the last entry. Text before the first heading belongs to
    // no entry and is dropped here, but stays in the whole markdown.
    auto closeBody = [&] {
        if (!d.entries.isEmpty())
            d.entries.last().body = body.join(QLatin1Char('\n')).trimmed();
        body.clear();
    };
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (const QString key = keyIn(line); !key.isEmpty()) {
            // True only while nothing but blank lines has followed a heading, which also
            // guarantees that entries.last() exists below.
            if (!keyAllowed) {
                d.problems << QStringLiteral("clave %1 sin título encima").arg(key);
                continue;
            }
            Entry &e = d.entries.last();
            e.key = key;
            if (keys.contains(key))
                d.problems << QStringLiteral("clave %1 repetida").arg(e.key);
            else
                keys.insert(key);
            if (e.key.contains(QLatin1Char('.'))) {
                // A box: its page is an enclosing heading; the keyless
                // headings between them are its groups.
                const QString page = pageOf(e.key);
                // The last open heading is the box itself, so the walk starts one before it. With
                // Form1 at level 2, a keyless group at 3 and Form1.Text4 at 4, it notes the group
                // and then stops at the page.
                for (int i = open.size() - 2; i >= 0; --i) {
                    const Entry &up = d.entries.at(open.at(i));
                    if (up.key == page) {
                        e.page = open.at(i);
                        break;
                    }
                    if (up.key.isEmpty())
                        e.groups << open.at(i);
                }
                if (e.page < 0) {
                    d.problems << QStringLiteral("%1 fuera del título de su página").arg(e.key);
                    e.groups.clear();
                }
            }
            keyAllowed = false;
            continue;
        }
        kept << line;
        QString title;
        if (const int level = headingLevel(line, &title)) {
            closeBody();
            Entry e;
            e.title = title;
            e.level = level;
            // Headings as deep as the new one, or deeper, end here: after levels 1, 2 and 3, a new
            // level 2 leaves only the level 1 open.
            while (!open.isEmpty() && d.entries.at(open.last()).level >= e.level)
                open.removeLast();
            d.entries.append(e);
            open.append(int(d.entries.size()) - 1);
            keyAllowed = true;
            continue;
        }
        if (!line.trimmed().isEmpty())
            keyAllowed = false;
        body << line;
    }
    // No heading follows the last entry to close it.
    closeBody();
    d.markdown = kept.join(QLatin1Char('\n'));
    return d;
}

const Document &program()
{
    static const Document d = [] {
        QFile f(QStringLiteral(":/help/guia.md"));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("the user's guide is missing from the program's resources");
        return parse(QString::fromUtf8(f.readAll()));
    }();
    return d;
}

QString firstParagraph(const QString &markdown)
{
    // The guide's paragraphs use only emphasis and code marks; every page
    // reads its descriptions at once, so no document is built for them.
    QString text = markdown.section(QStringLiteral("\n\n"), 0, 0);
    text.remove(QLatin1Char('*'));
    text.remove(QLatin1Char('`'));
    return text.simplified();
}

QString toHtml(const QString &markdown)
{
    QTextDocument doc;
    setMarkdown(doc, markdown);
    return doc.toHtml();
}

void setMarkdown(QTextDocument &document, const QString &markdown)
{
    // CommonMark: GitHub's dialect would make every e-mail address and
    // "www." of the examples a link.
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectCommonMark);
}

QString foldedChars(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() < 128) {
            c = c.toLower();
            continue;
        }
        // The decomposed form starts with the base letter: "É" becomes "E" plus an accent, and
        // only the "E" is kept, as "e". Each character is replaced in place, so positions do not
        // move.
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        c = (d.isEmpty() ? c : d.at(0)).toCaseFolded();
    }
    return out;
}

Query query(const QString &typed)
{
    Query q;
    q.cutCharacters = typed.size() > MaxQueryCharacters;
    for (const QString &w : foldedChars(typed.left(MaxQueryCharacters)).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (q.words.contains(w))
            continue;
        // Tested after the repeats are skipped, so only an eleventh different word counts as cut.
        if (q.words.size() == MaxQueryWords) {
            q.cutWords = true;
            break;
        }
        q.words << w;
    }
    return q;
}

QList<QPair<int, int>> places(const QString &folded, const QStringList &words)
{
    QList<QPair<int, int>> found;
    // The words must not be empty: an empty one would be found at the same position for ever.
    // query() skips empty parts.
    for (const QString &w : words)
        for (qsizetype at = folded.indexOf(w); at >= 0; at = folded.indexOf(w, at + w.size()))
            found.append({int(at), int(w.size())});
    std::sort(found.begin(), found.end());
    // Overlapping places (one word inside another: "e" in "es") are one.
    QList<QPair<int, int>> merged;
    for (const auto &p : found) {
        // Strictly less, so places that only touch stay apart: (0,2) and (2,2) remain two, while
        // (0,1) and (0,2) become (0,2).
        if (!merged.isEmpty() && p.first < merged.last().first + merged.last().second) {
            QPair<int, int> &last = merged.last();
            last.second = std::max(last.first + last.second, p.first + p.second) - last.first;
        } else {
            merged.append(p);
        }
    }
    return merged;
}

} // namespace Guide
