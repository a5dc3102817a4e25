#!/usr/bin/env python3
"""Reads Google Benchmark JSON files (scripts/bench.sh) and prints the tables:
each of our figures against its baseline of the same run (medians, with the
spread of the repetitions), their ratio and the goal where one is set; then,
for each family of growth rows, the figures by size with the exponent k of
figure ~ n^k from the size before."""
import json
import math
import sys
import textwrap

LIKE = "like for like: "
BARE_PAGE = "the page's design built bare (uic), QSqlQueryModel over the same tables, the record in one SELECT, same window size"
SAME_SQL = "the sqlite3 shell running the statements the program ran, with their values, on the same file"
QT_FLOOR = ("the same statements run by a program that links Qt Core and does nothing else: the floor of a command "
            "built on Qt Core")
SCRIPT = "a Python script running the same statements on the same file and hashing every value read with SHA-256"
BARE_PROGRAM = "bare program: Qt Widgets, SQL and Print Support, Form1's design built bare, its record in one SELECT"

QUICK_CHECK = "`sqlite3 F 'PRAGMA quick_check'` alone on the same file"
QUICK_CHECK_API = "the same quick check through SQLite's C interface in the benchmark's process"
COSTLY_BASE = "the same declaration without that table"
NO_DOCUMENT = "the same rows printed with no document kept (harness_floor)"

