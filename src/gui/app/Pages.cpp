#include "app/Pages.h"
#include "app/Page.h"
#include "app/PlaceholderPage.h"
#include "forms/applicant/Form1.h"
#include "forms/generator/frmGen6.h"
#include "forms/operator/frmOpe1.h"
#include "forms/transporter/frmTra1.h"
#include "forms/transporter/frmTra2.h"
#include "forms/transporter/frmTra3.h"
#include "forms/transporter/frmTra4.h"
#include "forms/transporter/frmTra5.h"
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
        {"frmGen1", "REGISTRO DE GENERADORES - 1", {}},
        {"frmGen2", "REGISTRO DE GENERADORES - 2", {}},
        {"frmGen3", "REGISTRO DE GENERADORES - 3", {}},
        {"frmGen4", "REGISTRO DE GENERADORES - 4", {}},
        {"frmGen5", "REGISTRO DE GENERADORES - 5", {}},
        {"frmGen6", "REGISTRO DE GENERADORES - 6", make<frmGen6>()},
        {"frmGen7", "REGISTRO DE GENERADORES - 7", {}},
        {"frmOpe1", "REGISTRO DE OPERADORES - 1", make<frmOpe1>()},
        {"frmTra1", "REGISTRO DE TRANSPORTISTAS - 1", make<frmTra1>()},
        {"frmTra2", "REGISTRO DE TRANSPORTISTAS - 2", make<frmTra2>()},
        {"frmTra3", "REGISTRO DE TRANSPORTISTAS - 3", make<frmTra3>()},
        {"frmTra4", "REGISTRO DE TRANSPORTISTAS - 4", make<frmTra4>()},
        {"frmTra5", "REGISTRO DE TRANSPORTSTAS - 5", make<frmTra5>()},
        {"frmImpresion", "IMPRESION", make<frmImpresion>()},
        {"frmExportarDb", "EXPORTAR BASE DE DATOS", make<frmExportarDb>()},
    };
    return table;
}

// Buttons of the pages that later work builds, so the sequences can already be walked.
const QList<QPair<QString, QList<QPair<QString, QString>>>> &placeholderButtons()
{
    static const QList<QPair<QString, QList<QPair<QString, QString>>>> table = {
        {"frmGen1", {{"Command4", "A&nterior"}, {"Command2", "&Siguiente"}}},
        {"frmGen2", {{"Command5", "A&nterior"}, {"Command2", "&Siguiente"}}},
        {"frmGen3", {{"Command4", "A&nterior"}, {"Command2", "&Siguiente"}}},
        {"frmGen4", {{"Command4", "A&nterior"}, {"Command2", "&Siguiente"}}},
        {"frmGen5", {{"Command5", "A&nterior"}, {"Command2", "&Siguiente"}}},
        {"frmGen6", {{"Command5", "A&nterior"}, {"Command3", "&Siguiente"}}},
        {"frmGen7", {{"Command3", "A&nterior"}, {"Command6", "&Exportar Base"}, {"Command7", "&Imprimir"}, {"Command5", "&Salir"}}},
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
