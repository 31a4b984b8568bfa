"""The sysop's station: doors with --console=station:DIR (a socket per node
in one directory, watchers with state lines beside the keyboard), and the
kvstation tool over them in tmux."""
import getpass
import os
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

from door import TIMEOUT, TOOLS, Door, Node, Tmux, dorinfo, wait_until
from test_paging import PAGING, REASON_PROMPT, STARTUP, configure

ENTER = 13


class StationCase(unittest.TestCase):
    """Nodes of one BBS, each door with its socket in one station directory."""

    def setUp(self):
        self.station = tempfile.mkdtemp(prefix="kalvor-station-")
        self.addCleanup(shutil.rmtree, self.station, True)
        self.doors = []

    def tearDown(self):
        for door in self.doors:
            door.stop()

    def start_node(self, number, first="JOHN", last="SMITH", location="SPRINGFIELD", page_seconds=120, **kwargs):
        node = Node()
        self.addCleanup(node.cleanup)
        node.write_lines("DORINFO1.DEF", dorinfo(first=first, last=last, node=number, location=location))
        configure(node, pageSeconds=page_seconds)
        door = Door(node, switches=["/Y"], station=(self.station, number), **kwargs)
        self.doors.append(door)
        return door


class DoorSide(StationCase):
    def test_a_watcher_follows_the_page_and_cannot_answer_it(self):
        door = self.start_node(2, first="J\u00d6RG", location="K\u00d6LN")
        watcher = door.watcher()
        caller = door.connect()
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        watcher.wait_state(phase="page-reason")
        state = watcher.states[0]
        self.assertEqual((state["phase"], state["node"]), ("starting", "2"))
        self.assertEqual(state["caller"], "J\u00d6rg Smith")  # UTF-8 from the CP437 drop file
        self.assertEqual(state["location"], "K\u00d6ln")
        self.assertEqual(state["bbs"], "MY BBS")
        self.assertEqual(state["speed"], "38400")
        self.assertEqual(state["minutes"], "60")
        self.assertEqual(os.stat(self.station).st_mode & 0o777, 0o700)
        self.assertEqual(os.stat(door.console_path).st_mode & 0o777, 0o600)

        caller.send("need some help\r")
        caller.wait_for(PAGING)
        first = watcher.wait_state(phase="ringing", reason="need some help")
        later = wait_until(lambda: int(watcher.state.get("seconds") or 99) < int(first["seconds"]) and watcher.state,
                           poll=watcher.poll, what="the seconds to count down")
        self.assertEqual(later["phase"], "ringing")
        self.assertEqual(watcher.frames, [])  # no screen unless asked

        # The watcher's keys go nowhere; the keyboard's Enter answers.
        watcher.key(ENTER)
        watcher.send_line("text x")
        time.sleep(0.3)
        watcher.poll()
        self.assertEqual(watcher.state["phase"], "ringing")
        watcher.send_line("screen on")
        watcher.wait_for("Seconds remaining")
        sysop = door.sysop()
        sysop.key(ENTER)
        watcher.wait_state(phase="chat")
        caller.wait_for("Press Ctrl + R")
        sysop.ext(0x23)  # Alt-H
        watcher.wait_state(phase="ending")
        self.assertEqual(door.wait_exit(), 0)
        self.assertFalse(os.path.exists(door.console_path))

    def test_a_second_door_of_the_node_refuses_and_the_first_goes_on(self):
        first = self.start_node(3)
        caller = first.connect()
        watcher = first.watcher()
        watcher.wait_state(node=3)
        second = self.start_node(3, listen=False)
        self.assertEqual(second.wait_exit(), 0)
        wait_until(lambda: any("node3.sock: in use by another door" in line for line in second.stderr_lines),
                   what=lambda: "the refusal on stderr: %r" % second.stderr_lines)
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        watcher.wait_state(phase="page-reason")  # the first's socket still serves it
        self.assertEqual(first.watcher().wait_state(node=3)["phase"], "page-reason")
        self.assertTrue(os.path.exists(first.console_path))

    def test_junk_a_flood_and_a_client_that_stops_reading_never_hold_the_door(self):
        door = self.start_node(4)
        keyboard = door.sysop()
        stuck = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)  # asks for the screen, never reads
        stuck.connect(door.console_path)
        stuck.sendall(b"watch\nscreen on\n")
        flood = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        flood.connect(door.console_path)
        flood.setblocking(False)
        junk = bytes(range(256)) * 64 + b"\n" + b"x" * 100000 + b"\nkey 7\n"
        caller = door.connect()
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:  # a second of junk as fast as the door takes it
            try:
                flood.send(junk)
            except BlockingIOError:
                time.sleep(0.001)
        caller.send("still answering\r")
        caller.wait_for(PAGING)
        keyboard.wait_for("Seconds remaining")
        stuck.close()
        flood.close()


if __name__ == "__main__":
    unittest.main()


