#include "core/declaration/Completeness.h"
#include "core/app/Kinds.h"
#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "core/Failure.h"
#include "core/db/StoredText.h"
#include "core/input/InputTests.h"

#include <QHash>
#include <optional>

namespace Completeness {

namespace {

enum class Test {
    Rows,    // the table has at least one row
    Filled,  // its first row has the field filled (more than blanks)
    Date,    // its first row's field is a valid date
    Kind     // SOL_GENERAL.CODIGO is the code of the kind
};

struct Requirement {
    const char *kind;  // nullptr: every kind
    const char *table;
    const char *field;
    Test test;
    const char *what;
    const char *page;  // designer name of the page where it is entered
};

// The pages where what is lacking is entered, as the checklist names them.
struct PageWords {
    const char *page;
    const char *words;
};
const PageWords pageWords[] = {
    {"Form1", "página de la empresa"},
    {"frmGen1", "página 1 del generador"},
    {"frmGen2", "página 2 del generador"},
    {"frmGen3", "página 3 del generador"},
    {"frmGen4", "página 4 del generador"},
    {"frmGen6", "página 6 del generador"},
    {"frmGen7", "página 7 del generador"},
    {"frmOpe1", "página del operador"},
    {"frmTra1", "página 1 del transportista"},
    {"frmTra2", "página 2 del transportista"},
    {"frmTra3", "página 3 del transportista"},
    {"frmTra4", "página 4 del transportista"},
    {"frmTra5", "página 5 del transportista"},
};

Item item(const QString &what, const char *page, bool hidden = false)
{
    QString words;
    for (const PageWords &p : pageWords)
        if (qstrcmp(p.page, page) == 0)
            words = QString::fromUtf8(p.words);
    return {.what = what, .page = words, .hidden = hidden, .pageName = QString::fromLatin1(page)};
}

const char *const Company = "Form1";

// One row per thing a complete declaration holds, in the order of the pages.
// The company record asks for what Form1's "&Grabar" asks for; every kind needs
// its administrators, its legal and its technical representative (directors
// only some companies have); then each kind's own single records and the
// lists that a declaration of that kind cannot be without.
const Requirement requirements[] = {
    {nullptr, "SOL_GENERAL", nullptr, Test::Rows, "datos de la empresa", Company},
    {nullptr, "SOL_GENERAL", "CODIGO", Test::Kind, "actividad grabada en los datos de la empresa", Company},
    {nullptr, "SOL_GENERAL", "NOMBRE", Test::Filled, "nombre o razón social", Company},
    {nullptr, "SOL_GENERAL", "CUIT", Test::Filled, "CUIT", Company},
    {nullptr, "SOL_GENERAL", "FINICIO", Test::Date, "fecha de inicio de actividad", Company},
    {nullptr, "SOL_GENERAL", "RCALLE", Test::Filled, "calle del domicilio real", Company},
    {nullptr, "SOL_GENERAL", "RLOCALIDAD", Test::Filled, "localidad del domicilio real", Company},
    {nullptr, "SOL_GENERAL", "RCODPOS", Test::Filled, "código postal del domicilio real", Company},
    {nullptr, "SOL_GENERAL", "LCALLE", Test::Filled, "calle del domicilio legal", Company},
    {nullptr, "SOL_GENERAL", "LLOCALIDAD", Test::Filled, "localidad del domicilio legal", Company},
    {nullptr, "SOL_GENERAL", "LCODPOS", Test::Filled, "código postal del domicilio legal", Company},
    {nullptr, "ADMINIST", nullptr, Test::Rows, "administradores de la sociedad", Company},
    {nullptr, "REPLEGAL", nullptr, Test::Rows, "representante legal", Company},
    {nullptr, "REPTECNI", nullptr, Test::Rows, "representante técnico", Company},

    {"GENERADOR", "GEN_ACTI", nullptr, Test::Rows, "actividades", "frmGen1"},
    {"GENERADOR", "GEN_UBIC", nullptr, Test::Rows, "planta o unidad generadora", "frmGen1"},
    {"GENERADOR", "GEN_CATE", nullptr, Test::Rows, "categorías de control", "frmGen2"},
    {"GENERADOR", "GEN_RESI", nullptr, Test::Rows, "residuos", "frmGen3"},
    {"GENERADOR", "GEN_MEDI", nullptr, Test::Rows, "medidas para minimizar la corriente de desechos", "frmGen4"},
    {"GENERADOR", "GEN_LIXI", nullptr, Test::Rows, "método de análisis de lixiviado", "frmGen6"},
    {"GENERADOR", "GEN_DOCU", nullptr, Test::Rows, "documentación", "frmGen7"},

    {"OPERADOR", "OPE_UBIC", nullptr, Test::Rows, "planta o unidad procesadora", "frmOpe1"},
    {"OPERADOR", "OPE_DOCU", nullptr, Test::Rows, "documentación", "frmOpe1"},

    {"TRANSPORTISTA", "TRA_VEHI", nullptr, Test::Rows, "vehículos", "frmTra1"},
    {"TRANSPORTISTA", "TRA_RESI", nullptr, Test::Rows, "residuos que transporta", "frmTra4"},
    {"TRANSPORTISTA", "TRA_MTEC", "MEMORIA", Test::Filled, "memoria técnica", "frmTra5"},
    {"TRANSPORTISTA", "TRA_DOCU", nullptr, Test::Rows, "documentación", "frmTra5"},
};

// The tables of one record: the window shows and rewrites the first row, and
// the paper prints it (but the billing record's, which it never prints).
struct OneRecord {
    const char *kind;  // nullptr: every kind
    const char *table;
    const char *page;  // designer name of the page that shows it
    bool printed = true;
};
const OneRecord oneRecord[] = {
    {nullptr, "SOL_GENERAL", Company},
    {"GENERADOR", "GEN_UBIC", "frmGen1"},
    {"GENERADOR", "GEN_MEDI", "frmGen4"},
    {"GENERADOR", "GEN_LIXI", "frmGen6"},
    {"GENERADOR", "GEN_FACT", "frmGen7", false},
    {"OPERADOR", "OPE_UBIC", "frmOpe1"},
    {"TRANSPORTISTA", "TRA_MTEC", "frmTra5"},
};

// The fields the paper does not print, because the program stores in them
// always the same: the kind's constants and the legal representative's
// position, which it never stores. A row holding anything else is said.
struct Unprinted {
    const char *kind;
    const char *table;
    const char *field;
    const char *stored;  // what the program's rows meet, in SQL
    const char *page;    // designer name
};
const Unprinted unprinted[] = {
    {nullptr, "REPLEGAL", "CARGO", "CARGO IS NULL", Company},
    {"GENERADOR", "GEN_FACT", "FACTURA", "FACTURA IS 0", "frmGen7"},
    {"TRANSPORTISTA", "TRA_VEHI", "SOLICITUD", "SOLICITUD IS 10", "frmTra1"},
    {"TRANSPORTISTA", "TRA_CONT", "SOLICITUD", "SOLICITUD IS 10", "frmTra2"},
    {"TRANSPORTISTA", "TRA_LAVA", "SOLICITUD", "SOLICITUD IS 10", "frmTra2"},
    {"TRANSPORTISTA", "TRA_PELI", "SOLICITUD", "SOLICITUD IS 10", "frmTra3"},
    {"TRANSPORTISTA", "TRA_EMBA", "SOLICITUD", "SOLICITUD IS 10", "frmTra3"},
};

qint64 count(sqlite3 *db, const QString &table, const QString &where = QString())
{
    // Names and conditions from the tables above, never from the file.
    Database::Statement q(db,
                          QStringLiteral("SELECT count(*) FROM %1%2")
                              .arg(Database::quoted(table), where.isEmpty() ? QString() : QStringLiteral(" WHERE NOT (%1)").arg(where)),
                          QStringLiteral("LEER LA TABLA %1").arg(table), Database::Statement::Once);
    return q.next() ? q.integer(0) : 0;
}

QList<Item> hidden(sqlite3 *db, const QString &kind)
{
    const auto ofKind = [&](const char *k) { return !k || kind == QLatin1String(k); };
    QList<Item> out;
    for (const OneRecord &t : oneRecord) {
        if (!ofKind(t.kind))
            continue;
        const QString table = QString::fromLatin1(t.table);
        if (const qint64 rows = count(db, table); rows > 1)
            out.append(item(QStringLiteral("EL ARCHIVO TIENE %1 FILAS EN %2; %3")
                                .arg(rows)
                                .arg(table, t.printed ? QStringLiteral("SE IMPRIME LA PRIMERA") : QStringLiteral("NO SE IMPRIME NINGUNA")),
                            t.page, true));
    }
    for (const Unprinted &u : unprinted) {
        if (!ofKind(u.kind))
            continue;
        const QString table = QString::fromLatin1(u.table);
        if (const qint64 rows = count(db, table, QString::fromLatin1(u.stored)); rows > 0)
            out.append(item(QStringLiteral("EL ARCHIVO TIENE %1 %2 CON UN VALOR DE %3.%4 QUE EL PROGRAMA NO GRABA; NO SE IMPRIME")
                                .arg(rows)
                                .arg(rows == 1 ? QStringLiteral("FILA") : QStringLiteral("FILAS"), table, QString::fromLatin1(u.field)),
                            u.page, true));
    }
    return out;
}

// A row as read: its fields by name (in any capitals, as SQLite takes them).
struct Row {
    QStringList names;
    QVariantList values;
    QVariant value(const QString &name) const
    {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return values[i];
        return {};
    }
};

// The first row of a table, or none; read once per table.
struct FirstRows {
    sqlite3 *db;
    QHash<QString, std::optional<Row>> rows;

