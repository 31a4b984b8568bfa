"""The caller's side of a file transfer, as a BBS terminal does it: lrzsz's
sz or rz runs with the caller's connection as its line, and this relay does
the telnet escaping (0xFF doubled out, undoubled in, negotiation answered)
that lrzsz knows nothing of. Also files of nasty bytes to send."""

import os
import random
import select
import socket
import subprocess
import time

from door import Caller, HarnessError, IAC, SB, SE, DO, DONT, WILL, WONT

CHUNK = 65536


class FastTelnet:
    """Telnet data from a stream, quick where no IAC is: the 10 MB files go
    through it. Negotiation is answered by the caller's own decoder."""

    def __init__(self, decoder):
        self.decoder = decoder   # the caller's TelnetDecoder, for its answers
        self.pending = b""       # an IAC sequence cut at the end of a chunk

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        out, answer = bytearray(), bytearray()
        at = 0
        while True:
            iac = data.find(b"\xff", at)
            if iac < 0:
                out += data[at:]
                return bytes(out), bytes(answer)
            out += data[at:iac]
            if iac + 1 >= len(data):
                self.pending = data[iac:]
                return bytes(out), bytes(answer)
            verb = data[iac + 1]
            if verb == IAC:
                out.append(IAC)
                at = iac + 2
            elif verb in (DO, DONT, WILL, WONT):
                if iac + 2 >= len(data):
                    self.pending = data[iac:]
                    return bytes(out), bytes(answer)
                answer += self.decoder._answer(verb, data[iac + 2])
                at = iac + 3
            elif verb == SB:
                end = data.find(bytes((IAC, SE)), iac + 2)
                if end < 0:
                    self.pending = data[iac:]
                    return bytes(out), bytes(answer)
                at = end + 2
            else:
                at = iac + 2


class RawCaller(Caller):
    """A caller on a raw link: bytes as they are, no telnet."""

    def __init__(self, port):
        super().__init__(port)

        class Plain:
            def feed(self, data):
                return data, b""
        self.telnet = Plain()

    def send(self, data):
        self.sock.sendall(data.encode("cp437") if isinstance(data, str) else data)


def transfer(caller, args, cwd, telnet=True, timeout=60.0, progress=None, give_up=None):
    """Runs args (sz or rz) in cwd over the caller's connection until it ends;
    gives its exit code. progress(bytes_from_door, bytes_to_door) may return
    "close" or "reset" to drop the line as a caller hanging up does; then
    None. After
    give_up seconds the program is stopped, the line kept, and None given.
    What the door sent before is taken in first, as the caller's terminal
    shows it before the caller starts the program: sz takes a stray "C" for
    a YMODEM receiver."""
    settle(caller)
    proc = subprocess.Popen(args, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    sock = caller.sock
    sock.setblocking(False)
    os.set_blocking(proc.stdin.fileno(), False)
    os.set_blocking(proc.stdout.fileno(), False)
    decoder = FastTelnet(caller.telnet) if telnet else None
    to_door, to_program = bytearray(), bytearray()
    received = sent = 0
    started = time.monotonic()
    deadline = started + timeout
    program_out = proc.stdout.fileno()
    try:
        while True:
            if give_up is not None and time.monotonic() > started + give_up:
                return None
            if time.monotonic() > deadline:
                raise HarnessError("%s did not end in %.0f s" % (args[0], timeout))
            readers = [sock] if len(to_program) < 4 * CHUNK else []
            if program_out is not None and len(to_door) < 4 * CHUNK:
                readers.append(program_out)
            writers = ([sock] if to_door else []) + ([proc.stdin] if to_program else [])
            if program_out is None and not to_door and proc.poll() is not None:
                return proc.returncode
            r, w, _ = select.select(readers, writers, [], 0.1)
            if sock in r:
                try:
                    data = sock.recv(CHUNK)
                except (BlockingIOError, InterruptedError):
                    data = None
                if data == b"":
                    caller.closed = True
                    proc.kill()
                    proc.wait()
                    return proc.returncode
                if data:
                    received += len(data)
                    if decoder:
                        data, answer = decoder.feed(data)
                        to_door += answer
                    to_program += data
            if program_out in r:
                data = os.read(program_out, CHUNK)
                if not data:
                    program_out = None
                else:
                    to_door += data.replace(b"\xff", b"\xff\xff") if telnet else data
            if to_door and sock in w:
                try:
                    taken = sock.send(to_door)
                    del to_door[:taken]
                    sent += taken
                except BlockingIOError:
                    pass
            drop = progress(received, sent) if progress else None
            if drop:
                hang_up(caller, drop)
                return None
            if to_program and proc.stdin in w:
                try:
                    written = os.write(proc.stdin.fileno(), to_program)
                    del to_program[:written]
                except BlockingIOError:
                    pass
                except BrokenPipeError:
                    to_program.clear()
    finally:
        if proc.poll() is None:
            proc.kill()
        proc.wait()
        for f in (proc.stdin, proc.stdout):
            try:
                f.close()
            except OSError:
                pass


def settle(caller, quiet=0.3):
    """Takes in the door's output until it has been quiet for a while."""
    while True:
        before = len(caller.raw)
        caller.poll(quiet)
        if len(caller.raw) == before:
            return


def hang_up(caller, how):
    """Drops the caller's line: "close" as a hang-up, "reset" as a line that
    breaks (a TCP reset)."""
    if how == "reset":
        caller.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
    caller.close()


def nasty_bytes(size, seed=7):
    """Random bytes with long runs of what lines and protocols treat
    specially: IAC, CR, LF, NUL, CAN, XON, XOFF, CR NUL, CR LF."""
    rng = random.Random(seed)
    specials = [b"\xff", b"\r", b"\n", b"\x00", b"\x18", b"\x11", b"\x13", b"\r\x00", b"\r\n",
                b"\xff\xfd\x00"]
    out = bytearray()
    while len(out) < size:
        if rng.random() < 0.3:
            out += rng.choice(specials) * rng.randint(1, 5000)
        else:
            out += rng.randbytes(rng.randint(1, 20000))
    return bytes(out[:size])
