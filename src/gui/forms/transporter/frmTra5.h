#pragma once
#include "gui/app/Page.h"
#include "core/db/RecordSet.h"

#include <memory>

namespace Ui {
class frmTra5;
}
namespace Fields {
class Single;
}

// The transporter's closing page: the technical memo (one record of
// TRA_MTEC) and the documents handed in (TRA_DOCU, from TAB_TRA_DOCU). The
// closing buttons are routed by Navigation.
class frmTra5 : public Page
{
    Q_OBJECT
public:
    explicit frmTra5(QWidget *parent = nullptr);
    ~frmTra5() override;

public slots:
    void Command1_Click();

private:
    std::unique_ptr<Ui::frmTra5> ui;
    RecordSet Adodc1{QStringLiteral("TRA_MTEC")};
    RecordSet Adodc3{QStringLiteral("TAB_TRA_DOCU")};
    RecordSet Adodc4{QStringLiteral("TRA_DOCU")};
    Fields::Single *memo = nullptr;
};
