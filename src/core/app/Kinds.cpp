/*
 * Holds one constant table of kinds and answers each lookup by scanning it from the top with a
 * different test.
 */
#include "core/app/Kinds.h"

namespace Kinds {

// Built on the first call and never changed afterwards, so the pointers the lookups return stay
// valid until the program ends. The values follow the order of the fields in Kind.
const QList<Kind> &all()
{
    static const QList<Kind> kinds = {
        {QStringLiteral("GENERADOR"), 1,
         {QStringLiteral("frmGen1"), QStringLiteral("frmGen2"), QStringLiteral("frmGen3"), QStringLiteral("frmGen4"),
          QStringLiteral("frmGen5"), QStringLiteral("frmGen6"), QStringLiteral("frmGen7")},
         QStringLiteral("GENERADOR.RPT"), QStringLiteral("GENERADOR"), QStringLiteral("GEN_")},
        {QStringLiteral("OPERADOR"), 2, {QStringLiteral("frmOpe1")}, QStringLiteral("OPERADOR.RPT"),
         QStringLiteral("OPERADOR"), QStringLiteral("OPE_")},
        {QStringLiteral("TRANSPORTISTA"), 3,
         {QStringLiteral("frmTra1"), QStringLiteral("frmTra2"), QStringLiteral("frmTra3"), QStringLiteral("frmTra4"),
          QStringLiteral("frmTra5")},
         QStringLiteral("TRANSPORTISTA.RPT"), QStringLiteral("TRANSPORTISTA"), QStringLiteral("TRA_")},
    };
    return kinds;
}

namespace {
// The first match wins, so names, codes and pages must not repeat between kinds.
template <class Pred>
const Kind *find(Pred pred)
{
    for (const Kind &k : all())
        if (pred(k))
            return &k;
    return nullptr;
}
} // namespace

const Kind *byName(const QString &name)
{
    return find([&](const Kind &k) { return k.name == name; });
}

const Kind *byCode(int code)
{
    return find([&](const Kind &k) { return k.code == code; });
}

// Only the last page matches: "frmGen7" finds GENERADOR, "frmGen3" finds nothing.
const Kind *byClosingPage(const QString &page)
{
    return find([&](const Kind &k) { return k.closingPage() == page; });
}

const Kind *byPage(const QString &page)
{
    return find([&](const Kind &k) { return k.pages.contains(page); });
}

} // namespace Kinds