# what, ours, baseline, figure, the baseline, goal ("" for none).
ROWS = [
    ("an \"&Agregar\" (list append, durable commit), per row", "Append_ours", "Append_baseline", "time",
     "bare prepared INSERT + COMMIT", ""),
    ("a single-record \"&Grabar\"", "Save_ours", "Save_baseline", "time", "bare UPDATE + COMMIT", ""),
    ("an \"&Agregar\", database on a RAM file system (/dev/shm)", "AppendRam_ours", "AppendRam_baseline", "time",
     "bare prepared INSERT + COMMIT, same place", ""),
    ("a single-record \"&Grabar\", database on a RAM file system (/dev/shm)", "SaveRam_ours", "SaveRam_baseline", "time",
     "bare UPDATE + COMMIT, same place", ""),
    ("frmOpe1 with 10,000 rows in each grid, Load to first paint", "OpenOpe1_ours/10000", "OpenOpe1_bare/10000", "time",
     LIKE + BARE_PAGE, "≤ 1.1"),
    ("frmOpe1 with 100,000 rows in each grid", "OpenOpe1_ours/100000", "OpenOpe1_bare/100000", "time",
     LIKE + "the same bare page", "≤ 1.2"),
    ("(frmOpe1, 10,000 rows)", "OpenOpe1_ours/10000", "OpenPage_baseline", "time",
     "two bare QTableViews over QSqlQueryModel in a window of their own, no page", ""),
    ("(frmOpe1, 10,000 rows)", "OpenOpe1_ours/10000", "OpenPage_allRowsBaseline", "time",
     "the same two bare views with every row read at once", ""),
    ("frmTra1 with 10,000 vehicles (22 columns), Load to first paint", "OpenTra1_ours/10000", "OpenTra1_bare/10000", "time",
     LIKE + BARE_PAGE, "≤ 1.1"),
    ("frmTra1 with 100,000 vehicles", "OpenTra1_ours/100000", "OpenTra1_bare/100000", "time",
     LIKE + "the same bare page", "≤ 1.2"),
    ("(frmTra1, 10,000 vehicles)", "OpenTra1_ours/10000", "OpenTra1_baseline", "time",
     "a bare QTableView over QSqlQueryModel of the same 22 columns, no page", ""),
    ("(frmTra1, 10,000 vehicles)", "OpenTra1_ours/10000", "OpenTra1_allRowsBaseline", "time",
     "the same bare view with every row read at once", ""),
    ("frmGen1 with the whole activity catalogue, Load to first paint", "Gen1Open_ours", "Gen1Open_bare", "time",
     LIKE + BARE_PAGE, ""),
    ("(frmGen1)", "Gen1Open_ours", "Gen1Open_baseline", "time",
     "a bare QTableView over QSqlQueryModel of TAB_ACTI, every row read, no page", ""),
    ("frmGen1 catalogue search, one key typed and the grid painted", "Gen1Filter_ours", "Gen1Filter_baseline", "time",
     "same bare view behind a QSortFilterProxyModel, fixed-string filter", ""),
    ("help window search of the whole guide, the costliest query within its bounds (ten one-letter words), one key "
     "typed and the text painted", "HelpSearch_ours", "HelpSearch_baseline", "time",
     "the same keys into a bare QLineEdit beside a bare QTextBrowser holding the guide", ""),
    ("(help window search) 6,000 characters of one-letter words pasted at once", "HelpSearchPasted_ours",
     "HelpSearch_baseline", "time", "one key into the bare line edit beside the guide", ""),
    ("start to Form1 shown with its record (whole process, offscreen)", "Start_ours", "Start_bare", "time",
     LIKE + BARE_PROGRAM, ""),
    ("start with a 100 MB declaration", "StartSize_ours/100000", "StartSize_bare/100000", "time",
     LIKE + "the same bare program on the same file", "≤ 1.2"),
    ("(the start)", "Start_ours", "Start_baseline", "time", "minimal Qt Widgets program, one empty window", ""),
    ("(the start)", "Start_ours", "Start_textBaseline", "time",
     "minimal Qt Widgets program, a label and a line edit shown and painted", ""),
    ("peak memory at start (Form1 with its record)", "Start_ours", "Start_bare", "rss_kb", LIKE + BARE_PROGRAM, ""),
    ("peak memory after walking every page", "PeakRss_ours", "PeakRss_bare", "rss_kb",
     LIKE + "the bare program, then every page's design built bare at the program's size over the same tables", "≤ 1.1"),
    ("(peak memory after walking every page)", "PeakRss_ours", "PeakRss_baseline", "rss_kb", "minimal Qt Widgets program", ""),
    ("peak memory after opening frmOpe1 with 10,000 rows in each grid", "PeakRssGrids_ours", "PeakRssGrids_baseline",
     "rss_kb", "minimal program with bare QTableViews over QSqlQueryModel of the same two tables", ""),
    ("`solicitudes --huella` of a 100 MB declaration", "Huella_ours/100000", "Huella_baseline/100000", "time",
     "sha256sum of the same file", "≤ 1.2"),
    ("peak memory of `--huella` on 100 MB", "Huella_ours/100000", "Huella_baseline/100000", "rss_kb",
     "sha256sum of the same file", "≤ 30 MiB"),
    ("(`--huella` of a 100 MB declaration)", "Huella_ours/100000", "HuellaOpenssl/100000", "time",
     "openssl dgst -sha256 of the same file: the floor of hashing it", ""),
    ("(`--huella` of a 100 MB declaration)", "Huella_ours/100000", "HuellaScript/100000", "time",
     SCRIPT, ""),
    ("(`--huella` of a 100 MB declaration)", "Huella_ours/100000", "HuellaFloor/100000", "time", QT_FLOOR, ""),
    ("one `solicitudes --faltantes` call, 100 KB declaration (1,000 calls)", "Faltantes_ours", "Faltantes_sqlite", "time",
     SAME_SQL, "≤ 1.5"),
    ("(one `--faltantes` call)", "Faltantes_ours", "Faltantes_floor", "time", QT_FLOOR, ""),
    ("one `solicitudes --huella` call, 100 KB declaration (1,000 calls)", "HuellaCall_ours", "HuellaCall_sqlite", "time",
     SAME_SQL, "≤ 1.5"),
    ("(one `--huella` call)", "HuellaCall_ours", "HuellaCall_floor", "time", QT_FLOOR, ""),
    ("1,000 declarations in one `--faltantes` call", "BatchFaltantes_oneCall/1000", "BatchFaltantes_calls/1000",
     "time", "1,000 calls of one declaration each", "≤ 1"),
    ("1,000 declarations in one `--huella` call", "BatchHuella_oneCall/1000", "BatchHuella_calls/1000",
     "time", "1,000 calls of one declaration each", "≤ 1"),
    ("1,000 declarations in one `--pdf` call", "BatchPdf_oneCall/1000", "BatchPdf_calls/1000",
     "time", "1,000 calls of one declaration each", "≤ 1"),
    ("generator's declaration with 500 rows in each of five lists to PDF", "LargeReport_ours/500", "LargeReport_baseline/500",
     "time", "same HTML and style, bare QTextDocument made like the report", "no regression (0.75)"),
    ("export of a 50 MB database", "Export_ours", "Export_baseline", "time", "cp + sync of the same file", ""),
    ("transporter's declaration with 500 vehicles to PDF", "TraReportPdf_ours", "TraReportPdf_baseline", "time",
     "same HTML and style, bare QTextDocument made like the report", "no regression"),
    ("generator's declaration with 500 rows in every list to PDF", "GenReportPdf_ours", "GenReportPdf_baseline", "time",
     "same HTML and style, bare QTextDocument made like the report", "no regression"),
    ("generator's declaration with long e-mail addresses and codes in narrow columns, 800 rows in each of five lists, "
     "to PDF", "PunctReport_ours/800", "PunctReport_baseline/800", "time",
     "same HTML and style, bare QTextDocument made like the report (which breaks those words anywhere)", "-"),
    ("(the same, against short values)", "PunctReport_ours/800", "LargeReport_ours/800", "time",
     "the same lists, 800 rows each, with short values", "-"),
    ("print time per page: the pages of the declaration with 1,000 rows in each of five lists painted and written "
     "(its pieces laid out again as they come)", "PrintPage_ours", "PrintPage_floor", "time",
     "drawing the same glyphs, shaped beforehand, with no document", "≤ 3"),
    ("peak memory of the print from the window, 50,000 rows", "PrintMemory_ours/50000", "PrintMemory_ours/2000", "rss_kb",
     "the same print of 2,000 rows", "≤ 1.5"),
    ("`solicitudes --pdf` of 200,000 rows", "PdfRows_ours/200000", "PdfRows_floor/200000", "time",
     NO_DOCUMENT, "linear"),
    ("peak memory of `solicitudes --pdf` of 200,000 rows", "PdfRows_ours/200000", "PdfRows_floor/200000", "rss_kb",
     NO_DOCUMENT, "< 300 MB"),
    ("first store after the start (Form1's \"&Grabar\" as soon as it is shown, waiting for the check of every page), "
     "100 MB, file in the page cache", "FirstStore_ours/100/0", "FirstStore_baseline/100/0", "time", QUICK_CHECK, "≤ 1.2"),
    ("(first store, 100 MB, in the page cache)", "FirstStore_ours/100/0", "FirstStore_apiBaseline/100/0", "time",
     QUICK_CHECK_API, ""),
    ("first store after the start, 100 MB, file out of the page cache", "FirstStore_ours/100/1", "FirstStore_baseline/100/1",
     "time", QUICK_CHECK + ", file out of the page cache too", "≤ 1.2"),
    ("(first store, 100 MB, out of the page cache)", "FirstStore_ours/100/1", "FirstStore_apiBaseline/100/1", "time",
     QUICK_CHECK_API, ""),
    ("first store after the start, 1 GB, file in the page cache", "FirstStore_ours/1000/0", "FirstStore_baseline/1000/0",
     "time", QUICK_CHECK, "≤ 1.2"),
    ("(first store, 1 GB, in the page cache)", "FirstStore_ours/1000/0", "FirstStore_apiBaseline/1000/0", "time",
     QUICK_CHECK_API, ""),
    ("first store after the start, 1 GB, file out of the page cache", "FirstStore_ours/1000/1", "FirstStore_baseline/1000/1",
     "time", QUICK_CHECK + ", file out of the page cache too", "≤ 1.2"),
    ("(first store, 1 GB, out of the page cache)", "FirstStore_ours/1000/1", "FirstStore_apiBaseline/1000/1", "time",
     QUICK_CHECK_API, ""),
    ("`solicitudes --faltantes` on a 0.3 MB file whose own table makes texts of 1.5 GB with SQLite's functions "
     "(before: hours at 1.5 GB)", "Costly_ours/1", "Costly_ours/0", "time", COSTLY_BASE, "stops at once"),
    ("(the same, peak memory)", "Costly_ours/1", "Costly_ours/0", "rss_kb", COSTLY_BASE, ""),
    ("`solicitudes --faltantes` on a 2.3 MB file whose own table takes minutes of SQLite's work without a function",
     "Costly_ours/2", "Costly_ours/0", "time", COSTLY_BASE, "stops at its bound (7 s)"),
    ("(the same, peak memory)", "Costly_ours/2", "Costly_ours/0", "rss_kb", COSTLY_BASE, ""),
]

