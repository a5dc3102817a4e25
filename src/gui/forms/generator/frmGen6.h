#pragma once
#include "gui/app/Page.h"
#include "core/db/RecordSet.h"

#include <memory>

namespace Ui {
class frmGen6;
}
namespace Fields {
class Single;
class List;
} // namespace Fields

// Generator page 6: the leachate analysis method (one record of GEN_LIXI),
// the raw materials (GEN_PRIM) and the personnel handling the wastes
// (GEN_PERS).
class frmGen6 : public Page
{
    Q_OBJECT
public:
    explicit frmGen6(QWidget *parent = nullptr);
    ~frmGen6() override;

public slots:
    void Command1_Click();
    void Command2_Click();
    void Command4_Click();

private:
    std::unique_ptr<Ui::frmGen6> ui;
    RecordSet Adodc1{QStringLiteral("GEN_LIXI")};
    RecordSet Adodc2{QStringLiteral("GEN_PRIM")};
    RecordSet Adodc3{QStringLiteral("GEN_PERS")};
    Fields::Single *leachate = nullptr;
    Fields::List *materials = nullptr;
    Fields::List *personnel = nullptr;
};
