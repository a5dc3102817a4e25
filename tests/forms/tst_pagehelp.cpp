// The help of every page and box: the guide has an entry for each box of each
// page and none for a box that does not exist; names read as their labels do;
// F1 (and Shift+F1) shows the box's help, F1 again the whole guide at it; the
// guide's search; lists and grids as a screen reader reads them.
#include "gui/app/Navigation.h"
#include "gui/app/Page.h"
#include "gui/help/Guide.h"
#include "gui/help/HelpWindow.h"
#include "gui/help/PageHelp.h"
#include "support/TestSupport.h"
#include "gui/widgets/DataGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QWhatsThis>

namespace {

// Case, accents and everything but letters and digits taken out.
QStringList wordsOf(const QString &text)
{
    // Decomposition splits an accented letter into its base letter and a combining mark. The mark
    // is dropped, not turned into a space, or "Código" would fall into two words. Other signs do
    // become spaces, so "Calle, domicilio real" gives "calle", "domicilio", "real". Text with no
    // letter or digit gives an empty list.
    QString plain;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c.isLetterOrNumber() ? c.toCaseFolded() : QLatin1Char(' ');
    return plain.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QLabel *labelOf(QWidget *page, QWidget *box)
{
    // A label belongs to a box through its buddy link. isVisibleTo(page) asks whether the label
    // would show if the page did, so one that the current tab hides is passed over. Null means no
    // visible label names the box, and everyBoxHasHelp then skips the comparison of words.
    for (QLabel *l : page->findChildren<QLabel *>())
        if (l->buddy() == box && l->isVisibleTo(page))
            return l;
    return nullptr;
}

// Every page, and Form1 on each tab (tab 3 hides "Cargo", tab 4 calls it "Título").
QList<QPair<QString, int>> pageStates()
{
    QList<QPair<QString, int>> states;
    // -1 means no tab is clicked: the page is taken as it opens.
    for (const QString &p : Navigation::pageNames())
        states << qMakePair(p, -1);
    // The indexes count from zero, while the tabs named above count from one: index 2 is tab 3 and
    // index 3 is tab 4.
    for (int tab = 1; tab < 4; ++tab)
        states << qMakePair(QStringLiteral("Form1"), tab);
    return states;
}

// Opens a page and, for a tab of zero or more, clicks the middle of that tab, so the page changes
// as it would for a user. Only a page that has TabStrip1 may be given such a tab, since the strip
// is used without a check. A page that could not be opened comes back null for the caller to test.
Page *showState(const QString &name, int tab)
{
    Page *page = Navigation::show(name);
    if (page && tab >= 0) {
        auto *tabs = page->findChild<QTabBar *>(QStringLiteral("TabStrip1"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    }
    return page;
}

// The "What's This" bubble is a private class of Qt with no public header to cast to, so it is
// known by its class name. Another popup, such as the open list of a combo box, gives null just as
// no popup does.
QWidget *shownPopup()
{
    QWidget *p = QApplication::activePopupWidget();
    return p && qstrcmp(p->metaObject()->className(), "QWhatsThat") == 0 ? p : nullptr;
}

} // namespace

class TestPageHelp : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestProgramDir> dir;

private slots:
    // Runs before each test and each data row, so no row sees what an earlier one stored.
    void init() { dir = std::make_unique<TestProgramDir>(); }
    void cleanup()
    {
        // The order matters: bubble and windows go first, and the program directory last, because
        // the pages work on the database inside it.
        QWhatsThis::hideText();
        closeAllWindows();
        dir.reset();
    }

    void guideReadsWhole()
    {
        const Guide::Document &g = Guide::program();
        // The parser collects its complaints in a list and does not stop at the first, so a
        // failure here prints them all together.
        QVERIFY2(g.problems.isEmpty(), qPrintable(g.problems.join(QStringLiteral("; "))));
        // A page's own entry has the bare page name as its key, such as "Form1"; its boxes add a
        // dot and the control's name, as in "Form1.Text4".
        for (const QString &p : Navigation::pageNames())
            QVERIFY2(g.find(p), qPrintable(p + ": no page help"));
    }

    void guideFormat()
    {
        // A small guide with one sound page and three faults. A key is a comment under its
        // heading; the heading gives the title and the text after the key gives the body. The
        // depth of the headings gives the nesting: page at two signs, group at three, box at four.
        const Guide::Document d = Guide::parse(QStringLiteral(
            "# Guía\n\nIntro.\n\n## Página\n<!-- P -->\nPara qué.\n\n### Grupo\nSe guarda con Grabar.\n\n"
            "#### Caja\n<!-- P.Text1 -->\nQué se escribe.\n\n## Otra\n<!-- Q -->\n\n### Suelta\n<!-- P.Text2 -->\n"
            "Fuera de su página.\n\n<!-- R -->\n\n## Página\n<!-- P -->\n"));
        const Guide::Entry *box = d.find(QStringLiteral("P.Text1"));
        QVERIFY(box);
        QCOMPARE(box->title, QStringLiteral("Caja"));
        QCOMPARE(box->body, QStringLiteral("Qué se escribe."));
        QCOMPARE(box->groups.size(), 1);
        // Both groups and page hold positions in entries, not copies, so they are good only
        // together with the document they came from.
        QCOMPARE(d.entries.at(box->groups.first()).body, QStringLiteral("Se guarda con Grabar."));
        QCOMPARE(d.entries.at(box->page).key, QStringLiteral("P"));
        // In the order of the text: P.Text2 stands under the page keyed Q; R follows a heading
        // that P.Text2 has already taken; P comes a second time at the end.
        QCOMPARE(d.problems, QStringList({QStringLiteral("P.Text2 fuera del título de su página"),
                                          QStringLiteral("clave R sin título encima"),
                                          QStringLiteral("clave P repetida")}));
        // The key comments are for the parser alone and must not stay in the text it keeps.
        QVERIFY(!d.markdown.contains(QLatin1String("<!--")));
    }

    // Each box of each page state has its entry, and its name says its label.
    void everyBoxHasHelp()
    {
        const Guide::Document &g = Guide::program();
        // Faults are gathered over all the page states and reported once at the end, so one run
        // shows the whole list of entries to write or names to mend.
        QStringList missing;
        QStringList unlike;
        for (const auto &[name, tab] : pageStates()) {
            Page *page = showState(name, tab);
            QVERIFY2(page, qPrintable(name));
            for (QWidget *box : PageHelp::boxes(page)) {
                const QString key = PageHelp::keyOf(page, box);
                const Guide::Entry *e = g.find(key);
                if (!e) {
                    missing << key;
                    continue;
                }
                // The guide's title and the name a screen reader speaks must be the same string,
                // so changing a heading in the guide changes what is expected here.
                QCOMPARE(box->accessibleName(), e->title);
                QVERIFY2(!box->accessibleDescription().isEmpty(), qPrintable(key));
                // The label's words are in the name (a listener using speech
                // finds the box by what it sees); one typo of a long caption
                // ("Pelirgosos") is let through.
                if (const QLabel *l = labelOf(page, box)) {
                    const QStringList label = wordsOf(l->text());
                    const QStringList spoken = wordsOf(e->title);
                    int unmatched = 0;
                    // A label word counts as spoken when some word of the title begins with it, so
                    // abbreviations pass: "Cód. Postal" gives "cod" and "postal", which "Código
                    // postal" satisfies. Order is not looked at.
                    for (const QString &w : label)
                        if (std::none_of(spoken.begin(), spoken.end(), [&](const QString &s) { return s.startsWith(w); }))
                            ++unmatched;
                    // A label of up to three words must match in full; from four words on, one may
                    // miss. With four words, one unmatched passes and two are reported.
                    if (unmatched > (label.size() >= 4 ? 1 : 0))
                        unlike << QStringLiteral("%1 \"%2\" for the label \"%3\"").arg(key, e->title, l->text());
                }
            }
            closeAllWindows();
        }
        // Form1 is visited four times, so the same key can be missing more than once.
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable("no help for " + missing.join(QStringLiteral(", "))));
        QVERIFY2(unlike.isEmpty(), qPrintable(unlike.join(QStringLiteral("; "))));
    }

    // An entry is the help of a box that is there.
    void everyEntryHasItsBox()
    {
        const Guide::Document &g = Guide::program();
        QStringList stray;
        for (const QString &name : Navigation::pageNames()) {
            Page *page = Navigation::show(name);
            const QList<QWidget *> boxes = PageHelp::boxes(page);
            for (const Guide::Entry &e : g.entries) {
                // The dot keeps out the page's own entry, which has no box.
                if (!e.key.startsWith(name + QLatin1Char('.')))
                    continue;
                auto *w = page->findChild<QWidget *>(e.key.section(QLatin1Char('.'), 1));
                // A control that exists is not enough: it must also be among the boxes PageHelp
                // gives help for, or its entry is as stray as one whose name finds nothing.
                if (!w || !boxes.contains(w))
                    stray << e.key;
            }
            closeAllWindows();
        }
        // The loop above sees only keys that start with a known page name, so a key of an unknown
        // page is caught here. The part before the first dot is compared: "Form1.Text4" gives
        // "Form1", and a bare page key gives itself. Headings without a key are let through.
        for (const Guide::Entry &e : g.entries)
            if (!e.key.isEmpty() && !Navigation::pageNames().contains(e.key.section(QLatin1Char('.'), 0, 0)))
                stray << e.key;
        QVERIFY2(stray.isEmpty(), qPrintable("help for no box: " + stray.join(QStringLiteral(", "))));
    }

    void f1ShowsTheHelp_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("more");  // also in the help: the limit, or what the box's group says
        QTest::newRow("text box") << "Form1" << "Text4" << 0 << "Calle, domicilio real" << "Máximo 22 caracteres.";
        QTest::newRow("repeated label") << "frmTra1" << "Text8" << 0 << "Modelo del motor" << "Máximo 20 caracteres.";
        QTest::newRow("editable list") << "Form1" << "Combo1" << 0 << "Tipo de documento" << "REPRESENTANTES TÉCNICOS";
        QTest::newRow("catalogue search") << "frmGen1" << "DataGrid2Filter" << 0 << "Buscar en actividades" << "ACTIVIDADES";
        QTest::newRow("grid") << "frmGen3" << "DataGrid1" << 0 << "Residuos declarados" << "Supr";
        QTest::newRow("multi-line, Shift+F1") << "frmTra5" << "Text1" << int(Qt::ShiftModifier) << "Memoria Técnica"
                                              << "MEMORIA TÉCNICA";
        // A button has no entry of its own in this row: the help expected for it is that of its
        // page, so the title is the page's heading.
        QTest::newRow("button: the page") << "frmGen7" << "Command2" << 0
                                          << "Generador, página 7: medidas precautorias y documentación "
                                             "(«REGISTRO DE GENERADORES - 7»)"
                                          << "Octava y última página";
    }
    void f1ShowsTheHelp()
    {
        QFETCH(QString, page);
        QFETCH(QString, widget);
        QFETCH(int, modifiers);
        QFETCH(QString, title);
        QFETCH(QString, more);
        QVERIFY(Navigation::show(page));
        QWidget *p = activate(page);
        QVERIFY(p);
        auto *w = control<QWidget>(p, widget);
        QVERIFY(w);
        w->setFocus();
        // A control may pass its focus on to another widget, so the key goes to whatever holds the
        // focus now, as a real key press would.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        const QString help = PageHelp::helpText(p, focus);
        // The help is HTML. Read through a text document it loses its tags and entities, so the
        // title can be compared as the user sees it.
        QTextDocument plain;
        plain.setHtml(help);
        QVERIFY2(plain.toPlainText().startsWith(title), qPrintable(plain.toPlainText()));
        QVERIFY2(plain.toPlainText().contains(more), qPrintable(plain.toPlainText()));
        QVERIFY(plain.toPlainText().contains(QLatin1String("F1 otra vez")));

        QTest::keyClick(focus, Qt::Key_F1, Qt::KeyboardModifiers(modifiers));
        QWidget *bubble = shownPopup();
        QVERIFY2(bubble, "F1 showed no help");
        // The first F1 must stop at the bubble; a guide already open here would make the check
        // after the second F1 prove nothing.
        QVERIFY(!HelpWindow::find());
        // Once more: the guide, at that help.
        QTest::keyClick(bubble, Qt::Key_F1);
        QVERIFY(!shownPopup());
        HelpWindow *h = HelpWindow::find();
        QVERIFY2(h, "F1 again opened no guide");
        // The title is polled while events run, since the guide may reach its place only after the
        // key press has returned.
        QTRY_COMPARE(h->shownTitle(), title);
    }

