"""Set-up errors a new sysop meets: each is a sentence naming the file,
device or port and what to do, on the terminal once the door has left the
alternate screen, in KVERROR.LOG, and in syslog when there is no terminal;
a line that never opened is logged as that, never as a lost carrier."""
import os
import shutil
import socket
import subprocess
import tempfile
import unittest

from door import BIN, RATE, SOURCE, TOOLS, Door, NodeCase, Tmux, dorinfo, run_tool, wait_until

CARRIER_LOST = "Carrier lost"
NOT_OPENED = "Unable to open the caller's line"


def said_until_escape(case, **door_arguments):
    """Runs a local door until the sysop's Esc ends it after the banner;
    what it said on standard error."""
    case.door = Door(case.node, listen=False, **door_arguments)
    sysop = case.door.sysop()
    sysop.wait_for("v1.00e")
    sysop.key(27)
    case.assertEqual(case.door.wait_exit(), 0)
    case.door.stop()
    return "\n".join(case.door.stderr_lines)


class LineNeverOpened(NodeCase):
    def setUp(self):
        super().setUp()
        self.node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG", "logPath = DOOR.LOG\nlogStyle = 1\n")
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))

    def run_door(self, link):
        self.door = Door(self.node, listen=False, extra=["--link=" + link])
        self.assertEqual(self.door.wait_exit(), 0)
        self.door.stop()
        return "\n".join(self.door.stderr_lines)

    def test_each_line_that_cannot_open_is_named_with_what_to_do(self):
        taken = socket.socket()
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        port = taken.getsockname()[1]
        self.node.write("plain-file", b"")
        cases = [
            ("listen:127.0.0.1:%d" % port,
             "cannot listen on 127.0.0.1:%d: Address already in use; stop the program that holds the port" % port),
            ("serial:/dev/ttyS-none", "cannot open serial line /dev/ttyS-none: No such file or directory; "
                                      "name the caller's port with --link=serial:DEVICE"),
            ("serial:" + self.node.path("plain-file"),
             "serial line %s is not a device; name the caller's port" % self.node.path("plain-file")),
        ]
        try:
            for link, sentence in cases:
                with self.subTest(link=link):
                    for name in ("DOOR.LOG", "KVERROR.LOG"):
                        if os.path.exists(self.node.path(name)):
                            os.unlink(self.node.path(name))
                    said = self.run_door(link)
                    self.assertIn("kalvor: %s: %s" % (NOT_OPENED, sentence), said)
                    self.assertIn(NOT_OPENED + ": " + sentence, self.node.read("KVERROR.LOG").decode("cp437"))
                    log = self.node.read("DOOR.LOG").decode("cp437")
                    self.assertIn(NOT_OPENED, log)
                    self.assertNotIn(CARRIER_LOST, log)
        finally:
            taken.close()

    def test_on_a_terminal_the_sentence_comes_after_the_alternate_screen(self):
        command = ("./kalvor --console=tty --speaker=none --link=serial:/dev/ttyS-none; echo door-ended; sleep 30")
        tmux = Tmux(self.node.dir, command, {"KALVOR_CLOCK_RATE": RATE})
        try:
            tmux.wait_for("door-ended")
            # The door's screen is gone; the sentence (wrapped at 80
            # columns) stands above what the shell wrote after it.
            screen = "".join(line.ljust(80) for line in tmux.screen().splitlines()).rstrip()
            self.assertRegex(screen, r"^kalvor: %s: cannot open serial line /dev/ttyS-none: No such file or "
                                     r"directory; name the caller's port with --link=serial:DEVICE \(COM1 is "
                                     r"/dev/ttyS0, a USB adapter /dev/ttyUSB0\) *door-ended$" % NOT_OPENED)
        finally:
            tmux.close()


class NoDropFile(NodeCase):
    def test_a_line_without_a_drop_file_ends_the_door_with_the_reason(self):
        for others in ([], ["DORINFO2.DEF"]):
            with self.subTest(others=others):
                for name in others:
                    self.node.write_lines(name, dorinfo(speed=38400, node=2))
                self.door = Door(self.node)
                self.assertEqual(self.door.wait_exit(), 0)
                self.door.stop()
                said = "\n".join(self.door.stderr_lines)
                self.assertIn("kalvor: No drop file: --link names the caller's line, but there is no DORINFO1.DEF, "
                              "DOOR.SYS or DOOR32.SYS in %s" % os.path.realpath(self.node.dir), said)
                if others:
                    self.assertIn("(there is DORINFO2.DEF: name it with /D)", said)
                self.assertFalse(any(line.startswith("kalvor: listening") for line in self.door.stderr_lines))
                self.assertIn("No drop file: --link", self.node.read("KVERROR.LOG").decode("cp437"))


class ProgramDirectory(NodeCase):
    def test_the_installed_program_run_from_path_says_where_it_looked(self):
        bin_dir = tempfile.mkdtemp(prefix="kalvor-e2e-bin-")
        try:
            os.symlink(os.path.abspath(BIN), os.path.join(bin_dir, "kalvor"))
            said = said_until_escape(self, program="kalvor",
                                     env={"PATH": bin_dir + ":" + os.environ.get("PATH", "")})
            self.assertIn("kalvor: Configuration not found: there is no %s/KALVOR.CFG; the door reads its files "
                          "from the directory of the program file as it was started" % bin_dir, said)
            self.assertIn("kalvor-node DIR makes one", said)
        finally:
            shutil.rmtree(bin_dir)


