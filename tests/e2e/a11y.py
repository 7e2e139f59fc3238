#!/usr/bin/python3
"""Finds the program's controls on the accessibility bus, as a screen reader
would, so the real-program test can click them where they are shown.

  a11y.py where ROLE NAME [SECONDS]  prints "X Y", the middle of the first
                                     showing control with that role and name
                                     (ROLE "*" for any), waiting up to SECONDS
  a11y.py text ROLE NAME             prints the text the control holds
  a11y.py tree                       prints every showing control
Exit code 1 when nothing was found in time. With NOOKWELL_A11Y_PID set,
only the program of that process is looked at (two run side by side).
"""
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def showing(node):
    try:
        states = node.get_state_set()
        return states.contains(Atspi.StateType.SHOWING)
    except Exception:
        return False


def walk(node, depth=0):
    if depth > 25:
        return
    try:
        count = node.get_child_count()
    except Exception:
        return
    for i in range(count):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        yield child, depth
        yield from walk(child, depth + 1)


def programs():
    only = os.environ.get("NOOKWELL_A11Y_PID")
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None or app.get_name() != "Nookwell":
            continue
        try:
            if only and app.get_process_id() != int(only):
                continue
        except Exception:
            continue
        yield app


def find(role, name):
    for app in programs():
        for node, _ in walk(app):
            try:
                if node.get_name() != name:
                    continue
                if role != "*" and node.get_role_name() != role:
                    continue
            except Exception:
                continue
            if showing(node):
                return node
    return None


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--check":
        return 0
    if len(sys.argv) >= 2 and sys.argv[1] == "tree":
        for app in programs():
            for node, depth in walk(app):
                if showing(node):
                    print("  " * depth + f"{node.get_role_name()}: {node.get_name()!r}")
        return 0
    if len(sys.argv) >= 4 and sys.argv[1] == "text":
        node = find(sys.argv[2], sys.argv[3])
        if node is None:
            return 1
        text = node.get_text_iface()
        if text is None:
            return 1
        print(Atspi.Text.get_text(text, 0, Atspi.Text.get_character_count(text)))
        return 0
    if len(sys.argv) < 4 or sys.argv[1] != "where":
        print(__doc__, file=sys.stderr)
        return 2
    role, name = sys.argv[2], sys.argv[3]
    deadline = time.monotonic() + (float(sys.argv[4]) if len(sys.argv) > 4 else 5.0)
    while True:
        node = find(role, name)
        if node is not None:
            box = node.get_extents(Atspi.CoordType.SCREEN)
            if box.width > 0 and box.height > 0:
                print(box.x + box.width // 2, box.y + box.height // 2)
                return 0
        if time.monotonic() > deadline:
            return 1
        time.sleep(0.2)


if __name__ == "__main__":
    sys.exit(main())
