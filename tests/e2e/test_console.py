"""The sysop's console: ANSI display files look the same on both screens, the
status pages and hot-keys from the console socket, and the key decoder on
real terminals (tmux, and xterm sequences on a pseudo-terminal)."""
import os
import subprocess
import unittest

import pyte

from door import RATE, Door, NodeCase, door_env, dorinfo, exitinfo, show_ansi_picture, wait_until, TIMEOUT

START = 12.0          # the start-up chime takes five seconds of the door's time
ENTER, ESCAPE, BACKSPACE = 13, 27, 8
F1, F10, ALT_F1 = 0x3B, 0x44, 0x68
ALT_C, ALT_H, ALT_S, ALT_V = 0x2E, 0x23, 0x1F, 0x2F

def put_string(record, offset, text):
    record[offset] = len(text)
    record[offset + 1:offset + 1 + len(text)] = text.encode("cp437")


def caller_record():
    """An EXITINFO.BBS with the fields the status pages show."""
    record = bytearray(exitinfo(security=100, screen_lines=24, fill=bytes(2363)))
    put_string(record, 644, "555-1234")
    put_string(record, 660, "10:15")
    put_string(record, 666, "01-02-24")
    put_string(record, 1128, "05-06-20")
    put_string(record, 628, "555-9876")
    record[697:701] = (321).to_bytes(4, "little")
    put_string(record, 1137, "07-08-90")
    record[709:713] = (2048).to_bytes(4, "little")
    record[701:705] = (7).to_bytes(4, "little")
    record[677] = 0x05
    put_string(record, 6, "Last One")
    record[689:691] = (42).to_bytes(2, "little")
    put_string(record, 507, "Jonny")
    put_string(record, 543, "A comment about John")
    return bytes(record)


class ConsoleSocket(NodeCase):
    def test_display_file_status_pages_and_hot_keys(self):
        node = self.node
        node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
        record = caller_record()
        node.write("EXITINFO.BBS", record)
        node.copy_fixture("ART.ANS")
        node.write("NOTE.ASC", b"Plain note for the caller\r\n")
        self.door = Door(node)
        sysop = self.door.sysop()
        sysop.shift(left=True)      # Left Shift at the start: the line chat
        caller = self.door.connect()
        sysop.wait_for("(F9)=Help", START)
        caller.wait_for("SysOp entering chat mode")
        sysop.shift()

        # Alt-V: the sysop names an ANSI file; both screens show it alike.
        show_ansi_picture(sysop, caller)
        self.assertIn(b"\x1b[1;32m Welcome", caller.raw)   # cut between two blocks
        self.assertEqual(sysop.frame.row(24), "John Smith of Springfield at 38400 BPS" + " " * 31 + "(Node 1)")
        sysop.key(ENTER)

        # A missing file is reported to the sysop alone.
        sysop.ext(ALT_V)
        sysop.wait_for("File to show :")
        sysop.type("gone")
        sysop.key(ENTER)
        sysop.wait_for("Error: gone.ASC not found")

        # Every status page; F10 takes the area away, Alt-F1 shows its setting.
        pages = [
            (2, "Voice#: 555-1234", "Age: "),
            (3, "Uploads: 2048k (7)", "Flags: (A):X-X-----  (B):--------"),
            (4, "Last caller: Last One    Total system calls: ", "(Time "),
            (5, "Msgs posted   : 42", "Handle   : Jonny"),
            (6, "A comment about John", ""),
            (8, "ALT  : (F1)=Toggle auto-zmodem-receive", "SHIFT: (F1)-(F10)"),
            (9, "(V)iew file (S)ecurity", "(F8)=More help (F1)-(F7)=Extra Stats"),
            (1, "John Smith of Springfield at 38400 BPS", "Security: 100"),
        ]
        for page, first, second in pages:
            sysop.ext(F1 + page - 1)
            frame = sysop.wait_for(first)
            self.assertIn(second, frame.row(24) + "\n" + frame.row(25), page)
        sysop.ext(F1 + 6)
        wait_until(lambda: sysop.frame.row(24) == "" and sysop.frame.row(25) == "" and
                   sysop.frame.attr(1, 24) == 0x70, poll=sysop.poll, what="the empty page 7")
        sysop.ext(F10)
        wait_until(lambda: sysop.frame.attr(1, 24) != 0x70, poll=sysop.poll, what="no status area")
        sysop.ext(ALT_F1)
        self.assertEqual(sysop.wait_for("Auto Z-Modem").row(25), "Auto Z-Modem receive (in chat) : ON")
        sysop.ext(F1)
        sysop.wait_for("(F9)=Help")

        # Alt-S: a new level, shown on the status line.
        sysop.ext(ALT_S)
        wait_until(lambda: sysop.frame.row(25) == "Security: 100", poll=sysop.poll, what="the prompt")
        sysop.type("250")
        sysop.key(ENTER)
        sysop.wait_for("Security: 250")

        # Alt-C without Left Shift starts the window chat inside the line chat.
        sysop.ext(ALT_C)
        caller.wait_for("Press Ctrl + R to redraw screen")
        self.assertNotIn(b"Error", caller.raw)  # what came before this has come
        sysop.key(ESCAPE)
        caller.wait_for("Chat mode ended.")

        # Alt-H hangs up: the line drops and the door ends without writing
        # EXITINFO.BBS back.
        sysop.ext(ALT_H)
        caller.wait_closed()
        self.assertEqual(self.door.wait_exit(), 0)
        self.assertEqual(node.read("EXITINFO.BBS"), record)