class DoorDirectory(NodeCase):
    """The README's layout: the BBS starts the door in the node directory,
    the door's files are in a door directory that kalvor-node made."""

    def test_a_door_directory_names_its_files_absolutely(self):
        door_dir = tempfile.mkdtemp(prefix="kalvor-e2e-door-")
        self.addCleanup(shutil.rmtree, door_dir, True)
        made = subprocess.run([os.path.join(SOURCE, "tools", "kalvor-node"), door_dir], capture_output=True,
                              env=dict(os.environ, KALVOR_PROGRAM_DIR=os.path.dirname(os.path.abspath(BIN)),
                                       KALVOR_TOOLS_DIR=TOOLS, KALVOR_DEMO_DIR=os.path.join(SOURCE, "demo")))
        self.assertEqual(made.returncode, 0, made.stderr)
        text = run_tool("kalvorcfg", "cfg2text", os.path.join(door_dir, "KALVOR.CFG"), self.node.path("cfg.txt"))
        self.assertEqual(text.returncode, 0, text.stderr)
        with open(self.node.path("cfg.txt")) as f:
            settings = dict(line.split(" = ", 1) for line in f.read().splitlines() if " = " in line)
        real = os.path.realpath(door_dir)
        self.assertEqual(settings["messageArea"], "MSG:%s/msgbase" % real)
        self.assertEqual(settings["logPath"], real + "/KALVOR.LOG")
        self.assertEqual(settings["chatLogPath"], real + "/CHAT%N.LOG")
        self.assertEqual(settings["receiveDir"], real + "/download")

        self.door = Door(self.node, listen=False, program=os.path.join(door_dir, "kalvor"))
        sysop = self.door.sysop()
        sysop.wait_for("v1.00e")
        sysop.key(27)
        self.assertEqual(self.door.wait_exit(), 0)
        with open(os.path.join(door_dir, "KALVOR.LOG"), "rb") as f:
            self.assertIn(b"Returning to previous task", f.read())
        self.assertFalse(os.path.exists(self.node.path("KALVOR.LOG")))


class Sound(NodeCase):
    def test_a_sound_card_that_is_not_there_is_named_and_the_door_goes_on(self):
        said = said_until_escape(self, extra=["--speaker=alsa:hw:97"])
        self.assertRegex(said, r"kalvor: cannot (play on sound device hw:97|load the ALSA library)[^\n]*: pages ring "
                               r"silently; give --speaker a sound this machine has")
        self.assertIn("pages ring silently", self.node.read("KVERROR.LOG").decode("cp437"))


class Logs(NodeCase):
    def test_logs_that_cannot_be_written_are_named_at_the_end(self):
        # The configured log's directory is missing and KVERROR.LOG cannot be
        # made (a directory is in its place): every line would be lost.
        self.node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG", "logPath = gone/DOOR.LOG\nlogStyle = 1\n")
        os.mkdir(self.node.path("KVERROR.LOG"))
        said = said_until_escape(self)
        self.assertIn("kalvor: the activity log %s cannot be written; its lines are lost, and %s cannot be written "
                      "either: give the user the door runs as write access there" %
                      (self.node.path("gone/DOOR.LOG"), self.node.path("KVERROR.LOG")), said)

    def test_a_fall_back_log_that_cannot_be_written_before_the_configuration_is_named(self):
        # No configuration: its absence goes to KVERROR.LOG, where a
        # directory stands.
        os.mkdir(self.node.path("KVERROR.LOG"))
        said = said_until_escape(self)
        self.assertIn("kalvor: the activity log %s cannot be written; its lines are lost: give the user the door "
                      "runs as write access there" % self.node.path("KVERROR.LOG"), said)


class Syslog(NodeCase):
    """Without a terminal the sentence goes to syslog too: /dev/log is a
    socket of the test's own in a mount namespace of its own."""

    def test_without_a_terminal_the_sentence_goes_to_syslog(self):
        if not shutil.which("unshare"):
            self.skipTest("no unshare")
        probe = subprocess.run(["unshare", "-m", "true"] if os.geteuid() == 0 else ["unshare", "-rm", "true"],
                               capture_output=True)
        if probe.returncode != 0:
            self.skipTest("no mount namespace here")
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
        log_socket = self.node.path("log.sock")
        receiver = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        receiver.bind(log_socket)
        receiver.settimeout(5)
        script = ("mount -t tmpfs tmpfs /dev 2>/dev/null && ln -s %s /dev/log || { echo no-dev-log; exit 3; }; "
                  "exec ./kalvor --console=none --speaker=none --link=serial:/dev/ttyS-none" % log_socket)
        unshare = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-rm"]
        try:
            result = subprocess.run([*unshare, "sh", "-c", script], cwd=self.node.dir, capture_output=True,
                                    env=dict(os.environ, KALVOR_CLOCK_RATE=str(RATE)), timeout=10)
            if result.stdout.strip() == b"no-dev-log":
                self.skipTest("/dev/log cannot be replaced here")
            self.assertEqual(result.returncode, 0)
            messages = []
            while True:
                try:
                    messages.append(receiver.recv(65536).decode("utf-8", "replace"))
                except socket.timeout:
                    break
                if any(NOT_OPENED in m for m in messages):
                    break
            self.assertTrue(any("kalvor[" in m and NOT_OPENED + ": cannot open serial line /dev/ttyS-none" in m
                                for m in messages), messages)
        finally:
            receiver.close()


if __name__ == "__main__":
    unittest.main()
