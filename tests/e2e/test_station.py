"""The sysop's station: doors with --console=station:DIR (a socket per node
in one directory, watchers with state lines beside the keyboard), and the
kvstation tool over them in tmux."""
import os
import shutil
import socket
import tempfile
import time
import unittest

from door import TIMEOUT, Door, Node, dorinfo, wait_until
from test_paging import PAGING, REASON_PROMPT, STARTUP, configure

ENTER = 13


class StationCase(unittest.TestCase):
    """Nodes of one BBS, each door with its socket in one station directory."""

    def setUp(self):
        self.station = tempfile.mkdtemp(prefix="kalvor-station-")
        self.addCleanup(shutil.rmtree, self.station, True)
        self.doors = []

    def tearDown(self):
        for door in self.doors:
            door.stop()

    def start_node(self, number, first="JOHN", last="SMITH", location="SPRINGFIELD", page_seconds=120, **kwargs):
        node = Node()
        self.addCleanup(node.cleanup)
        node.write_lines("DORINFO1.DEF", dorinfo(first=first, last=last, node=number, location=location))
        configure(node, pageSeconds=page_seconds)
        door = Door(node, switches=["/Y"], station=(self.station, number), **kwargs)
        self.doors.append(door)
        return door


class DoorSide(StationCase):
    def test_a_watcher_follows_the_page_and_cannot_answer_it(self):
        door = self.start_node(2, first="J\u00d6RG", location="K\u00d6LN")
        watcher = door.watcher()
        caller = door.connect()
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        watcher.wait_state(phase="page-reason")
        state = watcher.states[0]
        self.assertEqual((state["phase"], state["node"]), ("starting", "2"))
        self.assertEqual(state["caller"], "J\u00d6rg Smith")  # UTF-8 from the CP437 drop file
        self.assertEqual(state["location"], "K\u00d6ln")
        self.assertEqual(state["bbs"], "MY BBS")
        self.assertEqual(state["speed"], "38400")
        self.assertEqual(state["minutes"], "60")
        self.assertEqual(os.stat(self.station).st_mode & 0o777, 0o700)
        self.assertEqual(os.stat(door.console_path).st_mode & 0o777, 0o600)

        caller.send("need some help\r")
        caller.wait_for(PAGING)
        first = watcher.wait_state(phase="ringing", reason="need some help")
        later = wait_until(lambda: int(watcher.state.get("seconds") or 99) < int(first["seconds"]) and watcher.state,
                           poll=watcher.poll, what="the seconds to count down")
        self.assertEqual(later["phase"], "ringing")
        self.assertEqual(watcher.frames, [])  # no screen unless asked

        # The watcher's keys go nowhere; the keyboard's Enter answers.
        watcher.key(ENTER)
        watcher.send_line("text x")
        time.sleep(0.3)
        watcher.poll()
        self.assertEqual(watcher.state["phase"], "ringing")
        watcher.send_line("screen on")
        watcher.wait_for("Seconds remaining")
        sysop = door.sysop()
        sysop.key(ENTER)
        watcher.wait_state(phase="chat")
        caller.wait_for("Press Ctrl + R")
        sysop.ext(0x23)  # Alt-H
        watcher.wait_state(phase="ending")
        self.assertEqual(door.wait_exit(), 0)
        self.assertFalse(os.path.exists(door.console_path))

    def test_a_second_door_of_the_node_refuses_and_the_first_goes_on(self):
        first = self.start_node(3)
        caller = first.connect()
        watcher = first.watcher()
        watcher.wait_state(node=3)
        second = self.start_node(3, listen=False)
        self.assertEqual(second.wait_exit(), 0)
        self.assertTrue(any("node3.sock: in use by another door" in line for line in second.stderr_lines),
                        second.stderr_lines)
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        watcher.wait_state(phase="page-reason")  # the first's socket still serves it
        self.assertEqual(first.watcher().wait_state(node=3)["phase"], "page-reason")
        self.assertTrue(os.path.exists(first.console_path))

    def test_junk_a_flood_and_a_client_that_stops_reading_never_hold_the_door(self):
        door = self.start_node(4)
        keyboard = door.sysop()
        stuck = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)  # asks for the screen, never reads
        stuck.connect(door.console_path)
        stuck.sendall(b"watch\nscreen on\n")
        flood = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        flood.connect(door.console_path)
        flood.setblocking(False)
        junk = bytes(range(256)) * 64 + b"\n" + b"x" * 100000 + b"\nkey 7\n"
        caller = door.connect()
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:  # a second of junk as fast as the door takes it
            try:
                flood.send(junk)
            except BlockingIOError:
                time.sleep(0.001)
        caller.send("still answering\r")
        caller.wait_for(PAGING)
        keyboard.wait_for("Seconds remaining")
        stuck.close()
        flood.close()


if __name__ == "__main__":
    unittest.main()
