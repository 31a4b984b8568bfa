"""Files that are not files: a FIFO, /dev/zero or a directory in place of each
file the door reads. The door reports what it reports for an unreadable file
(or nothing where it says nothing) and goes on; nothing hangs."""
import os
import unittest

from door import Door, Node, dorinfo
from test_paging import REASON_PROMPT, STARTUP, configure

ENTER, ALT_V = 13, 0x2F
KINDS = ("fifo", "zero", "directory")

# Read on the way through a page, the chat that follows it and a file shown
# to the caller.
SESSION_FILES = ("KALVOR.USR", "AVAIL.TXT", "KALVOR1.SNG", "kalvor.SNG", "kalvor.HLO", "KALVOR.LIB",
                 "KALVOR1.SCR", "CHATLANG.", "KALVOR.KVL", "SHOW.ANS")


def put_in_place(node, name, kind):
    path = node.path(name.rstrip("."))
    if kind == "fifo":
        os.mkfifo(path)
    elif kind == "zero":
        os.symlink("/dev/zero", path)
    else:
        os.mkdir(path)


class HostileCase(unittest.TestCase):
    def start(self, switches=(), **options):
        self.door = Door(self.node, switches=switches, **options)
        self.addCleanup(self.door.stop)
        return self.door.sysop(), self.door.connect()

    def new_node(self):
        self.node = Node()
        self.addCleanup(self.node.cleanup)
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))

    def end_by_hanging_up(self, caller):
        caller.close()
        self.assertEqual(self.door.wait_exit(timeout=5), 0)



class HostileFiles(HostileCase):
    def test_session_files(self):
        for kind in KINDS:
            with self.subTest(kind=kind):
                self.new_node()
                configure(self.node, pageSeconds=60, availabilityFile="AVAIL.TXT", logPath="ACT.LOG",
                          logStyle=4)
                for name in SESSION_FILES:
                    put_in_place(self.node, name, kind)
                sysop, caller = self.start(["/Y", "/M1"])
                caller.wait_for(REASON_PROMPT, timeout=STARTUP)
                caller.send("need help\r")
                sysop.wait_for("Seconds remaining : ")
                sysop.key(ENTER)
                sysop.wait_for("Mins chatted")
                sysop.ext(ALT_V)
                sysop.wait_for("File to show :")
                sysop.type("SHOW.ANS")
                sysop.key(ENTER)
                # Nothing to show: the chat goes on.
                sysop.type("still here")
                caller.wait_for("still here")
                self.end_by_hanging_up(caller)
                self.assertIn(b"Unable to open %s" % self.node.path("KALVOR1.SCR").encode(), self.node.read("ACT.LOG"))

    def test_configuration_and_exit_information(self):
        for kind in KINDS:
            with self.subTest(kind=kind):
                self.new_node()
                for name in ("KALVOR.CFG", "EXITINFO.BBS"):
                    put_in_place(self.node, name, kind)
                # The report stays on the screen a moment (3 s of the
                # door's time), then the banner comes.
                sysop, caller = self.start(rate=2)
                sysop.wait_for("Unable to open configuration")
                sysop.wait_for("v1.00e", timeout=STARTUP)
                caller.wait_for("v1.00e", timeout=STARTUP)
                self.end_by_hanging_up(caller)
                self.assertIn(b"Unable to open configuration", self.node.read("KVERROR.LOG"))


class PlantedLogs(HostileCase):
    """An attacker who can write the node directory plants a link or a FIFO
    where the door writes its logs: nothing is written through the link,
    nothing hangs, and the activity log says what was refused."""

    def test_links_and_fifos_named_like_the_logs(self):
        script = b"#!/bin/sh\necho hello\n"
        for kind in ("link", "fifo"):
            with self.subTest(kind=kind):
                self.new_node()
                configure(self.node, pageSeconds=60, logPath="ACT.LOG", logStyle=4, chatLogPath="CHAT.LOG")
                self.node.write("run.sh", script)
                for name in ("CHAT.LOG", "KVDEAD.TXT") + (("ACT.LOG",) if kind == "fifo" else ()):
                    if kind == "link":
                        os.symlink(self.node.path("run.sh"), self.node.path(name))
                    else:
                        os.mkfifo(self.node.path(name))
                sysop, caller = self.start(["/Y"])
                caller.wait_for(REASON_PROMPT, timeout=STARTUP)
                caller.send("need help\r")
                sysop.wait_for("Seconds remaining : ")
                sysop.key(ENTER)
                sysop.wait_for("Mins chatted")
                caller.send("my reason went to a script\r")
                sysop.wait_for("my reason went")
                self.end_by_hanging_up(caller)
                self.assertEqual(self.node.read("run.sh"), script)
                log = self.node.read("KVERROR.LOG" if kind == "fifo" else "ACT.LOG").decode("cp437")
                self.assertIn("Refused to write the chat log %s: it is a link or not a regular file" %
                              self.node.path("CHAT.LOG"), log)
                if kind == "fifo":
                    self.assertIn("Refused to write the activity log %s" % self.node.path("ACT.LOG"), log)


if __name__ == "__main__":
    unittest.main()