    // Escape closes the bubble; the next F1 shows it again, not the guide.
    void f1AfterTheBubbleClosed()
    {
        QVERIFY(Navigation::show(QStringLiteral("frmOpe1")));
        QWidget *p = activate(QStringLiteral("frmOpe1"));
        auto *box = control<QLineEdit>(p, QStringLiteral("Text9"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F1);
        QWidget *bubble = shownPopup();
        QVERIFY(bubble);
        QTest::keyClick(bubble, Qt::Key_Escape);
        QTRY_VERIFY(!shownPopup());
        // The key goes to the box, as the bubble is gone. What leads to the guide is F1 while the
        // bubble is up, not the second press as such.
        QTest::keyClick(box, Qt::Key_F1);
        QVERIFY(shownPopup());
        QVERIFY(!HelpWindow::find());
    }

    // "¿Qué es esto?" with the mouse: the help of the box clicked.
    void whatsThisMode()
    {
        Page *page = Navigation::show(QStringLiteral("frmTra2"));
        QVERIFY(activate(QStringLiteral("frmTra2")));
        auto *box = control<QWidget>(page, QStringLiteral("Text5"));
        // In this mode the next click asks for help on the widget under it, and that one click
        // also ends the mode, as checked below.
        QWhatsThis::enterWhatsThisMode();
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY2(shownPopup(), "no help for the box clicked");
        QVERIFY(!QWhatsThis::inWhatsThisMode());
        QTest::keyClick(shownPopup(), Qt::Key_F1);
        HelpWindow *h = HelpWindow::find();
        QVERIFY(h);
        QTRY_COMPARE(h->shownTitle(), QStringLiteral("CUIT de la empresa de lavado"));
    }

    void guideSearch_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("topic");     // a topic kept in the list
        QTest::addColumn<QString>("dropped");   // a topic taken out of it
        QTest::newRow("one word") << "huella" << true << "La huella de la declaración" << "Los catálogos y su búsqueda";
        QTest::newRow("no accents, any case") << "CODIGO postal" << true << "Datos de la empresa («BRUMELIO»)"
                                              << "La secuencia de cada solicitud";
        QTest::newRow("words in any order") << "pendrive exportar" << true << "Exportar a un disquete o a un pendrive"
                                            << "Agregar y quitar filas de una lista";
        QTest::newRow("nothing") << "xyzzy" << false << "" << "Cómo pedir ayuda";
    }
    void guideSearch()
    {
        QFETCH(QString, words);
        QFETCH(bool, found);
        QFETCH(QString, topic);
        QFETCH(QString, dropped);
        HelpWindow *h = HelpWindow::open();
        auto *search = control<QLineEdit>(h, QStringLiteral("Buscar"));
        auto *topics = control<QListWidget>(h, QStringLiteral("Temas"));
        auto *text = control<QTextBrowser>(h, QStringLiteral("Texto"));
        typeText(search, words);
        // findItems also returns hidden items, and the search hides topics without removing them,
        // so finding a title is not enough. A title that is not in the list at all counts as not
        // shown too.
        auto shown = [&](const QString &title) {
            const QList<QListWidgetItem *> items = topics->findItems(title, Qt::MatchExactly);
            return !items.isEmpty() && !items.first()->isHidden();
        };
        // Checked before the early return, so it holds for the row without results as well: there
        // the topics must be hidden, not left as they were.
        QVERIFY(!shown(dropped));
        QCOMPARE(h->matchCount() > 0, found);
        if (!found) {
            QCOMPARE(control<QLabel>(h, QStringLiteral("Resultado"))->text(), QStringLiteral("sin resultados"));
            return;
        }
        QVERIFY(shown(topic));
        // The place shown is one of the words, and Enter goes on to the next.
        const QStringList wanted = wordsOf(words);
        // The selected text goes through wordsOf too, so "Código" in the guide answers to the
        // typed "CODIGO". With nothing selected, value(0) is an empty string, which is never among
        // the wanted words.
        QVERIFY2(wanted.contains(wordsOf(text->textCursor().selectedText()).value(0)),
                 qPrintable(text->textCursor().selectedText()));
        const int first = text->textCursor().selectionStart();
        QTest::keyClick(search, Qt::Key_Return);
        // With a single match Enter has no other place to go, so the selection may stay where it
        // is.
        QVERIFY(h->matchCount() == 1 || text->textCursor().selectionStart() != first);
        QVERIFY(wanted.contains(wordsOf(text->textCursor().selectedText()).value(0)));
    }

