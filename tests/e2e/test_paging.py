"""Paging the sysop: the caller on telnet, the sysop at the console socket,
the door started with /Y; the sysop's and the caller's keys, the tune in the
speaker log, two nodes sharing one program directory, a page over midnight."""
import os
import time
import unittest

from door import Door, Node, dorinfo

ENTER, ESCAPE, CTRL_C = 13, 27, 3
REASON_PROMPT = "Page reason :"
PAGING = "Paging the system operator"
NOT_AVAILABLE = "The system operator is currently not available."
LEAVE_MESSAGE = "Do you want to leave a message to the system operator (y/N) ?"
STARTUP = 10.0  # the start-up signal takes about five seconds
CHIME = 1000    # the start-up signal's pitch; the tunes below avoid it


def configure(node, **settings):
    """KALVOR.CFG in the node made from "name = value" settings."""
    node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG",
                        "".join("%s = %s\n" % (name, value) for name, value in settings.items()))


def tune_tones(events):
    """The tune's part of a speaker log: (ms, hertz) without the start-up signal."""
    return [(ms, hz) for ms, hz in events if hz not in (0, CHIME)]


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Paging(unittest.TestCase):
    def setUp(self):
        self.nodes = []
        self.doors = []
        self.node = self.new_node()
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))

    def tearDown(self):
        for door in self.doors:
            door.stop()
        for node in self.nodes:
            node.cleanup()

    def new_node(self):
        node = Node()
        self.nodes.append(node)
        return node

    def start(self, node=None, **kwargs):
        door = Door(node or self.node, switches=["/Y"], **kwargs)
        self.doors.append(door)
        return door

    def page(self, door, reason="need some help"):
        """Connects the caller and the sysop and makes the page; returns both
        once the sysop's countdown shows."""
        sysop = door.sysop()
        caller = door.connect()
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        caller.send(reason + "\r")
        caller.wait_for(PAGING)
        sysop.wait_for("Seconds remaining : ")
        return caller, sysop

    def marker_there(self, node=None):
        return os.path.exists((node or self.node).path("KALVOR.USE"))

    def test_the_sysops_enter_starts_the_chat(self):
        configure(self.node, pageSeconds=20, useMarkerFile="yes")
        door = self.start()
        caller, sysop = self.page(door)
        self.assertTrue(self.marker_there())
        frame = sysop.wait_for("Press <ESC> to Abort, <ENTER> to chat with user, <S> to shut up")
        self.assertNotIn("Press <ESC>", caller.text())
        self.assertNotIn("Seconds remaining", caller.text())
        self.assertIn("\u25a0 Seconds remaining : ", frame.text())
        sysop.key(ENTER)
        caller.wait_for_raw(b"SysOp entering chat mode...")
        self.assertFalse(self.marker_there())
        sysop.key(ESCAPE)
        caller.wait_for_raw(b"Chat mode ended.")
        self.assertEqual(door.wait_exit(), 0)
        self.assertNotIn(NOT_AVAILABLE, caller.text())

    def test_the_sysops_escape_and_the_end_of_the_time_offer_a_message(self):
        configure(self.node, pageSeconds=2, useMarkerFile="yes", messageArea="MSG:msgbase")
        for how in ("escape", "timeout"):
            with self.subTest(how=how):
                door = self.start()
                caller, sysop = self.page(door)
                began = time.monotonic()
                if how == "escape":
                    sysop.key(ESCAPE)
                caller.wait_for(LEAVE_MESSAGE)
                lasted = time.monotonic() - began
                if how == "escape":
                    self.assertLess(lasted, 1.5)
                else:
                    self.assertGreater(lasted, 1.7)  # 36 ticks, 1.98 s
                self.assertIn(NOT_AVAILABLE, caller.text())
                self.assertFalse(self.marker_there())
                caller.send("x")  # neither yes nor no
                time.sleep(0.3)
                self.assertTrue(door.running())
                caller.send("n")
                self.assertEqual(door.wait_exit(), 0)
                self.assertNotIn("SysOp entering chat mode", caller.text())
                door.stop()

    def test_the_callers_ctrl_c_ends_the_page_and_other_keys_do_not(self):
        configure(self.node, pageSeconds=20, useMarkerFile="yes")
        door = self.start()
        caller, sysop = self.page(door)
        caller.send("\r\x1bhello")
        time.sleep(1.0)
        self.assertTrue(door.running())
        self.assertTrue(self.marker_there())
        caller.send(bytes([CTRL_C]))
        self.assertEqual(door.wait_exit(), 0)
        self.assertFalse(self.marker_there())
        self.assertNotIn(NOT_AVAILABLE, caller.text())
        self.assertNotIn("SysOp entering chat mode", caller.text())

    def test_a_lost_carrier_during_the_page_removes_the_marker(self):
        configure(self.node, pageSeconds=20, useMarkerFile="yes")
        door = self.start()
        caller, sysop = self.page(door)
        self.assertTrue(self.marker_there())
        caller.close()
        self.assertEqual(door.wait_exit(), 0)
        self.assertFalse(self.marker_there())

    def test_the_tune_plays_in_file_order_over_and_over_while_the_door_sleeps(self):
        configure(self.node, pageSeconds=20)
        self.node.write("kalvor.SNG", b"; test tune\r\nTONE 440 30\r\nTONE 660 20\r\nWAIT 25\r\n")
        door = self.start()
        caller, sysop = self.page(door)
        time.sleep(0.3)
        cpu_before, wall_before = cpu_seconds(door.proc.pid), time.monotonic()
        time.sleep(2.0)
        cpu = cpu_seconds(door.proc.pid) - cpu_before
        wall = time.monotonic() - wall_before
        self.assertLess(cpu / wall, 0.25, "the ringing page spins")
        sysop.key(ESCAPE)
        caller.wait_for(NOT_AVAILABLE)
        self.assertEqual(door.wait_exit(), 0)

        events = door.speaker_events()
        tones = tune_tones(events)
        self.assertGreaterEqual(len(tones), 6)
        self.assertEqual([hz for _, hz in tones[:6]], [440, 660] * 3)
        # Each tone lasts its hundredths (on a clock of hundredths); the wait
        # keeps silent between rounds.
        for (start, hz), (end, _) in zip(tones, tones[1:]):
            wanted = 300 if hz == 440 else 200 + 250
            self.assertGreaterEqual(end - start, wanted - 12)
            self.assertLessEqual(end - start, wanted + 80)
        silences = [ms for ms, hz in events if hz == 0]
        first = tones[0][0]
        self.assertTrue(any(abs(ms - (first + 300)) < 80 for ms in silences))
        self.assertEqual(events[-1][1], 0)  # silent at the end

    def test_two_nodes_sharing_one_program_directory_sound_only_once(self):
        program = self.node  # holds the door, its configuration and its tune
        configure(program, pageSeconds=4, useMarkerFile="yes")
        program.write("kalvor.SNG", b"TONE 440 20\r\nWAIT 10\r\n")
        nodes = [self.new_node(), self.new_node()]
        doors = []
        for node in nodes:
            node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
            doors.append(self.start(node, program=program.path("kalvor")))
        clients = [(door.sysop(), door.connect()) for door in doors]
        for _, caller in clients:
            caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        for _, caller in clients:
            caller.send("need some help\r")
        for sysop, caller in clients:
            caller.wait_for(PAGING)
            sysop.wait_for("Seconds remaining : ")
        self.assertTrue(self.marker_there(program))
        for node in nodes:
            self.assertFalse(self.marker_there(node))
        for door, (_, caller) in zip(doors, clients):
            caller.wait_for(NOT_AVAILABLE, timeout=8)
            self.assertEqual(door.wait_exit(), 0)
        sounded = [bool(tune_tones(door.speaker_events())) for door in doors]
        self.assertEqual(sorted(sounded), [False, True])
        self.assertFalse(self.marker_there(program))

    def test_a_page_over_midnight_lasts_its_full_time(self):
        configure(self.node, pageSeconds=6)
        self.node.write("kalvor.SNG", b"WAIT 10\r\n")
        # The door's clock starts 8 s before the caller gives the reason, so
        # the page begins 2 s before midnight.
        door = self.start(env={"KALVOR_CLOCK_START": "2024-03-09 23:59:50"})
        launched = time.monotonic()
        sysop = door.sysop()
        caller = door.connect()
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        self.assertLess(time.monotonic() - launched, 7.5)
        time.sleep(launched + 8.0 - time.monotonic())
        caller.send("need some help\r")
        caller.wait_for(PAGING)
        began = time.monotonic()
        sysop.wait_for("Seconds remaining : 5")
        sysop.wait_for("Seconds remaining : 1", timeout=7)  # after midnight
        caller.wait_for(NOT_AVAILABLE, timeout=8)
        lasted = time.monotonic() - began
        self.assertGreater(lasted, 5.7)  # 108 ticks, 5.93 s
        self.assertLess(lasted, 6.6)
        self.assertEqual(door.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
