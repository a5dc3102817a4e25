// Report templates: the tag syntax, its errors, escaping, and the three
// delivered templates against the schema.
#include "core/db/Database.h"
#include "core/Failure.h"
#include "core/db/Schema.h"
#include "core/app/Provinces.h"
#include "core/report/ReportTemplate.h"
#include "core/db/StoredText.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace Report;

namespace {

// Puts the report engine through its steps: template text is parsed into a Template, a Data of
// named tables is filled by hand or read from a SQLite database, and render() turns the two into
// header and body HTML. Errors arrive as a Failure whose cause() is compared word for word, line
// number included, so rewording a message breaks a test here. The delivered templates are loaded
// from the source tree and checked in both directions: what they name must be in the Schema, and
// the Schema's fields for their kind must be named by them.
QString renderWith(const QString &text, const Data &data)
{
    // Drops the header part of the result, so a template with a header has to call render()
    // itself. A parse error passes through as a Failure that the callers of this helper do not
    // expect.
    return render(Template::parse(text, QStringLiteral("PRUEBA.RPT")), data).body;
}

// Values belong to fields by position: with {"NOMBRE", "CARGO"}, the row {"LUIS", "JEFE"} gives
// CARGO the value JEFE. An empty row list makes a table that is present but has no data.
Data::Table table(const QStringList &fields, const QList<QVariantList> &rows)
{
    return Data::Table{fields, rows};
}

// The order of tables matters as much as their presence, because the test compares the whole list
// with the order found in the template.
struct KindTables {
    QString file;
    QStringList tables;  // in page order, after the applicant's
};

// Shared by the three kinds and put in front of each kind's own tables, so a delivered body must
// begin with these five in this order.
const QStringList applicantTables = {"SOL_GENERAL", "ADMINIST", "DIRECTOR", "REPLEGAL", "REPTECNI"};

QList<KindTables> kinds()
{
    // The file name is appended as it stands to the reports folder, so its capitals count where
    // the file system tells them apart. Moving a table in a template means moving it here too.
    return {
        {"GENERADOR.RPT",
         {"GEN_ACTI", "GEN_UBIC", "GEN_CATE", "GEN_CONS", "GEN_RESI", "GEN_MEDI", "GEN_PROC", "GEN_ELIM", "GEN_RECU",
          "GEN_LIXI", "GEN_PRIM", "GEN_PERS", "GEN_PREC", "GEN_DOCU"}},
        {"OPERADOR.RPT", {"OPE_UBIC", "OPE_DOCU"}},
        {"TRANSPORTISTA.RPT",
         {"TRA_VEHI", "TRA_CONT", "TRA_LAVA", "TRA_PELI", "TRA_EMBA", "TRA_RESI", "TRA_MTEC", "TRA_DOCU"}},
    };
}

// Fields no page fills from what the user enters: the constant SOLICITUD, and
// CARGO on REPLEGAL, which the page never assigns.
bool userField(const QString &table, const QString &field)
{
    // Holds for any table, while the CARGO exception below is tied to REPLEGAL: ADMINIST.CARGO
    // must still be printed. False only lifts the duty to name the field; a template may name it
    // all the same.
    if (field == QLatin1String("SOLICITUD"))
        return false;
    if (table == QLatin1String("REPLEGAL") && field == QLatin1String("CARGO"))
        return false;
    return true;
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name, so the two must be renamed together.
class tst_ReportTemplate : public QObject
{
    Q_OBJECT
private slots:
    void errorsNameFileAndLine_data();
    void errorsNameFileAndLine();
    void valuesAreEscapedAndKeepLineBreaks();
    void storedTextIsShownAsStored_data();
    void storedTextIsShownAsStored();
    void listAndCodeWhereTheTemplatePutsThem();
    void sectionsFollowTheRows();
    void kindNames();
    void provincesByNameWithTheirCode();
    void deliveredTemplatesCoverTheirKind_data();
    void deliveredTemplatesCoverTheirKind();
    void missingTemplateIsAnError();
    void readsInStoredOrderAndRefusesMissingColumns();
};

void tst_ReportTemplate::errorsNameFileAndLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // The start shared by the expected messages. The file name in it has to match the one
    // errorsNameFileAndLine() gives to parse().
    const QString p = QStringLiteral("PLANTILLA PRUEBA.RPT, LINEA ");
    QTest::newRow("unknown table") << "a\nb {{FOO.NOMBRE}}" << p + "2: TABLA DESCONOCIDA: FOO";
    QTest::newRow("unknown field") << "{{SOL_GENERAL.NOMBRES}}" << p + "1: CAMPO DESCONOCIDO: SOL_GENERAL.NOMBRES";
    // Inside a row section a bare name belongs to the section's table, which is why the message
    // says ADMINIST.CUIT although the template says CUIT.
    QTest::newRow("unknown field in row") << "{{#ADMINIST}}\n{{CUIT}}{{/ADMINIST}}" << p + "2: CAMPO DESCONOCIDO: ADMINIST.CUIT";
    QTest::newRow("lower case name") << "{{sol_general.NOMBRE}}" << p + "1: NOMBRE DE TABLA NO VALIDO: \"sol_general\"";
    QTest::newRow("unknown section table") << "{{#ADMINISTRA}}{{/ADMINISTRA}}" << p + "1: TABLA DESCONOCIDA: ADMINISTRA";
    QTest::newRow("section left open") << "x\n{{#ADMINIST}}\n{{NOMBRE}}"
                                       << p + "2: FALTA {{/ADMINIST}} PARA LA SECCION ABIERTA EN ESTA LINEA";
    // Here the line is that of the wrong closing tag, and the opening line goes in brackets.
    QTest::newRow("wrong close") << "{{?ADMINIST}}\n{{/DIRECTOR}}"
                                 << p + "2: SE ESPERABA {{/ADMINIST}} (ABIERTA EN LA LINEA 1) Y SE ENCONTRO {{/DIRECTOR}}";
    QTest::newRow("close without open") << "{{/ADMINIST}}" << p + "1: CIERRE SIN APERTURA: {{/ADMINIST}}";
    QTest::newRow("section in a row") << "{{#ADMINIST}}{{^DIRECTOR}}{{/DIRECTOR}}{{/ADMINIST}}"
                                      << p + "1: LA SECCION DIRECTOR NO PUEDE IR DENTRO DE LA SECCION DE FILAS ADMINIST";
    QTest::newRow("bare field outside rows") << "{{NOMBRE}}"
                                             << p + "1: EL CAMPO NOMBRE NO INDICA SU TABLA (USE TABLA.CAMPO FUERA DE UNA SECCION DE FILAS)";
    QTest::newRow("unknown filter") << "{{SOL_GENERAL.CODIGO|kind}}" << p + "1: FILTRO DESCONOCIDO: \"kind\"";
    QTest::newRow("unknown special") << "{{@PAGINA}}" << p + "1: ETIQUETA DESCONOCIDA: {{@PAGINA}}";
    QTest::newRow("row number outside rows") << "{{@FILA}}" << p + "1: {{@FILA}} FUERA DE UNA SECCION DE FILAS";
    QTest::newRow("unclosed tag") << "{{SOL_GENERAL.NOMBRE\n}}" << p + "1: ETIQUETA SIN CERRAR (FALTA \"}}\" EN LA MISMA LINEA)";
    QTest::newRow("stray close") << "a\nSOL_GENERAL.NOMBRE}}" << p + "2: \"}}\" SIN \"{{\" QUE LO ABRA";
    QTest::newRow("empty tag") << "{{ }}" << p + "1: ETIQUETA VACIA \"{{}}\"";
    QTest::newRow("header in section") << "{{?ADMINIST}}{{@ENCABEZADO}}{{/ENCABEZADO}}{{/ADMINIST}}"
                                       << p + "1: EL ENCABEZADO SOLO PUEDE IR FUERA DE TODA SECCION";
    QTest::newRow("two headers") << "{{@ENCABEZADO}}{{/ENCABEZADO}}\n{{@ENCABEZADO}}{{/ENCABEZADO}}"
                                 << p + "2: EL ENCABEZADO ESTA DEFINIDO DOS VECES";
    QTest::newRow("comment left open") << "a\n{{! nota" << p + "2: COMENTARIO SIN CERRAR (FALTA \"!}}\")";
    QTest::newRow("error after a comment") << "{{! uno\ndos {{X}} !}}\n{{X.Y}}" << p + "3: TABLA DESCONOCIDA: X";
    QTest::newRow("code in the header") << "{{@ENCABEZADO}}{{@QR}}{{/ENCABEZADO}}"
                                        << p + "1: {{@QR}} NO PUEDE IR EN EL ENCABEZADO NI EN UNA SECCION DE FILAS";
    QTest::newRow("list in a row") << "{{#ADMINIST}}\n{{@FALTANTES}}{{/ADMINIST}}"
                                   << p + "2: {{@FALTANTES}} NO PUEDE IR EN EL ENCABEZADO NI EN UNA SECCION DE FILAS";
    // Openings and closings balance, so depth is the sole error. The limit has to stop the parse
    // with a message before such nesting can exhaust the stack of recursive code.
    QTest::newRow("20,000 nested sections") << QString("x\n") + QString("{{?SOL_GENERAL}}").repeated(20000) + QString("{{/SOL_GENERAL}}").repeated(20000)
                                            << p + "2: DEMASIADAS SECCIONES UNA DENTRO DE OTRA (MAS DE 64)";
}

void tst_ReportTemplate::errorsNameFileAndLine()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    try {
        Template::parse(text, QStringLiteral("PRUEBA.RPT"));
        QFAIL("no error");
    } catch (const Failure &e) {
        // The whole text is compared, not a part of it, so file, line and wording are checked
        // together. An exception of another type is not caught here.
        QCOMPARE(e.cause(), error);
    }
}

