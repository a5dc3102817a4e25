#include "gui/widgets/BoxLimit.h"
#include "core/input/InputTests.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QValidator>
#include <limits>

namespace {

// One per window, shown under the box that has the focus.
class Hint : public QLabel
{
public:
    explicit Hint(QWidget *window) : QLabel(window)
    {
        setObjectName(QStringLiteral("LimitHint"));
        setTextFormat(Qt::PlainText);
        setFrameShape(QFrame::Box);
        setMargin(2);
        // The palette's own tooltip colours, so a dark theme keeps them readable.
        setBackgroundRole(QPalette::ToolTipBase);
        setForegroundRole(QPalette::ToolTipText);
        setAutoFillBackground(true);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    QPointer<QLineEdit> box;

    static Hint *of(QWidget *window, bool make)
    {
        auto *h = dynamic_cast<Hint *>(window->findChild<QLabel *>(QStringLiteral("LimitHint"), Qt::FindDirectChildrenOnly));
        return h || !make ? h : new Hint(window);
    }

    void showFor(QLineEdit *forBox, const QString &text)
    {
        box = forBox;
        setText(text);
        adjustSize();
        QWidget *w = window();
        QPoint at = forBox->mapTo(w, QPoint(0, forBox->height() + 1));
        // Above the box when there is no room under it.
        if (at.y() + height() > w->height())
            at.setY(forBox->mapTo(w, QPoint(0, 0)).y() - height() - 1);
        at.setX(qBound(0, at.x(), qMax(0, w->width() - width())));
        move(at);
        raise();
        show();
    }
};

QString characters(int n)
{
    return n == 1 ? QStringLiteral("1 carácter") : QStringLiteral("%1 caracteres").arg(n);
}

class Limit : public QValidator
{
public:
    Limit(QLineEdit *box, int limit, bool cuit) : QValidator(box), m_box(box), m_limit(limit), m_cuit(cuit)
    {
        m_accepted = box->text();
        connect(box, &QLineEdit::textChanged, this, [this](const QString &text) {
            // Qt says so also when it puts back the text of a refused edit:
            // the hint then keeps saying why.
            if (text == m_accepted)
                return;
            m_accepted = text;
            showHint();
        });
        box->installEventFilter(this);
    }

    int limit() const { return m_limit; }
    void setLimit(int limit, bool cuit)
    {
        m_limit = limit;
        m_cuit = cuit;
        m_box->setToolTip(QStringLiteral("Máximo %1.").arg(characters(limit)));
    }

    State validate(QString &input, int &pos) const override
    {
        if (input == m_accepted)
            return Acceptable;
        const int n = BoxLimit::length(input);
        // Shortening is always allowed, even of a stored text already longer.
        if (n <= m_limit || n <= BoxLimit::length(m_accepted))
            return Acceptable;
        if (m_cuit) {
            const QString digits = InputTests::cuitDigits(input);
            if (!digits.isEmpty()) {
                input = digits;
                pos = int(digits.size());
                m_notice = QStringLiteral("Se tomaron los 11 dígitos, sin guiones");
                return Acceptable;
            }
        }
        // One key more than fits is the limit reached; more is a paste or a drop.
        m_notice = n == BoxLimit::length(m_accepted) + 1
            ? QString()
            : QStringLiteral("No se pegó nada: serían %1 y el máximo es %2").arg(characters(n)).arg(m_limit);
        const_cast<Limit *>(this)->showHint();
        return Invalid;
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            showHint();
        } else if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) {
            if (Hint *h = Hint::of(m_box->window(), false); h && h->box == m_box)
                h->hide();
        }
        return false;
    }

private:
    // What the box says under itself: a notice of what was just done, or,
    // near the limit and at it, the limit.
    void showHint()
    {
        const QString notice = m_notice;
        m_notice.clear();
        Hint *h = Hint::of(m_box->window(), false);
        if (!m_box->hasFocus()) {
            if (h && h->box == m_box)
                h->hide();
            return;
        }
        const int left = m_limit - BoxLimit::length(m_box->text());
        QString text = notice;
        if (text.isEmpty() && left <= qMax(1, m_limit / 5))
            text = left > 0 ? QStringLiteral("máximo %1 (%2 %3)")
                                  .arg(characters(m_limit), left == 1 ? QStringLiteral("queda") : QStringLiteral("quedan"))
                                  .arg(left)
                            : QStringLiteral("máximo %1: completo").arg(characters(m_limit));
        if (text.isEmpty()) {
            if (h && h->box == m_box)
                h->hide();
            return;
        }
        Hint::of(m_box->window(), true)->showFor(m_box, text);
    }

    QLineEdit *m_box;
    int m_limit;
    bool m_cuit;
    QString m_accepted;        // the box's text as last taken
    mutable QString m_notice;  // what the last edit did, to be said once
};

} // namespace

namespace BoxLimit {

void apply(QLineEdit *box, int limit, bool cuit)
{
    // The limit is the validator's: Qt's own maximum length would cut a paste
    // (or half an emoji) without a word.
    box->setMaxLength(std::numeric_limits<int>::max());
    auto *l = dynamic_cast<Limit *>(const_cast<QValidator *>(box->validator()));
    if (!l) {
        l = new Limit(box, limit, cuit);
        box->setValidator(l);
    }
    l->setLimit(limit, cuit);
}

int limitOf(const QLineEdit *box)
{
    const auto *l = dynamic_cast<const Limit *>(box->validator());
    return l ? l->limit() : -1;
}

int length(const QString &text)
{
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (f.toNextBoundary() >= 0)
        ++n;
    return n;
}

QString leading(const QString &text, int count)
{
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = f.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

QLabel *hintOf(const QLineEdit *box)
{
    Hint *h = Hint::of(box->window(), false);
    return h && h->box == box ? h : nullptr;
}

} // namespace BoxLimit
