#pragma once
#include "app/Page.h"

#include <memory>

namespace Ui {
class frmExportarDb;
}

// The export dialog: copies the application database as SOLICITUDES.MDB to
// the drive or folder in Combo1, then ends the program or goes back to the
// closing page of the applicant's kind.
class frmExportarDb : public Page
{
    Q_OBJECT
public:
    explicit frmExportarDb(QWidget *parent = nullptr);
    ~frmExportarDb() override;
    void Form_Load() override;

public slots:
    void Command1_Click();  // "&Exportar"
    void Command2_Click();  // "&Cancelar"

private:
    // Back to the closing page named by ApplicantKind, then unload.
    void returnToClosingPage();
    void setReady(bool ready);

    std::unique_ptr<Ui::frmExportarDb> ui;
};
