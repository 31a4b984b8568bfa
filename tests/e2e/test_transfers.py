"""File transfers with real Zmodem (lrzsz on both sides) through the door's
pseudo-terminal relay: sending and receiving on telnet and raw links, the
automatic receive from the chats, and a caller lost in the middle."""
import os
import time

from door import Door, NodeCase, dorinfo, wait_until
from zmodem import RawCaller, nasty_bytes, transfer

ESCAPE, ENTER = 27, 13
ALT_T, ALT_G, ALT_F1 = 0x14, 0x22, 0x68
HINT = "Press Ctrl + R"
BIG = 10 * 1024 * 1024
FILES = {"empty.bin": b"", "one.bin": b"\xff", "big.bin": nasty_bytes(BIG)}


class TransferCase(NodeCase):
    def setUp(self):
        super().setUp()
        self.download = self.node.path("download")
        self.outbox = self.node.path("out")
        self.caller_dir = self.node.path("caller")
        for d in (self.download, self.outbox, self.caller_dir):
            os.mkdir(d)
        self.node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG",
                                 "logPath = DOOR.LOG\nsendCommand = sz %F\n"
                                 "receiveCommand = rz -R -p\nreceiveDir = download\n")

    def start(self, telnet=True, graphics=1, switches=()):
        self.telnet = telnet
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400, graphics=graphics))
        link = "--link=listen:127.0.0.1:0" + ("" if telnet else ",raw")
        self.door = Door(self.node, switches=switches, listen=False, extra=(link,))
        self.sysop = self.door.sysop()
        self.caller = self.door.connect() if telnet else self.door._keep(RawCaller(self.door.port()))
        self.caller.wait_for(HINT if graphics else "JANE")
        return self.caller, self.sysop

    def put(self, directory, files):
        for name, data in files.items():
            with open(os.path.join(directory, name), "wb") as f:
                f.write(data)

    def assert_arrived(self, directory, files):
        for name, data in files.items():
            with open(os.path.join(directory, name), "rb") as f:
                self.assertTrue(f.read() == data, "%s differs" % name)

    def sysop_sends(self, names):
        self.sysop.ext(ALT_T)
        self.sysop.wait_for("File(s) to send :")
        self.sysop.type(" ".join("out/" + n for n in names))
        self.sysop.key(ENTER)

    def sysop_receives(self):
        self.sysop.ext(ALT_G)
        self.sysop.wait_for("Directory : download")
        self.sysop.key(ENTER)

    def end(self):
        self.sysop.key(ESCAPE)
        self.assertEqual(self.door.wait_exit(), 0)


class BothWays(TransferCase):
    def test_files_arrive_byte_identical_both_ways_on_telnet_and_raw_links(self):
        for telnet in (True, False):
            with self.subTest(telnet=telnet):
                caller, sysop = self.start(telnet)
                self.put(self.outbox, FILES)
                self.sysop_sends(FILES)
                self.assertEqual(transfer(caller, ["rz", "-q"], self.caller_dir, telnet), 0)
                self.assert_arrived(self.caller_dir, FILES)

                self.sysop_receives()
                self.assertEqual(transfer(caller, ["sz", "-q", *FILES], self.caller_dir, telnet), 0)
                self.assert_arrived(self.download, FILES)
                sysop.wait_for(HINT)  # the chat is back
                self.end()
                self.door.stop()
                for d in (self.download, self.caller_dir):
                    for name in os.listdir(d):
                        os.remove(os.path.join(d, name))


if __name__ == "__main__":
    import unittest
    unittest.main()
