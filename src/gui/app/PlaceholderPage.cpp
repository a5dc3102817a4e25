/*
 * Builds a page of one centred notice above a row of buttons made from name and caption pairs.
 */
#include "app/PlaceholderPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QList<QPair<QString, QString>> &buttons, QWidget *parent) : Page(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("ESTA PAGINA AUN NO ESTA DISPONIBLE EN ESTA VERSION"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    auto *row = new QHBoxLayout;
    for (const auto &[name, caption] : buttons) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        row->addWidget(b);
    }
    // Added last: Page::fitToScreen() scrolls everything but the layout's final item, so the
    // buttons stay in view.
    layout->addLayout(row);
    resize(480, 240);
}
