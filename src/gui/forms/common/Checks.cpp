#include "forms/common/Checks.h"
#include "app/Messages.h"

#include <QAbstractButton>
#include <QWidget>

namespace Checks {

bool pass(std::initializer_list<Check> checks, const QString &title)
{
    for (const Check &c : checks) {
        if (c.failed) {
            Messages::show(QString::fromUtf8(c.message), title, Messages::Buttons::Ok);
            return false;
        }
    }
    return true;
}

void nothingElseToStore(QWidget *page, const char *button)
{
    auto *b = page->findChild<QAbstractButton *>(QString::fromLatin1(button));
    if (!b)
        qFatal("%s: no button %s", qPrintable(page->objectName()), button);
    QObject::connect(b, &QAbstractButton::clicked, page, [] {
        Messages::show(QStringLiteral("LOS DATOS DE ESTA PAGINA SE GRABAN AL AGREGARLOS\rNO HAY OTROS DATOS PARA GRABAR"),
                       QStringLiteral("GRABAR"), Messages::Buttons::Ok);
    });
}

} // namespace Checks
