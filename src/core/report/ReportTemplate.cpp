/*
 * Turns template text into a tree of nodes, works out which tables and fields that tree names, and
 * renders it as HTML with rows held in memory or queried from SQLite. The parser settles names,
 * nesting and filters first, so the renderer can follow the tree without checking them again. The
 * list of uses ties the stages together: its field order is the column order of each SELECT, and
 * the renderer finds a value by its field's position in that list. A source must therefore be
 * built for the template it renders, because table lookups are dereferenced without a test.
 */
#include "core/report/ReportTemplate.h"
#include "core/app/Kinds.h"
#include "core/app/Provinces.h"
#include "core/db/Database.h"
#include "core/db/ReadBudget.h"
#include "core/Failure.h"
#include "core/db/Schema.h"
#include "core/db/StoredText.h"
#include "core/report/Cancelled.h"
#include "core/report/QrCode.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace Report {

namespace {

const QString HeaderBlock = QStringLiteral("ENCABEZADO");
const QString RowNumberTag = QStringLiteral("@FILA");
const QString PrintedAtTag = QStringLiteral("@IMPRESION");
const QString MissingTag = QStringLiteral("@FALTANTES");
const QString CodeTag = QStringLiteral("@QR");
const QString KindFilter = QStringLiteral("SOLICITANTE");
const QString ProvinceFilter = QStringLiteral("PROVINCIA");
// Sections inside sections, at most; the parser and the renderer recurse.
constexpr int MaxNesting = 64;

// One run of plain text or one tag without its braces; line is where it starts, so errors can name
// it.
struct Token {
    bool tag = false;
    QString text;
    int line = 0;
};

class Parser
{
public:
    // Tokens are cut in the constructor, so unbalanced braces are reported before any tag's
    // meaning is looked at.
    Parser(const QString &text, const QString &fileName) : m_fileName(fileName) { tokenize(text); }

    void run(QList<Node> &header, QList<Node> &body)
    {
        // The empty closing name marks the top level: running out of tokens is the normal end
        // there, and any closing tag is an error. Only this call passes a place for the header.
        // The token position is not reset, so a parser serves for one run.
        Context top;
        body = parseList(top, QString(), 0, &header, 0);
    }

private:
    // Copied for each section, so what a section switches on ends with it and needs no undoing.
    struct Context {
        bool inRow = false;     // inside {{#T}}: bare field names refer to T's row
        QString rowTable;
        bool inSection = false; // inside any section: no header, no further sections in a row
        bool inHeader = false;
    };

    // Being noreturn, it lets callers go on without an else: after the null test in checkTable the
    // pointer can be dereferenced.
    [[noreturn]] void fail(int line, const QString &what) const
    {
        throw Failure(QStringLiteral("PLANTILLA %1, LINEA %2: %3").arg(m_fileName).arg(line).arg(what));
    }

