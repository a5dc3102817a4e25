#pragma once
#include "gui/app/Page.h"
#include "core/db/RecordSet.h"

#include <memory>

namespace Ui {
class frmGen7;
}
namespace Fields {
class Single;
class List;
} // namespace Fields

// Generator page 7, the generator's closing page: the precautionary measures
// (GEN_PREC), the documents attached (GEN_DOCU, from TAB_GEN_DOCU) and the
// billing record (GEN_FACT) in a frame the user never sees. The closing
// buttons are routed by Navigation.
class frmGen7 : public Page
{
    Q_OBJECT
public:
    explicit frmGen7(QWidget *parent = nullptr);
    ~frmGen7() override;

public slots:
    void Command1_Click();
    void Command2_Click();

private:
    std::unique_ptr<Ui::frmGen7> ui;
    RecordSet Adodc1{QStringLiteral("GEN_PREC")};
    RecordSet Adodc2{QStringLiteral("GEN_FACT")};
    RecordSet Adodc3{QStringLiteral("TAB_GEN_DOCU")};
    RecordSet Adodc4{QStringLiteral("GEN_DOCU")};
    Fields::List *precautions = nullptr;
    Fields::Single *billing = nullptr;
};
