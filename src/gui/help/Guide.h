#pragma once
#include <QList>
#include <QString>

class QTextDocument;

// The user's guide: one Markdown file in the program's resources (its source
// is docs/guia.md), which is at the same time the help of every page and box.
//
// A heading followed by a line "<!-- KEY -->" is the help of a page (KEY is
// the page's designer name, "Form1") or of a box (page and box, "Form1.Text4").
// A box's heading is the name a screen reader gives the box. A heading without
// a key inside a page groups boxes: its text is part of the help of every box
// under it (what stores them, where the declaration prints them). Headings
// without a key outside the pages are the guide's general chapters.
namespace Guide {

struct Entry {
    QString key;           // "", "Form1" or "Form1.Text4"
    QString title;         // the heading's text
    int level = 0;         // 1 for "#", 2 for "##"...
    QString body;          // the Markdown under the heading, up to the next heading
    QList<int> groups;     // keyless headings between the entry and its page, innermost first
    int page = -1;         // the entry of the page a box belongs to
};

struct Document {
    QList<Entry> entries;  // every heading, in order
    QString markdown;      // the whole guide without the key lines
    QStringList problems;  // a key on no heading, a box outside its page's heading, a key used twice

    // nullptr when there is none.
    const Entry *find(const QString &key) const;
    int indexOf(const QString &key) const;
};

Document parse(const QString &markdown);
// The guide of the program (parsed once).
const Document &program();

// The first paragraph of a Markdown text as plain text (a description).
QString firstParagraph(const QString &markdown);
// A Markdown text as rich text for a What's This bubble.
QString toHtml(const QString &markdown);
// Puts a part of the guide into a document, as the help shows it: an example
// address or site is text, not a link to follow.
void setMarkdown(QTextDocument &document, const QString &markdown);

// The guide's search: the words typed, in any order, ignoring case and
// accents. The text searched is bounded, so that a search takes about the
// same time whatever is pasted into the box: the first MaxQueryCharacters
// characters, and of their words the first MaxQueryWords different ones;
// a word typed twice is searched once.
inline constexpr int MaxQueryCharacters = 100;
inline constexpr int MaxQueryWords = 10;
struct Query {
    QStringList words;     // folded (foldedChars), each once
    bool cutCharacters = false;  // the text typed was longer
    bool cutWords = false;       // it had more different words
};
Query query(const QString &typed);
// Case and accents taken away one character for one, so that a place found
// in the folded text is the same place in the text.
QString foldedChars(const QString &text);
// The places (position, length) of `folded` that hold a word, in order; a
// place where two words overlap is one place.
QList<QPair<int, int>> places(const QString &folded, const QStringList &words);

} // namespace Guide