    void tokenize(const QString &text)
    {
        int pos = 0;
        int line = 1;
        int nl = -1;  // the next line end after the tag being read, found once per line
        while (pos < text.size()) {
            const int open = text.indexOf(QLatin1String("{{"), pos);
            const int end = open < 0 ? int(text.size()) : open;
            // The piece starts after the last tag's end, so any closing braces inside it have no
            // opener. In "a}}b{{X.Y}}" the piece is "a}}b" and stray is 1.
            const QString plain = text.mid(pos, end - pos);
            const int stray = plain.indexOf(QLatin1String("}}"));
            if (stray >= 0)
                fail(line + int(plain.left(stray).count(QLatin1Char('\n'))), QStringLiteral("\"}}\" SIN \"{{\" QUE LO ABRA"));
            if (!plain.isEmpty())
                m_tokens.append({false, plain, line});
            line += int(plain.count(QLatin1Char('\n')));
            if (open < 0)
                break;
            // A comment may span lines and quote tags: it ends at the first "!}}".
            if (text.mid(open + 2, 1) == QLatin1String("!")) {
                // The search starts past the opening "!", so that one mark cannot both open and
                // close: "{{!}}" alone is an unclosed comment.
                const int close = text.indexOf(QLatin1String("!}}"), open + 3);
                if (close < 0)
                    fail(line, QStringLiteral("COMENTARIO SIN CERRAR (FALTA \"!}}\")"));
                // A comment leaves no token, but its line ends still count, or later errors would
                // name lines too high up.
                line += int(QStringView(text).mid(open, close - open).count(QLatin1Char('\n')));
                pos = close + 3;
                continue;
            }
            const int close = text.indexOf(QLatin1String("}}"), open + 2);
            // Searched again only when the known line end lies behind this tag; text.size() stands
            // for no more line ends and stops further searches. Many tags on one long line thus
            // share a single scan.
            if (nl != int(text.size()) && nl < open + 2) {
                nl = int(text.indexOf(QLatin1Char('\n'), open + 2));
                if (nl < 0)
                    nl = int(text.size());
            }
            // Another opener before the close means this tag was never closed: in "{{A {{B}}"
            // nested is 4 and close is 7, so the error falls on the first tag instead of taking "A
            // {{B" as a name.
            const int nested = text.indexOf(QLatin1String("{{"), open + 2);
            if (close < 0 || nl < close || (nested >= 0 && nested < close))
                fail(line, QStringLiteral("ETIQUETA SIN CERRAR (FALTA \"}}\" EN LA MISMA LINEA)"));
            m_tokens.append({true, text.mid(open + 2, close - open - 2).trimmed(), line});
            pos = close + 2;
        }
    }

    static bool validName(const QString &name)
    {
        // Capitals, digits and underscores, starting with a letter: "OPE_1" passes, while "ope",
        // "1A" and an empty name do not. Testing this before the schema lookup gives a malformed
        // name a different message from an unknown one.
        static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
        return re.match(name).hasMatch();
    }

    const Schema::Table &checkTable(const QString &name, int line) const
    {
        if (!validName(name))
            fail(line, QStringLiteral("NOMBRE DE TABLA NO VALIDO: \"%1\"").arg(name));
        const Schema::Table *t = Schema::table(name);
        if (!t)
            fail(line, QStringLiteral("TABLA DESCONOCIDA: %1").arg(name));
        return *t;
    }

    void checkField(const Schema::Table &t, const QString &field, int line) const
    {
        if (!validName(field))
            fail(line, QStringLiteral("NOMBRE DE CAMPO NO VALIDO: \"%1\"").arg(field));
        if (!t.fields.contains(field))
            fail(line, QStringLiteral("CAMPO DESCONOCIDO: %1.%2").arg(t.name, field));
    }

