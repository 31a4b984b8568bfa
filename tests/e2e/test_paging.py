"""Paging the sysop: the caller on telnet, the sysop at the console socket,
the door started with /Y; the sysop's and the caller's keys, the tune in the
speaker log, two nodes sharing one program directory, a page over midnight.
How long a page rings is read from the speaker log, in the door's time."""
import datetime
import os
import re
import time
import unittest
import wave
from array import array

from door import SOURCE, Door, Node, dorinfo, wait_until

ENTER, ESCAPE, CTRL_C = 13, 27, 3
REASON_PROMPT = "Page reason :"
PAGING = "Paging the system operator"
NOT_AVAILABLE = "The system operator is currently not available."
LEAVE_MESSAGE = "Do you want to leave a message to the system operator (y/N) ?"
STARTUP = 10.0  # the start-up signal takes five seconds of the door's time
CHIME = 1000    # the start-up signal's pitch; the tunes below avoid it
TICK_MS = 86400000 / 1573040
TICKING_TUNE = b"TONE 440 10\r\n"  # one note a tenth of a second long, over and over
NOTE_MS = 100
LATE_MS = 500   # how late the door may notice the end (a busy machine, a fast clock)


def configure(node, **settings):
    """KALVOR.CFG in the node made from "name = value" settings."""
    node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG",
                        "".join("%s = %s\n" % (name, value) for name, value in settings.items()))


def tune_tones(events):
    """The tune's part of a speaker log: (ms, hertz) without the start-up signal."""
    return [(ms, hz) for ms, hz in events if hz not in (0, CHIME)]


def page_span(events):
    """The door's milliseconds from the tune's first note to the last sound
    change: the time the page rang."""
    first = tune_tones(events)[0][0]
    return first, events[-1][0]


def page_ms(seconds):
    """A page of so many seconds lasts 18 ticks a second."""
    return 18 * seconds * TICK_MS


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class PagingCase(unittest.TestCase):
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

    def countdown(self, sysop):
        """The seconds the sysop's countdown shows now."""
        return int(re.search(r"Seconds remaining : (\d+)", sysop.text()).group(1))


class Answers(PagingCase):
    """How each side's keys, the end of the time and a lost carrier end a page."""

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
        self.node.write("kalvor.SNG", TICKING_TUNE)
        # Escape ends a long page early; the end of a short one is its time.
        for how, seconds in (("escape", 30), ("timeout", 2)):
            with self.subTest(how=how):
                configure(self.node, pageSeconds=seconds, useMarkerFile="yes",
                          messageArea="MSG:msgbase")
                door = self.start()
                caller, sysop = self.page(door)
                if how == "escape":
                    sysop.key(ESCAPE)
                caller.wait_for(LEAVE_MESSAGE)
                self.assertIn(NOT_AVAILABLE, caller.text())
                self.assertFalse(self.marker_there())
                caller.send("n")
                self.assertEqual(door.wait_exit(), 0)
                self.assertNotIn("SysOp entering chat mode", caller.text())
                first, last = page_span(door.speaker_events())
                if how == "escape":
                    self.assertLess(last - first, page_ms(seconds) / 2)
                else:
                    self.assertGreaterEqual(last - first, page_ms(seconds) - NOTE_MS)
                    self.assertLessEqual(last - first, page_ms(seconds) + NOTE_MS + LATE_MS)
                door.stop()

    def test_the_callers_ctrl_c_ends_the_page_and_other_keys_do_not(self):
        configure(self.node, pageSeconds=20, useMarkerFile="yes")
        door = self.start()
        caller, sysop = self.page(door)
        caller.send("\r\x1bhello")
        # The page rings on: the countdown goes down two more seconds.
        shown = self.countdown(sysop)
        sysop.wait_for("Seconds remaining : %d" % (shown - 2))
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