class TmuxStationCase(StationCase):
    """kvstation in a real terminal (tmux), its rings in a speaker log."""

    def setUp(self):
        super().setUp()
        self.tmux = None
        self.ring_log = os.path.join(self.station, "..", os.path.basename(self.station) + "-ring.log")
        self.addCleanup(lambda: os.path.exists(self.ring_log) and os.remove(self.ring_log))

    def tearDown(self):
        if self.tmux:
            self.tmux.close()
        super().tearDown()

    def start_station(self):
        return self.start_station_over(self.station)

    def start_station_over(self, *directories):
        self.tmux = Tmux(self.station, "%s --speaker=log:%s %s; echo kvstation exit $?; sleep 60" % (
            os.path.join(TOOLS, "kvstation"), self.ring_log, " ".join(directories)),
            {"TERM": "xterm", "LANG": "C.UTF-8"})
        return self.tmux

    def rings(self):
        try:
            with open(self.ring_log) as f:
                return [line for line in f if line.split()[1] != "0"]
        except FileNotFoundError:
            return []

    def page(self, caller, reason):
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        caller.send(reason + "\r")
        caller.wait_for(PAGING)



class StationInTmux(TmuxStationCase):
    """Three nodes started as a BBS starts them: a drop file each,
    --console=station:DIR, a telnet caller."""

    def test_pages_ring_one_key_answers_and_the_list_follows_the_nodes(self):
        stale = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)  # left by a door that died
        stale.bind(os.path.join(self.station, "node9.sock"))
        stale.close()
        callers = {}
        for number, (first, last) in ((1, ("ANN", "LEE")), (2, ("BOB", "RAY")), (3, ("CY", "DOE"))):
            door = self.start_node(number, first=first, last=last)
            callers[number] = door.connect()
            callers[number].wait_for(REASON_PROMPT, timeout=STARTUP)  # answers the door's probe in time
        tmux = self.start_station()
        tmux.wait_for("3 nodes")
        self.assertIn("Ann Lee", tmux.screen())
        self.assertNotIn(" 9 ", tmux.screen())  # the stale socket is skipped, and no error shows

        # A page on node 2 rings at once and is marked.
        before = len(self.rings())
        self.page(callers[2], "help with node two")
        tmux.wait_for("RINGING")
        wait_until(lambda: len(self.rings()) > before, what="the station to ring")
        self.assertIn("help with node two", tmux.screen())

        # Enter answers: the chat starts on both sides and runs both ways.
        tmux.keys("Enter")
        callers[2].wait_for("Press Ctrl + R")
        tmux.wait_for("(Node 2)")
        callers[2].send("hello from bob")
        tmux.wait_for("hello from bob")
        tmux.run("send-keys", "-t", "door", "-l", "hi bob")
        callers[2].wait_for("hi bob")

        # Ctrl-] detaches; the chat goes on at the door.
        tmux.keys("C-]")
        tmux.wait_for("Page reason")
        wait_until(lambda: "chat" in self.row_of(tmux, "Bob Ray"), what="node 2 chatting in the list")
        callers[2].send(" still chatting")
        watcher = self.doors[1].watcher()
        self.assertEqual(watcher.wait_state(node=2)["phase"], "chat")

        # Attached to node 2 again, a page on node 3 shows on a row of its own
        # and rings; back at the list, Enter answers it.
        tmux.keys("Up")  # the node left stays chosen; Up and Down choose another
        wait_until(lambda: self.row_of(tmux, "Ann Lee").startswith(">"), what="node 1 chosen")
        tmux.keys("Down")
        wait_until(lambda: self.row_of(tmux, "Bob Ray").startswith(">"), what="node 2 chosen")
        tmux.keys("a")
        tmux.wait_for("still chatting")
        before = len(self.rings())
        self.page(callers[3], "node three here")
        tmux.wait_for("Node 3 pages: Cy Doe - node three here")
        wait_until(lambda: len(self.rings()) > before, what="the station to ring for node 3")
        tmux.keys("C-]")
        tmux.wait_for("RINGING")
        tmux.keys("Enter")
        callers[3].wait_for("Press Ctrl + R")
        tmux.wait_for("(Node 3)")
        tmux.keys("C-]")

        # A caller hangs up: the node leaves the list.
        callers[1].close()
        self.assertEqual(self.doors[0].wait_exit(), 0)
        wait_until(lambda: "Ann Lee" not in tmux.screen(), what=lambda: "node 1 gone:\n" + tmux.screen())
        tmux.wait_for("2 nodes")
        tmux.keys("q")
        tmux.wait_for("kvstation exit 0")

    @staticmethod
    def row_of(tmux, text):
        for row in tmux.screen().split("\n"):
            if text in row:
                return row
        return ""


SSHD = "/usr/sbin/sshd"