    // Parses until {{/closing}} (or the end when closing is empty).
    QList<Node> parseList(const Context &ctx, const QString &closing, int openedAt, QList<Node> *header, int depth)
    {
        // The top list has depth 0 and each open section or header block adds one, so 64 levels
        // pass and the 65th fails, reported at the line that opens it.
        if (depth > MaxNesting)
            fail(openedAt, QStringLiteral("DEMASIADAS SECCIONES UNA DENTRO DE OTRA (MAS DE %1)").arg(MaxNesting));
        QList<Node> out;
        while (m_pos < m_tokens.size()) {
            // The position is shared by all levels and moves on before the token is handled: a
            // nested call starts just after the opening tag and leaves the position just after the
            // closing one.
            const Token tok = m_tokens.at(m_pos++);
            if (!tok.tag) {
                Node n;
                n.kind = Node::Text;
                n.text = tok.text;
                n.line = tok.line;
                out.append(n);
                continue;
            }
            const QString &t = tok.text;
            if (t.isEmpty())
                fail(tok.line, QStringLiteral("ETIQUETA VACIA \"{{}}\""));
            const QChar first = t.at(0);
            if (first == QLatin1Char('/')) {
                const QString name = t.mid(1).trimmed();
                if (closing.isEmpty())
                    fail(tok.line, QStringLiteral("CIERRE SIN APERTURA: {{/%1}}").arg(name));
                // Sections close in strict reverse order. If A opens, then B, and A's closing tag
                // comes first, the error quotes B and the line where B was opened.
                if (name != closing)
                    fail(tok.line, QStringLiteral("SE ESPERABA {{/%1}} (ABIERTA EN LA LINEA %2) Y SE ENCONTRO {{/%3}}")
                                       .arg(closing).arg(openedAt).arg(name));
                return out;
            }
            if (first == QLatin1Char('#') || first == QLatin1Char('^') || first == QLatin1Char('?')) {
                const QString name = t.mid(1).trimmed();
                checkTable(name, tok.line);
                if (ctx.inRow)
                    fail(tok.line, QStringLiteral("LA SECCION %1 NO PUEDE IR DENTRO DE LA SECCION DE FILAS %2")
                                       .arg(name, ctx.rowTable));
                Node n;
                n.kind = first == QLatin1Char('#') ? Node::Rows : first == QLatin1Char('^') ? Node::Empty : Node::Present;
                n.table = name;
                n.line = tok.line;
                // Starts from the outer context, so a section inside the header still counts as
                // header and keeps refusing the tags barred there.
                Context inner = ctx;
                inner.inSection = true;
                if (n.kind == Node::Rows) {
                    inner.inRow = true;
                    inner.rowTable = name;
                }
                // Passing no header place makes a header block inside any section fail.
                n.children = parseList(inner, name, tok.line, nullptr, depth + 1);
                out.append(n);
                continue;
            }
            if (first == QLatin1Char('@')) {
                if (t == RowNumberTag) {
                    if (!ctx.inRow)
                        fail(tok.line, QStringLiteral("{{@FILA}} FUERA DE UNA SECCION DE FILAS"));
                    Node n;
                    n.kind = Node::RowNumber;
                    n.line = tok.line;
                    out.append(n);
                    continue;
                }
                if (t == PrintedAtTag) {
                    Node n;
                    n.kind = Node::PrintedAt;
                    n.line = tok.line;
                    out.append(n);
                    continue;
                }
                // Once on the page where they stand: never in the header
                // (every page) nor in a row section (every row).
                if (t == MissingTag || t == CodeTag) {
                    if (ctx.inHeader || ctx.inRow)
                        fail(tok.line, QStringLiteral("{{%1}} NO PUEDE IR EN EL ENCABEZADO NI EN UNA SECCION DE FILAS").arg(t));
                    Node n;
                    n.kind = t == MissingTag ? Node::Missing : Node::Code;
                    n.line = tok.line;
                    out.append(n);
                    continue;
                }
                if (t == QLatin1Char('@') + HeaderBlock) {
                    if (!header || ctx.inSection || ctx.inHeader)
                        fail(tok.line, QStringLiteral("EL ENCABEZADO SOLO PUEDE IR FUERA DE TODA SECCION"));
                    if (m_headerSeen)
                        fail(tok.line, QStringLiteral("EL ENCABEZADO ESTA DEFINIDO DOS VECES"));
                    // The block's nodes go only to the header list; nothing is added to the list
                    // being built, so the body shows no trace of where the block stood.
                    m_headerSeen = true;
                    Context inner = ctx;
                    inner.inHeader = true;
                    *header = parseList(inner, HeaderBlock, tok.line, nullptr, depth + 1);
                    continue;
                }
                // Never returns, so an unknown tag beginning with "@" cannot fall through and be
                // read as a field name.
                fail(tok.line, QStringLiteral("ETIQUETA DESCONOCIDA: {{%1}}").arg(t));
            }
            // A value: TABLE.FIELD or FIELD (inside a row section), optionally |FILTER.
            Node n;
            n.kind = Node::Value;
            n.line = tok.line;
            QString ref = t;
            const int bar = t.indexOf(QLatin1Char('|'));
            // Cut at the first bar: a second bar stays in the filter's name and is refused as
            // unknown, and so is an empty filter after a trailing bar.
            if (bar >= 0) {
                ref = t.left(bar).trimmed();
                n.filter = t.mid(bar + 1).trimmed();
                if (n.filter != KindFilter && n.filter != ProvinceFilter)
                    fail(tok.line, QStringLiteral("FILTRO DESCONOCIDO: \"%1\"").arg(n.filter));
            }
            const int dot = ref.indexOf(QLatin1Char('.'));
            // Cut at the first dot, so "A.B.C" gives the field "B.C", which the name check
            // refuses. A table named here means its first row even inside a row section of that
            // same table.
            if (dot >= 0) {
                n.table = ref.left(dot);
                n.field = ref.mid(dot + 1);
                checkField(checkTable(n.table, tok.line), n.field, tok.line);
            } else {
                if (!ctx.inRow)
                    fail(tok.line, QStringLiteral("EL CAMPO %1 NO INDICA SU TABLA (USE TABLA.CAMPO FUERA DE UNA SECCION DE FILAS)")
                                       .arg(ref));
                n.field = ref;
                // The table pointer needs no test, since checkTable accepted this name when the
                // row section was opened.
                checkField(*Schema::table(ctx.rowTable), n.field, tok.line);
            }
            out.append(n);
        }
        // The tokens ran out inside a section; the opening line is reported, as the end of the
        // text would tell little.
        if (!closing.isEmpty())
            fail(openedAt, QStringLiteral("FALTA {{/%1}} PARA LA SECCION ABIERTA EN ESTA LINEA").arg(closing));
        return out;
    }

