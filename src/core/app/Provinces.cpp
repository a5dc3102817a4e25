/*
 * Builds the province table once from plain literals and looks rows up in it by exact,
 * case-sensitive comparison. Lookups return pointers into that table, which is never changed once
 * built, so they stay valid until the program ends.
 */
#include "core/app/Provinces.h"

namespace Provinces {

const QList<Province> &all()
{
    // The lambda runs on the first call only; it lets the former name be filled in before the list
    // becomes constant.
    static const QList<Province> provinces = [] {
        const struct {
            const char *name;
            const char *code;
            const char *printed;
        } rows[] = {
            {"BUENOS AIRES", "BAI", "BUENOS AIRES"},      {"CATAMARCA", "CAT", "CATAMARCA"},
            {"CORDOBA", "CBA", "CÓRDOBA"},                {"CAPITAL FEDERAL", "CFE", "CAPITAL FEDERAL"},
            {"CHACO", "CHA", "CHACO"},                    {"CHUBUT", "CHU", "CHUBUT"},
            {"CORRIENTES", "COR", "CORRIENTES"},          {"ENTRE RIOS", "ERI", "ENTRE RÍOS"},
            {"FORMOSA", "FOR", "FORMOSA"},                {"JUJUY", "JUJ", "JUJUY"},
            {"LA PAMPA", "LPA", "LA PAMPA"},              {"LA RIOJA", "LRI", "LA RIOJA"},
            {"MENDOZA", "MEN", "MENDOZA"},                {"MISIONES", "MIS", "MISIONES"},
            {"NEUQUEN", "NEU", "NEUQUÉN"},                {"RIO NEGRO", "RNE", "RÍO NEGRO"},
            {"SALTA", "SAL", "SALTA"},                    {"SANTA CRUZ", "SCR", "SANTA CRUZ"},
            {"STGO DEL ESTERO", "SDE", "SANTIAGO DEL ESTERO"}, {"SANTA FE", "SFE", "SANTA FE"},
            {"SAN JUAN", "SJU", "SAN JUAN"},              {"SAN LUIS", "SLU", "SAN LUIS"},
            {"TIERRA DEL FUEGO", "TDF", "TIERRA DEL FUEGO"}, {"TUCUMAN", "TUC", "TUCUMÁN"},
        };
        // The literals are decoded as UTF-8 for the accents in the printed names. The former name
        // starts empty in every row.
        QList<Province> list;
        for (const auto &r : rows)
            list.append({QString::fromUtf8(r.name), QString::fromUtf8(r.code), QString::fromUtf8(r.printed), {}});
        // La Pampa was once listed, by mistake, as "LA PLATA" (a city) under its
        // code LPA: stored files keep the code, and the old name still means it.
        for (Province &p : list)
            if (p.code == QLatin1String("LPA"))
                p.formerName = QStringLiteral("LA PLATA");
        return list;
    }();
    return provinces;
}

// Current names are tried over the whole table before former ones, so a former name can never hide
// a current one. "LA PLATA" fails the first pass and finds the row LPA in the second. The printed
// name is not compared: "CÓRDOBA" finds nothing.
const Province *byName(const QString &name)
{
    for (const Province &p : all())
        if (p.name == name)
            return &p;
    // Without the test for empty, an empty name would match the first row that has no former name,
    // BUENOS AIRES.
    for (const Province &p : all())
        if (!p.formerName.isEmpty() && p.formerName == name)
            return &p;
    return nullptr;
}

const Province *byCode(const QString &code)
{
    for (const Province &p : all())
        if (p.code == code)
            return &p;
    return nullptr;
}

} // namespace Provinces
