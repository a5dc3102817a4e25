#pragma once
#include "gui/app/Page.h"
#include "core/db/RecordSet.h"

#include <memory>

namespace Ui {
class frmTra3;
}

// Transporter page 3: the hazard characteristics of the wastes carried
// (TRA_PELI, from TAB_PELI) and the kinds of packaging used (TRA_EMBA, from
// TAB_EMBA), both catalogue pick lists.
class frmTra3 : public Page
{
    Q_OBJECT
public:
    explicit frmTra3(QWidget *parent = nullptr);
    ~frmTra3() override;

private:
    std::unique_ptr<Ui::frmTra3> ui;
    RecordSet Adodc1{QStringLiteral("TAB_PELI")};
    RecordSet Adodc2{QStringLiteral("TRA_PELI")};
    RecordSet Adodc3{QStringLiteral("TAB_EMBA")};
    RecordSet Adodc4{QStringLiteral("TRA_EMBA")};
};