// A value as the renderer writes it: blanks kept.
static QString shown(const QString &escaped)
{
    // Spelled out here instead of asking the renderer, so that a change in its wrapper is noticed.
    // The argument must be escaped already, since nothing is escaped here.
    return "<span style=\"white-space: pre-wrap\">" + escaped + "</span>";
}

void tst_ReportTemplate::valuesAreEscapedAndKeepLineBreaks()
{
    Data data;
    // The second value holds the three kinds of line end. The pair \r\n must give one break, not
    // two, so four words come out with three <br/> between them. The apostrophe stays as it is,
    // while the double quote is escaped.
    data.tables.insert("SOL_GENERAL", table({"NOMBRE", "EMAIL"}, {{"ACME <b>&</b> \"Q\" 'S'", "uno\r\ndos\rtres\ncuatro"}}));
    const QString html = renderWith("<p>{{SOL_GENERAL.NOMBRE}}</p><p>{{SOL_GENERAL.EMAIL}}</p>", data);
    QCOMPARE(html, "<p>" + shown("ACME &lt;b&gt;&amp;&lt;/b&gt; &quot;Q&quot; 'S'") + "</p><p>" + shown("uno<br/>dos<br/>tres<br/>cuatro") + "</p>");
    // Bidirectional controls are shown, never obeyed; right-to-left text is
    // kept in stored order (StoredText).
    QCOMPARE(escapeValue(QString("20") + QChar(0x202E) + "-1" + QChar(0x2066) + QChar(0x200F)), shown("20[U+202E]-1[U+2066][U+200F]"));
    // The Hebrew letter makes the value go between U+202D and U+202C. The marks stand inside the
    // span and around the escaped text, line break included.
    QCOMPARE(escapeValue(QString::fromUtf8("\u05D0 <6>\n2")), shown(QString::fromUtf8("\u202D\u05D0 &lt;6&gt;<br/>2\u202C")));
    // A value that looks like a tag is printed, not expanded.
    data.tables["SOL_GENERAL"].rows = {{"{{SOL_GENERAL.EMAIL}}", QVariant()}};
    // The null EMAIL leaves nothing at all, not even an empty span, so the output ends at the bar.
    QCOMPARE(renderWith("{{SOL_GENERAL.NOMBRE}}|{{SOL_GENERAL.EMAIL}}", data), shown("{{SOL_GENERAL.EMAIL}}") + "|");
}

