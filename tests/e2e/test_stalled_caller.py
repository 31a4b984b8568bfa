"""A caller who stops reading while the sysop shows a 30 MB file during a page:
the door keeps serving the sysop, its memory stays flat, and Alt-H or SIGTERM
still end it cleanly at once."""
import fcntl
import os
import pty
import signal
import socket
import termios
import time
import unittest

from door import TIMEOUT, Door, NodeCase, Sysop, dorinfo, memory_allowance_kib, vm_rss_kib
from test_link import read_until, start
from test_paging import REASON_PROMPT, STARTUP, configure

ALT_H, ALT_V, ENTER = 0x23, 0x2F, 13
DISPLAY_SIZE = 30 << 20


def watch(sysop, seconds):
    """Reads the sysop's screen for a while, as a sysop client does."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        sysop.poll(0.05)


class StalledCaller(NodeCase):
    def setUp(self):
        super().setUp()
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
        configure(self.node, pageSeconds=120, useMarkerFile="yes", logPath="ACTIVITY.LOG", logStyle=1)
        line = b"\x1b[1;33mThe quick brown fox jumps over the lazy dog, again and again.\r\n"
        self.node.write("BIG.ANS", line * (DISPLAY_SIZE // len(line) + 1))

    def stall_during_display(self):
        """Pages the sysop, stops reading as the caller and shows the big
        file; returns the sysop once the door's output is stuck."""
        self.door = Door(self.node, switches=["/Y"])
        sysop = self.door.sysop()
        caller = self.door.connect()
        caller.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        caller.send("need help\r")
        sysop.wait_for("Seconds remaining : ")
        self.assertTrue(os.path.exists(self.node.path("KALVOR.USE")))
        sysop.ext(ALT_V)
        sysop.wait_for("File to show :")
        sysop.type("BIG.ANS")
        sysop.key(ENTER)
        # The caller reads nothing from here on. Once the line is full the
        # door waits, and waiting costs it no memory.
        pid = self.door.proc.pid
        watch(sysop, 2)
        before = vm_rss_kib(pid)
        watch(sysop, 2)
        self.assertTrue(self.door.running())
        self.assertLess(vm_rss_kib(pid) - before, (8 << 10) + memory_allowance_kib())
        return sysop

    def assert_clean_end(self, sysop):
        # Far sooner than the output could drain or the stall limit end it.
        self.assertEqual(self.door.wait_exit(3), 0)
        sysop.wait_bye()
        self.assertTrue(sysop.bye)
        self.assertFalse(os.path.exists(self.door.console_path))
        self.assertFalse(os.path.exists(self.node.path("KALVOR.USE")))

    def test_sysop_hangs_up(self):
        sysop = self.stall_during_display()
        sysop.ext(ALT_H)
        self.assert_clean_end(sysop)
        self.assertIn(b"SysOp hung-up user", self.node.read("ACTIVITY.LOG"))

    def test_first_sigterm_ends_the_door(self):
        sysop = self.stall_during_display()
        self.door.proc.send_signal(signal.SIGTERM)
        self.assert_clean_end(sysop)


class StalledTerminalCaller(NodeCase):
    """The caller's line a pseudo-terminal (stdio) that is no longer read."""

    def test_sigterm_gives_the_terminal_back(self):
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
        self.node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG", "")
        self.node.write("BIG.ANS", b"A line of the big file, shown to a caller who reads none of it.\r\n" * 200000)
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        before = (termios.tcgetattr(slave), fcntl.fcntl(slave, fcntl.F_GETFL))
        door = start(self.node, "stdio", stdin=slave, stdout=slave)
        self.addCleanup(lambda: (door.poll() is None and door.kill(), door.wait(TIMEOUT), door.stderr.close()))
        sysop = Sysop(self.node.path("console.sock"))
        self.addCleanup(sysop.close)
        read_until(master, b"v1.00e")
        sysop.wait_for("v1.00e", timeout=STARTUP)
        sysop.ext(ALT_V)
        sysop.wait_for("File to show :")
        sysop.type("BIG.ANS")
        sysop.key(ENTER)
        watch(sysop, 2)  # the terminal's buffer is full long before the file ends
        self.assertIsNone(door.poll())
        door.send_signal(signal.SIGTERM)
        self.assertEqual(door.wait(3), 0)
        sysop.wait_bye()
        self.assertEqual((termios.tcgetattr(slave), fcntl.fcntl(slave, fcntl.F_GETFL)), before)


if __name__ == "__main__":
    unittest.main()
