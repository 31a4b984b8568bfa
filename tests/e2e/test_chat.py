"""The chat between the sysop on the console and a telnet caller: windows on
both screens, wrapping, scrolling, the editing keys, splits, screen sets,
abbreviations, the line chat, the chat log, and a caller sending noise."""
import random
import re
import time
import unittest

from door import RATE, Door, NodeCase, dorinfo, memory_allowance_kib, vm_rss_kib, wait_until

ESCAPE, ENTER = 27, 13
ALT_F10 = 113
HINT = "Press Ctrl + R"
STARS, RULE = b"*" * 79, b"-" * 79
SESSION_HEADER = re.compile(rb"^KALVOR v1\.00e Capture file opened at \d\d:\d\d on \d\d-[A-Z][a-z][a-z]-\d\d$")
LOGGED_LINE = re.compile(rb"^(\?\?|SysOp|[^>]{0,35})> ")


def log_lines(node, name="CHAT1.LOG"):
    data = node.read(name)
    assert data.endswith(b"\r\n"), data[-100:]
    return data[:-2].split(b"\r\n")


def spoken_lines(lines):
    """The logged lines of typing, without the headers."""
    return [line for line in lines if LOGGED_LINE.match(line) and not line.startswith(b"Chatting with")]



class ChatCase(NodeCase):
    def setUp(self):
        super().setUp()
        self.node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG", "chatLogPath = CHAT%N.LOG\nlogPath =\n")
        self.node.write("kalvor.HLO", b"Hi \x133!\r\n")

    def start(self, graphics=1, node=1, switches=(), right_shift=False, left_shift=False,
              console=True, ready=HINT, clock_start=None, rate=RATE):
        """clock_start: the door's time at its start ("YYYY-MM-DD HH:MM:SS");
        the machine's time without it."""
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400, graphics=graphics, node=node))
        self.door = Door(self.node, switches=switches, extra=() if console else ("--console=none",),
                         env={"KALVOR_CLOCK_START": clock_start} if clock_start else None, rate=rate)
        self.sysop = None
        if console:
            self.sysop = self.door.sysop()
            if right_shift or left_shift:
                self.sysop.shift(left=left_shift, right=right_shift)
        self.caller = self.door.connect()
        self.caller.wait_for(ready)
        return self.caller, self.sysop

    def rows_of_both(self, text):
        """The caller's rows and the sysop's frame once both show the text."""
        self.caller.wait_for(text)
        frame = self.sysop.wait_for(text)
        return self.caller.rows(), frame

    def wait_logged(self, line, name="CHAT1.LOG"):
        def logged():
            try:
                return line + b"\r\n" in self.node.read(name)
            except FileNotFoundError:
                return False
        wait_until(logged, what="%r in the chat log" % line)

    def end_chat(self):
        self.sysop.key(ESCAPE)
        self.caller.wait_for("Chat mode ended.")
        self.assertEqual(self.door.wait_exit(), 0)


