// The template engine on any text: a template parses or fails with its
// error; one that parses renders with rows whose values are parts of the
// input, and no value ever reaches the HTML unescaped.
#include "core/Failure.h"
#include "core/report/ReportTemplate.h"

#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const Report::Template tpl = Report::Template::parse(text, QStringLiteral("FUZZ.RPT"));
        Report::Data data;
        const QString value = QStringLiteral("<v>&\"") + text.left(40);
        for (const Report::TableUse &use : tpl.uses()) {
            Report::Data::Table t;
            t.fields = use.fields;
            for (int r = 0; r < 2; ++r) {
                QVariantList row;
                for (int f = 0; f < use.fields.size(); ++f)
                    row << (f % 2 ? QVariant(value) : QVariant(r + 1));
                t.rows << row;
            }
            data.tables.insert(use.table, t);
        }
        const Report::Html html = Report::render(tpl, data);
        if (html.body.contains(QLatin1String("<v>&\"")) || html.header.contains(QLatin1String("<v>&\"")))
            std::abort();
    } catch (const Failure &) {
    }
    return 0;
}
