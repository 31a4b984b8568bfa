"""Start-up: the banner on both screens, the start-up signal, the drop files."""
import unittest

from door import (UTF8_PROBE, Door, NodeCase, Terminal, door_sys, dorinfo, EXITINFO_SIZE,
                  TIMEOUT, ESC)

GREY = ESC + "[0m" + ESC + "[0;37;40m"
BANNER = "A sysop chat door for BBS nodes: page, chat, and leave a note."
ESCAPE = 27


def finish(door, sysop):
    """Ends the session normally: Escape ends the chat the door starts."""
    if door.running():
        sysop.key(ESCAPE)
    return door.wait_exit(TIMEOUT)


class StartUp(NodeCase):
    def test_local_start_chimes_twice_and_sends_nothing(self):
        # No drop file and no line. The clock runs only twice
        # as fast: a sleep that ends late on a busy machine is late by as
        # many of the door's milliseconds as the rate times the real ones.
        self.door = Door(self.node, rate=2, listen=False)
        sysop = self.door.sysop()
        sysop.wait_for("v1.00e")
        self.assertEqual(finish(self.door, sysop), 0)
        self.assertFalse(any("listening" in line for line in self.door.stderr_lines))

        events = self.door.speaker_events()
        self.assertEqual([hz for _, hz in events], [1000, 0] * 18)
        on = [100, 100, 100, 200, 200, 200, 100, 100, 100] * 2
        off = [60, 60, 60, 100, 100, 100, 60, 60, 60] * 2
        times = [ms for ms, _ in events]

        def assert_lasts(start, end, wanted, shortest=None):
            # Sleeps may run late on a busy machine, never early.
            self.assertGreaterEqual(times[end] - times[start], (shortest or wanted) - 2)
            self.assertLessEqual(times[end] - times[start], wanted + 60)
        for i in range(18):
            assert_lasts(2 * i, 2 * i + 1, on[i])
            if i not in (8, 17):
                assert_lasts(2 * i + 1, 2 * i + 2, off[i])
        # The last silence of round one, then one second of 18 ticks (at
        # least 17 whole ticks, since the count starts inside a tick).
        assert_lasts(17, 18, 60 + 989, shortest=60 + 934)

    def test_remote_banner_on_both_screens(self):
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
        self.door = Door(self.node)
        sysop = self.door.sysop()
        caller = self.door.connect()
        frame = sysop.wait_for(BANNER)
        logo = [frame.chars[row][:width] for row, width in ((0, 13), (1, 11), (2, 13))]
        self.assertEqual(frame.row(1), logo[0].decode("cp437") + BANNER)
        self.assertEqual(frame.row(4), "\u2550" * 80)
        self.assertEqual([frame.attr(1, 1), frame.attr(80, 1), frame.attr(1, 2), frame.attr(1, 4)],
                         [0x1B, 0x1B, 0x0E, 0x01])

        expected = (GREY * 4 + "\x0c\x0c" + ESC + "[1;36;40m" + ESC + "[0m" + ESC + "[1;36;44m" +
                    ESC + "[K").encode("cp437") + logo[0] + BANNER.encode() + \
            (ESC + "[0m" + ESC + "[1;36;40m" + ESC + "[2;1H" + ESC + "[1;33;40m").encode() + \
            logo[1] + b"\r\n" + logo[2] + b"v1.00e\r\n" + (ESC + "[0m" + ESC + "[0;34;40m").encode() + \
            b"\xcd" * 80 + b"\r\n" + b"\a" * 6 + b"\r\n"
        caller.wait_for_raw(expected[-20:])
        self.assertEqual(bytes(caller.raw[:len(UTF8_PROBE)]), UTF8_PROBE)
        banner_bytes = bytes(caller.raw[len(UTF8_PROBE):len(UTF8_PROBE) + len(expected)])
        self.assertEqual(banner_bytes, expected)
        # The caller's screen as the banner left it, before the chat began.
        banner = Terminal()
        banner.feed(banner_bytes)
        self.assertEqual(banner.rows()[:4], [frame.row(n) for n in range(1, 5)])
        self.assertEqual(banner.screen.buffer[0][79].bg, "blue")

        self.assertEqual(finish(self.door, sysop), 0)

    def test_real_telnet_client_sees_the_banner(self):
        self.node.write_lines("DOOR.SYS", door_sys(speed=57600))
        self.door = Door(self.node)
        sysop = self.door.sysop()
        caller = self.door.connect_telnet()
        caller.wait_for(BANNER)
        caller.wait_for("═" * 80)
        sysop.wait_for(BANNER)
        self.assertEqual(finish(self.door, sysop), 0)


class ExitInfo(NodeCase):
    def run_session(self):
        self.door = Door(self.node)
        sysop = self.door.sysop()
        self.door.connect()
        sysop.wait_for("v1.00e")
        self.assertEqual(finish(self.door, sysop), 0)

    def test_write_back_changes_only_the_doors_fields(self):
        self.node.copy_fixture("DORINFO1.DEF")   # security 100, a caller at 38400
        self.node.copy_fixture("EXITINFO.BBS")   # security 20, no chat request
        before = self.node.read("EXITINFO.BBS")
        self.run_session()
        after = self.node.read("EXITINFO.BBS")
        self.assertEqual(len(after), EXITINFO_SIZE)
        changed = [i for i in range(EXITINFO_SIZE) if before[i] != after[i]]
        self.assertEqual(changed, [691])
        self.assertEqual(int.from_bytes(after[691:693], "little"), 100)


if __name__ == "__main__":
    unittest.main()
