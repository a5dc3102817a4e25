// Loaded into a program (LD_PRELOAD) by the whole-process benchmarks: every
// statement the program runs on the connections it opens, with the values
// bound to it, written to $SQLTRACE_FILE as SQL that the sqlite3 shell runs
// as it is. The baseline of a command is then sqlite3 running those very
// statements on the same file.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

int onStatement(unsigned, void *, void *statement, void *)
{
    static std::FILE *out = std::fopen(std::getenv("SQLTRACE_FILE"), "w");
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    if (out && sql) {
        std::fprintf(out, "%s;\n", sql);
        std::fflush(out);
    }
    sqlite3_free(sql);
    return 0;
}

} // namespace

extern "C" int sqlite3_open_v2(const char *name, sqlite3 **db, int flags, const char *vfs)
{
    using Open = int (*)(const char *, sqlite3 **, int, const char *);
    static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "sqlite3_open_v2"));
    const int rc = real(name, db, flags, vfs);
    if (*db)
        sqlite3_trace_v2(*db, SQLITE_TRACE_STMT, onStatement, nullptr);
    return rc;
}
