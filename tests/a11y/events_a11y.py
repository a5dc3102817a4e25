#!/usr/bin/python3
"""Listens, as a screen reader does, for what the program announces.

    events_a11y.py DRIVER

DRIVER (a11yevents) brings about one moment of use at a time (a box at its
limit, a wrong check digit, F1, a store, a change in what the declaration
lacks, a search of the help, a PDF written) and names what a reader must have
been told of: an object in a role, whose name holds some words. On a display
and a D-Bus session of their own (walk_a11y.py sets them up), this script
listens through pyatspi to the events readers speak on (an object shown, a
name changed) and fails for each moment that none of them told.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walk_a11y import drive, name_of, outer, role_of  # noqa: E402

EVENTS = ("object:state-changed:showing", "object:property-change:accessible-name")


def inner(driver):
    import pyatspi
    from gi.repository import GLib

    heard = []

    def on_event(event):
        try:
            if event.type.startswith("object:state-changed:showing") and not event.detail1:
                return  # hidden: nothing is said
            heard.append((role_of(event.source), name_of(event.source)))
        except Exception:
            pass

    for kind in EVENTS:
        pyatspi.Registry.registerEventListener(on_event, kind)
    pyatspi.Registry.getDesktop(0)
    context = GLib.MainContext.default()

    def listen(seconds, until=None):
        end = time.time() + seconds
        while time.time() < end:
            while context.pending():
                context.iteration(False)
            if until and until():
                return True
            time.sleep(0.02)
        return bool(until and until())

    problems = []
    steps = []
    listen(1.0)

    def on_line(line):
        if line.startswith("STEP "):
            name, role, words = line[5:].split("\t")
            steps.append(name)

            def told():
                return any(r == role and words in n for r, n in heard)

            if not listen(8.0, told):
                near = ["%s %r" % (r, n) for r, n in heard if r == role or words in n]
                problems.append("%s: no %s %r was announced (heard: %s)"
                                % (name, role, words, "; ".join(near[-5:]) or "nothing"))
            elif os.environ.get("A11Y_VERBOSE"):
                print("%s: told" % name)
        heard.clear()
        return True

    drive(driver, on_line, problems)
    for p in problems:
        print(p)
    print("announcements: %d moments, %d problems" % (len(steps), len(problems)))
    return 1 if problems or not steps else 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--walk":
        sys.exit(inner(sys.argv[2]))
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(outer(os.path.abspath(sys.argv[1]), os.path.abspath(__file__)))
