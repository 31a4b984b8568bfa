"""What the caller's terminal gets and sends: a plain terminal is never sent
an escape sequence, today's Backspace (DEL) erases like 08h wherever the
caller types, and a UTF-8 caller's clear screen homes the cursor as the
sysop's does."""
import unittest

from door import UTF8_PROBE, Door, NodeCase, dorinfo, wait_until

HINT = "Press Ctrl + R"
REASON_PROMPT = "Page reason :"


class CallersTerminal(NodeCase):
    def start(self, graphics=1, switches=(), settings=""):
        self.node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG",
                                 "chatLogPath = CHAT%N.LOG\nlogPath = DOOR.LOG\nlogStyle = 1\n" + settings)
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400, graphics=graphics))
        self.door = Door(self.node, switches=switches)
        return self.door.sysop(), self.door.connect(utf8=True)

    def test_a_plain_caller_gets_no_escape_sequence(self):
        """Drop file graphics 0: no UTF-8 question, even to a terminal that
        would answer it, and form feeds stay form feeds."""
        sysop, caller = self.start(graphics=0)
        caller.wait_for("Hi John!", 12)
        raw = bytes(caller.raw)
        self.assertNotIn(b"\x1b", raw)
        self.assertIn(b"\x0c", raw)
        self.assertIn(b"\xcd" * 80, raw)   # code page 437: the terminal was not asked

    def test_an_ansi_caller_is_asked_and_a_utf8_one_chosen(self):
        sysop, caller = self.start(graphics=1)
        caller.wait_for(HINT, 12)
        raw = bytes(caller.raw)
        self.assertIn(UTF8_PROBE, raw)
        self.assertIn(b"\xe2\x95\x90" * 80, raw)

    def test_delete_erases_in_the_chat_and_the_page_reason(self):
        sysop, caller = self.start(switches=["/Y"], settings="pageSeconds = 30\n")
        caller.wait_for(REASON_PROMPT, 12)
        caller.send(b"need hepx\x7f\x7flp\r")
        sysop.wait_for("Seconds remaining : ")
        wait_until(lambda: b"Sysop paged : need help\r\n" in self.node.read("DOOR.LOG"),
                   what="the page reason in the log")
        sysop.key(13)
        caller.wait_for_raw(b"SysOp entering chat mode...")
        caller.send(b"helo\x7f\x7fllo there\r")
        wait_until(lambda: b"hello there\r\n" in self.node.read("CHAT1.LOG"), what=lambda: "the line in the chat log: %r" % self.node.read("CHAT1.LOG"))
        self.assertNotIn(b"\x7f", self.node.read("CHAT1.LOG"))
        self.assertNotIn("\u2302", caller.text())   # no house glyph shown
        self.assertNotIn("\u2302", sysop.text())

    def test_a_utf8_callers_clear_screen_homes_the_cursor(self):
        """A picture that clears without homing: on the PC screen the text
        after ESC[2J starts at the top left, and so it does for the caller."""
        self.node.write("ART.ANS", b"\r\n\r\n\r\n     low\x1b[2Jtop left\r\nThe end\r\n")
        sysop, caller = self.start()
        caller.wait_for(HINT, 12)
        sysop.wait_for(HINT, 12)
        sysop.ext(0x2F)   # Alt-V
        sysop.wait_for("File to show :")
        sysop.type("art.ans")
        sysop.key(13)
        caller.wait_for("The end")
        sysop.wait_for("The end")
        self.assertTrue(sysop.frame.row(1).startswith("top left"), sysop.frame.row(1))
        self.assertTrue(caller.rows()[0].startswith("top left"), caller.rows()[:5])
        self.assertIn(b"\x1b[2J\x1b[H", bytes(caller.raw))


if __name__ == "__main__":
    unittest.main()
