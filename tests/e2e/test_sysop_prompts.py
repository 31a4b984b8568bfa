"""The sysop's prompts at the bottom row (Alt-S "Security: ") end with the
door's ends: a hang-up or end signal ends the door within a second, and a
sysop terminal that is gone answers the prompt with nothing."""
import os
import pty
import select
import signal
import subprocess
import unittest

from door import RATE, Caller, Door, NodeCase, Terminal, Tmux, door_env, dorinfo, exitinfo, wait_until

ALT_S = 0x1F
START = 12.0  # the start-up chime takes five seconds of the door's time
PROMPT = "Security: "


def gone(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    # A zombie has ended too.
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "Z"


class PromptCase(NodeCase):
    def setUp(self):
        super().setUp()
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400, graphics=0))
        self.node.write("EXITINFO.BBS", exitinfo(security=20))


class SignalsInAPrompt(PromptCase):
    def test_a_hang_up_or_an_end_signal_ends_the_door_within_a_second(self):
        for signal_number in (signal.SIGHUP, signal.SIGTERM):
            with self.subTest(signal=signal_number.name):
                self.door = Door(self.node)
                sysop = self.door.sysop()
                caller = self.door.connect()
                caller.wait_for("Hi John!", START)
                sysop.ext(ALT_S)
                wait_until(lambda: sysop.frame.row(25).startswith(PROMPT), poll=sysop.poll, what="the prompt")
                self.door.proc.send_signal(signal_number)
                self.assertEqual(self.door.wait_exit(timeout=1.0), 0)
                self.door.stop()


class TerminalGoneInAPrompt(PromptCase):
    def test_the_terminal_closed_by_tmux_ends_the_door(self):
        # tmux's end hangs its terminal up: SIGHUP, then EIO.
        command = "echo $$ > pid; exec ./kalvor --console=tty --speaker=none --link=listen:127.0.0.1:0 2>err"
        tmux = Tmux(self.node.dir, command, {"KALVOR_CLOCK_RATE": RATE})
        try:
            def port():
                try:
                    with open(self.node.path("err")) as f:
                        for line in f:
                            if line.startswith("kalvor: listening on "):
                                return int(line.rsplit(":", 1)[1])
                except FileNotFoundError:
                    return None
            caller = Caller(wait_until(port, START, what="the door to listen"))
            caller.wait_for("Hi John!", START)
            with open(self.node.path("pid")) as f:
                pid = int(f.read())
            tmux.keys("M-s")
            tmux.wait_for(PROMPT)
        finally:
            tmux.close()
        wait_until(lambda: gone(pid), timeout=1.5, what="the door to end")
        caller.wait_closed()
        caller.close()

    def test_a_terminal_that_is_gone_without_a_signal_answers_nothing(self):
        # The door's terminal is a pseudo-terminal that is not its
        # controlling one: closing it gives EIO and no SIGHUP.
        master, slave = pty.openpty()
        os.set_blocking(master, False)
        door = subprocess.Popen(["./kalvor", "--console=tty", "--speaker=none", "--link=listen:127.0.0.1:0"],
                                cwd=self.node.dir, stdin=slave, stdout=slave, stderr=subprocess.PIPE,
                                env=door_env(), start_new_session=True)
        os.close(slave)
        screen = Terminal(utf8=True)

        def read_screen():
            while select.select([master], [], [], 0)[0]:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    return
                if not data:
                    return
                screen.feed(data)
        try:
            line = door.stderr.readline().decode()
            self.assertTrue(line.startswith("kalvor: listening on "), line)
            caller = Caller(int(line.rsplit(":", 1)[1]))
            wait_until(lambda: caller.poll() or "Hi John!" in caller.text(), START, what="the chat")
            os.write(master, b"\x1bs")  # Alt-S
            wait_until(lambda: read_screen() or screen.rows()[24].startswith(PROMPT), what="the prompt")
            os.close(master)
            master = None
            # The prompt has ended empty: the door serves its caller again
            # and ends with the line.
            caller.send("back again")
            caller.wait_for("back again")  # the chat's echo
            caller.close()
            self.assertEqual(door.wait(timeout=3), 0)
        finally:
            if master is not None:
                os.close(master)
            if door.poll() is None:
                door.kill()
                door.wait()
            door.stderr.close()


if __name__ == "__main__":
    unittest.main()
