#include "gui/forms/common/CompletenessPanel.h"
#include "gui/app/Module1.h"
#include "core/Failure.h"
#include "core/db/Location.h"
#include "core/db/RecordSet.h"
#include "core/declaration/Completeness.h"
#include "core/declaration/Fingerprint.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The panel's word-wrapped text, which the mouse can select. A selectable
// QLabel keeps its text in a text document and lays it out anew for every
// size a layout asks of it, a dozen times as a page opens; so the text
// becomes selectable only when the pointer comes over it (the same lines:
// both ways wrap alike), each width is measured once per text, and the
// minimum, which QLabel finds by laying the text out at no width at all
// (every word on a line of its own), comes from the font's measures.
class PanelText : public QLabel
{
public:
    using QLabel::QLabel;
    void setPanelText(const QString &text)
    {
        if (text == this->text())
            return;
        m_heights.clear();
        setText(text);
    }
    int heightForWidth(int width) const override
    {
        auto it = m_heights.constFind(width);
        if (it == m_heights.constEnd())
            it = m_heights.insert(width, QLabel::heightForWidth(width));
        return *it;
    }
    // About eighty characters wide, as tall as the text would be there: an
    // estimate from the font's average character, for the layouts' hints
    // only (the label gets the height its width really needs).
    QSize sizeHint() const override
    {
        const QFontMetrics fm = fontMetrics();
        const QMargins m = contentsMargins();
        const int chars = int(text().size()) + 2;
        const int perLine = 80;
        const int lines = qMax(1, (chars + perLine - 1) / perLine);
        return {qMin(chars, perLine) * fm.averageCharWidth() + m.left() + m.right(),
                lines * fm.lineSpacing() + m.top() + m.bottom()};
    }
    QSize minimumSizeHint() const override
    {
        // The widest word, on one line; of the words only the longest few
        // are measured (shaping a text is dear, and width follows length).
        const QFontMetrics fm = fontMetrics();
        const QMargins m = contentsMargins();
        QStringList words = text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        std::sort(words.begin(), words.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
        int widest = 0;
        for (const QString &word : words.mid(0, 3))
            widest = qMax(widest, fm.horizontalAdvance(word));
        return {widest + 2 * fm.averageCharWidth() + m.left() + m.right(), fm.lineSpacing() + m.top() + m.bottom()};
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Enter && !(textInteractionFlags() & Qt::TextSelectableByMouse)) {
            m_heights.clear();
            setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
        return QLabel::event(event);
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_heights.clear();
        QLabel::changeEvent(event);
    }

private:
    mutable QHash<int, int> m_heights;
};

} // namespace

QSize CompletenessPanel::sizeHint() const
{
    // The text's estimate and the margins: a frame's own hint would lay the
    // text out at the hint's width, which is never the width it is shown at.
    const QMargins m = layout()->contentsMargins() + contentsMargins();
    return m_text->sizeHint() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

CompletenessPanel::CompletenessPanel(const QString &kind, QWidget *parent)
    : QFrame(parent), m_kind(kind), m_text(new PanelText(this))
{
    setObjectName(QStringLiteral("Completeness"));
    setFrameShape(QFrame::StyledPanel);
    m_text->setObjectName(QStringLiteral("CompletenessText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_text);
    connect(&RecordSet::changes(), &RecordSetChanges::committed, this, &CompletenessPanel::refresh);
}

void CompletenessPanel::refresh()
{
    QString text;
    try {
        text = Completeness::summary(Completeness::missing(Location::databasePath(), m_kind));
    } catch (const Failure &e) {
        text = QStringLiteral("No se pudo revisar la declaración: %1").arg(e.cause());
    }
    const Module1::Export &last = Module1::LastExport();
    if (!last.fingerprint.isEmpty())
        text += QStringLiteral("\nExportada a %1 con la huella %2.").arg(last.path, Fingerprint::unbroken(last.fingerprint));
    static_cast<PanelText *>(m_text)->setPanelText(text);
}

QString CompletenessPanel::text() const
{
    return m_text->text();
}
