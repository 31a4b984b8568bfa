"""End-to-end harness: the real door in a temporary node directory, a caller
on a loopback TCP socket (telnet, seen through a pyte screen), the sysop on the
console socket, and the speaker written to a log.

    node = Node()                          # temporary node directory
    node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
    door = Door(node)                      # starts ./kalvor in the node
    caller = door.connect()                # Caller over TCP
    sysop = door.sysop()                   # Sysop on the console socket
    caller.wait_for("v1.00e"); sysop.wait_for("v1.00e")
    caller.close(); door.wait_exit()

Every wait is bounded (TIMEOUT seconds unless given) and fails the test with
what was seen so far. The door's clock runs RATE times as fast as the real one
(KALVOR_CLOCK_RATE), so the start-up signal and the page take a fraction of
their time; timing is checked in the door's own time: its speaker log and its
countdown.
"""

import codecs
import itertools
import os
import pty
import select
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest

import pyte

BIN = os.environ.get("KALVOR_BIN", "")
TOOLS = os.environ.get("KALVOR_TOOLS", "")
SOURCE = os.environ.get("KALVOR_SOURCE", "")

TIMEOUT = 5.0
RATE = 10
ESC = "\x1b"
# What the door sends a telnet caller first to learn whether it speaks UTF-8.
UTF8_PROBE = b"\r\xc3\xa9\x1b[6n\r\x1b[K"


class HarnessError(AssertionError):
    pass


def wait_until(predicate, timeout=TIMEOUT, poll=None, what="condition"):
    """Calls poll() (if given) and predicate() until the predicate holds.
    what names the condition in the failure; a function gives that text when
    the wait fails (what was seen by then)."""
    deadline = time.monotonic() + timeout
    while True:
        if poll:
            poll(0.02)
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            raise HarnessError("timed out waiting for " + (what() if callable(what) else what))
        if not poll:
            time.sleep(0.02)


def arriving(source, timeout, read):
    """The chunks read() takes from source while they are waiting, waiting up
    to timeout for the first; an empty chunk, the last, means the peer closed."""
    ready, _, _ = select.select([source], [], [], timeout)
    while ready:
        try:
            data = read()
        except BlockingIOError:
            return
        except ConnectionResetError:
            data = b""
        yield data
        if not data:
            return
        ready, _, _ = select.select([source], [], [], 0)


def door_env(rate=RATE, **variables):
    """The environment of a door whose clock runs rate times as fast."""
    env = dict(os.environ, KALVOR_CLOCK_RATE=str(rate))
    env.update(variables)
    return env


