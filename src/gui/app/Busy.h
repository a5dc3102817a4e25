#pragma once
#include "core/Seam.h"

#include <functional>

// The screen-wide busy pointer; balanced, so an extra end() does no harm.
namespace Busy {
void begin();
void end();
[[nodiscard]] bool active();
// The pointer for the life of a scope.
struct Scope {
    Scope() { begin(); }
    ~Scope() { end(); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};
} // namespace Busy

// Ends the program at once: every window closes, nothing more is asked, the
// busy pointer goes. `exitCode` is the program's (1 after a damaged
// declaration was refused).
void endProgram(int exitCode = 0);
// Tests: runs at the end instead of leaving the event loop.
extern Seams::Seam<std::function<void()>> endProgramInstead;
