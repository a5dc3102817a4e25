#pragma once
#include <QString>
#include <functional>
#include <optional>

class Failure;

// Every modal box of the program goes through here: a QMessageBox without
// icon. Tests install a handler that checks each box's exact text, title and
// buttons and gives the answer.
namespace Messages {

enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

struct Box {
    QString text;    // line breaks are a single carriage return
    QString title;
    Buttons buttons;
    // Optional, under the text: the cause of a failure, or what a question
    // means here ("Escrito sin grabar: Memoria técnica").
    QString detail;
    // The button Enter presses; none given: the box's usual one (OK, Yes).
    std::optional<Answer> defaultAnswer = std::nullopt;
};

Answer show(const QString &text, const QString &title, Buttons buttons, const QString &detail = QString(),
            std::optional<Answer> defaultAnswer = std::nullopt);

// The box for a failed database operation: what could not be done and why.
void showDbError(const Failure &error);
// Runs a database operation; on Failure shows its box and returns false.
bool guarded(const std::function<void()> &operation);
// A store (or, `removal`, a removal) the user asked for: waits for the check
// of the declaration's every page first (declarationSound), then runs `store`
// as guarded does. False when nothing was stored.
bool guardedStore(const std::function<void()> &store, bool removal = false);

using Handler = std::function<Answer(const Box &)>;
// Replaces the real boxes (tests); an empty handler restores them.
void setHandler(Handler handler);

// The change-of-form confirmation; true only for Yes. `unsaved`, when
// given, is said under it (Page::unsavedNote).
bool confirmChangeOfForm(const QString &unsaved = QString());

} // namespace Messages

// Folder and file choices, with a one-shot answer for tests.
namespace FileDialogs {

QString saveFileName(const QString &title, const QString &suggested, const QString &filter);
QString existingFolder(const QString &title, const QString &start);
// The next call of either function returns `answer` without a dialog
// (an empty text stands for Cancel), after `waitMs` of the window events
// going on, as while a user takes that long in the dialog.
void setNextAnswer(const QString &answer, int waitMs = 0);
// The file or folder the last dialog proposed (tests).
const QString &lastSuggested();

} // namespace FileDialogs
