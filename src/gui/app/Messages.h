#pragma once
#include "core/Seam.h"

#include <QString>
#include <functional>
#include <optional>

class Failure;
struct GridActions;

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
[[nodiscard]] bool guardedStore(const std::function<void()> &store, bool removal = false);

// A grid's question ("¿Eliminar la fila 2 (ANA)?", title "ELIMINAR FILA")
// and its operations, as guarded and guardedStore run them.
[[nodiscard]] GridActions gridActions();

using Handler = std::function<Answer(const Box &)>;
// Tests: answers every box instead of the real one.
extern Seams::Seam<Handler> handler;

// The change-of-form confirmation; true only for Yes. `unsaved`, when
// given, is said under it (Page::unsavedNote).
[[nodiscard]] bool confirmChangeOfForm(const QString &unsaved = QString());

} // namespace Messages

// What waits for the check of every page of the declaration.
enum class Awaiting { Store, Removal, Print, Export, Failure };

// Whether the declaration passed the check of every page of its file, which
// runs apart from the start (StartupCheck::integrity). While the check runs it
// waits for the verdict with the window going on (painted, its timers run;
// what the user does is held, and no window closes under the action that
// waits), under the busy pointer; after a moment (WaitBoxMs) a box says what
// is waiting, with Cancelar: the user may give up the `awaiting` action, told
// so (what was typed stays on the page), and false is returned; the check
// goes on. On a damaged file, or one whose check reached its bound, shows the
// message the start-up gives it and ends the program, once; false then and
// after. What stores, removes, prints or exports asks this first; a failure
// (Awaiting::Failure) asks it before it is shown, and gets true when the user
// gives up (the failure itself is then said).
[[nodiscard]] bool declarationSound(Awaiting awaiting = Awaiting::Store);
// How long a wait for the check goes on before its box shows.
inline constexpr int WaitBoxMs = 400;

// The start's side of the verdict (startApplication).
namespace Verdict {
// A new run: a declaration refused before is not refused any more.
void beginRun();
// While the start runs, a refusal does not end the program: the start
// returns 1 instead.
void setStarting(bool starting);
// The declaration was found damaged and the user told so.
[[nodiscard]] bool refused();
} // namespace Verdict

// Folder and file choices, with a one-shot answer for tests.
namespace FileDialogs {

[[nodiscard]] QString saveFileName(const QString &title, const QString &suggested, const QString &filter);
[[nodiscard]] QString existingFolder(const QString &title, const QString &start);
// Tests: the next call of either function returns `text` without a dialog
// (an empty text stands for Cancel), after `waitMs` of the window events
// going on, as while a user takes that long in the dialog; then it is gone.
struct Answer {
    QString text;
    int waitMs = 0;
};
extern Seams::Seam<std::optional<Answer>> nextAnswer;
// The file or folder the last dialog proposed (tests).
const QString &lastSuggested();

} // namespace FileDialogs
