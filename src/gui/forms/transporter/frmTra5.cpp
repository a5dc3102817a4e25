/*
 * Sets up the page's widgets, its memo and its pick list, and saves the memo on Command1.
 */
#include "gui/forms/transporter/frmTra5.h"
#include "ui_frmTra5.h"

#include "gui/forms/common/Fields.h"
#include "gui/forms/common/PickList.h"

frmTra5::frmTra5(QWidget *parent) : Page(parent), ui(std::make_unique<Ui::frmTra5>())
{
    ui->setupUi(this);
    // The memo loads first (Adodc1), then the documents (Adodc3, Adodc4).
    memo = new Fields::Single(this, Adodc1, {{.control = "Text1", .field = "MEMORIA"}});
    new PickList(this, "DataGrid4", &Adodc3, &Adodc4);
    connect(ui->Command1, &QPushButton::clicked, this, &frmTra5::Command1_Click);
}

// Defaulted here, where Ui::frmTra5 is complete, as unique_ptr needs in order to delete it.
frmTra5::~frmTra5() = default;

void frmTra5::Command1_Click()
{
    memo->save();
}