    QString m_fileName;
    QList<Token> m_tokens;
    qsizetype m_pos = 0;
    bool m_headerSeen = false;
};

// Merges the mentions into uses, one entry per table and each field once, in order of first
// mention. rowTable is the table that bare field names belong to.
void collectUses(const QList<Node> &nodes, const QString &rowTable, QList<TableUse> &uses)
{
    // The reference it returns holds only until the next append, which may move the list's
    // entries; callers finish with it before asking for another.
    auto use = [&uses](const QString &table) -> TableUse & {
        for (TableUse &u : uses)
            if (u.table == table)
                return u;
        uses.append({table, {}});
        return uses.last();
    };
    for (const Node &n : nodes) {
        switch (n.kind) {
        case Node::Value: {
            TableUse &u = use(n.table.isEmpty() ? rowTable : n.table);
            if (!u.fields.contains(n.field))
                u.fields << n.field;
            // Once set it stays set, whatever later mentions look like; a bare field of a row
            // section does not set it.
            u.firstRow = u.firstRow || !n.table.isEmpty();
            break;
        }
        case Node::Rows:
        case Node::Empty:
        case Node::Present:
            use(n.table);
            // Only a row section changes the table that bare names refer to; the other two pass on
            // the one they were given.
            collectUses(n.children, n.kind == Node::Rows ? n.table : rowTable, uses);
            break;
        case Node::Text:
        case Node::RowNumber:
        case Node::PrintedAt:
        case Node::Missing:
        case Node::Code:
            break;
        }
    }
}

// Walks the nodes and writes to an Output. It holds only a reference, so the source must outlive
// it. Outside a row section rowTable is empty, row is null and number is 0.
struct Renderer {
    const Source &source;