void tst_ReportTemplate::storedTextIsShownAsStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // Left-to-right override and the mark that ends it. Between them a viewer lays the characters
    // out in stored order, whatever their own direction.
    const QString lro = QString(QChar(0x202D)), pdf = QString(QChar(0x202C));
    QTest::newRow("plain") << "ACME S.A. 30-71234567-1" << "ACME S.A. 30-71234567-1";
    // Tabs, line ends and the no-break space pass unchanged at this level; turning line ends into
    // <br/> is the work of escapeValue().
    QTest::newRow("accents, blanks, tabs, line ends") << QString::fromUtf8("ÑANDÚ  \t\r\nfin\u00A0x") << QString::fromUtf8("ÑANDÚ  \t\r\nfin\u00A0x");
    QTest::newRow("zero width space") << QString::fromUtf8("ACME\u200BSA") << "ACME[U+200B]SA";
    QTest::newRow("zero width joiner and non-joiner") << QString::fromUtf8("A\u200DB\u200CC") << "A[U+200D]B[U+200C]C";
    QTest::newRow("word joiner") << QString::fromUtf8("20\u206012345678") << "20[U+2060]12345678";
    // Put in as a QChar because QString::fromUtf8() drops a byte order mark at the start of its
    // input, which would leave nothing to test.
    QTest::newRow("byte order mark") << QChar(0xFEFF) + QString("30712345671") << "[U+FEFF]30712345671";
    QTest::newRow("soft hyphen") << QString::fromUtf8("SOLVEN\u00ADTES") << "SOLVEN[U+00AD]TES";
    QTest::newRow("bidi override") << QString::fromUtf8("1,5\u202E0051") << "1,5[U+202E]0051";
    QTest::newRow("control character") << QString("A") + QChar(1) + "B" + QChar(0x7F) << "A[U+0001]B[U+007F]";
    QTest::newRow("line separator") << QString::fromUtf8("A\u2028B\u2029C") << "A[U+2028]B[U+2029]C";
    QTest::newRow("object replacement") << QString::fromUtf8("A\uFFFCB") << "A[U+FFFC]B";
    QTest::newRow("Qt's frame marks") << QString::fromUtf8("A\uFDD0B\uFDD1") << "A[U+FDD0]B[U+FDD1]";
    QTest::newRow("private use") << QString::fromUtf8("A\uE000") << "A[U+E000]";
    QTest::newRow("variation selector") << QString::fromUtf8("A\uFE0F") << "A[U+FE0F]";
    // QString keeps this character as two surrogates. They must be joined and shown as one code
    // point of five digits, not as two marks.
    QTest::newRow("tag beyond U+FFFF") << QString::fromUtf8("A\U000E0041B") << "A[U+E0041]B";
    // Half of a surrogate pair has no valid UTF-8 form, so it is built from a QChar. It is shown
    // by its own number.
    QTest::newRow("lone surrogate") << QString("A") + QChar(0xD800) + "B" << "A[U+D800]B";
    // One right-to-left letter is enough to wrap the whole value; without the override a viewer
    // could reorder the groups of digits after it.
    QTest::newRow("Hebrew letter among digits") << QString::fromUtf8("\u05D0 6 12345678 20") << lro + QString::fromUtf8("\u05D0 6 12345678 20") + pdf;
    QTest::newRow("Arabic word") << QString::fromUtf8("\u0645\u0631\u062D\u0628\u0627 1") << lro + QString::fromUtf8("\u0645\u0631\u062D\u0628\u0627 1") + pdf;
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0661 \u0662") << lro + QString::fromUtf8("\u0661 \u0662") + pdf;
    // The mark is replaced by visible text, so no right-to-left character remains and no override
    // is added.
    QTest::newRow("right-to-left mark alone is shown") << QString::fromUtf8("20\u200F1") << "20[U+200F]1";
}

