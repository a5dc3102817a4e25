#include "BenchSupport.h"
#include "db/Database.h"
#include "db/Location.h"
#include "db/StartupCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace Bench {

QString binDir()
{
    return QStringLiteral(SOLICITUDES_BIN_DIR);
}

QString scratchRoot()
{
    const QByteArray env = qgetenv("BENCH_DIR");
    const QString root = env.isEmpty() ? QStringLiteral(SOLICITUDES_BENCH_SCRATCH) : QString::fromLocal8Bit(env);
    QDir().mkpath(root);
    return root;
}

sqlite3 *openRaw(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), sqlite3_errmsg(db));
        std::abort();
    }
    sqlite3_busy_timeout(db, 3000);
    execRaw(db, "PRAGMA journal_mode=DELETE");
    execRaw(db, "PRAGMA synchronous=EXTRA");
    return db;
}

void execRaw(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
        std::abort();
    }
}

void fillTable(const QString &databasePath, const QString &insertSql, int rows,
               const std::function<void(sqlite3_stmt *, int)> &bind)
{
    sqlite3 *db = openRaw(databasePath);
    execRaw(db, "BEGIN");
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, insertSql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(insertSql), sqlite3_errmsg(db));
        std::abort();
    }
    for (int i = 0; i < rows; ++i) {
        bind(st, i);
        if (sqlite3_step(st) != SQLITE_DONE) {
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(db));
            std::abort();
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    sqlite3_finalize(st);
    execRaw(db, "COMMIT");
    sqlite3_close(db);
}

void fillOperatorGrids(const QString &databasePath, int rows)
{
    const auto bind = [](sqlite3_stmt *st, int i) {
        const QByteArray code = QByteArray::number(100000 + i);
        const QByteArray text = "CERTIFICADO DE HABILITACION MUNICIPAL Y CONSTANCIA NUMERO " + QByteArray::number(i);
        sqlite3_bind_text(st, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    };
    fillTable(databasePath, QStringLiteral("INSERT INTO TAB_OPE_DOCU (CODIGO, DESCRIP) VALUES (?, ?)"), rows, bind);
    fillTable(databasePath, QStringLiteral("INSERT INTO OPE_DOCU (CODIGO, DESCRIP) VALUES (?, ?)"), rows, bind);
}

void storeApplicant(const QString &databasePath)
{
    sqlite3 *db = openRaw(databasePath);
    execRaw(db, "DELETE FROM SOL_GENERAL");
    execRaw(db, "INSERT INTO SOL_GENERAL (CODIGO, NOMBRE, CUIT, FINICIO, RCALLE, RNUMERO, RLOCALIDAD, RCODPOS, "
                "RPROVINCIA, LCALLE, LNUMERO, LLOCALIDAD, LCODPOS, LPROVINCIA, TELEFONO, EMAIL) VALUES "
                "(1, 'QUIMICA DEL SUR S.A.', '30712345678', '01/03/1998', 'AV. SAN MARTIN', '1234', 'QUILMES', "
                "'1878', 'BA', 'CORRIENTES', '800', 'CABA', '1043', 'CF', '4444-5555', 'info@qds.com.ar')");
    sqlite3_close(db);
}

} // namespace Bench

BenchProgramDir::BenchProgramDir(const QString &root)
    : m_dir((root.isEmpty() ? Bench::scratchRoot() : root) + QStringLiteral("/bench-XXXXXX"))
{
    const QDir bin(Bench::binDir());
    QFile::copy(bin.filePath(QStringLiteral("Solicitudes.mdb")), databasePath());
    QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    for (const QString &rpt : bin.entryList({QStringLiteral("*.RPT")}, QDir::Files))
        QFile::copy(bin.filePath(rpt), QDir(path()).filePath(rpt));
    Location::setProgramDirectory(path());
}

BenchProgramDir::~BenchProgramDir()
{
    Database::closeAll();
    StartupCheck::releaseLocks();
    Location::setProgramDirectory(QString());
}

QString BenchProgramDir::databasePath() const
{
    return QDir(path()).filePath(QStringLiteral("Solicitudes.mdb"));
}