class Sound(PagingCase):
    def test_the_tune_plays_in_file_order_over_and_over_while_the_door_sleeps(self):
        configure(self.node, pageSeconds=20)
        self.node.write("kalvor.SNG", b"; test tune\r\nTONE 440 30\r\nTONE 660 20\r\nWAIT 25\r\n")
        # A clock twice as fast: a tone that ends late on a busy machine is
        # late by as many of the door's milliseconds as the rate times the
        # real ones.
        door = self.start(rate=2)
        caller, sysop = self.page(door)
        cpu_before, wall_before = cpu_seconds(door.proc.pid), time.monotonic()
        time.sleep(1.0)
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
        configure(program, pageSeconds=10, useMarkerFile="yes")
        program.write("kalvor.SNG", b"TONE 440 20\r\nWAIT 10\r\n")
        nodes = [self.new_node(), self.new_node()]
        doors = []
        for number, node in enumerate(nodes, 1):
            node.write_lines("DORINFO1.DEF", dorinfo(speed=38400, node=number))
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
            caller.wait_for(NOT_AVAILABLE)
            self.assertEqual(door.wait_exit(), 0)
        sounded = [bool(tune_tones(door.speaker_events())) for door in doors]
        self.assertEqual(sorted(sounded), [False, True])
        self.assertFalse(self.marker_there(program))


class CrashedDoors(PagingCase):
    """Doors that died without a word (SIGKILL, a power cut) leave the page
    marker and the node's own marker; neither holds a later door back."""

    def test_a_marker_left_by_a_killed_door_is_taken_over_and_logged(self):
        program = self.node
        configure(program, pageSeconds=10, useMarkerFile="yes", logPath="DOOR.LOG", logStyle=1)
        program.write("kalvor.SNG", b"TONE 440 20\r\nWAIT 10\r\n")
        killed = self.start(program)
        killed.sysop()
        caller = killed.connect()
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        caller.send("need some help\r")
        caller.wait_for(PAGING)
        self.assertTrue(self.marker_there(program))
        killed.proc.kill()
        killed.proc.wait()
        self.assertTrue(self.marker_there(program))  # the file stays, for the other nodes

        other = self.new_node()
        other.write_lines("DORINFO1.DEF", dorinfo(speed=38400, node=2))
        door = self.start(other, program=program.path("kalvor"))
        sysop = door.sysop()
        caller = door.connect()
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        caller.send("need some help\r")
        sysop.wait_for("Seconds remaining : ")
        wait_until(lambda: tune_tones(door.speaker_events()), what="the page to ring")
        sysop.key(ESCAPE)
        caller.wait_for(NOT_AVAILABLE)
        self.assertEqual(door.wait_exit(), 0)
        self.assertFalse(self.marker_there(program))
        self.assertIn("Stale KALVOR.USE taken over", other.read("DOOR.LOG").decode("cp437"))

    def test_a_second_door_on_a_node_says_so_and_ends_and_a_killed_ones_node_is_free(self):
        first = self.start(self.node)
        first_sysop = first.sysop()
        first_caller = first.connect()
        first_caller.wait_for(REASON_PROMPT, timeout=STARTUP)

        # The same node number from another node directory (a BBS that
        # starts the door twice): no line, console or log of its own.
        twin = self.new_node()
        twin.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
        second = self.start(twin, program=self.node.path("kalvor"))
        self.assertEqual(second.wait_exit(), 0)
        said = "\n".join(second.stderr_lines)
        self.assertIn("Node 1 is in use: another door runs on node 1", said)
        self.assertIn(self.node.path("KALVOR1.RUN"), said)
        self.assertFalse(any(line.startswith("kalvor: listening") for line in second.stderr_lines))
        self.assertIn("Node 1 is in use", twin.read("KVERROR.LOG").decode("cp437"))  # in its node directory
        # The same node directory, its console socket and all: the first
        # door keeps its socket.
        same = self.start(self.node)
        self.assertEqual(same.wait_exit(), 0)
        self.assertIn("in use by another door", "\n".join(same.stderr_lines))
        first_sysop.close()
        first_sysop = first.sysop()
        first_sysop.wait_for("v1.00e")

        first_caller.send("need some help\r")
        first_sysop.wait_for("Seconds remaining : ")  # the first door goes on

        first.proc.kill()
        first.proc.wait()
        third = self.start(twin, program=self.node.path("kalvor"))
        third.connect().wait_for(REASON_PROMPT, timeout=STARTUP)


