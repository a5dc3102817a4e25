#pragma once
#include <QListWidget>

// A list whose lines lead somewhere (the pages of the step bar, the things a
// declaration lacks): a click on a line, or Enter on the current one (the
// arrows move along), chooses it. A line leads where its Qt::UserRole text
// says; a line without one leads nowhere.
class LinkList : public QListWidget
{
    Q_OBJECT
public:
    explicit LinkList(QWidget *parent = nullptr);

signals:
    void chosen(const QString &where);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(const QListWidgetItem *item);
};
