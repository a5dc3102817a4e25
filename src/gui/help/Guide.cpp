#include "help/Guide.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

namespace Guide {

namespace {

const QRegularExpression &headingLine()
{
    static const QRegularExpression re(QStringLiteral("^(#{1,6})\\s+(.*?)\\s*$"));
    return re;
}

const QRegularExpression &keyLine()
{
    static const QRegularExpression re(QStringLiteral("^<!--\\s*([A-Za-z0-9_]+(?:\\.[A-Za-z0-9_]+)?)\\s*-->\\s*$"));
    return re;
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
    auto closeBody = [&] {
        if (!d.entries.isEmpty())
            d.entries.last().body = body.join(QLatin1Char('\n')).trimmed();
        body.clear();
    };
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QRegularExpressionMatch key = keyLine().match(line);
        if (key.hasMatch()) {
            if (!keyAllowed) {
                d.problems << QStringLiteral("clave %1 sin título encima").arg(key.captured(1));
                continue;
            }
            Entry &e = d.entries.last();
            e.key = key.captured(1);
            if (d.indexOf(e.key) != d.entries.size() - 1)
                d.problems << QStringLiteral("clave %1 repetida").arg(e.key);
            if (e.key.contains(QLatin1Char('.'))) {
                // A box: its page is an enclosing heading; the keyless
                // headings between them are its groups.
                for (int i = open.size() - 2; i >= 0; --i) {
                    const Entry &up = d.entries.at(open.at(i));
                    if (up.key == pageOf(e.key)) {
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
        const QRegularExpressionMatch h = headingLine().match(line);
        if (h.hasMatch()) {
            closeBody();
            Entry e;
            e.title = h.captured(2);
            e.level = int(h.captured(1).size());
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
    QTextDocument doc;
    doc.setMarkdown(markdown.section(QStringLiteral("\n\n"), 0, 0));
    return doc.toPlainText().simplified();
}

QString toHtml(const QString &markdown)
{
    QTextDocument doc;
    doc.setMarkdown(markdown);
    return doc.toHtml();
}

} // namespace Guide
