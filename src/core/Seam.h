#pragma once
#include <mutex>
#include <utility>
#include <vector>

// The points where a test steps into the running program: it holds a thread
// at a moment, replaces what the system answers, looks at a dialog before it
// runs. Each is a Seam beside the code that consults it, named for where it
// stands (SafeCopy::afterSnapshot); the program never installs one, and an
// empty seam changes nothing.
//
//     SafeCopy::afterSnapshot = [](const QString &tmp) { ... };   // a test
//     if (const auto hook = afterSnapshot.value()) hook(tmp);      // the code
//     SafeCopy::afterSnapshot.reset();                             // empty again
//
// Seams::resetAll() empties every seam at once; the tests' fresh program
// folder (TestProgramDir) does so when it goes, so that no test runs with
// what another installed. Any thread may read a seam while another installs
// one: value() hands out a copy.
namespace Seams {

class Any
{
public:
    Any(const Any &) = delete;
    Any &operator=(const Any &) = delete;

protected:
    // Seams are objects of static duration: made before main, never destroyed
    // before the last reset.
    Any() { all().push_back(this); }
    virtual ~Any() = default;
    virtual void reset() = 0;

private:
    static std::vector<Any *> &all()
    {
        static std::vector<Any *> seams;
        return seams;
    }
    friend void resetAll();
};

// What a seam holds: a std::function, a std::optional, a number; empty,
// false or zero while nothing is installed.
template <class T>
class Seam : public Any
{
public:
    Seam() = default;
    Seam &operator=(T value)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_value = std::move(value);
        return *this;
    }
    T value() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_value;
    }
    explicit operator bool() const { return static_cast<bool>(value()); }
    void reset() override { *this = T{}; }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

inline void resetAll()
{
    for (Any *seam : Any::all())
        seam->reset();
}

} // namespace Seams
