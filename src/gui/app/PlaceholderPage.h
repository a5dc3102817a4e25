#pragma once
#include "app/Page.h"
#include <QList>
#include <QPair>

// Stands for a page of a sequence that is not built yet: it carries only the
// page's navigation buttons, so every sequence can be walked end to end.
class PlaceholderPage : public Page
{
    Q_OBJECT
public:
    // (object name, caption) of each button.
    explicit PlaceholderPage(const QList<QPair<QString, QString>> &buttons, QWidget *parent = nullptr);
};
