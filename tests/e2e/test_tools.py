"""The sysop tools: kalvorcfg and kvlang, run as a sysop runs them."""
import os
import tempfile
import shutil
import struct
import subprocess
import unittest

from door import Door, NodeCase, SOURCE, TIMEOUT, TOOLS, run_tool

ESCAPE = 27


tool = run_tool


def pascal_string(record, offset):
    return record[offset + 1:offset + 1 + record[offset]]


class Tools(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kalvor-tools-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def test_demo_configuration_round_trip(self):
        demo = os.path.join(SOURCE, "demo", "kalvor-cfg.txt")
        made = tool("kalvorcfg", "text2cfg", demo, self.path("KALVOR.CFG"))
        self.assertEqual((made.returncode, made.stderr), (0, b""))
        record = self.read("KALVOR.CFG")
        self.assertEqual(len(record), 8192)
        self.assertEqual(struct.unpack_from("<H", record, 40)[0], 30)
        self.assertEqual(pascal_string(record, 42), b"MSG:msgbase")
        self.assertEqual(pascal_string(record, 298), b"CHAT%N.LOG")
        self.assertEqual(pascal_string(record, 399), b"KALVOR.LOG")
        self.assertEqual(record[500], 1)
        self.assertEqual(record[804], 1)
        self.assertEqual(record[1095:], bytes(8192 - 1095))
        # The demo sysop is there at every quarter hour of the week.
        self.assertEqual(record[906:990], b"\xff" * 84)

        text = tool("kalvorcfg", "cfg2text", self.path("KALVOR.CFG"))
        self.assertEqual(text.returncode, 0)
        self.assertIn(b"\navailable = always\n", text.stdout)
        with open(self.path("back.txt"), "wb") as f:
            f.write(text.stdout)
        again = tool("kalvorcfg", "text2cfg", self.path("back.txt"), self.path("AGAIN.CFG"))
        self.assertEqual(again.returncode, 0)
        self.assertEqual(self.read("AGAIN.CFG"), record)
        # Written to a file, the text is the same as on standard output.
        self.assertEqual(tool("kalvorcfg", "cfg2text", self.path("KALVOR.CFG"),
                              self.path("out.txt")).returncode, 0)
        self.assertEqual(self.read("out.txt"), text.stdout)

    def test_bad_lines_write_nothing(self):
        self.write("bad.txt", "pageSeconds = 30\nlogStyle = seven\n# fine\navailable = Mon 9:10-10:00\n")
        result = tool("kalvorcfg", "text2cfg", self.path("bad.txt"), self.path("KALVOR.CFG"))
        self.assertEqual(result.returncode, 1)
        bad = self.path("bad.txt")
        self.assertEqual(result.stderr.decode().splitlines(),
                         [bad + ":2: logStyle must be a number from 0 to 4",
                          bad + ":4: times must be HH:MM-HH:MM on quarter hours, 00:00 to 24:00"])
        self.assertFalse(os.path.exists(self.path("KALVOR.CFG")))

        self.write("bad.txt", "01 = fine\n02 = " + "x" * 81 + "\n")
        result = tool("kvlang", "text2kvl", self.path("bad.txt"), self.path("BAD.KVL"))
        self.assertEqual((result.returncode, result.stderr.decode()),
                         (1, bad + ":2: text 2 is 81 characters long, at most 80 fit\n"))
        self.assertFalse(os.path.exists(self.path("BAD.KVL")))

    def test_usage_and_unreadable_files(self):
        # --help and --version in the GNU form: on stdout, exit code 0; a bad
        # option or command line: exit code 2 with the usage on stderr.
        node_tool = os.path.join(SOURCE, "tools", "kalvor-node")
        for name in ("kalvorcfg", "kvlang", "kvscreen", "kvconsole", "kvstation", "kvmsg", "kalvor-node"):
            def run(*args):
                if name == "kalvor-node":
                    return subprocess.run([node_tool, *args], capture_output=True, timeout=TIMEOUT,
                                          env=dict(os.environ, KALVOR_TOOLS_DIR=TOOLS))
                return tool(name, *args)
            with self.subTest(name):
                helped = run("--help")
                self.assertEqual((helped.returncode, helped.stderr), (0, b""))
                self.assertIn(b"usage: " + name.encode(), helped.stdout)
                version = run("--version")
                self.assertEqual((version.returncode, version.stdout.decode(), version.stderr),
                                 (0, name + " (kalvor) 1.00e\n", b""))
                bad = run("--frobnicate")
                self.assertEqual(bad.returncode, 2)
                self.assertEqual(bad.stderr.decode().splitlines()[0], name + ": unknown option: --frobnicate")
                self.assertIn(b"usage: " + name.encode(), bad.stderr)
                self.assertEqual(run().returncode, 2)
                if name != "kvstation":  # any number of directories
                    self.assertEqual(run("frobnicate", "x", "y", "z").returncode, 2)
        missing = tool("kalvorcfg", "cfg2text", self.path("missing.cfg"))
        self.assertEqual(missing.returncode, 1)
        self.assertIn(self.path("missing.cfg").encode(), missing.stderr)
        with open(self.path("SHORT.CFG"), "wb") as f:
            f.write(bytes(100))
        short = tool("kalvorcfg", "cfg2text", self.path("SHORT.CFG"))
        self.assertEqual(short.returncode, 1)
        self.assertIn(b"100 bytes", short.stderr)
        short = tool("kvlang", "kvl2text", self.path("SHORT.CFG"))
        self.assertEqual(short.returncode, 1)
        self.assertIn(b"8109", short.stderr)

    def test_kvmsg_prints_the_message_numbered_or_says_it_is_not_there(self):
        area = "MSG:" + self.path("netmail")
        os.mkdir(self.path("netmail"))
        posted = subprocess.run([os.path.join(TOOLS, "post_messages"), os.path.join(TOOLS, "kalvor.OVR"),
                                 area, "other", "1"], capture_output=True, timeout=30)
        self.assertEqual(posted.returncode, 0, posted.stderr)
        printed = tool("kvmsg", "print", area, "1")
        self.assertEqual((printed.returncode, printed.stderr), (0, b""))
        self.assertIn(b"Message 1\n", printed.stdout)
        missing = tool("kvmsg", "print", area, "2")
        self.assertEqual((missing.returncode, missing.stdout), (1, b""))
        self.assertEqual(missing.stderr.decode(), "kvmsg: %s has no message 2\n" % area)
        for number in ("x", "-1", "1.5"):
            with self.subTest(number=number):
                wrong = tool("kvmsg", "print", area, number)
                self.assertEqual((wrong.returncode, wrong.stdout), (2, b""))
                self.assertIn(b"usage: kvmsg", wrong.stderr)
        nowhere = tool("kvmsg", "list", "MSG:" + self.path("nowhere"))
        self.assertEqual(nowhere.returncode, 1)
        self.assertIn(self.path("nowhere").encode(), nowhere.stderr)

    def test_language_round_trip(self):
        builtin = tool("kvlang", "builtin")
        self.assertEqual(builtin.returncode, 0)
        self.assertIn(b"\n06 = {F0}||SysOp entering chat mode...|\n", builtin.stdout)
        self.assertIn(b"\nkeys = YNCEILDSA\n", builtin.stdout)
        german = builtin.stdout.replace(b"34 = Default", b"34 = Deutsch").replace(
            b"01 = WAKE UP!", b"01 = AUFWACHEN, {first}!")
        with open(self.path("german.txt"), "wb") as f:
            f.write(german)
        self.assertEqual(tool("kvlang", "text2kvl", self.path("german.txt"),
                              self.path("GERMAN.KVL")).returncode, 0)
        kvl = self.read("GERMAN.KVL")
        self.assertEqual(len(kvl), 8109)
        self.assertEqual(pascal_string(kvl, 81), b"AUFWACHEN, \x133!")
        self.assertEqual(pascal_string(kvl, 34 * 81), b"Deutsch")
        self.assertEqual(kvl[8100:], b"YNCEILDSA")
        back = tool("kvlang", "kvl2text", self.path("GERMAN.KVL"))
        self.assertEqual((back.returncode, back.stdout), (0, german))


class DoorReadsMadeFiles(NodeCase):
    """A configuration made by kalvorcfg, read by the door."""

    def test_activity_log_as_configured(self):
        self.node.write("cfg.txt", b"logPath = ACT%N\nlogStyle = 4\n")
        made = tool("kalvorcfg", "text2cfg", "cfg.txt", "KALVOR.CFG", cwd=self.node.dir)
        self.assertEqual(made.returncode, 0)
        self.door = Door(self.node, switches=("/N5",), listen=False)
        sysop = self.door.sysop()
        sysop.wait_for("v1.00e")
        sysop.key(ESCAPE)
        self.assertEqual(self.door.wait_exit(TIMEOUT), 0)
        lines = self.node.read("ACT5.5").decode("cp437").split("\r\n")
        self.assertRegex(lines[0], r"^> \d\d:\d\d:\d\d  KALVOR v1\.00e$")
        self.assertRegex(lines[-2], r"^> \d\d:\d\d:\d\d  Returning to previous task$")
        self.assertEqual(lines[-1], "")


if __name__ == "__main__":
    unittest.main()
