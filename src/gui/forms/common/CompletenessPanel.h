#pragma once
#include <QFrame>

class QLabel;

// On a closing page: what the declaration of the page's kind still lacks, in
// plain words with the page where each thing is entered, or that it is
// complete; and, after an export, the fingerprint of the copy written. It
// follows every store. It only informs: nothing is asked and nothing blocked.
class CompletenessPanel : public QFrame
{
    Q_OBJECT
public:
    CompletenessPanel(const QString &kind, QWidget *parent = nullptr);
    void refresh();
    QString text() const;
    QSize sizeHint() const override;

private:
    QString m_kind;
    QLabel *m_text;
};
