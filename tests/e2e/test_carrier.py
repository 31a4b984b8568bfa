"""Carrier loss: the door ends at once from wherever it is, with exit code 0."""
import unittest

from door import RATE, Door, NodeCase, dorinfo, exitinfo

CARRIER_LOST = "Carrier lost, returning to board..."
CHIME_TONES = 18


class CarrierLoss(NodeCase):
    def setUp(self):
        super().setUp()
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
        self.node.write("EXITINFO.BBS", exitinfo(security=20))
        # With a configuration there is no error to leave on the screen first.
        self.node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG", "")

    def drop_and_check(self, caller, sysop):
        before = self.node.read("EXITINFO.BBS")
        caller.close()
        self.assertEqual(self.door.wait_exit(timeout=3), 0)
        sysop.wait_bye()
        self.assertIn(CARRIER_LOST, sysop.text())
        self.assertEqual(self.node.read("EXITINFO.BBS"), before)  # no write-back

    def test_drop_at_different_moments(self):
        # Right after connecting, during the start-up signal (on a clock of
        # real speed, so that the signal is long), and in the chat, which
        # would never end by itself.
        for wait_for in (None, "v1.00e", "in-chat"):
            with self.subTest(moment=wait_for):
                self.door = Door(self.node, rate=RATE if wait_for == "in-chat" else 1)
                sysop = self.door.sysop()
                caller = self.door.connect()
                if wait_for == "v1.00e":
                    caller.wait_for("v1.00e")
                elif wait_for == "in-chat":
                    caller.wait_for("Press Ctrl + R")
                self.drop_and_check(caller, sysop)
                if wait_for != "in-chat":  # the signal was cut short
                    tones = [hz for _, hz in self.door.speaker_events() if hz]
                    self.assertLess(len(tones), CHIME_TONES)
                self.door.stop()


if __name__ == "__main__":
    unittest.main()