    // After a search finds a place, one that finds none leaves no place
    // marked, and Enter marks none.
    void noResultsMarkNothing()
    {
        HelpWindow *h = HelpWindow::open();
        auto *search = control<QLineEdit>(h, QStringLiteral("Buscar"));
        auto *text = control<QTextBrowser>(h, QStringLiteral("Texto"));
        typeText(search, QStringLiteral("pendrive"));
        // Makes sure there is a mark to lose; without it the checks below could pass on a search
        // that never worked.
        QVERIFY(text->textCursor().hasSelection());
        typeText(search, QStringLiteral("zzz"));
        QCOMPARE(control<QLabel>(h, QStringLiteral("Resultado"))->text(), QStringLiteral("sin resultados"));
        QVERIFY(!text->textCursor().hasSelection());
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(!text->textCursor().hasSelection());
        // The marks on the places found are extra selections, kept apart from the cursor's own
        // selection, so both have to be empty.
        QVERIFY(text->extraSelections().isEmpty());
    }

    // An example address in the guide is text to read, not a link to follow:
    // in the help window and in the bubble.
    void examplesAreNoLinks()
    {
        const QString address = QStringLiteral("contacto@quimicadelsur.com.ar");
        HelpWindow *h = HelpWindow::open(QStringLiteral("Form1.Text19"));
        QTextDocument *doc = control<QTextBrowser>(h, QStringLiteral("Texto"))->document();
        const QTextCursor at = doc->find(address);
        // A null cursor would mean the example is not in the guide, and the search for links would
        // then pass without having tested it.
        QVERIFY(!at.isNull());
        // A fragment is a run of text with one format, so going through the fragments of each
        // block meets any link in the whole guide, not just one at the example.
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                QVERIFY2(!it.fragment().charFormat().isAnchor(), qPrintable(it.fragment().text()));
        Page *form1 = Navigation::show(QStringLiteral("Form1"));
        const QString bubble = PageHelp::helpText(form1, control<QWidget>(form1, QStringLiteral("Text19")));
        QVERIFY(bubble.contains(address));
        QVERIFY(!bubble.contains(QStringLiteral("mailto:")));
    }

