"""Carrier loss: the door ends at once from wherever it is, with exit code 0."""
import time
import unittest

from door import Door, NodeCase, dorinfo, exitinfo

CARRIER_LOST = "Carrier lost, returning to board..."


class CarrierLoss(NodeCase):
    def setUp(self):
        super().setUp()
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
        self.node.write("EXITINFO.BBS", exitinfo(security=20))

    def drop_and_check(self, caller, sysop):
        before = self.node.read("EXITINFO.BBS")
        caller.close()
        dropped = time.monotonic()
        self.assertEqual(self.door.wait_exit(timeout=3), 0)
        self.assertLess(time.monotonic() - dropped, 1.0)
        sysop.wait_bye()
        self.assertIn(CARRIER_LOST, sysop.text())
        self.assertEqual(self.node.read("EXITINFO.BBS"), before)  # no write-back

    def test_drop_at_different_moments(self):
        # Right after connecting, during the start-up signal, and in the chat.
        for wait_for in (None, "v1.00e", "in-chat"):
            with self.subTest(moment=wait_for):
                self.door = Door(self.node)
                sysop = self.door.sysop()
                caller = self.door.connect()
                if wait_for == "v1.00e":
                    caller.wait_for("v1.00e")
                elif wait_for == "in-chat":
                    caller.wait_for_raw(b"\a" * 6 + b"\r\n")
                    time.sleep(0.5)
                self.drop_and_check(caller, sysop)
                self.door.stop()


if __name__ == "__main__":
    unittest.main()
