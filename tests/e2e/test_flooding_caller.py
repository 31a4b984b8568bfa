"""A caller who sends without pause: the door takes what each read brings in
one pass and never waits for the flood to stop, neither to throw away what
was typed ahead of a display file nor to end."""
import select
import threading
import time
import unittest

from door import Door, NodeCase, dorinfo, wait_until

HINT = "Press Ctrl + R"


class FloodingCaller(NodeCase):
    def setUp(self):
        super().setUp()
        self.node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG", "logPath =\n")
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
        self.node.copy_fixture("ART.ANS")
        self.door = Door(self.node)
        self.sysop = self.door.sysop()
        self.caller = self.door.connect()
        self.caller.wait_for(HINT, 12)
        self.sysop.wait_for(HINT, 12)
        self.flooding = True
        self.picture_seen = False
        self.flood = threading.Thread(target=self.send_without_pause, daemon=True)
        self.flood.start()

    def tearDown(self):
        self.flooding = False
        self.flood.join(10)
        super().tearDown()

    def send_without_pause(self):
        """Text as fast as the line takes it; what comes back is read and
        looked through for the end of the picture."""
        sock = self.caller.sock
        chunk = b"a caller who keeps sending, line after line\r" * 90
        tail = b""
        while self.flooding:
            readable, writable, _ = select.select([sock], [sock], [], 0.1)
            try:
                if readable:
                    data = sock.recv(65536)
                    if not data:
                        return
                    self.picture_seen = self.picture_seen or b"The end" in tail + data
                    tail = data[-16:]
                if writable:
                    sock.send(chunk)
            except BlockingIOError:
                pass
            except OSError:
                return

    def test_a_display_file_is_shown_while_the_caller_floods(self):
        time.sleep(0.5)
        self.sysop.ext(0x2F)   # Alt-V
        self.sysop.wait_for("File to show :")
        self.sysop.type("art.ans")
        self.sysop.key(13)
        # The caller's next Enter ends the display at once.
        wait_until(lambda: self.picture_seen, 10, what="the picture on the caller's line")

    def test_the_end_does_not_wait_for_the_flood(self):
        time.sleep(1)
        self.sysop.key(27)     # the sysop's Escape ends the chat and the door
        started = time.monotonic()
        self.door.wait_exit(5)
        self.assertLess(time.monotonic() - started, 3)


if __name__ == "__main__":
    unittest.main()
