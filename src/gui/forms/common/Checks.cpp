/*
 * Runs a form's input checks and leads the user to the box that failed. Each test function pairs a
 * box with a result worked out at once, so every condition is already evaluated when pass starts
 * looking for the first failure. focusOn then brings that box into view, unless the caller wants
 * the focus unmoved.
 */
#include "gui/forms/common/Checks.h"
#include "gui/app/Controls.h"
#include "gui/app/Messages.h"
#include "gui/forms/common/Fields.h"
#include "core/input/InputTests.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QWidget>

namespace Checks {

Test empty(QWidget *box)
{
    return {box, Fields::isEmpty(box)};
}

Test notDate(QLineEdit *box)
{
    return {box, !InputTests::isDate(box->text())};
}

Test notNumber(QLineEdit *box)
{
    return {box, !InputTests::isNumber(box->text())};
}

Test notChosen(QComboBox *list)
{
    return {list, list->currentIndex() < 0};
}

void focusOn(QWidget *box)
{
    if (!box)
        return;
    for (QWidget *w = box->parentWidget(); w; w = w->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            scroll->ensureWidgetVisible(box);
            break;
        }
    box->setFocus(Qt::OtherFocusReason);
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->selectAll();
    else if (auto *c = qobject_cast<QComboBox *>(box); c && c->lineEdit())
        c->lineEdit()->selectAll();
}

bool pass(std::initializer_list<Check> checks, const QString &title, Focus focus)
{
    for (const Check &c : checks) {
        for (const Test &t : c.tests) {
            // In a check of two boxes where only the second fails, the message is the check's and
            // the focus goes to the second.
            if (!t.failed)
                continue;
            Messages::show(QString::fromUtf8(c.message), title, Messages::Buttons::Ok);
            if (focus == Focus::OnBox)
                focusOn(t.box);
            return false;
        }
    }
    return true;
}

void nothingElseToStore(QWidget *page, const char *button)
{
    // With page as the context, the connection ends when the page is destroyed.
    QObject::connect(Controls::named<QAbstractButton>(page, button), &QAbstractButton::clicked, page, [] {
        Messages::show(QStringLiteral("LOS DATOS DE ESTA PAGINA SE GRABAN AL AGREGARLOS\rNO HAY OTROS DATOS PARA GRABAR"),
                       QStringLiteral("GRABAR"), Messages::Buttons::Ok);
    });
}

} // namespace Checks
