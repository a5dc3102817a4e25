#!/usr/bin/python3
"""Walks every page of the program as a screen reader does, through AT-SPI.

    walk_a11y.py DRIVER

DRIVER (a11ypages) shows the pages one state at a time. This script gives it
an X display (Xvfb) and a D-Bus session of their own, so a second run or the
user's own desktop never mixes in, starts the accessibility bus, and reads
each state through pyatspi, the client library screen readers use. It fails
when an input control, grid or button has no name, when two of them share a
name, when a list is named by one of its entries, when an input control has
no description (its short help), when a grid's column heading is spoken as a
field name, when a window is not a frame or a dialog to a reader, or when a
name holds a sign a reader would spell and the eye does not see (a zero-width
space). A11Y_VERBOSE=1 lists every control it reads.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

INPUT_ROLES = ("text", "password text", "entry", "combo box", "check box", "radio button",
               "spin button", "table", "tree table", "list", "page tab list")


def outer(driver, script=None):
    """Runs `script --walk driver` (this file by default) on a display and a
    D-Bus session of their own, with the accessibility bus."""
    missing = [t for t in ("Xvfb", "dbus-run-session") if not shutil.which(t)]
    try:
        subprocess.run(["/usr/bin/python3", "-c", "import pyatspi"], check=True, capture_output=True)
    except (OSError, subprocess.CalledProcessError):
        missing.append("python3-pyatspi")
    if missing:
        print("missing: %s (scripts/deps.sh test installs them)" % ", ".join(missing))
        return 1
    runtime = tempfile.mkdtemp(prefix="a11y-")
    os.chmod(runtime, 0o700)
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp", "-noreset"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    try:
        with os.fdopen(read_fd) as f:
            display = f.readline().strip()
        if not display:
            print("Xvfb did not start")
            return 1
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("DBUS_", "AT_SPI", "XDG_", "WAYLAND", "QT_", "NO_AT_BRIDGE", "GTK_"))}
        env.update({"DISPLAY": ":" + display, "XDG_RUNTIME_DIR": runtime, "LC_ALL": "C.UTF-8",
                    "QT_QPA_PLATFORM": "xcb", "QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                    "QT_LOGGING_RULES": "qt.qpa.*=false"})
        walk = subprocess.run(["dbus-run-session", "--", "/usr/bin/python3", script or os.path.abspath(__file__),
                               "--walk", driver], env=env, timeout=240, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
        # The bus daemons' own chatter (activations, fd limits) is left out.
        for line in walk.stdout.splitlines():
            if not line.startswith(("dbus-daemon[", "SpiRegistry daemon")):
                print(line)
        return walk.returncode
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(runtime, ignore_errors=True)


def name_of(acc):
    return (acc.name or "").strip()


def role_of(acc):
    try:
        return acc.getRoleName()
    except Exception:
        return ""


def showing(acc):
    import pyatspi
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def collect(acc, found, parent_role=""):
    """Input controls, grids and buttons under `acc`, with the combo box each belongs to."""
    role = role_of(acc)
    if not role or not showing(acc):
        return
    if role in INPUT_ROLES or role == "push button":
        if not (role == "list" and parent_role == "combo box"):
            found.append((acc, role, parent_role))
    if role in ("table", "tree table", "list", "push button", "page tab list"):
        return  # their cells, items and tabs are not controls of the page
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            collect(child, found, role)


def column_headings(table):
    # The headings are the table's first children (the table interface finds
    # them only through a cell, and an empty list has none).
    columns = table.queryTable().nColumns
    names = []
    for i in range(min(table.childCount, columns + 4)):
        child = table.getChildAtIndex(i)
        if child is not None and role_of(child) == "table column header":
            names.append(name_of(child))
    if len(names) != columns:
        names.append("")
    return names


def list_entries(combo):
    entries = []
    for i in range(combo.childCount):
        child = combo.getChildAtIndex(i)
        if child is not None and role_of(child) == "list":
            for j in range(min(child.childCount, 50)):
                item = child.getChildAtIndex(j)
                if item is not None:
                    entries.append(name_of(item))
    return entries


INVISIBLE = ("\u200b", "\u200c", "\u200d", "\u2060", "\ufeff")


def invisible_signs(acc, state, problems, depth=0):
    """Names under `acc` that hold a sign the eye does not see."""
    if depth > 12 or not showing(acc):
        return
    name = acc.name or ""
    if any(c in name for c in INVISIBLE):
        problems.append("%s: %s %r holds an invisible sign" % (state, role_of(acc), name.encode("unicode_escape").decode()))
    if role_of(acc) in ("table", "tree table", "list"):
        return
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            invisible_signs(child, state, problems, depth + 1)


def check_state(state, app):
    problems = []
    found = []
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None:
            # A window is a frame or a dialog to a reader, never a filler.
            if showing(window) and role_of(window) not in ("frame", "dialog"):
                problems.append("%s: the window %r is a %s" % (state, name_of(window), role_of(window)))
            collect(window, found)
            invisible_signs(window, state, problems)
    seen = {}
    combos = {}
    for acc, role, parent_role in found:
        name = name_of(acc)
        what = "%s %r" % (role, name)
        if not name:
            problems.append("%s: unnamed %s" % (state, role))
            continue
        if parent_role == "combo box":
            continue  # the line edit of an editable list; checked with its list
        seen.setdefault(name, []).append(role)
        if role not in ("push button", "page tab list") and not (acc.description or "").strip():
            problems.append("%s: %s has no description" % (state, what))
        if role == "combo box":
            if name in list_entries(acc):
                problems.append("%s: %s is named by one of its entries" % (state, what))
            for i in range(acc.childCount):
                child = acc.getChildAtIndex(i)
                if child is not None and role_of(child) == "text" and name_of(child) != name:
                    problems.append("%s: the line edit of %s is named %r" % (state, what, name_of(child)))
        if role in ("table", "tree table"):
            for h in column_headings(acc):
                if h == "" or h == h.upper():
                    problems.append("%s: %s has the column heading %r" % (state, what, h))
        if role == "page tab list":
            tabs = [c for c in (acc.getChildAtIndex(i) for i in range(acc.childCount))
                    if c is not None and role_of(c) == "page tab"]
            if not tabs:
                problems.append("%s: %s has no tabs" % (state, what))
            for tab in tabs:
                if not name_of(tab):
                    problems.append("%s: %s has an unnamed tab" % (state, what))
    for name, roles in seen.items():
        if len(roles) > 1:
            problems.append("%s: %d controls named %r (%s)" % (state, len(roles), name, ", ".join(roles)))
    if os.environ.get("A11Y_VERBOSE"):
        for acc, role, parent_role in found:
            extra = ""
            if role in ("table", "tree table"):
                extra = " columns: " + " | ".join(column_headings(acc))
            print("%s: %s%s %r -- %s%s" % (state, "  " if parent_role == "combo box" else "", role, name_of(acc),
                                            (acc.description or "")[:70], extra))
    controls = sum(1 for _, role, parent in found if role != "push button" and parent != "combo box")
    return controls, problems


def drive(driver, on_line, problems):
    """Runs the driver one step at a time: each line it prints but "END" goes
    to on_line (a "FAILED name" line is a problem of its own); then the next
    step is asked for. on_line returning False stops the walk."""
    proc = subprocess.Popen([driver], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    try:
        while True:
            line = proc.stdout.readline()
            if not line:
                problems.append("the driver ended before END")
                break
            line = line.rstrip("\n")
            if line == "END":
                break
            if line.startswith("FAILED "):
                problems.append("%s: not brought about" % line[7:])
            elif on_line(line) is False:
                break
            proc.stdin.write("next\n")
            proc.stdin.flush()
    finally:
        try:
            proc.stdin.close()
        except OSError:
            pass
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()


def inner(driver):
    import pyatspi
    # The accessibility bus and its registry start before the program, which
    # looks for them when it starts.
    desktop = pyatspi.Registry.getDesktop(0)
    app_name = os.path.basename(driver)
    problems = []
    counts = {"states": 0, "controls": 0}

    def on_line(line):
        if not line.startswith("STATE "):
            return True
        state = line[6:]
        app = None
        deadline = time.time() + 20
        while app is None and time.time() < deadline:
            for a in desktop:
                if a is not None and a.name == app_name:
                    app = a
            if app is None:
                time.sleep(0.2)
        if app is None:
            problems.append("%s: the program is not on the accessibility bus" % state)
            return False
        # Read the page as it is now, not as a cache kept it.
        app.clearCache()
        n, p = check_state(state, app)
        counts["states"] += 1
        counts["controls"] += n
        problems.extend(p)
        return True

    drive(driver, on_line, problems)
    for p in problems:
        print(p)
    print("accessibility: %d page states, %d input controls and grids, %d problems"
          % (counts["states"], counts["controls"], len(problems)))
    return 1 if problems or counts["states"] == 0 else 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--walk":
        sys.exit(inner(sys.argv[2]))
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(outer(os.path.abspath(sys.argv[1])))
