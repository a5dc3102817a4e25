#pragma once
#include "gui/app/Page.h"
#include "core/db/RecordSet.h"

#include <memory>

namespace Ui {
class frmGen4;
}
namespace Fields {
class Single;
class List;
} // namespace Fields

// Generator page 4: the measures to reduce the waste stream (one record of
// GEN_MEDI) and the sampling procedures (GEN_PROC).
class frmGen4 : public Page
{
    Q_OBJECT
public:
    explicit frmGen4(QWidget *parent = nullptr);
    ~frmGen4() override;

public slots:
    void Command1_Click();
    void Command3_Click();

private:
    std::unique_ptr<Ui::frmGen4> ui;
    RecordSet Adodc1{QStringLiteral("GEN_MEDI")};
    RecordSet Adodc2{QStringLiteral("GEN_PROC")};
    Fields::Single *measures = nullptr;
    Fields::List *procedures = nullptr;
};
