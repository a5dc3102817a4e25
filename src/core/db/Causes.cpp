/*
 * Turns the answers of SQLite and of the operating system into one Spanish sentence for the user.
 * A connection's last failure and a bare result code both end in causeOfSqliteCode, which chooses
 * by code first and by SQLite's English text after that. When a destination is given,
 * causeOfSqlite words the failure as a failed write there and passes what it can to causeOfErrno.
 * Nothing is stored between calls, but the texts read from a connection are those of its latest
 * failure, so a cause must be asked for before anything else runs on it.
 */
#include "core/db/Causes.h"
#include "core/db/Limits.h"
#include "core/db/OpenedFiles.h"
#include "core/db/ReadBudget.h"

#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>

namespace Database {

QString causeOfSqliteCode(int code, const QString &detail)
{
    // Compared whole, before the switch: the mask below would turn 1032 into 8, plain
    // SQLITE_READONLY, and the user would be told of a read-only folder instead of a moved file.
    if (code == SQLITE_READONLY_DBMOVED)
        return QStringLiteral("EL ARCHIVO DE LA BASE DE DATOS SE MOVIO, SE BORRO O FUE REEMPLAZADO MIENTRAS EL PROGRAMA LO "
                              "TENIA ABIERTO");
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 &
    // 0xff gives 10, SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("NO HAY ESPACIO LIBRE EN EL DISCO");
    case SQLITE_READONLY:
        return QStringLiteral("EL ARCHIVO O LA CARPETA DE LA BASE DE DATOS ES DE SOLO LECTURA");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("NO HAY PERMISO PARA ESCRIBIR LA BASE DE DATOS");
    case SQLITE_CANTOPEN:
        return QStringLiteral("NO SE PUEDE ABRIR EL ARCHIVO DE LA BASE DE DATOS");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("EL ARCHIVO DE LA BASE DE DATOS ESTA DAÑADO");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("LA BASE DE DATOS ESTA EN USO POR OTRO PROGRAMA");
    case SQLITE_IOERR:
        return QStringLiteral("ERROR DE LECTURA O ESCRITURA EN EL DISCO");
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
        return QStringLiteral("LA BASE DE DATOS NO ACEPTA EL VALOR");
    case SQLITE_TOOBIG:
        // A shift by 20 divides by 1048576, so the limit is shown in whole megabytes, rounded
        // down.
        return QStringLiteral("EL VALOR ES DEMASIADO GRANDE PARA LA BASE DE DATOS: EL LIMITE ES DE %1 MB POR VALOR")
            .arg(Limits::ValueBytes >> 20);
    case SQLITE_NOMEM:
        return QStringLiteral("NO HAY MEMORIA SUFICIENTE: LA BASE DE DATOS NO PUEDE USAR MAS DE %1 MB")
            .arg(Limits::SqliteMemoryBytes >> 20);
    case SQLITE_INTERRUPT:
        return QStringLiteral("LA LECTURA NO TERMINABA Y SE DETUVO: EL ARCHIVO TIENE ALGO QUE ESTE PROGRAMA NO CREO");
    default:
        break;
    }
    // The text that refusedFunction (Database.cpp) raises arrives under SQLite's general error
    // code. It is already a Spanish sentence, so it goes out as it is and is not wrapped as an
    // unknown error.
    if (detail.startsWith(QLatin1String(FunctionRefusedCause)))
        return detail;
    // SQLite names the missing table or field in English; the user gets the
    // name in a Spanish sentence.
    static const QRegularExpression noTable(QStringLiteral(R"(no such table: (?:\w+\.)?([^\s]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    // SQLite words this in two ways: a query says "no such column: X", an INSERT says "table T has
    // no column named X". The name runs to the next blank.
    static const QRegularExpression noColumn(
        QStringLiteral(R"((?:no such column: |has no column named )([^\s]+))"),
        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = noTable.match(detail); m.hasMatch())
        return QStringLiteral("FALTA LA TABLA %1 EN LA BASE DE DATOS").arg(m.captured(1));
    if (const auto m = noColumn.match(detail); m.hasMatch())
        return QStringLiteral("FALTA EL CAMPO %1 EN LA BASE DE DATOS").arg(m.captured(1));
    return QStringLiteral("ERROR DE LA BASE DE DATOS (%1)").arg(detail);
}

QString causeOfSqlite(sqlite3 *db, int code, const QString &destination)
{
    if (destination.isEmpty()) {
        // An interrupt can come from the connection's read budget, which knows which bound was
        // reached. An empty answer falls through to the general sentence for SQLITE_INTERRUPT.
        if (db && (code & 0xff) == SQLITE_INTERRUPT)
            if (const QString spent = ReadBudget::spentOn(db); !spent.isEmpty())
                return spent;
        // Without a connection the detail is empty, which matters only for codes that reach the
        // default case; the others have a fixed sentence.
        return causeOfSqliteCode(code, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString());
    }
    // Codes with a clear system equivalent are handed on as an errno, so that a full disk reads
    // the same whether SQLite or a plain file write found it.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return causeOfErrno(ENOSPC, destination);
    case SQLITE_READONLY:
        return causeOfErrno(EROFS, destination);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
        // The system's own reason is the clearer one where there is one.
        if (db && sqlite3_system_errno(db) != 0)
            return causeOfErrno(sqlite3_system_errno(db), destination);
        // Reached when the system left no reason: a failed read or write is still told as EIO,
        // while a failed open or a missing permission becomes a file that could not be created.
        return (code & 0xff) == SQLITE_IOERR ? causeOfErrno(EIO, destination)
                                              : QStringLiteral("NO SE PUDO CREAR EL ARCHIVO %1").arg(destination);
    default:
        // Both values go in with one call to arg, so a "%2" inside the destination's own name is
        // not taken for the second placeholder.
        return QStringLiteral("NO SE PUDO COPIAR LA BASE DE DATOS A %1 (%2)")
            .arg(destination, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
    }
}

QString causeOfErrno(int error, const QString &destination)
{
    const bool out = !destination.isEmpty();
    // Joined with + and not with arg, so a percent sign in the path stays as it is.
    const auto at = [&](const char *text) { return QString::fromUtf8(text) + QStringLiteral(": ") + destination; };
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return out ? at("NO HAY ESPACIO LIBRE SUFICIENTE EN EL DISCO DE DESTINO") : QStringLiteral("NO HAY ESPACIO LIBRE EN EL DISCO");
    case EACCES:
    case EPERM:
        return out ? at("NO HAY PERMISO PARA ESCRIBIR EN LA CARPETA DE DESTINO")
                   : QStringLiteral("NO HAY PERMISO PARA ESCRIBIR EN LA CARPETA");
    case EROFS:
        return out ? at("EL DISCO DE DESTINO ES DE SOLO LECTURA O ESTA PROTEGIDO CONTRA ESCRITURA")
                   : QStringLiteral("NO HAY PERMISO PARA ESCRIBIR EN LA CARPETA");
    case ENOENT:
    case ENOTDIR:
        if (out)
            return at("LA CARPETA DE DESTINO NO EXISTE");
        // Without a destination there is no sentence of its own for this error, so it goes on to
        // the general one at the end, with the system's number and text.
        break;
    case EIO:
        if (out)
            return at("ERROR DE LECTURA O ESCRITURA EN EL DISCO DE DESTINO");
        break;
    case ENOMEDIUM:
        if (out)
            return at("NO HAY UN DISCO EN LA UNIDAD");
        break;
    default:
        break;
    }
    // strerror answers in the encoding of the locale, which need not be UTF-8.
    const QString system = QString::fromLocal8Bit(std::strerror(error));
    return out ? QStringLiteral("NO SE PUDO ESCRIBIR EN %1 (%2)").arg(destination, system)
               : QStringLiteral("ERROR DEL SISTEMA %1 (%2)").arg(error).arg(system);
}

// Reads the error state that the last call left on the connection, so it must run before any other
// call on `db`. The two special cases come first because causeOfSqliteCode sees just a code and a
// text, and can name neither the bound reached nor the file that moved.
QString causeOfLast(sqlite3 *db)
{
    // A statement stopped by its budget: which bound.
    if (sqlite3_errcode(db) == SQLITE_INTERRUPT)
        if (const QString spent = ReadBudget::spentOn(db); !spent.isEmpty())
            return spent;
    // SQLite refuses to write a file that is no longer under the name it was
    // opened by, and says so as "read only".
    if (sqlite3_extended_errcode(db) == SQLITE_READONLY_DBMOVED)
        if (const char *path = sqlite3_db_filename(db, "main"); path && *path)
            return movedCause(QFile::decodeName(path));
    return causeOfSqliteCode(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace Database
