/*
 * Loads one record into a page's text boxes and saves it back, beside a list of documents. A
 * single table of bindings drives clearing, loading and saving, so the three agree on which box
 * holds which field. The list is built in the constructor, opened in Form_Load and added to by
 * Command4_Click.
 */
#include "forms/operator/frmOpe1.h"
#include "ui_frmOpe1.h"

#include "app/Messages.h"
#include "db/Records.h"
#include "db/widgets/PickList.h"
#include "forms/common/ProvinceSelector.h"

namespace {
// Box and field of OPE_UBIC, in the order they are read and written.
struct Binding {
    // A pointer to member names the box without a form, so the table can be constant and shared;
    // each use joins it to this form's ui.
    QLineEdit *Ui::frmOpe1::*box;
    const char *field;
};
const Binding bindings[] = {
    {&Ui::frmOpe1::Text4, "CALLE"},     {&Ui::frmOpe1::Text5, "NUMERO"},
    {&Ui::frmOpe1::Text6, "PISO"},      {&Ui::frmOpe1::Text8, "LOCALIDAD"},
    {&Ui::frmOpe1::Text9, "CODPOS"},    {&Ui::frmOpe1::Text10, "PROVINCIA"},
    {&Ui::frmOpe1::Text7, "NOMENCLA"},  {&Ui::frmOpe1::Text11, "HABILITA"},
};
} // namespace

frmOpe1::frmOpe1(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmOpe1>())
{
    // Creates the widgets, so it must come before anything that uses them.
    ui->setupUi(this);
    ProvinceSelector::attach(ui->Combo4, ui->Text10, false);
    Documentacion = new PickList(7, this, &Adodc1, &Adodc4, this);
    connect(ui->Command3, &QPushButton::clicked, this, &frmOpe1::Command3_Click);
    connect(ui->Command4, &QPushButton::clicked, this, &frmOpe1::Command4_Click);
}

frmOpe1::~frmOpe1() = default;

QSize frmOpe1::sizeHint() const
{
    return QSize(592, 446).expandedTo(minimumSizeHint());
}

void frmOpe1::Form_Load()
{
    // Cleared first, so no earlier text remains in a box that the load does not fill.
    for (const Binding &b : bindings)
        (ui.get()->*b.box)->setText(QString());
    ui->Text4->setMaxLength(22);
    ui->Text5->setMaxLength(5);
    ui->Text6->setMaxLength(4);
    ui->Text8->setMaxLength(20);
    ui->Text10->setMaxLength(3);
    ui->Text7->setMaxLength(20);
    ui->Text11->setMaxLength(20);

    Messages::guarded([this] {
        QStringList fields;
        for (const Binding &b : bindings)
            fields << QString::fromLatin1(b.field);
        // Boxes are matched by field name, so the order in which fields arrive does not matter.
        Records::loadSingle(Adodc3, fields, [this](const QString &field, const QVariant &value) {
            for (const Binding &b : bindings)
                if (field == QLatin1String(b.field))
                    (ui.get()->*b.box)->setText(value.toString());
        });
    });
    Messages::guarded([this] { Documentacion->open(); });
}

void frmOpe1::Command3_Click()
{
    const QString title = QStringLiteral("DATOS PLANTA");
    // Stops at the first required box found empty, before anything is saved; the other five may be
    // empty.
    if (ui->Text4->text().isEmpty()) {
        Messages::show(QStringLiteral("FALTA CALLE DEL DOMICILIO"), title, Messages::Buttons::Ok);
        return;
    }
    if (ui->Text8->text().isEmpty()) {
        Messages::show(QStringLiteral("FALTA LOCALIDAD DEL DOMICILIO"), title, Messages::Buttons::Ok);
        return;
    }
    if (ui->Text9->text().isEmpty()) {
        Messages::show(QStringLiteral("FALTA CODIGO POSTAL"), title, Messages::Buttons::Ok);
        return;
    }
    Records::FieldValues values;
    // Every bound box is written, changed or not.
    for (const Binding &b : bindings)
        values.append({QString::fromLatin1(b.field), (ui.get()->*b.box)->text()});
    Messages::guarded([&] { Records::saveSingle(Adodc3, values); });
}

void frmOpe1::Command4_Click()
{
    Documentacion->add();
}