void tst_ReportTemplate::storedTextIsShownAsStored()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // The fetched variable hides the file's shown() helper: the expected value is plain text with
    // no span around it.
    QCOMPARE(StoredText::shown(stored), shown);
}

// The list of what is missing and the QR code stand where the template puts
// them; with nothing to show, they leave nothing.
void tst_ReportTemplate::listAndCodeWhereTheTemplatePutsThem()
{
    const Template t = Template::parse("a{{@FALTANTES}}b{{@QR}}c", "PRUEBA.RPT");
    Data data;
    // With missing and code left unset, both tags vanish and the letters around them close up.
    QCOMPARE(render(t, data).body, "abc");
    data.missing = "<p>FALTA</p>";
    data.code = "DDJJ;OPERADOR;3071234567%3B1;00";
    // The list goes in as ready HTML: its <p> is not escaped as a field value would be.
    QCOMPARE(render(t, data).body, "a<p>FALTA</p>b" + codeImage(data.code) + "c");
    // Written out in full because the check above has codeImage() on both sides. A semicolon
    // becomes %3B and a percent sign %25, so the %3B already in the code turns into %253B and
    // decoding once gives the code back.
    QCOMPARE(codeImage(data.code), "<img src=\"qr:DDJJ%3BOPERADOR%3B3071234567%253B1%3B00\" width=\"102\" height=\"102\"/>");
}