class WindowChat(ChatCase):
    def test_each_side_types_in_its_own_window_and_the_log_records_it(self):
        self.node.write_lines("KALVOR.LIB", ["BRB be right back /SYSOP", "HI Hello there! /USER"])
        caller, sysop = self.start(node=3)
        caller.wait_for("Hi John!")
        sysop.key(ENTER)
        # Each line is logged before the other side types, so the order is known.
        self.wait_logged(b"JD> Hi John!", "CHAT3.LOG")
        caller.send("hi, brb\r")
        self.wait_logged(b"JS> Hello there!, brb", "CHAT3.LOG")
        sysop.type("brb, hi")
        sysop.key(ENTER)
        self.wait_logged(b"JD> be right back, hi", "CHAT3.LOG")
        caller.send("\x1b")  # the caller's Escape does not end the chat
        caller.send("still here\r")
        rows, frame = self.rows_of_both("still here")
        self.assertEqual(rows[1:3], ["Hi John!", "be right back, hi"])
        self.assertEqual(rows[12:14], ["Hello there!, brb", "still here"])
        for n, text in ((2, "Hi John!"), (3, "be right back, hi"), (13, "Hello there!, brb"), (14, "still here")):
            self.assertEqual(frame.row(n), text)
        self.assertEqual(frame.attr(1, 2), 0x0E)   # the sysop's yellow
        self.assertEqual(frame.attr(1, 13), 0x0B)  # the caller's light cyan
        self.assertEqual((caller.screen.buffer[12][0].fg, caller.screen.buffer[12][0].bold), ("cyan", True))
        self.assertEqual((caller.screen.buffer[1][0].fg, caller.screen.buffer[1][0].bold), ("brown", True))
        self.assertTrue(self.door.running())
        self.end_chat()

        lines = log_lines(self.node, "CHAT3.LOG")
        self.assertEqual(lines[:5], [STARS, b"KALVOR v1.00e chat log", STARS, b"", b""])
        self.assertRegex(lines[5], SESSION_HEADER)
        self.assertEqual(lines[6:8], [b"Chatting with John Smith from Springfield", RULE])
        self.assertEqual(lines[8:], [b"JD> Hi John!", b"JS> Hello there!, brb", b"JD> be right back, hi",
                                     b"JS> still here"])

    def test_side_by_side_wraps_at_each_window_edge_and_alt_f10_reflows(self):
        caller, sysop = self.start(right_shift=True)
        caller.send("The quick brown fox jumps over the lazy dog\r")
        self.wait_logged(b"JS> lazy dog")
        sysop.type("Now is the time for all good men to come to the aid of the party")
        sysop.key(ENTER)
        rows, frame = self.rows_of_both("aid of the party")
        self.assertEqual([r[41:] for r in rows[1:3]], ["The quick brown fox jumps over the", "lazy dog"])
        self.assertEqual([r[:39].rstrip() for r in rows[1:3]], ["Hi John!Now is the time for all good", "men to come to the aid of the party"])
        self.assertEqual(frame.row(2)[39:41], "\u2590\u258c")  # the bar between the windows
        self.assertEqual(frame.row(3)[41:], "lazy dog")

        sysop.ext(ALT_F10)  # one above the other: the text joins again for 80 columns
        rows, frame = self.rows_of_both("Mins chatted")
        caller.wait_for("The quick brown fox jumps over the lazy dog")
        rows = caller.rows()
        self.assertEqual(rows[1], "Hi John!Now is the time for all good men to come to the aid of the party")
        self.assertEqual(rows[12], "The quick brown fox jumps over the lazy dog")
        self.assertEqual(frame.row(13), "The quick brown fox jumps over the lazy dog")
        self.end_chat()
        # The caller's margin of 41 columns is not in the log, nor are line ends;
        # the reflow logs nothing.
        self.assertEqual(spoken_lines(log_lines(self.node)), [
            b"JS> The quick brown fox jumps over the ", b"JS> lazy dog",
            b"JD> Hi John!Now is the time for all good ", b"JD> men to come to the aid of the party"])

    def test_half_window_scrolling_and_the_editing_keys(self):
        caller, sysop = self.start()
        for i in range(10):
            caller.send("line %d\r" % i)
        caller.wait_for("line 9")
        # Enter on the bottom row: the lower half moves up, typing goes on below it.
        wait_until(lambda: caller.rows()[12] == "line 5", poll=caller.poll, what="the half scroll")
        self.assertEqual(caller.rows()[12:22], ["line 5", "line 6", "line 7", "line 8", "line 9"] + [""] * 5)
        caller.send("ab\r\x08c\r")  # Backspace at a row's start takes back its line end
        caller.wait_for("abc")
        self.assertEqual(caller.rows()[17:19], ["abc", ""])
        caller.send("xyz\x19new\r")  # Ctrl-Y blanks the row being typed
        caller.wait_for("new")
        self.assertEqual(caller.rows()[18], "new")
        caller.send("\x17after clear")  # Ctrl-W clears only the caller's window
        caller.wait_for("after clear")
        rows = caller.rows()
        self.assertEqual(rows[12:22], ["after clear"] + [""] * 9)
        self.assertEqual(rows[1], "Hi John!")
        caller.screen.reset()  # Ctrl-R draws the whole chat screen again
        caller.send("\x12")
        caller.wait_for(HINT)
        caller.wait_for("Hi John!")
        self.assertEqual(caller.rows()[12], "after clear")
        frame = sysop.wait_for("after clear")
        self.assertEqual(frame.row(13), "after clear")
        self.end_chat()
        spoken = spoken_lines(log_lines(self.node))
        # The line taken back by Backspace is logged again when it ends anew.
        self.assertEqual(spoken[-4:], [b"JS> line 9", b"JS> ab", b"JS> abc", b"JS> new"])
        self.assertFalse(any(b"xyz" in line for line in spoken))

    def test_avatar_caller_scrolls_and_clears_with_one_command_each(self):
        caller, sysop = self.start(graphics=2)
        for i in range(10):
            caller.send("line %d\r" % i)
        caller.send("\x17")
        # Scroll area up by one line: rows 13 to 22, columns 1 to 80.
        caller.wait_for_raw(bytes([0x16, 0x0A, 1, 13, 1, 22, 80]))
        # Clear area: the caller's default colour, 10 lines of 80 columns.
        caller.wait_for_raw(bytes([0x16, 0x0C, 0x0B, 10, 80]))
        raw = bytes(caller.raw)
        self.assertEqual(raw.count(bytes([0x16, 0x0A])), 1)
        self.assertEqual(raw.count(b"line 5"), 1)  # nothing was rewritten
        wait_until(lambda: sysop.frame and HINT in sysop.text() and
                   all(sysop.frame.row(r) == "" for r in range(13, 23)), poll=sysop.poll,
                   what="the caller's window cleared on the sysop's screen")
        self.end_chat()

    def test_screen_set_with_its_own_colours_and_clock(self):
        self.node.make_with_tool("kvscreen", "text2scr", "KALVOR1.SCR", "\n".join([
            "sysop.window = 2 79 3 10",
            "sysop.colour = default white on blue",
            "caller.window = 2 79 14 21",
            "caller.colour = default lightgreen on black",
            "caller.colour '!' = lightred on black",
            "clock.hour = 2 12 yellow on black",
            "clock.minute = 5 12 yellow on black",
            "clock.chatted = 70 12 white on red",
        ]) + "\n")
        picture = b"+" + b"=" * 78 + b"+\r\n" + b"|\r\n" * 10 + b"|  :\r\n"
        for name in ("KALVOR1.ANS", "KALVOR1.ASC"):
            self.node.write(name, picture)
        # The door's clock starts on a whole minute and runs at real speed, so
        # the minute cannot turn before the checks, whatever the machine's time.
        caller, sysop = self.start(switches=["/M1"], ready="Hi John!", clock_start="2026-03-02 14:07:00", rate=1)
        caller.send("hi!")
        sysop.type("yo")
        rows, frame = self.rows_of_both("yo")
        caller.wait_for(" hi!")
        rows = caller.rows()
        self.assertEqual(rows[2][:12], "|Hi John!yo")
        self.assertEqual(rows[13][:4], " hi!")
        self.assertEqual(rows[11][:6], "|14:07")
        self.assertEqual(rows[11][69], "0")
        self.assertEqual(caller.screen.buffer[13][1].fg, "green")
        self.assertEqual(caller.screen.buffer[13][3].fg, "red")
        self.assertEqual(caller.screen.buffer[2][1].bg, "blue")
        self.assertEqual(frame.attr(2, 3), 0x1F)
        self.assertEqual(frame.attr(70, 12), 0x4F)
        frame = sysop.wait_for("hi!")
        self.assertEqual(frame.attr(4, 14), 0x0C)

        sysop.ext(ALT_F10)  # back to the default layout, the text carried over
        caller.wait_for(HINT)
        caller.wait_for("Mins chatted")
        rows = caller.rows()
        self.assertEqual(rows[1], "Hi John!yo")
        self.assertEqual(rows[12], "hi!")
        self.assertEqual(caller.screen.buffer[12][2].fg, "cyan")
        self.end_chat()


