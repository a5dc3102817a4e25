#pragma once
#include "gui/app/Page.h"
#include "core/db/RecordSet.h"

#include <memory>

namespace Ui {
class frmGen1;
}

// Generator page 1: the activities (GEN_ACTI, chosen from TAB_ACTI or "Otra")
// and the plant or generating unit (one record of GEN_UBIC).
class frmGen1 : public Page
{
    Q_OBJECT
public:
    explicit frmGen1(QWidget *parent = nullptr);
    ~frmGen1() override;

private:
    std::unique_ptr<Ui::frmGen1> ui;
    RecordSet Adodc1{QStringLiteral("TAB_ACTI")};
    RecordSet Adodc2{QStringLiteral("GEN_ACTI")};
    RecordSet Adodc3{QStringLiteral("GEN_UBIC")};
};