class RealTerminals(NodeCase):
    def setUp(self):
        super().setUp()
        # A local session for a caller without ANSI: the line chat, where the
        # key reader serves the hot-keys.
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=0, graphics=0))
        self.node.write("EXITINFO.BBS", caller_record())
        self.node.write("NOTE.ASC", b"Plain note for the caller\r\n")

    def test_keys_inside_tmux(self):
        server = "kalvor-e2e-%d" % os.getpid()

        def tmux(*args):
            return subprocess.run(["tmux", "-L", server, *args], check=True, capture_output=True,
                                  text=True, timeout=TIMEOUT).stdout

        def screen():
            return tmux("capture-pane", "-p", "-t", "door")

        def wait_for(text, timeout=TIMEOUT):
            return wait_until(lambda: text in screen(), timeout,
                              what="%r in the tmux pane:\n%s" % (text, screen()))

        command = "KALVOR_CLOCK_RATE=%d ./kalvor --console=tty --speaker=none; echo exit=$? > exit.txt" % RATE
        tmux("new-session", "-d", "-x", "80", "-y", "27", "-s", "door", "-c", self.node.dir, command)
        try:
            wait_for("(F9)=Help", START)
            tmux("send-keys", "-t", "door", "F9")
            wait_for("(V)iew file (S)ecurity")
            tmux("send-keys", "-t", "door", "F2")
            wait_for("Voice#: 555-1234")
            tmux("send-keys", "-t", "door", "M-v")
            wait_for("File to show :")
            tmux("send-keys", "-t", "door", "-l", "note")
            tmux("send-keys", "-t", "door", "Enter")
            wait_for("Plain note for the caller")
            tmux("send-keys", "-t", "door", "Enter")
            tmux("send-keys", "-t", "door", "F10")
            wait_until(lambda: "Voice#" not in screen(), what="the status area to go")
            tmux("send-keys", "-t", "door", "M-h")
            exit_file = self.node.path("exit.txt")
            wait_until(lambda: os.path.exists(exit_file) and os.path.getsize(exit_file) > 0,
                       what="the door to end")
            with open(exit_file) as f:
                self.assertEqual(f.read().strip(), "exit=0")
        finally:
            subprocess.run(["tmux", "-L", server, "kill-server"], capture_output=True, timeout=TIMEOUT)

    def test_xterm_key_sequences_on_a_pseudo_terminal(self):
        import pexpect
        env = door_env(TERM="xterm")
        child = pexpect.spawn(self.node.path("kalvor"), ["--console=tty", "--speaker=none"], cwd=self.node.dir,
                              env=env, dimensions=(27, 80))
        terminal = pyte.Screen(80, 27)
        stream = pyte.ByteStream(terminal)

        def poll(timeout):
            try:
                stream.feed(child.read_nonblocking(65536, timeout))
            except (pexpect.TIMEOUT, pexpect.EOF):
                pass

        def wait_for(text, timeout=TIMEOUT):
            return wait_until(lambda: text in "\n".join(terminal.display), timeout, poll,
                              "%r on the xterm:\n%s" % (text, "\n".join(terminal.display)))
        try:
            wait_for("(F9)=Help", START)
            child.send("\x1bOQ")            # F2
            wait_for("Voice#: 555-1234")
            child.send("\x1b[20~")          # F9
            wait_for("(V)iew file (S)ecurity")
            child.send("\x1bs")             # Alt-S
            wait_for("Security: 100")
            child.send("\x7f\x7f\x7f77\r")  # the sysop's Backspace is 7Fh here
            child.send("\x1b[11~")          # F1
            wait_for("Security: 77")
            child.send("\x1bv")             # Alt-V
            wait_for("File to show :")
            child.send("NOTE\r")
            wait_for("Plain note for the caller")
            row = terminal.cursor.y
            child.send("\r")               # the viewer ends with a line end
            wait_until(lambda: terminal.cursor.y == row + 1, poll=poll, what="the viewer to end")
            child.send("\x1b")              # a lone Escape ends the chat and the door
            child.expect(pexpect.EOF, timeout=TIMEOUT)
        finally:
            child.close(force=True)
        self.assertEqual(child.exitstatus, 0)
        record = self.node.read("EXITINFO.BBS")
        self.assertEqual(int.from_bytes(record[691:693], "little"), 77)


if __name__ == "__main__":
    unittest.main()