# Growth rows: title, size column, ours, baseline, figure, the baseline, goals by size.
GROWTH = [
    ("Start to Form1 shown with its record, by the declaration's size", "declaration", "StartSize_ours", "StartSize_bare",
     "time", BARE_PROGRAM, {100000: "≤ 1.2"}),
    ("frmOpe1 open, by the rows in each of its two grids", "rows per grid", "OpenOpe1_ours", "OpenOpe1_bare", "time",
     BARE_PAGE, {10000: "≤ 1.1", 100000: "≤ 1.2"}),
    ("frmTra1 open, by the stored vehicles", "vehicles", "OpenTra1_ours", "OpenTra1_bare", "time", BARE_PAGE,
     {10000: "≤ 1.1", 100000: "≤ 1.2"}),
    ("`solicitudes --huella`, time, by the declaration's size", "declaration", "Huella_ours", "Huella_baseline", "time",
     "sha256sum of the same file", {100000: "≤ 1.2"}),
    ("`solicitudes --huella`, peak memory, by the declaration's size", "declaration", "Huella_ours", "Huella_baseline",
     "rss_kb", "sha256sum of the same file", {100000: "≤ 30 MiB"}),
    ("One `--faltantes` call on many declarations, by the files", "files", "BatchFaltantes_oneCall",
     "BatchFaltantes_calls", "time", "as many calls of one declaration each", {1000: "≤ 1, k ≤ 1.1"}),
    ("One `--huella` call on many declarations, by the files", "files", "BatchHuella_oneCall",
     "BatchHuella_calls", "time", "as many calls of one declaration each", {1000: "≤ 1, k ≤ 1.1"}),
    ("One `--pdf` call on many declarations, by the files", "files", "BatchPdf_oneCall",
     "BatchPdf_calls", "time", "as many calls of one declaration each", {1000: "≤ 1, k ≤ 1.1"}),
    ("The large declaration to PDF, by the rows in each of five lists", "rows per list", "LargeReport_ours",
     "LargeReport_baseline", "time", "same HTML and style, bare QTextDocument made like the report", {}),
    ("The declaration with long e-mail addresses and codes in narrow columns to PDF, by the rows in each of five "
     "lists (goal: growth k ≤ 1.1)", "rows per list", "PunctReport_ours", "PunctReport_baseline", "time",
     "same HTML and style, bare QTextDocument made like the report, which breaks those words anywhere", {}),
    ("`solicitudes --pdf`, time, by the administrators listed (goal: linear)", "rows", "PdfRows_ours", "PdfRows_floor",
     "time", NO_DOCUMENT, {}),
    ("`solicitudes --pdf`, peak memory, by the administrators listed", "rows", "PdfRows_ours", "PdfRows_floor", "rss_kb",
     NO_DOCUMENT, {200000: "< 300 MB"}),
    ("The print from the window (\"Archivo PDF\"), peak memory, by the administrators listed (goal: 50,000 rows within "
     "1.5 times 2,000)", "rows", "PrintMemory_ours", "PdfRows_floor", "rss_kb",
     NO_DOCUMENT, {}),
]

