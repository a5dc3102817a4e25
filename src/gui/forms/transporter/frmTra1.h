#pragma once
#include "gui/app/Page.h"
#include "core/db/RecordSet.h"

#include <memory>

namespace Ui {
class frmTra1;
}
namespace Fields {
class List;
}

// Transporter page 1: the vehicles (TRA_VEHI). The box types and load classes
// are read at Load from TAB_TCAJ and TAB_PROD, one after the other, through
// Adodc2.
class frmTra1 : public Page
{
    Q_OBJECT
public:
    explicit frmTra1(QWidget *parent = nullptr);
    ~frmTra1() override;
    void Form_Load() override;

public slots:
    void Command2_Click();

private:
    std::unique_ptr<Ui::frmTra1> ui;
    RecordSet Adodc1{QStringLiteral("TRA_VEHI")};
    RecordSet Adodc2{QStringLiteral("TAB_TCAJ")};
    Fields::List *vehicles = nullptr;
};
