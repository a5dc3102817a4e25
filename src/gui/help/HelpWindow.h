#pragma once
#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QTextBrowser;

// The whole user's guide in a window of its own, with a search: every word
// typed, in any order, ignoring case and accents (as the catalogues search),
// within the bounds of Guide::query, which the window names when it cuts the
// text typed. The list of topics keeps the chapters and pages that hold every
// word; Enter goes to the next place of the text that holds one (Shift+Enter
// to the one before), and every such place in sight is marked, once. One window at a time; it
// closes with Esc and never keeps the program open by itself.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    // Shows the window (brought forward when it is open) at the guide's
    // entry `key` (a page, or a page and box); at its beginning for an
    // unknown or empty key.
    static HelpWindow *open(const QString &key = {});
    // The open window, or nullptr.
    static HelpWindow *find();

    void showEntry(const QString &key);
    // The title of the heading the text shows at its top.
    QString shownTitle() const;
    // The places of the text that the search finds.
    int matchCount() const { return int(m_matches.size()); }
    // Those marked now: the ones in sight.
    int markedCount() const;
    // Goes to the next (or the previous) marked place.
    void goToMatch(bool forward);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit HelpWindow(QWidget *parent = nullptr);
    void search();
    void markShown();
    void showHeading(int entry);

    QLineEdit *m_search;
    class Notice *m_count;
    QLabel *m_cut;
    QListWidget *m_topics;
    QTextBrowser *m_text;
    QList<int> m_headingPos;       // document position of each guide heading
    QList<int> m_topicEntries;     // guide entry of each topic
    QList<QString> m_topicTexts;   // everything under each topic, folded, for the search
    QString m_foldedText;          // the text, folded one character for one
    QList<QPair<int, int>> m_matches;  // (position, length) of each place found, in order
    QPair<int, int> m_marked{-1, -1};  // the range of m_matches marked now
};