runs = {}
for path in sys.argv[1:]:
    with open(path) as f:
        data = json.load(f)
    for b in data["benchmarks"]:
        agg = b.get("aggregate_name")
        if agg not in ("median", "cv"):
            continue
        # The name and its arguments ("FirstStore_ours/100/1"), without the options.
        parts = b["run_name"].split("/")
        arguments = []
        for p in parts[1:]:
            if not p.isdigit():
                break
            arguments.append(p)
        key = "/".join(parts[:1] + arguments)
        runs.setdefault(key, {})[agg] = b


def value(key, figure):
    b = runs.get(key, {}).get("median")
    if not b:
        return None
    return b["real_time"] if figure == "time" else b.get(figure)


def spread(key, figure):
    b = runs.get(key, {}).get("cv")
    if not b:
        return ""
    v = b["real_time"] if figure == "time" else b.get(figure)
    return f" ±{v * 100:.0f}%" if v is not None else ""


def fmt(key, figure):
    b = runs[key]["median"]
    if figure == "time":
        unit, v = b.get("time_unit", "ns"), b["real_time"]
        text = f"{v / 1000:.3g} s" if unit == "ms" and v >= 1000 else f"{v:.3g} {unit}"
    else:
        text = f"{b[figure] / 1024:.1f} MiB"
    text += spread(key, figure)
    if "pages" in b:
        text += f", {int(b['pages'])} pages"
    if "whole_process_ms" in b:
        text += f" (the whole process {b['whole_process_ms']:.3g} ms)"
    if "snapshot_ms" in b:
        text += f" (snapshot {b['snapshot_ms']:.0f} ms + check {b['check_ms']:.0f} ms)"
    return text