def vm_rss_kib(pid):
    """The resident memory of a process."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise HarnessError("no VmRSS")


def memory_allowance_kib():
    """What a check of the door's memory growth allows on top of its bound
    when the door runs under ASan (scripts/sanitize sets ASAN_OPTIONS): freed
    memory waits in the quarantine, which with its shadow and the allocator's
    caches takes about twice its size."""
    options = dict(o.split("=", 1) for o in os.environ.get("ASAN_OPTIONS", "").split(":") if "=" in o)
    return int(options.get("quarantine_size_mb", "0")) * 2 * 1024


def cp437(text):
    return text.encode("cp437")


# --- drop files, written as BBS software writes them -------------------------

def dorinfo(first="JOHN", last="SMITH", sysop=("JANE", "DOE"), port="COM1", speed=38400,
            node=1, location="SPRINGFIELD", graphics=1, security=100):
    """The lines of a DORINFO1.DEF."""
    return ["MY BBS", sysop[0], sysop[1], port, "%s BAUD,N,8,1" % speed, str(node),
            first, last, location, str(graphics), str(security), "60"]


def door_sys(name="John Smith", port="COM1:", speed=38400, node=1, location="Springfield",
             security=100, graphics="GR", screen_lines=24, sysop="Jane Doe"):
    """The 52 lines of a DOOR.SYS."""
    lines = ["0"] * 52
    values = {1: port, 2: str(speed), 4: str(node), 10: name, 11: location,
              15: str(security), 20: graphics, 21: str(screen_lines), 35: sysop}
    for number, value in values.items():
        lines[number - 1] = value
    return lines


EXITINFO_SIZE = 2363


def exitinfo(security=100, screen_lines=24, chat_request=0, reason=b"", counter=0, fill=None):
    """An EXITINFO.BBS record; untouched bytes get a recognisable pattern."""
    data = bytearray(fill if fill is not None else bytes((i * 7 + 3) & 0xFF for i in range(EXITINFO_SIZE)))
    data[691:693] = security.to_bytes(2, "little")
    data[723:725] = screen_lines.to_bytes(2, "little")
    data[1303:1305] = counter.to_bytes(2, "little")
    data[1317] = chat_request
    data[2182] = len(reason)
    data[2183:2183 + len(reason)] = reason
    return bytes(data)


# --- the node directory -------------------------------------------------------

class Node:
    """A temporary node directory with the door linked in as ./kalvor, so the
    node is also the program directory (its companion files live here)."""

    def __init__(self):
        if not BIN:
            raise HarnessError("KALVOR_BIN is not set")
        self.dir = tempfile.mkdtemp(prefix="kalvor-e2e-")
        os.symlink(os.path.abspath(BIN), self.path("kalvor"))

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def write_lines(self, name, lines):
        self.write(name, b"".join(cp437(line) + b"\r\n" for line in lines))

    def copy_fixture(self, name):
        """A file of tests/fixtures, as BBS software wrote it."""
        shutil.copy(os.path.join(SOURCE, "tests", "fixtures", name), self.path(name))

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def make_with_tool(self, tool, command, name, text):
        """Writes text to name + ".txt" and turns it into the file name with
        `tool command`; a failing tool fails the test."""
        source = self.path(name + ".txt")
        with open(source, "w") as f:
            f.write(text)
        result = run_tool(tool, command, source, self.path(name))
        if result.returncode != 0:
            raise HarnessError("%s: %s" % (tool, result.stderr.decode(errors="replace")))

    def cleanup(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class NodeCase(unittest.TestCase):
    """A test with a fresh node directory (self.node) and at most one door
    (self.door), both gone after the test."""

    def setUp(self):
        self.node = Node()
        self.door = None

    def tearDown(self):
        if self.door:
            self.door.stop()
        self.node.cleanup()


def run_tool(name, *args, cwd=None):
    """Runs one of the sysop tools of KALVOR_TOOLS, its output captured."""
    return subprocess.run([os.path.join(TOOLS, name), *args], cwd=cwd, capture_output=True,
                          timeout=TIMEOUT)


# --- the door process ---------------------------------------------------------

class Door:
    """The running door: ./kalvor in the node with the console socket, the
    speaker log and (with listen=True) a telnet caller on a loopback port."""

    def __init__(self, node, switches=(), listen=True, env=None, extra=(), program="./kalvor",
                 pass_fds=(), rate=RATE, station=None):
        """program: the door as the BBS names it; a link to it in another
        directory makes that directory the program directory. pass_fds: the
        descriptors the door inherits (a caller's socket). rate: how many
        times as fast as the real one the door's clock runs. station:
        (DIR, node number) for --console=station:DIR instead of a socket in
        the node."""
        self.node = node
        self.rate = rate
        if station:
            self.console_path = os.path.join(station[0], "node%d.sock" % station[1])
            console = "--console=station:" + station[0]
        else:
            self.console_path = node.path("console.sock")
            console = "--console=socket:" + self.console_path
        self.speaker_path = node.path("speaker.log")
        args = [program, *switches, console,
                "--speaker=log:" + self.speaker_path, *extra]
        if listen:
            args.append("--link=listen:127.0.0.1:0")
        full_env = door_env(rate, **(env or {}))
        self.stderr_lines = []
        self._port = None
        self._clients = []  # callers and sysop clients, closed by stop()
        self.proc = subprocess.Popen(args, cwd=node.dir, env=full_env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     pass_fds=pass_fds)
        self._reader = threading.Thread(target=self._read_stderr, daemon=True)
        self._reader.start()

    def _read_stderr(self):
        for raw in self.proc.stderr:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            self.stderr_lines.append(line)
            if line.startswith("kalvor: listening on "):
                self._port = int(line.rsplit(":", 1)[1])

    def port(self, timeout=TIMEOUT):
        return wait_until(lambda: self._port, timeout,
                          what=lambda: "the door to listen (stderr: %r)" % self.stderr_lines)

    def connect(self, timeout=TIMEOUT, utf8=False):
        return self._keep(Caller(self.port(timeout), utf8=utf8))

    def connect_telnet(self, timeout=TIMEOUT):
        """The caller through the real telnet client."""
        return self._keep(TelnetCaller(self.port(timeout)))

    def sysop(self, timeout=TIMEOUT):
        return self._keep(Sysop(self.console_path, timeout))

    def watcher(self, timeout=TIMEOUT):
        """A client that watches the node: its state lines, no keyboard."""
        watcher = self._keep(Sysop(self.console_path, timeout))
        watcher.send_line("watch")
        return watcher

    def _keep(self, client):
        self._clients.append(client)
        return client

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=TIMEOUT):
        """The door's exit code once it ended. What its clients are sent
        meanwhile is taken in: a console client that reads nothing would keep
        the door waiting to hand over its last frame."""
        def ended():
            for client in self._clients:
                client.poll(0)
            return self.proc.poll() is not None
        wait_until(ended, timeout, what="the door to end within %.1f s" % timeout)
        self._reader.join(TIMEOUT)  # all it said on stderr is in stderr_lines
        return self.proc.returncode

    def speaker_events(self):
        """(milliseconds, hertz) for each tone change; hertz 0 is silence."""
        try:
            with open(self.speaker_path) as f:
                return [tuple(int(v) for v in line.split()) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def stop(self):
        for client in self._clients:
            client.close()
        if self.running():
            self.proc.kill()
        self.proc.wait(TIMEOUT)
        self._reader.join(TIMEOUT)
        self.proc.stderr.close()


# --- the caller ---------------------------------------------------------------

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
BINARY, ECHO, SGA = 0, 1, 3


class TelnetDecoder:
    """Splits a telnet stream into data and negotiations, answering them as a
    plain client that accepts binary, echo and suppress-go-ahead."""

    def __init__(self):
        self.state = "data"
        self.command = 0
        self.answered = set()

    def feed(self, data):
        """Returns (data bytes, answer bytes)."""
        out, answer = bytearray(), bytearray()
        for b in data:
            if self.state == "data":
                if b == IAC:
                    self.state = "iac"
                else:
                    out.append(b)
            elif self.state == "iac":
                if b == IAC:
                    out.append(IAC)
                    self.state = "data"
                elif b in (DO, DONT, WILL, WONT):
                    self.command, self.state = b, "option"
                elif b == SB:
                    self.state = "sb"
                else:
                    self.state = "data"
            elif self.state == "option":
                answer += self._answer(self.command, b)
                self.state = "data"
            elif self.state == "sb":
                if b == IAC:
                    self.state = "sb-iac"
            elif self.state == "sb-iac":
                self.state = "data" if b == SE else "sb"
        return bytes(out), bytes(answer)

    def _answer(self, command, option):
        if (command, option) in self.answered:
            return b""
        self.answered.add((command, option))
        agree = option in (BINARY, ECHO, SGA)
        if command == DO:
            return bytes((IAC, WILL if agree else WONT, option))
        if command == WILL:
            return bytes((IAC, DO if agree else DONT, option))
        return b""


class Terminal:
    """The caller's 80x25 screen (pyte) and the raw bytes received: a BBS
    terminal (code page 437, a form feed clears) or, with utf8, a UTF-8
    terminal. Its answers (a cursor position report) go to answer()."""

    def __init__(self, columns=80, rows=25, utf8=False):
        self.screen = pyte.Screen(columns, rows)
        self.screen.write_process_input = self.answer
        self.stream = pyte.Stream(self.screen)
        self.raw = bytearray()
        self.utf8 = utf8
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")

    def answer(self, text):
        pass

    def encode(self, text):
        return text.encode("utf-8") if self.utf8 else cp437(text)

    def feed(self, data):
        self.raw += data
        if self.utf8:
            self.stream.feed(self.decoder.decode(data))
        else:
            # A BBS terminal clears its screen on a form feed.
            self.stream.feed(data.decode("cp437").replace("\x0c", ESC + "[2J" + ESC + "[H"))

    def rows(self):
        return [line.rstrip() for line in self.screen.display]

    def text(self):
        return "\n".join(self.rows())


class Caller(Terminal):
    """A telnet caller on a loopback TCP connection."""

    def __init__(self, port, timeout=TIMEOUT, utf8=False):
        super().__init__(utf8=utf8)
        self.sock = socket.create_connection(("127.0.0.1", port), timeout)
        self.sock.setblocking(False)
        self.telnet = TelnetDecoder()
        self.closed = False

    def poll(self, timeout=0.0):
        """Takes in what has arrived (waiting up to timeout for the first byte)."""
        if self.closed:
            return
        for data in arriving(self.sock, timeout, lambda: self.sock.recv(65536)):
            if not data:
                self.closed = True
                break
            text, answer = self.telnet.feed(data)
            if answer:
                self.sock.sendall(answer)
            self.feed(text)

    def answer(self, text):
        self.send(text)

    def send(self, data):
        if isinstance(data, str):
            data = self.encode(data)
        self.sock.sendall(data.replace(b"\xff", b"\xff\xff"))

    def wait_for(self, text, timeout=TIMEOUT):
        return wait_until(lambda: text in self.text(), timeout, self.poll,
                          lambda: "%r on the caller's screen:\n%s" % (text, self.text()))

    def wait_for_raw(self, data, timeout=TIMEOUT):
        return wait_until(lambda: data in self.raw, timeout, self.poll,
                          lambda: "%r in the caller's bytes: %r" % (data, bytes(self.raw[-200:])))

    def wait_closed(self, timeout=TIMEOUT):
        return wait_until(lambda: self.closed, timeout, self.poll, "the door to close the line")

    def close(self):
        self.sock.close()
        self.closed = True


class TelnetCaller(Terminal):
    """The real telnet client in a pseudo-terminal: what it writes to its
    terminal is fed to the screen (after its own connection messages)."""

    def __init__(self, port, timeout=TIMEOUT):
        super().__init__()
        telnet = shutil.which("telnet")
        if not telnet:
            raise HarnessError("no telnet client installed")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execv(telnet, [telnet, "-8", "127.0.0.1", str(port)])
        self.closed = False

    def poll(self, timeout=0.0):
        if self.closed:
            return
        for data in arriving(self.fd, timeout, self._read):
            if not data:
                self.closed = True
                break
            self.feed(data)

    def _read(self):
        try:
            return os.read(self.fd, 65536)
        except OSError:   # the pty is gone once telnet ended
            return b""

    def answer(self, text):
        self.send(text)

    def send(self, data):
        os.write(self.fd, self.encode(data) if isinstance(data, str) else data)

    def wait_for(self, text, timeout=TIMEOUT):
        return wait_until(lambda: text in self.text(), timeout, self.poll,
                          lambda: "%r on the telnet screen:\n%s" % (text, self.text()))

    def close(self):
        if self.pid is None:
            return
        if not self.closed:
            os.close(self.fd)
            self.closed = True
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        self.pid = None


# pyte's colour names in PC colour numbers.
PC_COLOUR = {"black": 0, "blue": 1, "green": 2, "cyan": 3, "red": 4, "magenta": 5,
             "brown": 6, "white": 7}


def cell_differences(terminal, frame, rows):
    """Cells of the first rows that differ in character or colour between the
    caller's terminal and the sysop's screen."""
    differences = []
    cursor = terminal.screen.cursor
    if (cursor.x + 1, cursor.y + 1) != frame.cursor:
        differences.append("cursor caller %r sysop %r" % ((cursor.x + 1, cursor.y + 1), frame.cursor))
    for row in range(rows):
        for column in range(80):
            cell = terminal.screen.buffer[row][column]
            caller = (cell.data,
                      PC_COLOUR.get(cell.fg, 7) + (8 if cell.bold else 0),
                      PC_COLOUR.get(cell.bg, 0), getattr(cell, "blink", False))
            attr = frame.attrs[row][column]
            sysop = (bytes([frame.chars[row][column]]).decode("cp437"), attr & 0x0F,
                     attr >> 4 & 7, bool(attr & 0x80))
            if caller != sysop:
                differences.append("%d,%d caller %r sysop %r" % (column + 1, row + 1, caller, sysop))
    return differences


def show_ansi_picture(sysop, caller):
    """Alt-V at the console: the sysop shows ART.ANS of the fixtures (copied
    into the node) to the caller; returns once both screens show it alike."""
    sysop.ext(0x2F)
    sysop.wait_for("File to show :")
    caller.wait_for("The SysOp wants to show you something")
    sysop.type("art.ans")
    sysop.key(13)
    caller.wait_for("The end")
    sysop.wait_for("The end")

    def both_alike():
        caller.poll()
        sysop.poll()
        return not cell_differences(caller, sysop.frame, 23)
    wait_until(both_alike, what=lambda: "both screens alike: %r" % cell_differences(caller, sysop.frame, 23))


# --- a real terminal ---------------------------------------------------------

class Tmux:
    """A tmux server of its own with one window, "door"."""
    started = itertools.count()

    def __init__(self, cwd, command, env):
        # A new name each time: a server just killed may still hold the old one.
        self.server = "kalvor-e2e-shell-%d-%d" % (os.getpid(), next(Tmux.started))
        exports = " ".join("%s='%s'" % item for item in env.items())
        self.run("new-session", "-d", "-x", "80", "-y", "27", "-s", "door", "-c", cwd,
                 "env %s %s" % (exports, command))

    def run(self, *args):
        return subprocess.run(["tmux", "-L", self.server, *args], check=True, capture_output=True,
                              encoding="utf-8", errors="replace", timeout=TIMEOUT).stdout

    def screen(self):
        return self.run("capture-pane", "-p", "-t", "door")

    def wait_for(self, text, timeout=TIMEOUT):
        return wait_until(lambda: text in self.screen(), timeout,
                          what="%r in the tmux pane:\n%s" % (text, self.screen()))

    def keys(self, *keys):
        self.run("send-keys", "-t", "door", *keys)

    def type(self, text):
        self.run("send-keys", "-t", "door", "-l", text)
        self.keys("Enter")

    def close(self):
        subprocess.run(["tmux", "-L", self.server, "kill-server"], capture_output=True, timeout=TIMEOUT)



# --- the sysop ----------------------------------------------------------------

class Frame:
    """One screen frame of the console socket: characters and attributes."""

    def __init__(self, columns, rows, cursor_column, cursor_row, lines):
        self.columns, self.rows = columns, rows
        self.cursor = (cursor_column, cursor_row)
        self.chars = []
        self.attrs = []
        for line in lines:
            cells = [int(line[i:i + 4], 16) for i in range(0, columns * 4, 4)]
            self.chars.append(bytes(c >> 8 for c in cells))
            self.attrs.append(bytes(c & 0xFF for c in cells))

    def updated(self, cursor, runs):
        """A copy with the cursor moved and each run "<row> <column> <cells>"
        of changed cells put in."""
        frame = Frame(self.columns, self.rows, cursor[0], cursor[1], [])
        frame.chars = [bytearray(row) for row in self.chars]
        frame.attrs = [bytearray(row) for row in self.attrs]
        for run in runs:
            row, column, cells = run.split(" ")
            row, column = int(row), int(column)
            for i in range(0, len(cells), 4):
                value = int(cells[i:i + 4], 16)
                frame.chars[row - 1][column - 1 + i // 4] = value >> 8
                frame.attrs[row - 1][column - 1 + i // 4] = value & 0xFF
        frame.chars = [bytes(row) for row in frame.chars]
        frame.attrs = [bytes(row) for row in frame.attrs]
        return frame

    def row(self, n):
        """Row n (1-based) as text, trailing blanks cut."""
        return self.chars[n - 1].decode("cp437").rstrip()

    def attr(self, column, row):
        return self.attrs[row - 1][column - 1]

    def text(self):
        return "\n".join(self.row(n) for n in range(1, self.rows + 1))


class Sysop:
    """The sysop's client on the console socket."""

    def __init__(self, path, timeout=TIMEOUT):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.sock.connect(path)
                break
            except (FileNotFoundError, ConnectionRefusedError):
                if time.monotonic() > deadline:
                    raise HarnessError("no console socket at " + path)
                time.sleep(0.02)
        self.sock.setblocking(False)
        self.buffer = b""
        self.frames = []  # every frame received, in order
        self.bye = False
        self.closed = False
        self.passthrough = False  # a program of the door has this terminal
        self.program_output = b""  # what the program wrote to it
        self.states = []  # each state line of a watcher, as a dict

    def poll(self, timeout=0.0):
        if self.closed:
            return
        for data in arriving(self.sock, timeout, lambda: self.sock.recv(1 << 20)):
            if not data:
                self.closed = True
                break
            self.buffer += data
        self._parse()

    def _parse(self):
        while True:
            end = self.buffer.find(b"\n")
            if end < 0:
                return
            head = self.buffer[:end].decode("utf-8", "replace")
            if head.startswith("state "):
                self.states.append(dict(field.split("=", 1) for field in head[6:].split("\t") if "=" in field))
                self.buffer = self.buffer[end + 1:]
                continue
            if head == "bye":
                self.bye = True
                self.buffer = self.buffer[end + 1:]
                continue
            if head in ("passthrough on", "passthrough off") or head.startswith("out "):
                if head.startswith("out "):
                    self.program_output += bytes.fromhex(head[4:])
                else:
                    self.passthrough = head.endswith("on")
                self.buffer = self.buffer[end + 1:]
                continue
            parts = head.split()
            if parts and parts[0] == "update":
                if not self._update(end, parts):
                    return
                continue
            if len(parts) != 5 or parts[0] != "screen":
                raise HarnessError("bad frame header %r" % head)
            columns, rows, cursor_column, cursor_row = (int(p) for p in parts[1:])
            size = end + 1 + rows * (columns * 4 + 1)
            if len(self.buffer) < size:
                return
            lines = self.buffer[end + 1:size].decode("ascii").split("\n")[:rows]
            self.frames.append(Frame(columns, rows, cursor_column, cursor_row, lines))
            self.buffer = self.buffer[size:]

    def _update(self, end, parts):
        """An update of the latest frame: the cursor and runs of changed
        cells; False until all of its lines have arrived."""
        if len(parts) != 4 or not self.frames:
            raise HarnessError("bad update header %r" % " ".join(parts))
        cursor_column, cursor_row, count = (int(p) for p in parts[1:])
        lines = self.buffer[end + 1:].split(b"\n")
        if len(lines) <= count:
            return False
        frame = self.frames[-1].updated((cursor_column, cursor_row),
                                        [line.decode("ascii") for line in lines[:count]])
        self.frames.append(frame)
        self.buffer = b"\n".join(lines[count:])
        return True

    @property
    def frame(self):
        """The latest frame, or None before the first."""
        return self.frames[-1] if self.frames else None

    def text(self):
        return self.frame.text() if self.frame else ""

    def _send(self, line):
        self.sock.sendall(line.encode("utf-8") + b"\n")

    send_line = _send

    @property
    def state(self):
        """The latest state line, or an empty dict before the first."""
        return self.states[-1] if self.states else {}

    def wait_state(self, timeout=TIMEOUT, **fields):
        """The first state from the latest one on with all the fields."""
        start = max(len(self.states) - 1, 0)

        def found():
            for state in self.states[start:]:
                if all(state.get(k) == str(v) for k, v in fields.items()):
                    return state
            return None
        return wait_until(found, timeout, self.poll, lambda: "state %r; seen %r" % (fields, self.states[-5:]))

    def key(self, n):
        self._send("key %d" % n)

    def ext(self, scan):
        self._send("ext %d" % scan)

    def type(self, text):
        self._send("text " + text)

    def type_for_program(self, data):
        """Bytes typed into the program's terminal during a passthrough."""
        self._send("in " + data.hex())

    def wait_for_program(self, data, timeout=TIMEOUT):
        return wait_until(lambda: data in self.program_output, timeout, self.poll,
                          "%r from the program: %r" % (data, self.program_output[-300:]))

    def shift(self, left=False, right=False, scroll=False):
        self._send("shift %d %d %d" % (int(left), int(right), int(scroll)))

    def wait_for(self, text, timeout=TIMEOUT):
        """The first frame, from the latest one on, that shows the text."""
        start = max(len(self.frames) - 1, 0)

        def found():
            for frame in self.frames[start:]:
                if text in frame.text():
                    return frame
            return None
        return wait_until(found, timeout, self.poll,
                          lambda: "%r on the sysop's screen:\n%s" % (text, self.text()))

    def wait_bye(self, timeout=TIMEOUT):
        return wait_until(lambda: self.bye or self.closed, timeout, self.poll, "the console's bye")

    def close(self):
        self.sock.close()
        self.closed = True
