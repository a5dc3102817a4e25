#include "forms/common/Checks.h"
#include "app/Messages.h"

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

} // namespace Checks
