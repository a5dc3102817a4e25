#pragma once
#include "gui/app/Page.h"

#include <memory>

namespace Ui {
class frmImpresion;
}
class ReportComponent;

// The print dialog: the destination of the report and "Imprimir". It stays
// open after each print, so the user can print again to another destination.
class frmImpresion : public Page
{
    Q_OBJECT
public:
    explicit frmImpresion(QWidget *parent = nullptr);
    ~frmImpresion() override;

    void Form_Load() override;
    // The template "Imprimir" prints, as the closing page's "&Imprimir" hands
    // it: a file name in the program directory (SelectedReport).
    void setSelectedReport(const QString &report) { m_selectedReport = report; }
    const QString &selectedReport() const { return m_selectedReport; }

    ReportComponent *CrystalReport1 = nullptr;

public slots:
    void Command1_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::frmImpresion> ui;
    QString m_selectedReport;
};
