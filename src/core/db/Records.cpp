#include "core/db/Records.h"
#include "core/db/RecordSet.h"

namespace Records {

namespace {
void assignAndUpdate(RecordSet &rs, const FieldValues &values)
{
    try {
        for (const auto &[field, value] : values)
            rs.setField(field, value);
        rs.Update();
    } catch (...) {
        rs.CancelUpdate();
        throw;
    }
}
} // namespace

bool loadSingle(RecordSet &rs, const QStringList &fields,
                const std::function<void(const QString &, const QVariant &)> &show)
{
    rs.Refresh();
    // Whether a first row exists: the rows known after Refresh tell, without
    // counting the table.
    if (rs.knownRowCount() == 0)
        return false;
    for (const QString &f : fields) {
        const QVariant v = rs.Fields(f);
        if (!v.isNull())
            show(f, v);
    }
    return true;
}

void saveSingle(RecordSet &rs, const FieldValues &values)
{
    // An empty cache may be stale (the row stored since through another record
    // set): look again rather than add a second row.
    if (rs.knownRowCount() == 0)
        rs.Refresh();
    if (rs.knownRowCount() != 0)
        rs.MoveFirst();
    else
        rs.AddNew();
    assignAndUpdate(rs, values);
}

void append(RecordSet &rs, const FieldValues &values)
{
    // A table that could not be opened when the page loaded gets another try.
    if (!rs.isOpen())
        rs.Refresh();
    rs.AddNew();
    assignAndUpdate(rs, values);
}

} // namespace Records
