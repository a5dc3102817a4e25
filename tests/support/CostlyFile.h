#pragma once
#include <QString>

// Files made to cost more than any declaration, for the tests and the
// benchmarks of the program's bounds (bench/ builds this file too).
//
// A table that is not the program's, NOTAS (N INTEGER, T TEXT) with `rows`
// rows (N from 1, T `text`), whose computed fields (each NOT NULL, so that
// SQLite's quick check computes it on every row) make reading the file cost
// what `kind` says, far beyond the program's bounds:
//   "functions"  a text of 500 MB made with SQLite's printf() and replace() (1.5 GB a row)
//   "code"       fields each twice the one before, to 2^22 (the statement that reads them grows as much)
//   "steps"      40 sums of 1,000 terms each (hours of steps)
//   "length"     one text doubled to 25 MB
//   "time"       texts of 8 MB made again on every row (minutes)
// The rows are written first and the statement of the table put in the
// catalogue after, so making the file costs nothing of what reading it does.
bool addCostlyTable(const QString &databasePath, const QString &kind);
