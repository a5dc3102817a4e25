// Runs one program and reports what it cost: "harness_run [--status N]
// PROGRAM ARGS..." runs PROGRAM with its output thrown away and prints "<peak
// resident KiB> <elapsed ns>" when it has ended; exits 1 when it failed (ended
// with another status than N, 0 unless given).
//
// The benchmarks launch programs through this small process rather than
// directly: the kernel counts into a child's peak memory the peak of the
// process it was forked from (the memory it had before exec), and a
// benchmark process is far larger than a small program such as sha256sum.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    int expected = 0;
    if (argc > 3 && std::strcmp(argv[1], "--status") == 0) {
        expected = std::atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 2)
        return 64;
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return 70;
    clock_gettime(CLOCK_MONOTONIC, &end);
    const long long ns = (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
    std::printf("%ld %lld\n", usage.ru_maxrss, ns);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != expected) {
        std::fprintf(stderr, "%s ended with status %d\n", argv[1], status);
        return 1;
    }
    return 0;
}
