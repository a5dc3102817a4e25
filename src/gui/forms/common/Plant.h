#pragma once
#include "gui/forms/common/Fields.h"

// The block of a plant's location, the same on frmGen1 and frmOpe1: one
// record of street (Text4), number (Text5), floor (Text6), locality (Text8),
// postcode (Text9), province code (Text10, chosen in the province list
// Combo4), cadastral reference (Text7) and permit (Text11); its "&Grabar"
// (Command3) checks street, locality and postcode, in that order, under the
// title "DATOS PLANTA", then stores the record. A page may store boxes of its
// own in the same record (`more`, after the plant's).
namespace Fields {

class Plant : public Single
{
    Q_OBJECT
public:
    Plant(QWidget *page, RecordSet &rs, QList<Box> more = {});
    // "&Grabar".
    void store();
};

} // namespace Fields
