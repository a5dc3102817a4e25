#!/usr/bin/python3
"""Waits for a window of the given title on the X display $DISPLAY, then asks
it to close, as a window manager does when the user closes it (the
WM_DELETE_WINDOW message), so the program ends the way it does for a user.

    xwindow.py TITLE SECONDS

Exit status 0: the window was shown and asked to close; 2: it was not shown
within SECONDS."""
import sys
import time

from Xlib import X, Xatom, display, error, protocol


def titled(d, title):
    net_name = d.intern_atom("_NET_WM_NAME")
    utf8 = d.intern_atom("UTF8_STRING")
    pending = [d.screen().root]
    while pending:
        w = pending.pop()
        try:
            pending.extend(w.query_tree().children)
            if w.get_attributes().map_state != X.IsViewable:
                continue
            prop = w.get_full_property(net_name, utf8)
            name = prop.value.decode("utf-8", "replace") if prop else w.get_wm_name()
        except error.XError:
            continue  # gone meanwhile
        if name == title:
            return w
    return None


def main():
    title, seconds = sys.argv[1], float(sys.argv[2])
    d = display.Display()
    end = time.monotonic() + seconds
    while True:
        w = titled(d, title)
        if w is not None:
            break
        if time.monotonic() > end:
            return 2
        time.sleep(0.5)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    w.send_event(protocol.event.ClientMessage(window=w, client_type=protocols,
                                              data=(32, [delete, X.CurrentTime, 0, 0, 0])))
    d.sync()  # a round trip: the server has taken the request before this client goes
    print(f"window {title!r} ({w.id:#x}) shown, asked to close")
    return 0


if __name__ == "__main__":
    sys.exit(main())