class LineChat(ChatCase):
    def test_plain_caller_chats_in_one_stream_of_wrapped_lines(self):
        caller, sysop = self.start(graphics=0, ready="Hi John!")
        words = " ".join("word%02d" % i for i in range(14))  # 97 characters
        caller.send(words)
        caller.wait_for("word13")
        rows = caller.rows()
        first = next(i for i, row in enumerate(rows) if row.startswith("word00"))
        self.assertEqual(rows[first], " ".join("word%02d" % i for i in range(11)))
        self.assertEqual(rows[first + 1], "word11 word12 word13")
        caller.send("\x1b\r")  # the caller's Escape does nothing
        self.wait_logged(b"??> word11 word12 word13")
        sysop.type("hello from the sysop")
        sysop.key(ENTER)
        caller.wait_for("hello from the sysop")
        self.end_chat()
        self.assertEqual(spoken_lines(log_lines(self.node)), [
            b"??> " + " ".join("word%02d" % i for i in range(11)).encode() + b" wo",
            b"??> word11 word12 word13", b"??> hello from the sysop"])

    def test_left_shift_at_entry_gives_an_ansi_caller_the_line_chat(self):
        caller, sysop = self.start(left_shift=True, ready="Hi John!")
        caller.send("plain line\r")
        caller.wait_for("plain line")
        self.assertNotIn(HINT, caller.text())
        self.end_chat()


