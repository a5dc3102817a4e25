/*
 * Turns a description of a page (grids, lists, boxes, fixed items) into a filled plain Qt window.
 * Descriptions come from the fixed ones in page() or from the lines of a text file, and open()
 * finds the design of the same name in the makers() table and creates it. Every later step then
 * looks its widget up by object name and skips it when the design has none. Queries run on the
 * caller's connection, which has to be open already, and all filling happens before the window is
 * shown.
 */
#include "BarePages.h"
#include "BareForms.h"  // generated: every design's bare uic output and BARE_FORMS(X)

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabBar>
#include <QTableView>
#include <QWidget>
#include <functional>

namespace Bare {

namespace {

// setupUi() makes the design's widgets children of this one, so open() can find them by object
// name and they are destroyed along with the window. `ui` itself holds only pointers to them.
template <class Ui>
class Form : public QWidget
{
public:
    Form() { ui.setupUi(this); }
    Ui ui;
};

using Maker = std::function<QWidget *()>;

const QList<QPair<QString, Maker>> &makers()
{
// One entry per design: the name becomes both the lookup key and part of the class. Form1 gives
// the string "Form1" and a function making a new Form<Ui::Bare_Form1>. Nothing is constructed
// until that function is called.
#define BARE_MAKER(name) {QStringLiteral(#name), [] { return static_cast<QWidget *>(new Form<Ui::Bare_##name>); }},
    static const QList<QPair<QString, Maker>> table = {BARE_FORMS(BARE_MAKER)};
#undef BARE_MAKER
    return table;
}

// As many names as the program's province lists hold, of their length.
QStringList provinces()
{
    // Width 2 with '0' as filler gives PROVINCIA 01 to PROVINCIA 24, so all entries are equally
    // long.
    QStringList names;
    for (int i = 1; i <= 24; ++i)
        names << QStringLiteral("PROVINCIA %1").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

// Folds a flat list into pairs: {"Text2", "CUIT", "Text3", "FINICIO"} gives (Text2, CUIT) and
// (Text3, FINICIO). The count must be even, because each step also reads the element after `it`.
QList<QPair<QString, QString>> boxes(std::initializer_list<const char *> pairs)
{
    QList<QPair<QString, QString>> list;
    for (auto it = pairs.begin(); it != pairs.end(); it += 2)
        list.append({QLatin1String(*it), QLatin1String(*(it + 1))});
    return list;
}

// Shared by frmOpe1 and frmGen1, whose tables must therefore both have these columns.
const QList<QPair<QString, QString>> Plant = boxes({"Text4", "CALLE", "Text5", "NUMERO", "Text6", "PISO", "Text8",
                                                    "LOCALIDAD", "Text9", "CODPOS", "Text10", "PROVINCIA", "Text7",
                                                    "NOMENCLA", "Text11", "HABILITA"});

} // namespace

// A name with no branch here comes back with only its name set; open() can still build that
// design, but leaves it unfilled.
Page page(const QString &name)
{
    Page p;
    p.name = name;
    if (name == QLatin1String("Form1")) {
        p.grids = {{"DataGrid1", "SELECT NOMBRE, TIPDOC, NRODOC, CUIT2, CARGO FROM ADMINIST"}};
        p.recordTable = QStringLiteral("SOL_GENERAL");
        p.recordBoxes = boxes({"Text1", "NOMBRE", "Text2", "CUIT", "Text3", "FINICIO", "Text4", "RCALLE", "Text5",
                               "RNUMERO", "Text6", "RPISO", "Text7", "ROFICINA", "Text8", "RLOCALIDAD", "Text9",
                               "RCODPOS", "Text10", "RPROVINCIA", "Text11", "LCALLE", "Text12", "LNUMERO", "Text13",
                               "LPISO", "Text14", "LOFICINA", "Text15", "LLOCALIDAD", "Text16", "LCODPOS", "Text17",
                               "LPROVINCIA", "Text18", "TELEFONO", "Text19", "EMAIL"});
        p.items = {{"TabStrip1", {"Administradores de la Sociedad", "Directores de la Sociedad", "Representante Legal",
                                  "Representante Técnico"}},
                   {"Combo2", {"GENERADOR", "OPERADOR", "TRANSPORTISTA"}},
                   {"Combo1", {"DNI", "CI", "LE", "PAS"}},
                   {"Combo3", provinces()},
                   {"Combo4", provinces()}};
    } else if (name == QLatin1String("frmOpe1")) {
        p.grids = {{"DataGrid4", "SELECT CODIGO, DESCRIP FROM TAB_OPE_DOCU"},
                   {"DataGrid3", "SELECT CODIGO, DESCRIP FROM OPE_DOCU"}};
        p.recordTable = QStringLiteral("OPE_UBIC");
        p.recordBoxes = Plant;
        p.items = {{"Combo4", provinces()}};
    } else if (name == QLatin1String("frmGen1")) {
        p.grids = {{"DataGrid2", "SELECT CODIGO, DESCRIP FROM TAB_ACTI"},
                   {"DataGrid1", "SELECT ACTIVIDAD, DESCRIP FROM GEN_ACTI"}};
        p.recordTable = QStringLiteral("GEN_UBIC");
        p.recordBoxes = Plant + boxes({"Text2", "MEMORIA", "Text3", "EQUIPRIN"});
        p.items = {{"Combo4", provinces()}};
    } else if (name == QLatin1String("frmTra1")) {
        p.grids = {{"DataGrid1", "SELECT DOMINIO, MARCA, TIPO, MODELO, ANIO, MOT_MARCA, MOT_NRO, MOT_MODELO, CAR_MARCA, "
                                 "CAR_NRO, CAR_MODELO, CAR_T_CAJA, TAC_MARCA, TAC_NRO, VTOREVTEC, REGISTRO, CLASE_CARG, "
                                 "NRO_POL, VTO_POL, COMPANIA, RECIBO, TRAFICO FROM TRA_VEHI"}};
        p.lists = {{"Combo2", "SELECT DESCRIP FROM TAB_TCAJ"}, {"Combo3", "SELECT DESCRIP FROM TAB_PROD"}};
        p.items = {{"Combo1", {"CAMION", "TRACTOR", "ACOPLADO", "SEMIREMOLQUE", "OTROS"}},
                   {"Combo4", {"INTERJURISDICCIONAL", "INTERNACIONAL", "OTRO"}}};
    }
    return p;
}

// A file that cannot be opened gives an empty list, the same result as a file without usable
// lines.
QList<QPair<Page, QSize>> described(const QString &file)
{
    QList<QPair<Page, QSize>> pages;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return pages;
    while (!f.atEnd()) {
        const QStringList words = QString::fromUtf8(f.readLine()).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Name, width and height are required; blank or shorter lines are passed over.
        if (words.size() < 3)
            continue;
        Page p;
        p.name = words[0];
        // The words after the size are grids. "frmOpe1 800 600 DataGrid4=OPE_DOCU" gives an 800 by
        // 600 page whose DataGrid4 shows SELECT * FROM "OPE_DOCU".
        for (const QString &w : words.mid(3)) {
            const QString grid = w.section(QLatin1Char('='), 0, 0), table = w.section(QLatin1Char('='), 1);
            p.grids.append({grid, QStringLiteral("SELECT * FROM \"%1\"").arg(table)});
        }
        pages.append({p, QSize(words[1].toInt(), words[2].toInt())});
    }
    return pages;
}

QWidget *open(const Page &page, const QSqlDatabase &db, const QSize &size, QList<QWidget *> *painted)
{
    QWidget *w = nullptr;
    for (const auto &[name, make] : makers())
        if (name == page.name)
            w = make();
    // An unknown name returns before `painted` is touched, so the caller has nothing to wait for
    // or close.
    if (!w)
        return nullptr;
    w->setAttribute(Qt::WA_DeleteOnClose);
    painted->append(w);
    for (const auto &[grid, select] : page.grids) {
        auto *view = w->findChild<QTableView *>(grid);
        if (!view)
            continue;
        // The model is a child of its view and goes when the window is deleted. setQuery() runs
        // the SELECT here, on the caller's connection.
        auto *model = new QSqlQueryModel(view);
        model->setQuery(select, db);
        view->setModel(model);
        painted->append(view->viewport());
    }
    for (const auto &[list, select] : page.lists) {
        if (auto *box = w->findChild<QComboBox *>(list)) {
            QSqlQuery q(select, db);
            while (q.next())
                box->addItem(q.value(0).toString());
        }
    }
    // A combo box is tried first, then a tab bar. Fixed items are added after any rows a list
    // query put in the same box.
    for (const auto &[widget, texts] : page.items) {
        if (auto *box = w->findChild<QComboBox *>(widget))
            box->addItems(texts);
        else if (auto *bar = w->findChild<QTabBar *>(widget))
            for (const QString &t : texts)
                bar->addTab(t);
    }
    if (!page.recordTable.isEmpty()) {
        QStringList fields;
        for (const auto &b : page.recordBoxes)
            fields << b.second;
        // The columns are joined in the order of recordBoxes, so value i of the row belongs to box
        // i. For frmOpe1 this reads SELECT CALLE,NUMERO,PISO,... FROM OPE_UBIC LIMIT 1.
        QSqlQuery q(QStringLiteral("SELECT %1 FROM %2 LIMIT 1").arg(fields.join(QLatin1Char(',')), page.recordTable), db);
        // With an empty table or a failed query, the boxes keep what the design gave them.
        if (q.next()) {
            for (int i = 0; i < page.recordBoxes.size(); ++i) {
                const QString text = q.value(i).toString();
                if (auto *line = w->findChild<QLineEdit *>(page.recordBoxes[i].first))
                    line->setText(text);
                else if (auto *plain = w->findChild<QPlainTextEdit *>(page.recordBoxes[i].first))
                    plain->setPlainText(text);
            }
        }
    }
    w->resize(size);
    w->show();
    return w;
}

QStringList names()
{
    QStringList n;
    for (const auto &m : makers())
        n << m.first;
    return n;
}

} // namespace Bare
