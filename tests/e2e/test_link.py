"""The caller's line and the process's ends: stdio on a pseudo-terminal, a
descriptor handed over with telnet, signals, and the information options."""
import os
import pty
import select
import signal
import socket
import subprocess
import termios
import unittest

from door import BIN, TIMEOUT, Door, Node, NodeCase, TelnetDecoder, door_env, dorinfo, wait_until

CARRIER_LOST = "Carrier lost, returning to board..."


def start(node, link, **popen):
    """./kalvor in the node with the given line, a console socket and no sound."""
    args = ["./kalvor", "--link=" + link, "--console=socket:" + node.path("console.sock"),
            "--speaker=none"]
    return subprocess.Popen(args, cwd=node.dir, env=door_env(), stderr=subprocess.PIPE, **popen)


def read_until(fd, needle, decoder=None):
    """Bytes from fd (telnet stripped when a decoder is given) until needle came."""
    seen = bytearray()

    def poll(timeout):
        ready, _, _ = select.select([fd], [], [], timeout)
        if ready:
            data = os.read(fd, 65536)
            if decoder:
                data, answer = decoder.feed(data)
                if answer:
                    os.write(fd, answer)
            seen.extend(data)
    wait_until(lambda: needle in seen, TIMEOUT, poll, "%r from the door: %r" % (needle, bytes(seen[-200:])))
    return bytes(seen)


class Line(unittest.TestCase):
    def setUp(self):
        self.node = Node()
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
        self.proc = None

    def tearDown(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
        if self.proc:
            self.proc.wait(TIMEOUT)
            self.proc.stderr.close()
        self.node.cleanup()

    def test_stdio_on_a_pseudo_terminal_is_raw_and_given_back(self):
        master, slave = pty.openpty()
        try:
            before = termios.tcgetattr(slave)
            self.proc = start(self.node, "stdio", stdin=slave, stdout=slave)
            read_until(master, b"v1.00e")
            during = termios.tcgetattr(slave)
            self.assertFalse(during[3] & (termios.ECHO | termios.ICANON))
            self.assertEqual(during[4:6], before[4:6])  # the line speed is left alone
            self.proc.send_signal(signal.SIGTERM)
            self.assertEqual(self.proc.wait(TIMEOUT), 0)
            self.assertEqual(termios.tcgetattr(slave), before)
        finally:
            os.close(master)
            os.close(slave)

    def test_handed_over_socket_with_telnet(self):
        door_end, caller_end = socket.socketpair()
        self.proc = start(self.node, "fd:%d,telnet" % door_end.fileno(), pass_fds=[door_end.fileno()],
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        door_end.close()
        try:
            raw = os.read(caller_end.fileno(), 3)
            self.assertEqual(raw, bytes((255, 251, 1)))  # the offer comes first: WILL ECHO
            read_until(caller_end.fileno(), b"v1.00e", TelnetDecoder())
            caller_end.close()
            self.assertEqual(self.proc.wait(TIMEOUT), 0)
        finally:
            caller_end.close()

    def test_information_options_and_a_bad_option_end_at_once(self):
        # --help and --version on stdout with exit code 0; a usage error
        # exits with 2 and the usage on stderr.
        cases = [
            (["--version"], 0, "kalvor 1.00e\n", ""),
            (["/Y", "--help"], 0, "--link=WHERE", ""),
            (["--link=modem"], 2, "", "kalvor: bad option --link=modem"),
            (["--screen=40x10"], 2, "", "kalvor: bad option --screen=40x10"),
            (["/Y", "--frobnicate"], 2, "", "kalvor: unknown option --frobnicate\nUsage: kalvor"),
            (["--link"], 2, "", "kalvor: option --link needs a value\nUsage: kalvor"),
        ]
        for arguments, code, out, err in cases:
            with self.subTest(arguments=arguments):
                done = subprocess.run([BIN, *arguments], cwd=self.node.dir, capture_output=True,
                                      text=True, timeout=TIMEOUT)
                self.assertEqual(done.returncode, code)
                self.assertIn(out, done.stdout)
                self.assertIn(err, done.stderr)
                self.assertFalse(os.path.exists(self.node.path("KVERROR.LOG")))


class Signals(NodeCase):
    def setUp(self):
        super().setUp()
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
        # With a configuration there is no error to leave on the screen first.
        self.node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG", "")

    def test_signals_end_the_door_with_the_console_restored(self):
        # SIGHUP is the caller's line hanging up; SIGTERM ends the door as
        # the sysop's end does, without the carrier message, also while the
        # door still waits for its caller. With a caller the signal comes
        # during the start-up signal (on a clock of real speed, so that it is
        # long) and cuts it short.
        cases = ((signal.SIGHUP, True, True), (signal.SIGTERM, True, False),
                 (signal.SIGTERM, False, False))
        for sig, with_caller, carrier_message in cases:
            with self.subTest(signal=sig, with_caller=with_caller):
                self.door = Door(self.node, rate=1)
                sysop = self.door.sysop()
                if with_caller:
                    self.door.connect().wait_for("v1.00e")
                else:
                    self.door.port()
                self.door.proc.send_signal(sig)
                self.assertEqual(self.door.wait_exit(), 0)
                self.assertLess(len([hz for _, hz in self.door.speaker_events() if hz]), 18)
                sysop.wait_bye()
                self.assertEqual(CARRIER_LOST in sysop.text(), carrier_message)
                self.door.stop()

if __name__ == "__main__":
    unittest.main()
