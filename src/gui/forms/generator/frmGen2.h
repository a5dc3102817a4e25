#pragma once
#include "gui/app/Page.h"
#include "core/db/RecordSet.h"

#include <memory>

namespace Ui {
class frmGen2;
}

// Generator page 2: the control categories (GEN_CATE, only from TAB_CATE) and
// the constituents (GEN_CONS, from TAB_CONS or "Otra"). Every row is stored by
// its "&Agregar".
class frmGen2 : public Page
{
    Q_OBJECT
public:
    explicit frmGen2(QWidget *parent = nullptr);
    ~frmGen2() override;

private:
    std::unique_ptr<Ui::frmGen2> ui;
    RecordSet Adodc1{QStringLiteral("TAB_CATE")};
    RecordSet Adodc2{QStringLiteral("GEN_CATE")};
    RecordSet Adodc3{QStringLiteral("TAB_CONS")};
    RecordSet Adodc4{QStringLiteral("GEN_CONS")};
};
