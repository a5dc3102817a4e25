#pragma once
#include "gui/app/Page.h"
#include "core/db/RecordSet.h"

#include <memory>

namespace Ui {
class frmOpe1;
}

// The operator's only page, and its closing page: the processing plant's
// location (one record of OPE_UBIC) and the documents handed in (OPE_DOCU,
// chosen from TAB_OPE_DOCU). The closing buttons are routed by Navigation.
class frmOpe1 : public Page
{
    Q_OBJECT
public:
    explicit frmOpe1(QWidget *parent = nullptr);
    ~frmOpe1() override;

private:
    std::unique_ptr<Ui::frmOpe1> ui;
    RecordSet Adodc3{QStringLiteral("OPE_UBIC")};
    RecordSet Adodc1{QStringLiteral("TAB_OPE_DOCU")};
    RecordSet Adodc4{QStringLiteral("OPE_DOCU")};
};
