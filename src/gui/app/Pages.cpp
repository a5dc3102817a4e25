/*
 * Turns a page's name into a newly built window. One table pairs each name with a factory;
 * create() searches it and names() lists it, so a row added there reaches both. Loading, framing
 * and showing the page are left to the caller.
 */
#include "gui/app/Pages.h"
#include "gui/app/Page.h"
#include "gui/forms/applicant/Form1.h"
#include "gui/forms/generator/frmGen1.h"
#include "gui/forms/generator/frmGen2.h"
#include "gui/forms/generator/frmGen3.h"
#include "gui/forms/generator/frmGen4.h"
#include "gui/forms/generator/frmGen5.h"
#include "gui/forms/generator/frmGen6.h"
#include "gui/forms/generator/frmGen7.h"
#include "gui/forms/operator/frmOpe1.h"
#include "gui/forms/transporter/frmTra1.h"
#include "gui/forms/transporter/frmTra2.h"
#include "gui/forms/transporter/frmTra3.h"
#include "gui/forms/transporter/frmTra4.h"
#include "gui/forms/transporter/frmTra5.h"
#include "gui/output/frmExportarDb.h"
#include "gui/output/frmImpresion.h"

#include <functional>

namespace {

struct PageEntry {
    const char *name;
    std::function<Page *()> make;
};

// Returns the base pointer, so factories of different page classes fit one table; T must be
// constructible without arguments.
template <class T>
std::function<Page *()> make()
{
    return [] { return new T; };
}

const QList<PageEntry> &entries()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<PageEntry> table = {
        {"Form1", make<Form1>()},
        {"frmGen1", make<frmGen1>()},
        {"frmGen2", make<frmGen2>()},
        {"frmGen3", make<frmGen3>()},
        {"frmGen4", make<frmGen4>()},
        {"frmGen5", make<frmGen5>()},
        {"frmGen6", make<frmGen6>()},
        {"frmGen7", make<frmGen7>()},
        {"frmOpe1", make<frmOpe1>()},
        {"frmTra1", make<frmTra1>()},
        {"frmTra2", make<frmTra2>()},
        {"frmTra3", make<frmTra3>()},
        {"frmTra4", make<frmTra4>()},
        {"frmTra5", make<frmTra5>()},
        {"frmImpresion", make<frmImpresion>()},
        {"frmExportarDb", make<frmExportarDb>()},
    };
    return table;
}

} // namespace

namespace Pages {

// Each call builds another page, even when one of that name is open; the match is case-sensitive,
// so "form1" gives nullptr.
Page *create(const QString &name)
{
    for (const PageEntry &e : entries()) {
        if (name != QLatin1String(e.name))
            continue;
        // A page has its caption from its design.
        Page *p = e.make();
        // Navigation picks a page's routes and frame by this name.
        p->setObjectName(name);
        return p;
    }
    return nullptr;
}

QStringList names()
{
    QStringList n;
    for (const PageEntry &e : entries())
        n << QString::fromLatin1(e.name);
    return n;
}

} // namespace Pages
