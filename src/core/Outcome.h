#pragma once
#include <QString>

// The answer of something that may be refused in the ordinary course of use
// (a destination that is not there, a file the start cannot take, a copy that
// cannot be made): a value, and why it was refused. Unlike a Failure nothing
// is thrown; the caller decides what the user is told. The cause is Spanish
// and upper case; empty when the value stands. Never to be dropped unread
// ([[nodiscard]]): a refusal ignored is a refusal the user is not told.
template <class T = void>
struct [[nodiscard]] Outcome {
    T value{};
    QString cause;
    bool ok() const { return cause.isEmpty(); }
};

template <>
struct [[nodiscard]] Outcome<void> {
    QString cause;
    bool ok() const { return cause.isEmpty(); }
};
