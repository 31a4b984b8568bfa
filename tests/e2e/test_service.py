"""A node without a BBS: the systemd socket unit's service and the inetd line
that the package ships, each run as they give it under systemd-socket-activate
on a loopback port (systemd is not process 1 here), the door directory made
with kalvor-node, a telnet caller, and the sysop on the door's console
socket."""
import os
import shlex
import shutil
import socket
import subprocess
import tempfile
import unittest

from door import BIN, RATE, SOURCE, TIMEOUT, TOOLS, Caller, Sysop, TelnetCaller, wait_until

PACKAGING = os.path.join(SOURCE, "packaging")
DOOR_DIRECTORY = "/var/lib/kalvor"  # as the units name it
REASON_PROMPT = "Page reason :"
ANSWER_PROMPT = "Press <ESC> to Abort, <ENTER> to chat with user, <S> to shut up"
ENTER, ESCAPE = 13, 27
def unit_settings(name):
    """The settings of a unit file, a list of values for each name."""
    settings = {}
    with open(os.path.join(PACKAGING, "systemd", name)) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith(("#", "[")):
                key, value = line.split("=", 1)
                settings.setdefault(key, []).append(value)
    return settings


def inetd_line():
    """The fields of the inetd line."""
    with open(os.path.join(PACKAGING, "inetd", "kalvor.inetd")) as f:
        [line] = [l for l in f if l.strip() and not l.startswith("#")]
    return line.split()


class NodeWithoutBbs(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="kalvor-service-")
        self.door_dir = os.path.join(self.scratch, "door")
        env = dict(os.environ, KALVOR_PROGRAM_DIR=os.path.dirname(os.path.abspath(BIN)),
                   KALVOR_TOOLS_DIR=TOOLS, KALVOR_DEMO_DIR=os.path.join(SOURCE, "demo"))
        made = subprocess.run([os.path.join(SOURCE, "tools", "kalvor-node"), self.door_dir], env=env,
                              capture_output=True, timeout=60)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.activator = None
        self.clients = []

    def tearDown(self):
        for client in self.clients:
            client.close()
        if self.activator:
            self.activator.kill()
            self.activator.wait(TIMEOUT)
            self.activator.stderr.close()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def here(self, word):
        return word.replace(DOOR_DIRECTORY, self.door_dir)

    def activate(self, *command, inetd=False, cwd=None):
        """systemd-socket-activate with one door per connection (started in
        cwd) on a listening socket of the test's own, an ephemeral loopback
        port; its port."""
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(8)
        port = listener.getsockname()[1]
        passed = ["-E" + name for name in ("PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")
                  if name in os.environ]
        activate = ["systemd-socket-activate", "--accept", *(["--inetd"] if inetd else []),
                    "-EKALVOR_CLOCK_RATE=%d" % RATE, *passed, *command]
        # The listening socket is handed over as systemd hands it: descriptor 3.
        self.activator = subprocess.Popen(
            ["sh", "-c", 'exec 3<&%d; LISTEN_FDS=1 LISTEN_PID=$$ exec "$@"' % listener.fileno(), "sh", *activate],
            pass_fds=(listener.fileno(),), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE, cwd=cwd)
        listener.close()
        os.set_blocking(self.activator.stderr.fileno(), False)
        self.activator_log = b""
        return port

    def children_ended(self):
        """The exit codes of the doors that ended, from the activator's log."""
        try:
            self.activator_log += self.activator.stderr.read() or b""
        except BlockingIOError:
            pass
        return [line.rsplit(b" ", 1)[1] for line in self.activator_log.splitlines()
                if line.startswith(b"Child ") and b" died with code " in line]

    def page_and_chat(self, caller, console_path):
        """The caller pages, the sysop answers on the console and ends the chat."""
        caller.wait_for(REASON_PROMPT, timeout=10)
        sysop = Sysop(console_path)
        self.clients.append(sysop)
        sysop.wait_for("John Smith")
        caller.send("is anyone there\r")
        sysop.wait_for(ANSWER_PROMPT)
        sysop.key(ENTER)
        caller.wait_for("Press Ctrl + R")  # the window chat
        sysop.key(ESCAPE)
        caller.wait_for("Chat mode ended.")

    def test_the_socket_unit_starts_a_door_for_each_caller(self):
        socket_unit = unit_settings("kalvor.socket")
        self.assertEqual(socket_unit["Accept"], ["yes"])
        self.assertEqual(socket_unit["ListenStream"], ["2323"])
        service = unit_settings("kalvor@.service")
        [start] = service["ExecStart"]
        self.assertEqual(service["WorkingDirectory"], [DOOR_DIRECTORY])
        self.assertEqual(service["RuntimeDirectory"], ["kalvor"])
        self.assertIn("--link=fd:3,telnet", start.split())
        # systemd's own check of the units as they name this door directory.
        for name in ("kalvor.socket", "kalvor@.service"):
            with open(os.path.join(PACKAGING, "systemd", name)) as f, \
                    open(os.path.join(self.scratch, name), "w") as here:
                here.write(self.here(f.read()))
        verified = subprocess.run(["systemd-analyze", "verify", "--man=no", os.path.join(self.scratch, "kalvor.socket"),
                                   os.path.join(self.scratch, "kalvor@.service")], capture_output=True, timeout=60)
        self.assertEqual((verified.returncode, verified.stderr), (0, b""))
        # What systemd makes before the door runs: %t/kalvor.
        runtime = os.path.join(self.scratch, "run")
        os.makedirs(os.path.join(runtime, "kalvor"))
        words = [self.here(w).replace("%t", runtime) for w in shlex.split(start)]
        port = self.activate(*words, cwd=self.door_dir)
        # One caller after the other (the second through the telnet client),
        # each with a door of its own and its console socket in the runtime
        # directory.
        for callers in (1, 2):
            caller = Caller(port) if callers == 1 else TelnetCaller(port)
            self.clients.append(caller)
            self.page_and_chat(caller, os.path.join(runtime, "kalvor", "node1.sock"))
            wait_until(lambda: len(self.children_ended()) == callers, what="the door to end")
            self.assertEqual(self.children_ended(), [b"0"] * callers)
        with open(os.path.join(self.door_dir, "CHAT1.LOG"), "rb") as f:
            self.assertEqual(f.read().count(b"Chatting with John Smith"), 2)

    def test_the_inetd_line_gives_the_door_the_connection_as_its_standard_io(self):
        fields = inetd_line()
        self.assertEqual(fields[1:5], ["stream", "tcp", "nowait", "kalvor"])
        self.assertIn("--link=stdio,telnet", fields)
        program, arguments = fields[5], [self.here(w) for w in fields[6:]]
        port = self.activate(program, *arguments, inetd=True)
        caller = TelnetCaller(port)
        self.clients.append(caller)
        self.page_and_chat(caller, os.path.join(self.door_dir, "node1.sock"))
        wait_until(lambda: self.children_ended() == [b"0"], what="the door to end with 0")
        with open(os.path.join(self.door_dir, "CHAT1.LOG"), "rb") as f:
            self.assertIn(b"Chatting with John Smith", f.read())

if __name__ == "__main__":
    unittest.main()
