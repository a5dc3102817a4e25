#pragma once
#include "gui/app/Page.h"
#include "core/db/RecordSet.h"

#include <memory>

namespace Ui {
class frmGen5;
}

// Generator page 5: the elimination (GEN_ELIM) and recovery (GEN_RECU)
// operations, each from its catalogue or "Otra". Every row is stored by its
// "&Agregar".
class frmGen5 : public Page
{
    Q_OBJECT
public:
    explicit frmGen5(QWidget *parent = nullptr);
    ~frmGen5() override;

private:
    std::unique_ptr<Ui::frmGen5> ui;
    RecordSet Adodc1{QStringLiteral("TAB_ELIM")};
    RecordSet Adodc2{QStringLiteral("GEN_ELIM")};
    RecordSet Adodc3{QStringLiteral("TAB_RECU")};
    RecordSet Adodc4{QStringLiteral("GEN_RECU")};
};