    const std::optional<Row> &of(const QString &table)
    {
        auto it = rows.find(table);
        if (it != rows.end())
            return *it;
        // Table names come from the table above, never from the file.
        Database::Statement q(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid LIMIT 1").arg(Database::quoted(table)),
                              QStringLiteral("LEER LA TABLA %1").arg(table), Database::Statement::Once);
        std::optional<Row> r;
        if (q.next()) {
            r.emplace();
            for (int i = 0; i < q.columnCount(); ++i) {
                r->names << q.columnName(i);
                r->values << q.value(i);
            }
        }
        return *rows.insert(table, r);
    }
};

// The stored CUITs: the company's and each officer's. One that is not a CUIT
// (eleven digits, the last its check digit) is said, never refused: the
// registry will not take it, but the user may be copying it from a paper
// that is wrong too.
struct CuitField {
    const char *table;
    const char *field;
    const char *group;  // whose, in plain words; nullptr: the company's
};
const CuitField cuitFields[] = {
    {"SOL_GENERAL", "CUIT", nullptr},
    {"ADMINIST", "CUIT2", "administradores de la sociedad"},
    {"DIRECTOR", "CUIT2", "directores de la sociedad"},
    {"REPLEGAL", "CUIT2", "representante legal"},
    {"REPTECNI", "CUIT2", "representante técnico"},
};

// `name`: "CUIT" or "CUIT/L", which the words agree with (la CUIT).
QString cuitFault(const QString &name, const QString &cuit)
{
    switch (InputTests::cuitFault(cuit)) {
    case InputTests::CuitFault::None:
        break;
    case InputTests::CuitFault::NotElevenDigits:
        return cuit.isEmpty() ? QStringLiteral("no está grabada")
                              : QStringLiteral("la %1 grabada («%2») no es un número de 11 dígitos").arg(name, StoredText::shown(cuit));
    case InputTests::CuitFault::WrongCheckDigit:
        return QStringLiteral("la %1 grabada (%2) tiene mal el dígito verificador").arg(name, StoredText::shown(cuit));
    }
    return {};
}

QList<Item> wrongCuits(sqlite3 *db, FirstRows &first)
{
    QList<Item> out;
    for (const CuitField &c : cuitFields) {
        const QString table = QString::fromLatin1(c.table), field = QString::fromLatin1(c.field);
        if (!c.group) {
            // A company CUIT not stored at all is already missing as "CUIT".
            const std::optional<Row> &row = first.of(table);
            const QVariant v = row ? row->value(field) : QVariant();
            if (!v.isNull() && !v.toString().trimmed().isEmpty())
                if (const QString fault = cuitFault(QStringLiteral("CUIT"), v.toString()); !fault.isEmpty())
                    out.append(item(QStringLiteral("CUIT válida de la empresa: ") + fault, Company));
            continue;
        }
        Database::Statement q(db, QStringLiteral("SELECT NOMBRE, %1 FROM %2 ORDER BY rowid").arg(Database::quoted(field), Database::quoted(table)),
                              QStringLiteral("LEER LA TABLA %1").arg(table), Database::Statement::Once);
        while (q.next()) {
            const QString fault = cuitFault(QStringLiteral("CUIT/L"), q.value(1).toString());
            if (fault.isEmpty())
                continue;
            const QString name = StoredText::shown(q.value(0).toString().simplified());
            out.append(item(QStringLiteral("CUIT/L válida de %1 (%2): %3")
                                .arg(name.isEmpty() ? QStringLiteral("una persona sin nombre") : name,
                                     QString::fromUtf8(c.group), fault),
                            Company));
        }
    }
    return out;
}

bool satisfied(const Requirement &r, FirstRows &first, const Kinds::Kind &kind)
{
    const std::optional<Row> &row = first.of(QString::fromLatin1(r.table));
    if (!row)
        // A missing row is said once, by the requirement that asks for rows.
        return r.test != Test::Rows && qstrcmp(r.table, "SOL_GENERAL") == 0;
    const QVariant v = r.field ? row->value(QString::fromLatin1(r.field)) : QVariant();
    switch (r.test) {
    case Test::Rows:
        return true;
    case Test::Filled:
        return !v.isNull() && !v.toString().trimmed().isEmpty();
    case Test::Date:
        return !v.isNull() && InputTests::isDate(v.toString());
    case Test::Kind:
        return !v.isNull() && v.toString().trimmed() == QString::number(kind.code);
    }
    return true;
}

} // namespace

QList<Item> missing(sqlite3 *db, const QString &kindName)
{
    // Without a kind only what every declaration holds can be asked for, and
    // the kind itself is missing.
    const Kinds::Kind *kind = Kinds::byName(kindName);
    FirstRows first{db, {}};
    QList<Item> out = hidden(db, kind ? kindName : QString());
    bool cuitsSaid = false;
    for (const Requirement &r : requirements) {
        // After the company's part, before the kind's own pages.
        if (r.kind && !cuitsSaid) {
            out += wrongCuits(db, first);
            cuitsSaid = true;
        }
        if (r.kind && kindName != QLatin1String(r.kind))
            continue;
        const bool ok = kind ? satisfied(r, first, *kind) : r.test != Test::Kind && satisfied(r, first, Kinds::all().first());
        if (!ok)
            out.append(item(QString::fromUtf8(r.what), r.page));
    }
    return out;
}

QStringList otherKinds(sqlite3 *db, const QString &kindName)
{
    QStringList out;
    if (!Kinds::byName(kindName))
        return out;
    for (const Kinds::Kind &other : Kinds::all()) {
        if (other.name == kindName)
            continue;
        qint64 rows = 0;
        QStringList tables;
        for (const Schema::Table &t : Schema::tables()) {
            if (!t.name.startsWith(other.tablePrefix))
                continue;
            if (const qint64 n = count(db, t.name); n > 0) {
                rows += n;
                tables << t.name;
            }
        }
        if (rows > 0)
            out << QStringLiteral("EL ARCHIVO TIENE ADEMAS %1 %2 DEL %3 (%4), OTRA ACTIVIDAD: ENTRAN EN LA HUELLA Y NO SE IMPRIMEN")
                       .arg(rows)
                       .arg(rows == 1 ? QStringLiteral("FILA") : QStringLiteral("FILAS"), other.name,
                            tables.join(QStringLiteral(", ")));
    }
    return out;
}

QList<Item> missing(const QString &databasePath, const QString &kind)
{
    return missing(Database::connection(databasePath), kind);
}

QList<Item> checklist(const QString &databasePath, const QString &kind)
{
    sqlite3 *db = Database::connection(databasePath);
    QList<Item> out = missing(db, kind);
    for (const QString &other : otherKinds(db, kind))
        out.append({.what = other, .page = {}, .hidden = true, .pageName = {}});
    return out;
}

QString summary(const QList<Item> &missing)
{
    if (missing.isEmpty())
        return QStringLiteral("La declaración está completa.");
    QStringList said, parts;
    for (const Item &i : missing) {
        if (i.hidden)
            said << i.what + QLatin1Char('.');
        else
            parts << QStringLiteral("%1 (%2)").arg(i.what, i.page);
    }
    if (!parts.isEmpty())
        said << QStringLiteral("Faltan: ") + parts.join(QStringLiteral("; ")) + QLatin1Char('.');
    return said.join(QLatin1Char(' '));
}

} // namespace Completeness
