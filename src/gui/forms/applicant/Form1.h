#pragma once
#include "gui/app/Page.h"
#include "core/db/RecordSet.h"

#include <memory>

namespace Ui {
class Form1;
}
namespace Fields {
class Single;
class List;
} // namespace Fields

// The applicant page: the company's record (SOL_GENERAL) and its officers
// under four tabs (ADMINIST, DIRECTOR, REPLEGAL, REPTECNI).
class Form1 : public Page
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;
    void Form_Load() override;
    QString chosenKind() const override;

    RecordSet Adodc1{QStringLiteral("SOL_GENERAL")};
    RecordSet Adodc2{QStringLiteral("ADMINIST")};

private slots:
    void Command1_Click();
    void Command2_Click();
    void TabStrip1_Click();

private:
    void Form_Initialize();
    int selectedTab() const;  // 1 to 4

    std::unique_ptr<Ui::Form1> ui;
    Fields::Single *company = nullptr;
    Fields::List *officers = nullptr;
};
