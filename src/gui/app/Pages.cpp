#include "app/Pages.h"
#include "app/Page.h"
#include "app/PlaceholderPage.h"
#include "forms/applicant/Form1.h"
#include "forms/generator/frmGen1.h"
#include "forms/generator/frmGen2.h"
#include "forms/generator/frmGen3.h"
#include "forms/generator/frmGen4.h"
#include "forms/generator/frmGen5.h"
#include "forms/generator/frmGen6.h"
#include "forms/generator/frmGen7.h"
#include "forms/operator/frmOpe1.h"
#include "output/frmExportarDb.h"
#include "output/frmImpresion.h"

#include <functional>

namespace {

struct PageEntry {
    const char *name;
    const char *caption;
    std::function<Page *()> make;  // empty: the page is not built yet
};

template <class T>
std::function<Page *()> make()
{
    return [] { return new T; };
}

const QList<PageEntry> &entries()
{
    static const QList<PageEntry> table = {
        {"Form1", "BRUMELIO", make<Form1>()},
        {"frmGen1", "REGISTRO DE GENERADORES - 1", make<frmGen1>()},
        {"frmGen2", "REGISTRO DE GENERADORES - 2", make<frmGen2>()},
        {"frmGen3", "REGISTRO DE GENERADORES - 3", make<frmGen3>()},
        {"frmGen4", "REGISTRO DE GENERADORES - 4", make<frmGen4>()},
        {"frmGen5", "REGISTRO DE GENERADORES - 5", make<frmGen5>()},
        {"frmGen6", "REGISTRO DE GENERADORES - 6", make<frmGen6>()},
        {"frmGen7", "REGISTRO DE GENERADORES - 7", make<frmGen7>()},
        {"frmOpe1", "REGISTRO DE OPERADORES - 1", make<frmOpe1>()},
        {"frmTra1", "REGISTRO DE TRANSPORTISTAS - 1", {}},
        {"frmTra2", "REGISTRO DE TRANSPORTISTAS - 2", {}},
        {"frmTra3", "REGISTRO DE TRANSPORTISTAS - 3", {}},
        {"frmTra4", "REGISTRO DE TRANSPORTISTAS - 4", {}},
        {"frmTra5", "REGISTRO DE TRANSPORTSTAS - 5", {}},
        {"frmImpresion", "IMPRESION", make<frmImpresion>()},
        {"frmExportarDb", "EXPORTAR BASE DE DATOS", make<frmExportarDb>()},
    };
    return table;
}

// Buttons of the pages that later work builds, so the sequences can already be walked.
const QList<QPair<QString, QList<QPair<QString, QString>>>> &placeholderButtons()
{
    static const QList<QPair<QString, QList<QPair<QString, QString>>>> table = {
        {"frmTra1", {{"Command4", "A&nterior"}, {"Command3", "&Siguiente"}}},
        {"frmTra2", {{"Command5", "A&nterior"}, {"Command3", "&Siguiente"}}},
        {"frmTra3", {{"Command5", "A&nterior"}, {"Command2", "&Siguiente"}}},
        {"frmTra4", {{"Command5", "A&nterior"}, {"Command2", "&Siguiente"}}},
        {"frmTra5", {{"Command2", "A&nterior"}, {"Command3", "&Exportar Base"}, {"Command5", "&Imprimir"}, {"Command6", "&Salir"}}},
    };
    return table;
}

} // namespace

namespace Pages {

Page *create(const QString &name)
{
    for (const PageEntry &e : entries()) {
        if (name != QLatin1String(e.name))
            continue;
        if (e.make) {
            // A built page has its caption from its design.
            Page *p = e.make();
            p->setObjectName(name);
            return p;
        }
        QList<QPair<QString, QString>> buttons;
        for (const auto &pb : placeholderButtons())
            if (pb.first == name)
                buttons = pb.second;
        Page *p = new PlaceholderPage(buttons);
        p->setObjectName(name);
        p->setWindowTitle(QString::fromUtf8(e.caption));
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
