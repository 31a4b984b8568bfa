"""Callers whose terminal speaks UTF-8: chosen automatically by the cursor
probe or forced with ,utf8; they see what a code page 437 caller sees, and
their accented letters reach the chat and its log in code page 437."""
import unittest

from door import UTF8_PROBE, Door, Node, Tmux, dorinfo, show_ansi_picture, wait_until

HINT = "Press Ctrl + R"


class Utf8Callers(unittest.TestCase):
    def session(self, utf8, link=None):
        """A line chat with the ANSI picture shown; the caller's screens at
        the chat's start and after the picture, and the chat log."""
        node = Node()
        door = None
        try:
            node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG", "chatLogPath = CHAT%N.LOG\nlogPath =\n")
            node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
            node.copy_fixture("ART.ANS")
            door = Door(node, listen=link is None, extra=["--link=" + link] if link else [])
            sysop = door.sysop()
            caller = door.connect(utf8=utf8)
            caller.wait_for("v1.00e")
            caller.wait_for("\u2550" * 80)
            banner = caller.rows()[:4]
            caller.wait_for(HINT, 12)
            sysop.wait_for(HINT, 12)
            chat_screen = [row for row in caller.rows() if "Time :" not in row]   # the clock may turn
            caller.send("caf\u00e9 \u00fcber\r")
            wait_until(lambda: b"> caf\x82 \x81ber\r\n" in node.read("CHAT1.LOG"), what="the line in the chat log")
            show_ansi_picture(sysop, caller)
            return banner, chat_screen, caller.rows(), bytes(caller.raw)
        finally:
            if door:
                door.stop()
            node.cleanup()

    def test_utf8_caller_sees_what_a_cp437_caller_sees(self):
        cp437_banner, cp437_chat, cp437_art, cp437_raw = self.session(utf8=False)
        utf8_banner, utf8_chat, utf8_art, utf8_raw = self.session(utf8=True)
        self.assertEqual(utf8_banner, cp437_banner)
        self.assertEqual(utf8_chat, cp437_chat)
        self.assertEqual(utf8_art, cp437_art)
        self.assertIn(b"\xe2\x95\x90" * 80, utf8_raw)       # box drawing sent as UTF-8
        self.assertNotIn(b"\x0c", utf8_raw)                  # the form feed became clear-and-home
        self.assertIn(b"\xcd" * 80, cp437_raw)

    def test_forced_choices_send_no_probe(self):
        banner, _, _, raw = self.session(utf8=True, link="listen:127.0.0.1:0,utf8")
        self.assertNotIn(UTF8_PROBE, raw)
        self.assertEqual(banner[3], "\u2550" * 80)

    def test_a_plain_telnet_in_a_utf8_terminal_is_recognised(self):
        """The README's first try: telnet in a UTF-8 terminal (tmux here)."""
        node = Node()
        door = tmux = None
        try:
            node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
            door = Door(node)
            tmux = Tmux(node.dir, "telnet 127.0.0.1 %d" % door.port(), {"LANG": "C.UTF-8"})
            tmux.wait_for("v1.00e")
            screen = tmux.screen().splitlines()
            self.assertEqual(screen[3], "\u2550" * 80)    # the banner's double rule
            self.assertTrue(screen[0].startswith("\u2502\u250c"))  # the logo
            self.assertNotIn("Connected to", tmux.screen())  # the form feed cleared the screen
        finally:
            if tmux:
                tmux.close()
            if door:
                door.stop()
            node.cleanup()


if __name__ == "__main__":
    unittest.main()
