#pragma once
#include <QString>
#include <QWidget>

// The controls the code names (field tables, checks, pick lists, routes,
// grid columns) are found by their designer names, with one rule: a name
// that finds nothing of the kind asked for is a fault of the program, never
// of the user's data, and stops it at once with one message naming the page,
// the kind and the name. The test over every page keeps such a name from
// being shipped.
namespace Controls {

[[noreturn]] void missing(const QWidget *page, const char *name, const char *kind);

// The control `name` of `page`, of type T.
template <class T>
T *named(const QWidget *page, const char *name)
{
    T *w = page->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        missing(page, name, T::staticMetaObject.className());
    return w;
}

} // namespace Controls