    // A word typed twice, or inside another word typed, is one place; a text
    // longer than the search's bounds is searched as far as they go, and the
    // window says so.
    void guideSearchBounded()
    {
        HelpWindow *h = HelpWindow::open();
        auto *search = control<QLineEdit>(h, QStringLiteral("Buscar"));
        auto *count = control<QLabel>(h, QStringLiteral("Resultado"));
        auto *cut = control<QLabel>(h, QStringLiteral("Recorte"));
        // setText puts the whole text in at once, as a paste does. The result pairs the number of
        // places with what the window says, adding the notice of a cut only while that is visible,
        // so one comparison covers both.
        const auto searched = [&](const QString &text) {
            search->setText(text);
            return qMakePair(h->matchCount(), count->text() + (cut->isVisible() ? "; " + cut->text() : QString()));
        };
        const auto once = searched(QStringLiteral("e"));
        QVERIFY(once.first > 1000);
        QCOMPARE(once.second, QStringLiteral("%1 lugares").arg(once.first));
        QCOMPARE(searched(QStringLiteral("e e")), once);
        QCOMPARE(searched(QStringLiteral("E é")), once);
        // "es" is inside places of "e": no place counts twice.
        QCOMPARE(searched(QStringLiteral("e es")), once);
        // Marked are the places in sight, and those that come into sight.
        auto *text = control<QTextBrowser>(h, QStringLiteral("Texto"));
        // Marking follows the view: some places are marked, but fewer than were found.
        QVERIFY(h->markedCount() > 0 && h->markedCount() < once.first);
        text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
        QVERIFY(h->markedCount() > 0);
        // After scrolling to the end, the last mark must lie in the second half of the text, which
        // shows that marks were made for the new view and not just kept from the old one.
        QVERIFY(text->extraSelections().last().cursor.selectionEnd() > text->document()->characterCount() / 2);

        // Twelve different words: the first ten are searched.
        const QString ten = QStringLiteral("e a o s n r i l d t");
        const int tenPlaces = searched(ten).first;
        // "c" and "u" are the eleventh and twelfth words, so the count must stay that of the first
        // ten and only the notice is new.
        QCOMPARE(searched(ten + QStringLiteral(" c u")),
                 qMakePair(tenPlaces, QStringLiteral("%1 lugares; Se buscaron solo las primeras 10 palabras distintas de lo "
                                                     "escrito.").arg(tenPlaces)));
        // 6,000 characters of one-letter words: the first 100 characters.
        QString pasted;
        // Each turn adds a letter and a space, so 3,000 turns make 6,000 characters, running from
        // a to z over and over.
        for (int i = 0; pasted.size() < 6000; ++i)
            pasted += QChar(QLatin1Char(char('a' + i % 26))) + QLatin1Char(' ');
        // The first 100 characters are 50 one-letter words, 26 of them different, so the bound of
        // ten words is passed as well. For the full text the notice expected is only the one about
        // characters.
        const int first = searched(pasted.left(100)).first;
        QCOMPARE(searched(pasted),
                 qMakePair(first, QStringLiteral("%1 lugares; Se buscó solo en los primeros 100 caracteres de lo escrito.")
                                      .arg(first)));
        // Only the search is cut; the box keeps all that was pasted.
        QCOMPARE(search->text(), pasted);
    }

