#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// Lists are read out by their label, not by the entry they show.
//
// On Linux Qt names a list after its current entry and leaves the label to
// the "labelled by" relation; a listener who moves through a page then hears
// "GENERADOR" or "DNI" where the box asks for the kind or the document type,
// and an accessible name set on the list is never heard. This interface is
// Qt's own for a list (the same children, states and actions) except that
// its name is the list's accessible name, or its label, and the entry shown
// is its value.
namespace LabelledComboBox {

// For QAccessible::installFactory: answers QComboBox, nothing else.
QAccessibleInterface *factory(const QString &className, QObject *object);

} // namespace LabelledComboBox
