#include "gui/widgets/BoxLimit.h"
#include "core/input/InputTests.h"
#include "gui/widgets/Notice.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QValidator>
#include <limits>

namespace {

// One per window, shown under the box that has the focus.
class Hint : public Notice
{
public:
    explicit Hint(QWidget *window) : Notice(window)
    {
        setObjectName(QStringLiteral("LimitHint"));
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
        auto *h = dynamic_cast<Hint *>(window->findChild<Notice *>(QStringLiteral("LimitHint"), Qt::FindDirectChildrenOnly));
        return h || !make ? h : new Hint(window);
    }

    void showFor(QLineEdit *forBox, const QString &text)
    {
        box = forBox;
        // Placed before it is said, so a reader finds it where it is shown.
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
        say(text);
    }
};

QString characters(int n)
{
    return n == 1 ? QStringLiteral("1 carácter") : QStringLiteral("%1 caracteres").arg(n);
}

QString most(int limit)
{
    return BoxLimit::limitText(limit);
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case '\n': case '\r': case '\v': case '\f': case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// `input` on one line; `pos` follows what it stood after.
QString withoutLineBreaks(const QString &input, int *pos)
{
    QString out;
    out.reserve(input.size());
    int newPos = -1;
    bool pending = false;  // a run of line breaks since the last character kept
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (pos && i == *pos)
            newPos = int(out.size()) + (pending && !out.isEmpty() ? 1 : 0);
        if (isLineBreak(input.at(i))) {
            pending = true;
            continue;
        }
        if (pending && !out.isEmpty())
            out += QLatin1Char(' ');
        pending = false;
        out += input.at(i);
    }
    if (pos)
        *pos = newPos < 0 ? int(out.size()) : qMin(newPos, int(out.size()));
    return out;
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
        m_box->setToolTip(limit == BoxLimit::NoLimit ? QString() : most(limit) + QLatin1Char('.'));
    }
    void setShown(const QString &text) { m_accepted = text; }
    void setDesign(const QString &text) { m_design = text; }

    State validate(QString &input, int &pos) const override
    {
        if (input == m_accepted)
            return Acceptable;
        // The first edit of the design text takes its place, as if it had been
        // selected: what it added, or nothing.
        if (!m_design.isEmpty() && m_accepted == m_design && input != m_design) {
            const qsizetype shorter = qMin(input.size(), m_design.size());
            qsizetype head = 0;
            while (head < shorter && input.at(head) == m_design.at(head))
                ++head;
            qsizetype tail = 0;
            while (tail < shorter - head && input.at(input.size() - 1 - tail) == m_design.at(m_design.size() - 1 - tail))
                ++tail;
            input = input.mid(head, input.size() - head - tail);
            pos = int(input.size());
        }
        for (const QChar c : std::as_const(input))
            if (isLineBreak(c)) {
                input = withoutLineBreaks(input, &pos);
                break;
            }
        if (m_limit == BoxLimit::NoLimit)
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
            : QStringLiteral("No se pegó nada: serían %1 (%2)").arg(characters(n), most(m_limit).toLower());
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
    // What the box says under itself: a notice of what was just done; in a
    // CUIT box, a check digit that does not correspond; near the limit and
    // at it, the limit.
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
        // What the box holds: while an edit is weighed, the box shows the
        // text proposed, not the one it keeps.
        QStringList said;
        const int left = m_limit - BoxLimit::length(m_accepted);
        if (!notice.isEmpty())
            said << notice;
        else if (m_limit != BoxLimit::NoLimit && left <= qMax(1, m_limit / 5))
            said << most(m_limit)
                        + (left > 0 ? QStringLiteral(" (%1 %2)").arg(left == 1 ? QStringLiteral("queda") : QStringLiteral("quedan")).arg(left)
                                    : QStringLiteral(" (completo)"));
        if (m_cuit && InputTests::cuitFault(m_accepted) == InputTests::CuitFault::WrongCheckDigit)
            said << (said.isEmpty() ? QStringLiteral("El dígito verificador no corresponde")
                                    : QStringLiteral("el dígito verificador no corresponde"));
        if (said.isEmpty()) {
            if (h && h->box == m_box)
                h->hide();
            return;
        }
        Hint::of(m_box->window(), true)->showFor(m_box, said.join(QStringLiteral("; ")));
    }

    QLineEdit *m_box;
    int m_limit;
    bool m_cuit;
    QString m_accepted;        // the box's text as last taken
    QString m_design;          // the box's design text, replaced by the first edit
    mutable QString m_notice;  // what the last edit did, to be said once
};

Limit *limitIn(const QLineEdit *box)
{
    return dynamic_cast<Limit *>(const_cast<QValidator *>(box->validator()));
}

} // namespace

namespace BoxLimit {

void apply(QLineEdit *box, int limit, bool cuit)
{
    // The limit is the validator's: Qt's own maximum length would cut a paste
    // (or half an emoji) without a word.
    box->setMaxLength(std::numeric_limits<int>::max());
    Limit *l = limitIn(box);
    if (!l) {
        l = new Limit(box, limit, cuit);
        box->setValidator(l);
    }
    l->setLimit(limit, cuit);
}

int limitOf(const QLineEdit *box)
{
    const Limit *l = limitIn(box);
    return l ? l->limit() : -1;
}

void setShownText(QLineEdit *box, const QString &text)
{
    if (Limit *l = limitIn(box))
        l->setShown(text);
    box->setText(text);
}

void setDesignText(QLineEdit *box, const QString &text)
{
    if (Limit *l = limitIn(box))
        l->setDesign(text);
    setShownText(box, text);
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

QString limitText(int limit)
{
    return QStringLiteral("Máximo ") + characters(limit);
}

QString oneLine(const QString &text)
{
    return withoutLineBreaks(text, nullptr);
}

QLabel *hintOf(const QLineEdit *box)
{
    Hint *h = Hint::of(box->window(), false);
    return h && h->box == box ? h : nullptr;
}

} // namespace BoxLimit