class SshLogin:
    """An sshd of the test's own on loopback: started by the client through
    ProxyCommand (sshd -i), so no port is taken; the user logs in with a key
    made for the test."""

    def __init__(self, directory):
        self.dir = directory
        for key in ("hostkey", "userkey"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", os.path.join(directory, key)],
                           check=True, capture_output=True, timeout=TIMEOUT)
        shutil.copy(os.path.join(directory, "userkey.pub"), os.path.join(directory, "authorized_keys"))
        with open(os.path.join(directory, "sshd_config"), "w") as f:
            f.write("HostKey %s/hostkey\nAuthorizedKeysFile %s/authorized_keys\nStrictModes no\nUsePAM no\n"
                    "PasswordAuthentication no\nKbdInteractiveAuthentication no\nPermitRootLogin yes\n"
                    "PidFile none\nLogLevel ERROR\n" % (directory, directory))

    def command(self, remote):
        """The ssh command line (for a shell) that runs remote on the machine."""
        return ("ssh -t -F /dev/null -o 'ProxyCommand=%s -i -e -f %s/sshd_config' -o UserKnownHostsFile=%s/known "
                "-o StrictHostKeyChecking=no -o BatchMode=yes -i %s/userkey %s@bbs %s" % (
                    SSHD, self.dir, self.dir, self.dir, getpass.getuser(), remote))

    def forward(self, local, remote):
        """ssh forwarding the Unix socket remote of the machine to local, as a
        process (ended by the caller); None when the socket did not come."""
        command = self.command("").replace("ssh -t", "ssh -N -o StreamLocalBindUnlink=yes -L %s:%s" % (local, remote))
        process = subprocess.Popen(command, shell=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            wait_until(lambda: os.path.exists(local), timeout=15, what="the forwarded socket")
        except AssertionError:
            stop_group(process)
            return None
        return process

    def works(self, terminal=False):
        """Whether a login runs a command; with terminal, on a terminal of
        its own (an sshd not run as root cannot hand one over)."""
        result = subprocess.run(self.command("echo logged-in").replace("ssh -t", "ssh -tt" if terminal else "ssh -T"),
                                shell=True, stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        return b"logged-in" in result.stdout


def stop_group(process):
    """Ends a process started in a session of its own, with its children."""
    try:
        os.killpg(process.pid, 9)
    except ProcessLookupError:
        pass
    process.wait(TIMEOUT)


class StationOverSsh(TmuxStationCase):
    def login(self):
        if not (os.path.exists(SSHD) and shutil.which("ssh") and shutil.which("ssh-keygen")):
            self.skipTest("no openssh-server and openssh-client")
        if os.geteuid() == 0 and not os.path.isdir("/run/sshd"):
            os.makedirs("/run/sshd", 0o755, exist_ok=True)  # sshd's own directory as root
        keys = tempfile.mkdtemp(prefix="kalvor-ssh-")
        self.addCleanup(shutil.rmtree, keys, True)
        login = SshLogin(keys)
        if not login.works():
            self.skipTest("sshd cannot run here for this user")
        return login

    def test_a_far_machines_node_through_a_forwarded_socket(self):
        login = self.login()
        door = self.start_node(5, first="FAR", last="AWAY")
        caller = door.connect()
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        far = tempfile.mkdtemp(prefix="kalvor-far-")
        self.addCleanup(shutil.rmtree, far, True)
        forward = login.forward(os.path.join(far, "node5.sock"), door.console_path)
        if not forward:
            self.skipTest("sshd does not forward Unix sockets here")
        self.addCleanup(stop_group, forward)
        tmux = self.start_station_over(far)
        tmux.wait_for("Far Away")
        self.page(caller, "from afar")
        tmux.wait_for("RINGING")
        tmux.keys("Enter")
        caller.wait_for("Press Ctrl + R")
        caller.send("far typing")
        tmux.wait_for("far typing")
        tmux.keys("C-]")
        tmux.keys("q")
        tmux.wait_for("kvstation exit 0")

    def test_the_station_runs_in_an_ssh_login(self):
        login = self.login()
        if not login.works(terminal=True):
            self.skipTest("sshd cannot give this user a terminal")

        door = self.start_node(2, first="BOB", last="RAY")
        caller = door.connect()
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        # The login's locale is C: the station draws in ASCII.
        self.tmux = Tmux(self.station, login.command("%s --speaker=log:%s %s" % (
            os.path.join(TOOLS, "kvstation"), self.ring_log, self.station)) + "; echo ssh exit $?; sleep 60",
            {"TERM": "xterm"})
        self.tmux.wait_for("1 node", timeout=15)
        self.page(caller, "over ssh")
        self.tmux.wait_for("RINGING")
        wait_until(lambda: self.rings(), what="the station to ring")
        self.tmux.keys("Enter")
        caller.wait_for("Press Ctrl + R")
        self.tmux.wait_for("(Node 2)")
        caller.send("typed by bob")
        self.tmux.wait_for("typed by bob")
        self.assertTrue(all(ord(c) < 0x80 for c in self.tmux.screen()), self.tmux.screen())
        self.tmux.keys("C-]")
        self.tmux.wait_for("Page reason")
        self.tmux.keys("q")
        self.tmux.wait_for("ssh exit 0")
