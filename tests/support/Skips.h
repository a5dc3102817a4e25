#pragma once
// A case that cannot run on this machine (it needs root, a tool, a device)
// says why and is never counted as passed: SKIP_HERE skips it, and a test
// program whose main is SOLICITUDES_TEST_MAIN (instead of QTEST_MAIN) then
// ends with 77, which CTest shows as skipped. A failed case still fails it.
#include <QtTest>
#include <cstdio>

namespace Skips {
inline bool counted = false;  // set by SOLICITUDES_TEST_MAIN
inline int skipped = 0;

inline int exitCode(int failures)
{
    if (failures == 0 && skipped > 0) {
        std::printf("SKIPPED: %d case(s) could not run here (the reasons are above)\n", skipped);
        return 77;
    }
    return failures == 77 ? 78 : failures;
}
} // namespace Skips

// Fails at once in a program whose skips would not be counted, also on a
// machine where nothing is skipped.
#define REQUIRE_SKIPS_COUNTED()                                                    \
    do {                                                                           \
        if (!Skips::counted)                                                       \
            QFAIL("this test program may skip cases: its main must be SOLICITUDES_TEST_MAIN"); \
    } while (0)

#define SKIP_HERE(why)                                                             \
    do {                                                                           \
        REQUIRE_SKIPS_COUNTED();                                                   \
        ++Skips::skipped;                                                          \
        QSKIP(qPrintable(why));                                                    \
    } while (0)

// QTEST_MAIN, with the skipped cases counted in the exit status.
#define SOLICITUDES_TEST_MAIN(TestObject)                                          \
    static int runTestObject(int argc, char *argv[])                               \
    {                                                                              \
        QTest::Internal::callInitMain<TestObject>();                               \
        QTEST_MAIN_SETUP()                                                         \
        TestObject tc;                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                 \
        return QTest::qExec(&tc, argc, argv);                                      \
    }                                                                              \
    int main(int argc, char *argv[])                                               \
    {                                                                              \
        Skips::counted = true;                                                     \
        return Skips::exitCode(runTestObject(argc, argv));                         \
    }
