#pragma once
#include "gui/app/Page.h"
#include "core/db/RecordSet.h"

#include <memory>

namespace Ui {
class frmTra4;
}

// Transporter page 4: the wastes carried, as control categories (TAB_CATE)
// and constituents (TAB_CONS), both appended to the one list TRA_RESI shown
// in DataGrid1.
class frmTra4 : public Page
{
    Q_OBJECT
public:
    explicit frmTra4(QWidget *parent = nullptr);
    ~frmTra4() override;

private:
    std::unique_ptr<Ui::frmTra4> ui;
    RecordSet Adodc1{QStringLiteral("TAB_CATE")};
    RecordSet Adodc2{QStringLiteral("TRA_RESI")};
    RecordSet Adodc3{QStringLiteral("TAB_CONS")};
};
