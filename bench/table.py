#!/usr/bin/env python3
"""Reads Google Benchmark JSON files and prints the table of medians:
each NAME_ours against NAME_baseline of the same run, and their ratio."""
import json
import sys

ROWS = [
    ("Append", "an \"&Agregar\" (list append, durable commit), per row", "time", "bare prepared INSERT + COMMIT"),
    ("Save", "a single-record \"&Grabar\"", "time", "bare UPDATE + COMMIT"),
    ("AppendRam", "an \"&Agregar\", database on a RAM file system (/dev/shm)", "time", "bare prepared INSERT + COMMIT, same place"),
    ("SaveRam", "a single-record \"&Grabar\", database on a RAM file system (/dev/shm)", "time", "bare UPDATE + COMMIT, same place"),
    ("OpenPage", "frmOpe1 with 10,000 rows in each grid, Load to first paint", "time", "bare QTableView over QSqlQueryModel (x2)"),
    ("OpenPage", "(the same page)", "time", "the same bare views with every row read at once", "OpenPage_allRowsBaseline"),
    ("Start", "start to Form1 shown with its record (whole process, offscreen)", "time", "minimal Qt Widgets program, one empty window"),
    ("Start", "(the same start)", "time", "minimal Qt Widgets program, a label and a line edit shown and painted", "Start_textBaseline"),
    ("LargeReport", "generator's declaration with 500 rows in each of five lists to PDF", "time", "same HTML and style, bare QTextDocument made like the report", "LargeReport_baseline/500", "LargeReport_ours/500"),
    ("Export", "export of a 50 MB database", "time", "cp + sync of the same file"),
    ("PeakRss", "peak memory after walking every page", "rss_kb", "minimal Qt Widgets program"),
    ("PeakRssGrids", "peak memory after opening frmOpe1 with 10,000 rows in each grid", "rss_kb", "minimal program with bare QTableViews over QSqlQueryModel of the same two tables"),
    # Transporter.
    ("OpenTra1", "frmTra1 with 10,000 vehicles (22 columns), Load to first paint", "time", "bare QTableView over QSqlQueryModel of the same 22 columns"),
    ("OpenTra1", "(the same page)", "time", "the same bare view with every row read at once", "OpenTra1_allRowsBaseline"),
    ("TraReportPdf", "transporter's declaration with 500 vehicles to PDF", "time", "same HTML and style, bare QTextDocument made like the report"),
    ("Gen1Open", "frmGen1 with the whole activity catalogue, Load to first paint", "time", "bare QTableView over QSqlQueryModel of TAB_ACTI, every row read"),
    ("Gen1Filter", "frmGen1 catalogue search, one key typed and the grid painted", "time", "same bare view behind a QSortFilterProxyModel, fixed-string filter"),
    ("GenReportPdf", "generator's declaration with 500 rows in every list to PDF", "time", "same HTML and style, bare QTextDocument made like the report"),
]

medians = {}
for path in sys.argv[1:]:
    with open(path) as f:
        data = json.load(f)
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        parts = b["run_name"].split("/")
        key = parts[0] + ("/" + parts[1] if len(parts) > 1 and parts[1].isdigit() else "")
        medians[key] = b


def fmt_time(b):
    unit = b.get("time_unit", "ns")
    v = b["real_time"]
    if unit == "ms" and v >= 1000:
        return f"{v / 1000:.3g} s"
    return f"{v:.3g} {unit}"


print("| what | ours (median) | baseline (median) | ratio |")
print("|---|---|---|---|")
for key, what, figure, baseline, *other in ROWS:
    ours = medians.get(other[1] if len(other) > 1 else key + "_ours")
    base = medians.get(other[0] if other else key + "_baseline")
    if not ours or not base:
        print(f"| {what} | missing | missing | - |")
        continue
    if figure == "time":
        o, b = ours["real_time"], base["real_time"]
        so, sb = fmt_time(ours), fmt_time(base)
    else:
        o, b = ours[figure], base[figure]
        so, sb = f"{o / 1024:.1f} MiB", f"{b / 1024:.1f} MiB"
    extra_o = f", {int(ours['pages'])} pages" if "pages" in ours else ""
    if "snapshot_ms" in ours:
        extra_o += f" (snapshot {ours['snapshot_ms']:.0f} ms + check {ours['check_ms']:.0f} ms)"
    extra_b = f", {int(base['pages'])} pages" if "pages" in base else ""
    print(f"| {what} | {so}{extra_o} | {sb}{extra_b} ({baseline}) | {o / b:.2f} |")


# How the large declaration's time grows with the rows per list: each size
# against the like-for-like bare document, and the exponent k of time ~ n^k
# from the size before.
sizes = sorted(int(k.split("/")[1]) for k in medians if k.startswith("LargeReport_ours/"))
if sizes:
    import math
    print()
    print("| rows per list | ours (median) | bare document (median) | ratio | growth of ours, n^k | growth of the bare document, n^k |")
    print("|---|---|---|---|---|---|")
    prev = None
    for n in sizes:
        o = medians.get(f"LargeReport_ours/{n}")
        b = medians.get(f"LargeReport_baseline/{n}")
        if not o or not b:
            continue
        ko = kb = "-"
        if prev:
            pn, po, pb = prev
            ko = f"{math.log(o['real_time'] / po) / math.log(n / pn):.2f}"
            kb = f"{math.log(b['real_time'] / pb) / math.log(n / pn):.2f}"
        print(f"| {n:,} | {fmt_time(o)}, {int(o.get('pages', 0))} pages | {fmt_time(b)}, {int(b.get('pages', 0))} pages | "
              f"{o['real_time'] / b['real_time']:.2f} | {ko} | {kb} |")
        prev = (n, o["real_time"], b["real_time"])
    first, last = sizes[0], sizes[-1]
    o1, o2 = medians.get(f"LargeReport_ours/{first}"), medians.get(f"LargeReport_ours/{last}")
    b1, b2 = medians.get(f"LargeReport_baseline/{first}"), medians.get(f"LargeReport_baseline/{last}")
    if o1 and o2 and b1 and b2 and last > first:
        print(f"| {first:,} to {last:,} | | | | {math.log(o2['real_time'] / o1['real_time']) / math.log(last / first):.2f} | "
              f"{math.log(b2['real_time'] / b1['real_time']) / math.log(last / first):.2f} |")
