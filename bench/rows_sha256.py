#!/usr/bin/env python3
"""The script baseline of `solicitudes --huella`: runs the statements the
program ran (bench/sqltrace.cpp) on the same file, read only, and hashes every
value of every row they return with SHA-256, as a script written for the job
would: rows_sha256.py DATABASE STATEMENTS.sql"""
import hashlib
import sqlite3
import sys

db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True, isolation_level=None)
h = hashlib.sha256()
with open(sys.argv[2], encoding="utf-8") as f:
    statements = [s for s in f.read().split(";\n") if s.strip()]
for sql in statements:
    for row in db.execute(sql):
        for v in row:
            b = v if isinstance(v, bytes) else str(v).encode()
            h.update(len(b).to_bytes(8, "little"))
            h.update(b)
print(h.hexdigest())