class Noise:
    """A caller sending noise, in the presentation of the class that mixes
    this in (graphics and ready, as ChatCase.start takes them)."""

    def check_log_is_well_formed(self):
        lines = log_lines(self.node)
        self.assertEqual(lines[:3], [STARS, b"KALVOR v1.00e chat log", STARS])
        for line in lines[3:]:
            if not line or line == RULE or SESSION_HEADER.match(line) or line.startswith(b"Chatting with"):
                continue
            self.assertRegex(line, LOGGED_LINE)
            text = line.split(b"> ", 1)[1]
            # A window line at most; control characters come as ^X.
            self.assertLessEqual(len(re.sub(rb"\^.", b"x", text)), 80)
            self.assertFalse(any(b < 0x20 or b == 0x7F for b in text), text)

    def drain(self, data):
        """Sends raw bytes (telnet commands and all) while taking in the echo."""
        sock = self.caller.sock
        sent, received = 0, 0
        deadline = time.monotonic() + 30
        while sent < len(data):
            try:
                sent += sock.send(data[sent:sent + 65536])
            except BlockingIOError:
                pass
            received += len(self.swallow())
            if self.sysop:
                self.sysop.poll(0)
            self.assertLess(time.monotonic(), deadline)
        return received

    def swallow(self):
        """What has arrived for the caller, taken in unseen."""
        received = b""
        try:
            while True:
                data = self.caller.sock.recv(1 << 20)
                if not data:
                    break
                received += data
        except BlockingIOError:
            pass
        return received

    def settle(self, line=b"alive and well"):
        """Types a line after what was sent and takes in the echo until the
        line comes back: the door has dealt with everything before it."""
        self.caller.sock.sendall(b"\r" + line + b"\r")
        seen = b""
        deadline = time.monotonic() + 240  # generous: a slow machine still gets there
        while line not in seen:
            echo = self.swallow()
            if not echo:
                time.sleep(0.01)  # the door sends in larger pieces to a reader that waits
            seen = seen[-len(line):] + echo
            if self.sysop:
                self.sysop.poll(0)
            self.assertLess(time.monotonic(), deadline)

    def test_random_bytes_and_telnet_commands(self):
        self.start(graphics=self.graphics, ready=self.ready)
        before = vm_rss_kib(self.door.proc.pid)
        rng = random.Random(7)
        noise = bytes(rng.randrange(256) for _ in range(48 * 1024))
        commands = bytes([255, 253, 1, 255, 251, 3, 255, 250, 24, 1, 255, 240, 255, 255, 255, 244])
        self.drain(noise + commands * 64 + bytes([255, 240]))
        self.settle()
        self.assertTrue(self.door.running())
        self.sysop.wait_for("alive and well")
        self.assertLess(vm_rss_kib(self.door.proc.pid) - before, 1024 + memory_allowance_kib())
        self.end_chat()
        self.check_log_is_well_formed()
        self.assertIn(b"> alive and well", self.node.read("CHAT1.LOG"))

    def test_a_megabyte_without_a_line_end(self):
        self.start(graphics=self.graphics, ready=self.ready)
        pid = self.door.proc.pid
        before = vm_rss_kib(pid)
        self.drain(b"abcdefg " * (1 << 17))
        self.settle()
        self.assertTrue(self.door.running())
        self.assertLess(vm_rss_kib(pid) - before, 1024 + memory_allowance_kib())
        self.caller.close()  # carrier lost: the door ends
        self.assertEqual(self.door.wait_exit(), 0)
        self.check_log_is_well_formed()
        spoken = spoken_lines(log_lines(self.node))
        self.assertGreater(len(spoken), 12000)


class NoiseInTheWindowChat(Noise, ChatCase):
    graphics, ready = 1, HINT


class NoiseInTheLineChat(Noise, ChatCase):
    graphics, ready = 0, "Hi John!"


if __name__ == "__main__":
    unittest.main()