    void run(const QList<Node> &nodes, const QString &rowTable, const QVariantList *row, int number, Output &out) const
    {
        for (const Node &n : nodes) {
            switch (n.kind) {
            case Node::Text:
                out.text(n.text);
                break;
            case Node::RowNumber:
                out.text(QString::number(number));
                break;
            case Node::PrintedAt:
                out.value(escapeValue(source.printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
                break;
            case Node::Missing:
                // Records that the place was reached, not that anything was written: it is set
                // even without a writer, and stays false when the tag stands in a section that is
                // not shown.
                source.missingPlaced = true;
                if (source.missing)
                    source.missing(out);
                break;
            case Node::Code:
                source.codePlaced = true;
                out.text(codeImage(source.code));
                break;
            case Node::Value: {
                const QString &table = n.table.isEmpty() ? rowTable : n.table;
                // A bare field takes the row being repeated, a qualified one the first row of its
                // table. Both are references, so no row is copied for each value.
                const QVariantList &values = n.table.isEmpty() && row ? *row : source.firstRow(table);
                // A field listed second has index 1 and takes the second value. QList::value gives
                // a null QVariant for an index out of range, so a table without rows yields empty
                // text and not an error.
                const QVariant v = values.value(source.fields(table).indexOf(n.field));
                // The parser lets only two filter names through, so whatever is not the kind
                // filter is the province one.
                const QString text = n.filter.isEmpty() ? (v.isNull() ? QString() : v.toString())
                                     : n.filter == KindFilter ? kindName(v)
                                                              : provinceName(v);
                out.value(escapeValue(text));
                break;
            }
            case Node::Rows: {
                // Called even when the table turns out to have no rows; recordEnd follows each row
                // once its nodes are written.
                out.rowsBegin();
                // Raised before it is passed on, so the first row is number 1 and three rows give
                // 1, 2, 3.
                int count = 0;
                source.forEachRow(n.table, [&](const QVariantList &values) {
                    run(n.children, n.table, &values, ++count, out);
                    out.recordEnd();
                });
                break;
            }
            case Node::Empty:
                if (source.firstRow(n.table).isEmpty())
                    run(n.children, rowTable, row, number, out);
                break;
            case Node::Present:
                if (!source.firstRow(n.table).isEmpty())
                    run(n.children, rowTable, row, number, out);
                break;
            }
        }
    }
};

// The tables of Data as a Source.
class DataSource : public Source
{
public:
    // Keeps a reference to data here and in the writer of the missing list, so data must outlive
    // this object. That list is written as it is, being HTML already.
    explicit DataSource(const Data &data) : m_data(data)
    {
        printedAt = data.printedAt;
        missing = [&data](Output &out) { out.text(data.missing); };
        code = data.code;
    }
    const QStringList &fields(const QString &table) const override { return m_data.tables.find(table)->fields; }
    const QVariantList &firstRow(const QString &table) const override
    {
        // Static, so the reference returned for a table without rows stays valid after the call.
        static const QVariantList none;
        const Data::Table &t = *m_data.tables.find(table);
        return t.rows.isEmpty() ? none : t.rows.first();
    }
    void forEachRow(const QString &table, const std::function<void(const QVariantList &)> &row) const override
    {
        for (const QVariantList &values : m_data.tables.find(table)->rows)
            row(values);
    }

private:
    const Data &m_data;
};

} // namespace

Template Template::parse(const QString &text, const QString &fileName)
{
    Template t;
    t.m_fileName = fileName;
    Parser(text, fileName).run(t.m_header, t.m_body);
    return t;
}

Template Template::load(const QString &path)
{
    const QFileInfo info(path);
    // A path that does not exist gets its own message; one that exists but is a directory or
    // cannot be opened gets the next.
    if (!info.exists())
        throw Failure(QStringLiteral("NO SE ENCUENTRA LA PLANTILLA DEL INFORME %1").arg(path));
    QFile f(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("NO SE PUEDE LEER LA PLANTILLA DEL INFORME %1").arg(path));
    const QByteArray bytes = f.readAll();
    // Stateless makes a character cut off at the end of the file an error, where a stateful
    // decoder would keep its bytes for a following call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder's result is lazy: storing it as a QString is what decodes it, and this must come
    // before hasError is asked.
    const QString text = utf8(bytes);
    if (utf8.hasError())
        throw Failure(QStringLiteral("LA PLANTILLA DEL INFORME %1 NO ESTA ESCRITA EN UTF-8").arg(path));
    return parse(text, info.fileName());
}

// Header first, then body. Each call gives the same order, which lets read pair its own list with
// the columns a Reader selected.
QList<TableUse> Template::uses() const
{
    QList<TableUse> u;
    collectUses(m_header, QString(), u);
    collectUses(m_body, QString(), u);
    return u;
}

QStringList Template::bodyTableOrder() const
{
    QList<TableUse> u;
    // The header is left out, so a table named only there does not appear.
    collectUses(m_body, QString(), u);
    QStringList names;
    for (const TableUse &t : u)
        names << t.table;
    return names;
}

struct Reader::Table {
    QString name;
    QStringList fields;
    QString select;  // every row, in stored order
    QVariantList first;
};

// Checks and reads table by table, so every missing table or column is reported before any
// rendering begins. The connection is kept and must stay open while this object is used, as row
// sections are queried later.
Reader::Reader(const Template &tpl, sqlite3 *db, const std::function<bool()> &cancelled)
    : m_db(db), m_cancelled(cancelled)
{
    for (const TableUse &use : tpl.uses()) {
        // An empty column list is taken to mean that the table does not exist.
        const QStringList present = Database::columns(db, use.table, QStringLiteral("LEER LA ESTRUCTURA DE LA TABLA %1").arg(use.table));
        if (present.isEmpty())
            throw Failure(QStringLiteral("FALTA LA TABLA %1 EN LA BASE DE DATOS").arg(use.table));
        QStringList selected;
        for (const QString &f : use.fields) {
            if (!present.contains(f))
                throw Failure(QStringLiteral("FALTA EL CAMPO %1 DE LA TABLA %2 EN LA BASE DE DATOS").arg(f, use.table));
            selected << Database::quoted(f);
        }
        auto t = std::make_shared<Table>();
        t->name = use.table;
        t->fields = use.fields;
        // Names checked against the file's own catalogue above; nothing here comes from a value.
        t->select = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                        .arg(selected.isEmpty() ? QStringLiteral("1") : selected.join(QLatin1String(", ")),
                             Database::quoted(use.table));
        // A table whose first row is shown is read to its end, as every
        // table the template uses is read once: what a file holds there
        // cannot make a print that never ends.
        bool first = true;
        // Without a first-row value one row is enough, and the query gets LIMIT 1. Otherwise all
        // rows are stepped through and those after the first dropped.
        readRows(*t, use.firstRow, [&](const QVariantList &row) {
            if (first)
                t->first = row;
            first = false;
        });
        m_tables.insert(use.table, t);
    }
}

Reader::~Reader() = default;

const QStringList &Reader::fields(const QString &table) const
{
    return m_tables.find(table).value()->fields;
}

const QVariantList &Reader::firstRow(const QString &table) const
{
    return m_tables.find(table).value()->first;
}

void Reader::forEachRow(const QString &table, const std::function<void(const QVariantList &)> &row) const
{
    // Runs the query anew each time, so two row sections over one table read it twice; firstRow
    // instead answers from what the constructor kept.
    readRows(*m_tables.find(table).value(), true, row);
}

void Reader::readRows(const Table &t, bool all, const std::function<void(const QVariantList &)> &row) const
{
    // A new budget for each call, declared outside the try block because the handler asks it about
    // cancelling; the statement, declared inside, is gone before it.
    const Database::ReadBudget budget(m_db, m_cancelled);
    const QString operation = QStringLiteral("LEER LA TABLA %1").arg(t.name);
    QVariantList values;
    // True while the statement is at work and false while the caller's function has the row. It
    // tells a Failure of the query from one thrown by the caller.
    bool stepping = true;
    try {
        Database::Statement q(m_db, all ? t.select : t.select + QStringLiteral(" LIMIT 1"), operation,
                              Database::Statement::Once);
        while (q.next()) {
            // One list serves all rows, so the reference handed to the caller holds a row only
            // during that call; whoever keeps the row must copy it, as read does.
            values.clear();
            for (int i = 0; i < t.fields.size(); ++i)
                values << q.value(i);
            stepping = false;
            row(values);
            stepping = true;
        }
    } catch (const Failure &) {
        // A cancelled query surfaces as a failed statement and is turned into Cancelled here. A
        // Failure from the caller's function passes on unchanged, even if cancelling was asked for
        // meanwhile.
        if (stepping && budget.cancelled())
            throw Cancelled();
        throw;
    }
}

// Fills only the tables; the printing time, the missing list and the code stay empty for the
// caller to set.
Data read(const Template &tpl, sqlite3 *db, const std::function<bool()> &cancelled)
{
    const Reader reader(tpl, db, cancelled);
    Data data;
    for (const TableUse &use : tpl.uses()) {
        Data::Table t;
        t.fields = use.fields;
        reader.forEachRow(use.table, [&t](const QVariantList &row) { t.rows << row; });
        data.tables.insert(use.table, t);
    }
    return data;
}

// The parser bars the missing list and the code from the header, so rendering it leaves the two
// placed flags alone.
QString renderHeader(const Template &tpl, const Source &source)
{
    HtmlText out;
    Renderer{source}.run(tpl.header(), QString(), nullptr, 0, out);
    return out.html;
}

void renderBody(const Template &tpl, const Source &source, Output &out)
{
    Renderer{source}.run(tpl.body(), QString(), nullptr, 0, out);
}

Html render(const Template &tpl, const Data &data)
{
    const DataSource source(data);
    HtmlText body;
    renderBody(tpl, source, body);
    return {renderHeader(tpl, source), body.html};
}

QString codeImage(const QByteArray &code)
{
    // No image without a code, although the renderer has by then noted that the place exists.
    if (code.isEmpty())
        return {};
    // About 27 mm on paper: modules of half a millimetre (a CUIT of up to
    // 11 characters), the smallest a phone reads well at arm's length.
    return QStringLiteral("<img src=\"%1\" width=\"102\" height=\"102\"/>").arg(QrCode::source(code).toHtmlEscaped());
}

QString escapeValue(const QString &value)
{
    if (value.isEmpty())
        return {};
    // Shown as stored (StoredText), line breaks and runs of blanks kept.
    QString s = StoredText::shown(value).toHtmlEscaped();
    // Pairs go first, so a carriage return with its line feed gives one break and not two. All
    // this follows the escaping, which would otherwise turn the break tags into visible text.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return QStringLiteral("<span style=\"white-space: pre-wrap\">") + s + QStringLiteral("</span>");
}

QString kindName(const QVariant &code)
{
    if (code.isNull())
        return {};
    bool ok = false;
    // Blanks are trimmed for the lookup only: " 2 " is looked up as 2, while text that is no whole
    // number, or has no kind, is shown as stored, blanks included.
    const int k = code.toString().trimmed().toInt(&ok);
    const Kinds::Kind *kind = ok ? Kinds::byCode(k) : nullptr;
    return kind ? kind->printedName : code.toString();
}

} // namespace Report

namespace Report {

QString provinceName(const QVariant &code)
{
    if (code.isNull())
        return {};
    // The code printed in brackets is the one of the entry found, not the stored text. Both parts
    // are filled in by one arg call, so a percent sign in the name is not taken for a placeholder.
    const Provinces::Province *p = Provinces::byCode(code.toString());
    return p ? QStringLiteral("%1 (%2)").arg(p->printedName, p->code) : code.toString();
}

} // namespace Report
