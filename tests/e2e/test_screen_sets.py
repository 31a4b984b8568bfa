"""Screen sets: the kvscreen tool, and a chat shown in the demo's screen set."""
import os
import struct
import tempfile
import unittest

from door import Door, NodeCase, dorinfo, run_tool

ESCAPE = 27
DEMO = os.path.join(os.environ.get("KALVOR_SOURCE", ""), "demo")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def kvscreen(*args):
    return run_tool("kvscreen", *args)


class Tool(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="kvscreen-")

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_demo_text_round_trip(self):
        scr, text, again = self.path("K.SCR"), self.path("k.txt"), self.path("K2.SCR")
        self.assertEqual(kvscreen("text2scr", os.path.join(DEMO, "kalvor1-scr.txt"), scr).returncode, 0)
        data = read(scr)
        self.assertEqual(len(data), 2048)
        self.assertEqual(data[0:4], bytes([3, 78, 2, 10]))
        self.assertEqual(kvscreen("scr2text", scr, text).returncode, 0)
        self.assertEqual(kvscreen("text2scr", text, again).returncode, 0)
        self.assertEqual(read(again), data)
        shown = kvscreen("scr2text", scr)
        self.assertEqual(shown.stdout, read(text))

    def test_bad_line_is_reported_and_nothing_written(self):
        source, scr = self.path("bad.txt"), self.path("BAD.SCR")
        with open(source, "w") as f:
            f.write("sysop.window = 1 80 2 11\ncaller.window = 1 80 13 22\n\nsysop.colour 'A' = mauve\n")
        result = kvscreen("text2scr", source, scr)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"bad.txt:4: unknown colour \"mauve\"", result.stderr)
        self.assertFalse(os.path.exists(scr))

    def test_short_file_is_no_layout(self):
        short = self.path("SHORT.SCR")
        with open(short, "wb") as f:
            f.write(bytes(100))
        result = kvscreen("scr2text", short)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"100 bytes, 2048 expected", result.stderr)


def sauce_tagged(picture, lines, comments):
    """The picture as ANSI editors save it: Ctrl-Z, a COMNT block of 64-byte
    lines and the 128-byte SAUCE record, written field by field."""
    def text(value, size, fill=b" "):
        return value.encode("cp437").ljust(size, fill)[:size]
    record = b"".join([
        b"SAUCE", b"00",
        text("Chat screen", 35), text("Jane Doe", 20), text("Kalvor", 20), b"20261225",
        struct.pack("<I", len(picture)),
        bytes([1, 1]),                                   # character data, ANSi
        struct.pack("<HHHH", 80, lines, 0, 0),           # width, lines
        bytes([len(comments), 0x01]),                    # comment lines, iCE colour
        text("IBM VGA", 22, b"\0"),
    ])
    assert len(record) == 128
    block = b"COMNT" + b"".join(text(line, 64) for line in comments) if comments else b""
    return picture + b"\x1a" + block + record


class ScreenSetCase(NodeCase):
    def start_chat(self, pictures):
        """The door in the demo's screen set 1 with the pictures given (name:
        bytes); the sysop and the caller once the chat screen is up."""
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
        self.assertEqual(kvscreen("text2scr", os.path.join(DEMO, "kalvor1-scr.txt"),
                                  self.node.path("KALVOR1.SCR")).returncode, 0)
        for name, data in pictures.items():
            self.node.write(name, data)
        self.door = Door(self.node, switches=["/M1"])
        sysop = self.door.sysop()
        caller = self.door.connect()
        caller.wait_for("Kalvor sysop chat")
        return sysop, caller


class SaucePicture(ScreenSetCase):
    def test_the_picture_ends_at_its_ctrl_z(self):
        # Its record's 01h bytes would wait for Enter, its text would show.
        picture = read(os.path.join(DEMO, "KALVOR1.ANS"))
        sysop, caller = self.start_chat({"KALVOR1.ANS": sauce_tagged(picture, 25, ["Drawn for the sysop chat"])})
        caller.send("no Enter needed")
        caller.wait_for("no Enter needed")
        self.assertTrue(caller.rows()[11].startswith("\u2551 no Enter needed"), caller.rows()[11])
        self.assertIn(picture, bytes(caller.raw))
        for mark in (b"SAUCE", b"COMNT", b"Jane Doe", b"\x1a"):
            self.assertNotIn(mark, bytes(caller.raw))
        frame = sysop.wait_for("no Enter needed")
        self.assertNotIn("SAUCE", frame.text())
        sysop.key(ESCAPE)
        self.assertEqual(self.door.wait_exit(), 0)


class ChatInScreenSet(ScreenSetCase):
    def test_demo_screen_set_places_the_windows_on_the_picture(self):
        sysop, caller = self.start_chat({name: read(os.path.join(DEMO, name)) for name in ("KALVOR1.ANS", "KALVOR1.ASC")})
        caller.send("hello from the caller")
        caller.wait_for("hello from the caller")
        rows = caller.rows()
        self.assertTrue(rows[11].startswith("\u2551 hello from the caller"), rows[11])
        self.assertTrue(rows[10].startswith("\u2560\u2550 SysOp"), rows[10])
        # The clock fields stand in their places on the bar: HH:MM and DD-MM-YY.
        self.assertRegex(rows[10][13:24], r"^ Time \d\d:\d\d$")
        self.assertRegex(rows[10][28:43], r"^ Date \d\d-\d\d-\d\d $")
        self.assertRegex(rows[10][46:60], r"^ Chatted \d +$")
        # The caller's own text is light cyan, digits in it light green.
        caller.send(" 42")
        caller.wait_for("caller 42")
        self.assertEqual(caller.screen.buffer[11][2].fg, "cyan")
        self.assertEqual(caller.screen.buffer[11][24].fg, "green")
        frame = sysop.wait_for("caller 42")
        self.assertEqual(frame.row(12)[:23], "\u2551 hello from the caller")
        self.assertEqual(frame.attr(3, 12), 0x0B)
        self.assertEqual(frame.attr(25, 12), 0x0A)
        sysop.key(ESCAPE)
        self.assertEqual(self.door.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