class Midnight(PagingCase):
    def test_a_page_over_midnight_lasts_its_full_time(self):
        seconds = 20
        configure(self.node, pageSeconds=seconds)
        self.node.write("kalvor.SNG", TICKING_TUNE)
        # The start-up signal takes five seconds of the door's time: the page
        # begins some seconds before midnight.
        clock_start = datetime.datetime(2024, 3, 9, 23, 59, 48)
        door = self.start(env={"KALVOR_CLOCK_START": clock_start.strftime("%Y-%m-%d %H:%M:%S")})
        caller, sysop = self.page(door)
        sysop.wait_for("Seconds remaining : 1", timeout=2 * seconds)
        caller.wait_for(NOT_AVAILABLE)
        self.assertEqual(door.wait_exit(), 0)
        first, last = page_span(door.speaker_events())
        # The speaker log starts with the door's clock.
        midnight = (datetime.datetime(2024, 3, 10) - clock_start).total_seconds() * 1000
        self.assertLess(first, midnight)
        self.assertGreater(last, midnight)
        self.assertGreaterEqual(last - first, page_ms(seconds) - NOTE_MS)
        self.assertLessEqual(last - first, page_ms(seconds) + NOTE_MS + LATE_MS)


def wav_tones(path):
    """(hertz, milliseconds) of each tone in a WAV file of sine waves: runs of
    rising zero crossings at one pitch, split at silence or a change of pitch."""
    with wave.open(path) as w:
        rate = w.getframerate()
        samples = array("h", w.readframes(w.getnframes()))
    crossings = [i - 1 + -samples[i - 1] / (samples[i] - samples[i - 1])
                 for i in range(1, len(samples)) if samples[i - 1] < 0 <= samples[i]]
    runs = []
    for x in crossings:
        run = runs[-1] if runs else None
        if run and len(run) >= 2:
            period = (run[-1] - run[0]) / (len(run) - 1)
            if abs((x - run[-1]) - period) < 0.03 * period:
                run.append(x)
                continue
        elif run and len(run) == 1 and x - run[0] < rate / 20:
            run.append(x)
            continue
        runs.append([x])
    tones = []
    for run in runs:
        if len(run) < 3:
            continue
        period = (run[-1] - run[0]) / (len(run) - 1)
        tones.append((rate / period, (run[-1] - run[0] + period) * 1000 / rate))
    return tones


class WavFile(PagingCase):
    def test_the_wav_of_a_demo_tune_holds_each_tone_at_its_pitch_and_length(self):
        configure(self.node, pageSeconds=60)
        with open(os.path.join(SOURCE, "demo", "KALVOR1.SNG"), "rb") as f:
            tune = f.read()
        for name in ("KALVOR1.SNG", "kalvor.SNG"):   # whichever the door draws
            self.node.write(name, tune)
        notes = [(int(f), int(d) * 10) for f, d in re.findall(rb"^TONE (\d+) (\d+)", tune, re.M)]
        path = self.node.path("page.wav")
        # The door's own pace: the lengths are read against real time too.
        door = self.start(extra=["--speaker=wav:" + path], rate=1)
        caller, sysop = self.page(door)

        def first_round():
            tones = [t for t in wav_tones(path) if abs(t[0] - CHIME) > 10]
            return len(tones) > len(notes) and tones
        wait_until(first_round, timeout=STARTUP + 10, what="a round of the tune in the WAV")
        sysop.key(ESCAPE)
        caller.wait_for(NOT_AVAILABLE)
        self.assertEqual(door.wait_exit(), 0)
        tones = [t for t in wav_tones(path) if abs(t[0] - CHIME) > 10]
        self.assertGreater(len(tones), len(notes))
        # The last tone may be cut by the sysop's Esc.
        for (hertz, ms), (wanted_hertz, wanted_ms) in zip(tones[:-1], notes + notes):
            self.assertAlmostEqual(hertz, wanted_hertz, delta=wanted_hertz * 0.01)
            self.assertAlmostEqual(ms, wanted_ms, delta=TICK_MS)


