#pragma once
#include "gui/app/Page.h"
#include "core/db/RecordSet.h"

#include <memory>

namespace Ui {
class frmTra2;
}
namespace Fields {
class List;
}

// Transporter page 2: the containers (TRA_CONT) and the places where the
// vehicles are washed (TRA_LAVA), each with its own "&Agregar" and grid.
class frmTra2 : public Page
{
    Q_OBJECT
public:
    explicit frmTra2(QWidget *parent = nullptr);
    ~frmTra2() override;

public slots:
    void Command2_Click();
    void Command4_Click();

private:
    std::unique_ptr<Ui::frmTra2> ui;
    RecordSet Adodc1{QStringLiteral("TRA_CONT")};
    RecordSet Adodc2{QStringLiteral("TRA_LAVA")};
    Fields::List *containers = nullptr;
    Fields::List *washingSites = nullptr;
};