print("| what | ours (median ± spread) | baseline (median ± spread) | ratio | goal |")
print("|---|---|---|---|---|")
for what, ours, base, figure, baseline, goal in ROWS:
    o, b = value(ours, figure), value(base, figure)
    if o is None or b is None:
        print(f"| {what} | missing | missing ({baseline}) | - | {goal or '-'} |")
        continue
    print(f"| {what} | {fmt(ours, figure)} | {fmt(base, figure)} ({baseline}) | {o / b:.2f} | {goal or '-'} |")


def exponent(a, b, na, nb):
    return f"{math.log(b / a) / math.log(nb / na):.2f}" if a > 0 and b > 0 and nb != na else "-"


for title, column, ours, base, figure, baseline, goals in GROWTH:
    sizes = sorted(int(k.split("/")[1]) for k in runs if k.startswith(ours + "/"))
    sizes = [n for n in sizes if value(f"{ours}/{n}", figure) is not None and value(f"{base}/{n}", figure) is not None]
    if not sizes:
        continue
    print()
    print(textwrap.fill(f"{title} (baseline: {baseline}):", 115))
    print()
    print(f"| {column} | ours (median ± spread) | baseline (median ± spread) | ratio | goal | growth of ours, n^k "
          f"| growth of the baseline, n^k |")
    print("|---|---|---|---|---|---|---|")

    def size_of(n):
        # A file's size as measured (the "MB" counter), else the argument.
        return runs[f"{ours}/{n}"]["median"].get("MB", n)

    def label(n):
        mb = runs[f"{ours}/{n}"]["median"].get("MB")
        return f"{mb:.3g} MB" if mb is not None else f"{n:,}"

    prev = None
    for n in sizes:
        o, b = value(f"{ours}/{n}", figure), value(f"{base}/{n}", figure)
        ko = kb = "-"
        if prev:
            pn, po, pb = prev
            ko, kb = exponent(po, o, pn, size_of(n)), exponent(pb, b, pn, size_of(n))
        print(f"| {label(n)} | {fmt(f'{ours}/{n}', figure)} | {fmt(f'{base}/{n}', figure)} | {o / b:.2f} "
              f"| {goals.get(n, '-')} | {ko} | {kb} |")
        prev = (size_of(n), o, b)
    first, last = sizes[0], sizes[-1]
    if last > first:
        o1, o2 = value(f"{ours}/{first}", figure), value(f"{ours}/{last}", figure)
        b1, b2 = value(f"{base}/{first}", figure), value(f"{base}/{last}", figure)
        print(f"| {label(first)} to {label(last)} | | | | | {exponent(o1, o2, size_of(first), size_of(last))} "
              f"| {exponent(b1, b2, size_of(first), size_of(last))} |")