NOTIFY_SCRIPT = b"""#!/bin/sh
{ env | grep -E '^KALVOR_(BBS|CALLER|MINUTES_LEFT|NODE|REASON)=' | sort; echo "args=$*"; echo ---; } >> notified.txt
case "$1" in
  hang) echo $$ > hanging.pid; exec sleep 60 ;;
  fail) exit 3 ;;
esac
"""


class Notification(PagingCase):
    def notifier(self, node):
        node.write("notify.sh", NOTIFY_SCRIPT)
        os.chmod(node.path("notify.sh"), 0o755)
        return node.path("notify.sh")

    def notices(self, node):
        try:
            return node.read("notified.txt").decode().split("---\n")[:-1]
        except FileNotFoundError:
            return []

    def test_the_command_runs_once_with_the_callers_data_while_the_page_goes_on(self):
        configure(self.node, pageSeconds=60)
        command = self.notifier(self.node) + ' hang "two words"'
        # A variable of the same name in the door's environment gives way.
        door = self.start(extra=["--page-command=" + command], env={"KALVOR_CALLER": "stale"})
        # Shell syntax in the reason stays text: nothing runs it.
        caller, sysop = self.page(door, reason="help $(touch pwned) `id` \"q\" \u00e9")
        wait_until(lambda: self.notices(self.node), what="the notification command")
        self.assertEqual(self.notices(self.node)[0].splitlines(), [
            "KALVOR_BBS=MY BBS",
            "KALVOR_CALLER=John Smith",
            "KALVOR_MINUTES_LEFT=60",
            "KALVOR_NODE=1",
            "KALVOR_REASON=help $(touch pwned) `id` \"q\" \u00e9",
            "args=hang two words"])
        # The command hangs; the countdown goes on and the sysop answers.
        first = self.countdown(sysop)
        wait_until(lambda: self.countdown(sysop) < first, poll=sysop.poll, what="the countdown to go on")
        sysop.key(ENTER)
        caller.wait_for_raw(b"SysOp entering chat mode...")
        sysop.key(ESCAPE)
        caller.wait_for_raw(b"Chat mode ended.")
        self.assertEqual(door.wait_exit(), 0)
        self.assertEqual(len(self.notices(self.node)), 1)
        self.assertFalse(os.path.exists(self.node.path("pwned")))
        # Nothing is left behind: the hanging command was hung up at the end.
        pid = int(self.node.read("hanging.pid"))
        wait_until(lambda: not os.path.exists("/proc/%d" % pid) or
                   open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()[0] == "Z",
                   what="the hanging command to be gone")

    def test_a_missing_or_failing_command_changes_nothing_for_the_caller(self):
        for how in ("fail", "missing"):
            with self.subTest(how):
                node = self.new_node()
                node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
                configure(node, pageSeconds=60, logPath="KALVOR.LOG", logStyle=1)
                command = self.notifier(node) + " fail" if how == "fail" else "/nowhere/notify-sysop"
                door = self.start(node, extra=["--page-command=" + command])
                caller, sysop = self.page(door)
                if how == "fail":
                    wait_until(lambda: self.notices(node), what="the notification command")
                else:
                    wait_until(lambda: os.path.exists(node.path("KALVOR.LOG")) and
                               b"Page command not started: /nowhere/notify-sysop" in node.read("KALVOR.LOG"),
                               what="the missing command in the activity log")
                first = self.countdown(sysop)
                wait_until(lambda: self.countdown(sysop) < first, poll=sysop.poll, what="the countdown to go on")
                self.assertNotIn("not", caller.text().split(PAGING)[-1])
                sysop.key(ENTER)
                caller.wait_for_raw(b"SysOp entering chat mode...")


if __name__ == "__main__":
    unittest.main()