void tst_ReportTemplate::sectionsFollowTheRows()
{
    // 64 sections deep is allowed; 40,000 tags on one line parse as one line.
    const Template deep = Template::parse(QString("{{?SOL_GENERAL}}").repeated(64) + QString("{{/SOL_GENERAL}}").repeated(64), "X.RPT");
    // Only the outermost section is at the top level; the other 63 hang one inside the other below
    // it.
    QCOMPARE(deep.body().size(), 1);
    const QString tags = "{{#ADMINIST}}" + QString("{{@FILA}}").repeated(40000) + "{{/ADMINIST}}";
    QCOMPARE(Template::parse(tags, "X.RPT").body().first().children.size(), 40000);
    try {
        Template::parse(tags + "\n{{X", "X.RPT");
        QFAIL("no error");
    } catch (const Failure &e) {
        QCOMPARE(e.cause(), QStringLiteral("PLANTILLA X.RPT, LINEA 2: ETIQUETA SIN CERRAR (FALTA \"}}\" EN LA MISMA LINEA)"));
    }

    // The three section forms side by side: ? prints its content once if the table has rows, #
    // repeats it for each row, and ^ prints it when there are none.
    const QString text = "{{?ADMINIST}}[{{#ADMINIST}}{{@FILA}}:{{NOMBRE}}/{{CARGO}};{{/ADMINIST}}]{{/ADMINIST}}"
                         "{{^ADMINIST}}SIN DATOS{{/ADMINIST}}|{{SOL_GENERAL.NOMBRE}}";
    Data data;
    data.tables.insert("SOL_GENERAL", table({"NOMBRE"}, {}));
    data.tables.insert("ADMINIST", table({"NOMBRE", "CARGO"}, {{"ANA", QVariant()}, {"LUIS", "JEFE"}}));
    // Row numbers start at 1. ANA's null CARGO leaves nothing between the slash and the semicolon,
    // and SOL_GENERAL, which has no rows, leaves nothing after the bar.
    QCOMPARE(renderWith(text, data), "[1:" + shown("ANA") + "/;2:" + shown("LUIS") + "/" + shown("JEFE") + ";]|");
    data.tables["ADMINIST"].rows.clear();
    // The same template with the rows gone: the brackets belong to the ? section and disappear
    // with it.
    QCOMPARE(renderWith(text, data), QStringLiteral("SIN DATOS|"));

    const Template t = Template::parse("{{@ENCABEZADO}}H {{SOL_GENERAL.CUIT}}{{/ENCABEZADO}}B", "X.RPT");
    data.tables.insert("SOL_GENERAL", table({"CUIT"}, {{"20-1"}}));
    const Html h = render(t, data);
    // Header content goes to its own member and is taken out of the body, and its fields are
    // filled and escaped in the same way.
    QCOMPARE(h.header, "H " + shown("20-1"));
    QCOMPARE(h.body, QStringLiteral("B"));
}

