#!/usr/bin/python3
# Another program on the test's X screen that takes part in drags: a GTK window titled "dnd-peer" at
# (600, 100). As a target it takes text and file lists and writes what it got to the report file; as a
# source it offers a text or a list of files. Usage:
#   dnd_peer.py REPORT target
#   dnd_peer.py REPORT text TEXT
#   dnd_peer.py REPORT files URI...
# The report gets "ready" once the window is on the screen, "over" while a drag moves over it, and
# "text <text>" or "files <uri> ..." for a drop.
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

report = open(sys.argv[1], "a", buffering=1)
mode = sys.argv[2]

window = Gtk.Window(title="dnd-peer")
window.set_default_size(220, 160)
window.move(600, 100)
box = Gtk.EventBox()
box.add(Gtk.Label(label="peer " + mode))
window.add(box)

text_targets = [Gtk.TargetEntry.new(t, 0, 0) for t in ("text/plain;charset=utf-8", "UTF8_STRING", "text/plain")]
uri_targets = [Gtk.TargetEntry.new("text/uri-list", 0, 1)]

if mode == "target":
    box.drag_dest_set(Gtk.DestDefaults.ALL, uri_targets + text_targets, Gdk.DragAction.COPY | Gdk.DragAction.MOVE)

    def motion(widget, context, x, y, time):
        report.write("over\n")
        return False

    def dropped(widget, context, x, y, time):
        report.write("drop " + " ".join(str(t) for t in context.list_targets()) + "\n")
        return False

    def left(widget, context, time):
        report.write("leave\n")

    def received(widget, context, x, y, data, info, time):
        uris = data.get_uris()
        if uris:
            report.write("files " + " ".join(uris) + "\n")
        else:
            report.write("text " + (data.get_text() or "").replace("\t", "\\t") + "\n")

    box.connect("drag-motion", motion)
    box.connect("drag-drop", dropped)
    box.connect("drag-leave", left)
    box.connect("drag-data-received", received)
else:
    payload = sys.argv[3:]
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, uri_targets if mode == "files" else text_targets,
                        Gdk.DragAction.COPY)

    def get(widget, context, data, info, time):
        if mode == "files":
            data.set_uris(payload)
        else:
            data.set_text(payload[0], -1)

    def end(widget, context):
        report.write("drag ended\n")

    box.connect("drag-data-get", get)
    box.connect("drag-end", end)


def mapped(widget, event):
    report.write("ready\n")
    return False


window.connect("map-event", mapped)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
