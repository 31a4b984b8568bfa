"""Readers of the message bases the door writes that share no code with it:
Debian's jamnntpd serving a JAM base over NNTP on the loopback, and the
formats' own layouts read here in Python for what no tool shows (the index,
the counters, a *.MSG header)."""

import os
import socket
import struct
import subprocess
import time

from door import HarnessError

JAMNNTPD = "/usr/sbin/jamnntpd"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Nntp:
    """jamnntpd serving one JAM base as the local group SYSOP."""

    def __init__(self, workdir, base):
        if not os.path.exists(JAMNNTPD):
            raise HarnessError("jamnntpd is not installed (scripts/install-deps)")
        files = {"groups": "$SYSOP A 0:0/0 %s\n" % base, "allow": "127.0.0.1 A A\n", "users": ""}
        for name, text in files.items():
            with open(os.path.join(workdir, "nntp." + name), "w") as f:
                f.write(text)
        self.port = free_port()
        self.proc = subprocess.Popen(
            [JAMNNTPD, "-p", str(self.port), "-g", os.path.join(workdir, "nntp.groups"),
             "-a", os.path.join(workdir, "nntp.allow"), "-u", os.path.join(workdir, "nntp.users"),
             "-x", "/etc/jamnntpd.xlat", "-l", os.path.join(workdir, "nntp.log"), "-noecholog"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 5
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", self.port), 5)
                break
            except OSError:
                if time.monotonic() > deadline:
                    self.close()
                    raise HarnessError("jamnntpd did not start")
                time.sleep(0.05)
        self.file = self.sock.makefile("rwb")
        self._line()

    def _line(self):
        return self.file.readline().decode("latin-1").rstrip("\r\n")

    def command(self, text):
        self.file.write(text.encode() + b"\r\n")
        self.file.flush()
        return self._line()

    def _lines(self):
        lines = []
        while True:
            line = self._line()
            if line == ".":
                return lines
            lines.append(line[1:] if line.startswith("..") else line)

    def group(self):
        """(count, first, last) of the group."""
        reply = self.command("GROUP SYSOP").split()
        if reply[0] != "211":
            raise HarnessError("GROUP: " + " ".join(reply))
        return int(reply[1]), int(reply[2]), int(reply[3])

    def overview(self):
        """The subjects and senders of every article, by number."""
        self.group()
        if not self.command("XOVER 1-").startswith("224"):
            return {}
        return {int(f[0]): (f[1], f[2]) for f in (line.split("\t") for line in self._lines())}

    def article(self, number):
        """(headers dict, body lines) of an article."""
        reply = self.command("ARTICLE %d" % number)
        if not reply.startswith("220"):
            raise HarnessError("ARTICLE %d: %s" % (number, reply))
        lines = self._lines()
        blank = lines.index("")
        headers = dict(line.split(": ", 1) for line in lines[:blank] if ": " in line)
        return headers, lines[blank + 1:]

    def close(self):
        try:
            self.command("QUIT")
            self.sock.close()
        except Exception:
            pass
        self.proc.kill()
        self.proc.wait()


def jam_counters(base):
    """The base header's modification counter and active count, the number
    of index records, and whether every index record points at a message
    header with its own number."""
    with open(base + ".jhr", "rb") as f:
        jhr = f.read()
    with open(base + ".jdx", "rb") as f:
        jdx = f.read()
    if jhr[:4] != b"JAM\0" or len(jdx) % 8:
        raise HarnessError("broken JAM base " + base)
    mod_counter, active, _, base_number = struct.unpack_from("<IIII", jhr, 8)
    consistent = True
    for i in range(len(jdx) // 8):
        _, offset = struct.unpack_from("<II", jdx, i * 8)
        consistent &= jhr[offset:offset + 4] == b"JAM\0" and \
            struct.unpack_from("<I", jhr, offset + 48)[0] == base_number + i
    return mod_counter, active, len(jdx) // 8, consistent


def msg_file(path):
    """(from, to, subject, date text, attribute, text) of a *.MSG file."""
    with open(path, "rb") as f:
        data = f.read()

    def field(offset, width):
        return data[offset:offset + width].split(b"\0")[0].decode("cp437")
    attribute = struct.unpack_from("<H", data, 186)[0]
    text = data[190:]
    if not text.endswith(b"\0"):
        raise HarnessError(path + ": the text has no NUL at its end")
    return (field(0, 36), field(36, 36), field(72, 72), field(144, 20), attribute,
            text[:-1].decode("cp437"))