void tst_ReportTemplate::kindNames()
{
    QCOMPARE(kindName(1), QStringLiteral("GENERADOR"));
    QCOMPARE(kindName(2), QStringLiteral("OPERADOR"));
    QCOMPARE(kindName(3), QStringLiteral("TRANSPORTISTA"));
    // A null kind prints as nothing, while an unknown one such as 7 prints as its number, so an
    // odd stored value stays visible.
    QCOMPARE(kindName(QVariant()), QString());
    QCOMPARE(kindName(7), QStringLiteral("7"));
}

// A province code prints by its name, with its accents, and the code; any
// other value prints as stored. The names are the province selector's own.
void tst_ReportTemplate::provincesByNameWithTheirCode()
{
    QCOMPARE(provinceName("CBA"), QStringLiteral("CÓRDOBA (CBA)"));
    QCOMPARE(provinceName("SDE"), QStringLiteral("SANTIAGO DEL ESTERO (SDE)"));
    QCOMPARE(provinceName("TUC"), QStringLiteral("TUCUMÁN (TUC)"));
    // The match is exact: neither lower case nor a leading blank is forgiven, and the value is
    // printed just as it was stored.
    QCOMPARE(provinceName("cba"), QStringLiteral("cba"));
    QCOMPARE(provinceName(" CBA"), QStringLiteral(" CBA"));
    QCOMPARE(provinceName(QVariant()), QString());
    QCOMPARE(Provinces::all().size(), 24);
    // Compares addresses, not contents. Two entries sharing a code would fail, since byCode() can
    // return only one of them, and both functions must work on the same lasting list and not on
    // copies.
    for (const Provinces::Province &p : Provinces::all())
        QCOMPARE(Provinces::byCode(p.code), &p);

    Data data;
    data.tables.insert("OPE_UBIC", table({"PROVINCIA"}, {{"MEN"}}));
    data.tables.insert("TRA_LAVA", table({"PROVINCIA"}, {{"SAL"}, {"<X>"}}));
    // The filter works on a qualified field and on a bare one inside rows. A value it does not
    // know passes through it and is still escaped afterwards, as <X> shows.
    QCOMPARE(renderWith("{{OPE_UBIC.PROVINCIA|PROVINCIA}}|{{#TRA_LAVA}}{{PROVINCIA|PROVINCIA}};{{/TRA_LAVA}}", data),
             shown("MENDOZA (MEN)") + "|" + shown("SALTA (SAL)") + ";" + shown("&lt;X&gt;") + ";");
}

void tst_ReportTemplate::deliveredTemplatesCoverTheirKind_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("tables");
    for (const KindTables &k : kinds())
        QTest::newRow(qPrintable(k.file)) << k.file << k.tables;
}

void tst_ReportTemplate::deliveredTemplatesCoverTheirKind()
{
    QFETCH(QString, file);
    QFETCH(QStringList, tables);
    const Template t = Template::load(QStringLiteral(SOLICITUDES_SOURCE_DIR "/reports/") + file);

    const QStringList expected = applicantTables + tables;
    // Compares the sequence, so a section moved to another place in the template fails just as a
    // missing one does.
    QCOMPARE(t.bodyTableOrder(), expected);

    QSet<QString> named;
    for (const TableUse &u : t.uses()) {
        // From template to schema: a table or field named in the template must exist. The names
        // are gathered on the way for the opposite check below.
        const Schema::Table *s = Schema::table(u.table);
        QVERIFY2(s, qPrintable(u.table));
        for (const QString &f : u.fields) {
            QVERIFY2(s->fields.contains(f), qPrintable(u.table + "." + f));
            named.insert(u.table + "." + f);
        }
    }
    // From schema to template: a field added to one of these tables in the Schema fails here until
    // the template prints it or userField() exempts it.
    for (const QString &table : expected)
        for (const QString &field : Schema::table(table)->fields)
            if (userField(table, field))
                QVERIFY2(named.contains(table + "." + field), qPrintable(file + " leaves out " + table + "." + field));
    // Another kind's tables have no place in this report.
    for (const QString &n : named)
        QVERIFY2(expected.contains(n.section('.', 0, 0)), qPrintable(n));
}

