// The floor of a command built on Qt Core: "harness_sql DATABASE
// STATEMENTS.sql" runs the statements (bench/sqltrace.cpp) on a read-only
// connection with SQLite's C API, every row stepped and every value read as
// text, as the sqlite3 shell does, and nothing else; but it links Qt Core,
// and so pays what loading it costs at every start.
#include <QString>

#include <cstdio>
#include <sqlite3.h>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 64;
    // Qt Core in use, so that the linker keeps it whatever its flags.
    if (QString::fromLocal8Bit(argv[0]).isEmpty())
        return 64;
    std::string sql;
    if (std::FILE *f = std::fopen(argv[2], "r")) {
        char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            sql.append(buf, n);
        std::fclose(f);
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    long rows = 0;
    for (const char *next = sql.c_str(); *next;) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, next, -1, &st, &next) != SQLITE_OK)
            return 1;
        if (!st)
            continue;
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                sqlite3_column_text(st, c);
            ++rows;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    std::printf("%ld rows\n", rows);
    return 0;
}
