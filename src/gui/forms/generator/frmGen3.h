#pragma once
#include "gui/app/Page.h"
#include "core/db/RecordSet.h"

#include <memory>

namespace Ui {
class frmGen3;
}
namespace Fields {
class List;
}

// Generator page 3: the wastes the generator produces, one row of GEN_RESI
// each, with the notes on storage, treatment and transport.
class frmGen3 : public Page
{
    Q_OBJECT
public:
    explicit frmGen3(QWidget *parent = nullptr);
    ~frmGen3() override;

public slots:
    void Command3_Click();

private:
    std::unique_ptr<Ui::frmGen3> ui;
    RecordSet Adodc1{QStringLiteral("GEN_RESI")};
    Fields::List *wastes = nullptr;
};