void tst_ReportTemplate::missingTemplateIsAnError()
{
    try {
        Template::load("/nonexistent/OPERADOR.RPT");
        QFAIL("no error");
    } catch (const Failure &e) {
        QCOMPARE(e.cause(), QStringLiteral("NO SE ENCUENTRA LA PLANTILLA DEL INFORME /nonexistent/OPERADOR.RPT"));
    }
    QTemporaryDir dir;
    QFile bad(dir.filePath("X.RPT"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The byte E9 followed by a blank is not valid UTF-8. Loading must refuse the file instead of
    // printing a replacement character in the report.
    bad.write("caf\xe9 {{SOL_GENERAL.NOMBRE}}");
    // Closing writes out the buffered bytes; before that, load() could find an empty file.
    bad.close();
    QVERIFY_THROWS_EXCEPTION(Failure, Template::load(bad.fileName()));
}

void tst_ReportTemplate::readsInStoredOrderAndRefusesMissingColumns()
{
    TestProgramDir dir;
    // Entered out of alphabetical order, so sorting by name would give ANA, MIA, ZOE and fail the
    // comparison below.
    for (const char *name : {"ZOE", "ANA", "MIA"})
        QVERIFY(execOn(dir.databasePath(), "INSERT INTO DIRECTOR (NOMBRE) VALUES (?)", {QString::fromLatin1(name)}));
    // TRA_MTEC appears only in a ^ section and no field of it is named, yet read() must still look
    // the table up.
    const Template t = Template::parse("{{#DIRECTOR}}{{NOMBRE}},{{/DIRECTOR}}{{^TRA_MTEC}}-{{/TRA_MTEC}}", "X.RPT");
    {
        sqlite3 *db = Database::connection(dir.databasePath());
        QCOMPARE(render(t, read(t, db)).body, shown("ZOE") + "," + shown("ANA") + "," + shown("MIA") + ",-");
    }
    // The inner block ended the use of db before this call. The connection is fetched again once
    // the tables have been altered.
    Database::closeAll();
    QVERIFY(execOn(dir.databasePath(), "ALTER TABLE DIRECTOR RENAME COLUMN NOMBRE TO NOMBRE2"));
    QVERIFY(execOn(dir.databasePath(), "DROP TABLE TRA_MTEC"));
    sqlite3 *db = Database::connection(dir.databasePath());
    try {
        read(t, db);
        QFAIL("no error");
    } catch (const Failure &e) {
        // Both faults are present now, the renamed column and the dropped table, and the one
        // reported is that of DIRECTOR, which the template names first.
        QCOMPARE(e.cause(), QStringLiteral("FALTA EL CAMPO NOMBRE DE LA TABLA DIRECTOR EN LA BASE DE DATOS"));
    }
    // Without DIRECTOR the missing table comes to light. Taking it for an empty one would print
    // the dash, as if the applicant had nothing to declare there.
    const Template onlyMtec = Template::parse("{{^TRA_MTEC}}-{{/TRA_MTEC}}", "X.RPT");
    try {
        read(onlyMtec, db);
        QFAIL("no error");
    } catch (const Failure &e) {
        QCOMPARE(e.cause(), QStringLiteral("FALTA LA TABLA TRA_MTEC EN LA BASE DE DATOS"));
    }
}

QTEST_MAIN(tst_ReportTemplate)
#include "tst_reporttemplate.moc"
