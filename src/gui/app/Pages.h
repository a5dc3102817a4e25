#pragma once
#include <QString>
#include <QStringList>

class Page;

// The program's pages by designer name.
namespace Pages {

// A new, not yet loaded page, or nullptr for an unknown name.
Page *create(const QString &name);
QStringList names();

} // namespace Pages