    // Lists are read by their label, not by the entry they show; grids say
    // their columns in words.
    void screenReaderNames()
    {
        Page *form1 = Navigation::show(QStringLiteral("Form1"));
        // Picking an entry makes the value differ from the label, so a name taken from the entry
        // shown would fail the next checks.
        pick(form1, QStringLiteral("Combo2"), QStringLiteral("GENERADOR"));
        QAccessibleInterface *kind = QAccessible::queryAccessibleInterface(control<QComboBox>(form1, "Combo2"));
        QCOMPARE(kind->text(QAccessible::Name), QStringLiteral("Actividad"));
        QCOMPARE(kind->text(QAccessible::Value), QStringLiteral("GENERADOR"));
        auto *docType = control<QComboBox>(form1, QStringLiteral("Combo1"));
        QCOMPARE(QAccessible::queryAccessibleInterface(docType)->text(QAccessible::Name),
                 QStringLiteral("Tipo de documento"));
        // The line edit inside an editable list is an accessible object of its own, so it needs
        // the label's name as well as the list around it.
        QCOMPARE(QAccessible::queryAccessibleInterface(docType->lineEdit())->text(QAccessible::Name),
                 QStringLiteral("Tipo de documento"));
        closeAllWindows();

        Page *tra1 = Navigation::show(QStringLiteral("frmTra1"));
        const QAbstractItemModel *vehicles = control<DataGrid>(tra1, QStringLiteral("DataGrid1"))->model();
        // One column header answers two roles: the field name is what is displayed, and the words
        // are what is read aloud. Both are checked, so that neither replaces the other.
        QCOMPARE(vehicles->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("MOT_MARCA"));
        QCOMPARE(vehicles->headerData(5, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Marca del motor"));
        closeAllWindows();
        Page *gen1 = Navigation::show(QStringLiteral("frmGen1"));
        const QAbstractItemModel *catalogue = control<DataGrid>(gen1, QStringLiteral("DataGrid2"))->model();
        QCOMPARE(catalogue->headerData(1, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Descripción"));
        // Two "&Agregar" on one page are told apart by their frame.
        closeAllWindows();
        Page *gen2 = Navigation::show(QStringLiteral("frmGen2"));
        // The name joins the button's caption, without its "&", and the title of its frame.
        QCOMPARE(control<QWidget>(gen2, QStringLiteral("Command4"))->accessibleName(),
                 QStringLiteral("Agregar, Constituyentes"));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included after it, or its meta-object code would be missing at link time.
QTEST_MAIN(TestPageHelp)
#include "tst_pagehelp.moc"
