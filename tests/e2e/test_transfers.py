"""File transfers with real Zmodem (lrzsz on both sides) through the door's
relay of the protocol program's socket: sending and receiving on telnet and raw links, the
automatic receive from the chats, and a caller lost in the middle."""
import os

from door import Door, NodeCase, dorinfo, wait_until
from zmodem import RawCaller, nasty_bytes, transfer

ESCAPE, ENTER = 27, 13
ALT_T, ALT_G, ALT_H, ALT_F1 = 0x14, 0x22, 0x23, 0x68
HINT = "Press Ctrl + R"
BIG = 10 * 1024 * 1024
FILES = {"empty.bin": b"", "one.bin": b"\xff", "big.bin": nasty_bytes(BIG)}


class TransferCase(NodeCase):
    def setUp(self):
        super().setUp()
        self.download = self.node.path("download")
        self.outbox = self.node.path("out")
        self.caller_dir = self.node.path("caller")
        for d in (self.download, self.outbox, self.caller_dir):
            os.mkdir(d)
        self.node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG",
                                 "logPath = DOOR.LOG\nlogStyle = 4\nsendCommand = sz %F\n"
                                 "receiveCommand = rz -R -p\nreceiveDir = download\n")

    def start(self, telnet=True, graphics=1, switches=(), extra=()):
        if self.door:  # one a failed subtest left running
            self.door.stop()
        self.telnet = telnet
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400, graphics=graphics))
        link = "--link=listen:127.0.0.1:0" + ("" if telnet else ",raw")
        self.door = Door(self.node, switches=switches, listen=False, extra=(link, *extra))
        self.sysop = self.door.sysop()
        self.caller = self.door.connect() if telnet else self.door._keep(RawCaller(self.door.port()))
        self.caller.wait_for(HINT if graphics else "Hi John!")
        return self.caller, self.sysop

    def put(self, directory, files):
        for name, data in files.items():
            with open(os.path.join(directory, name), "wb") as f:
                f.write(data)

    def assert_arrived(self, directory, files):
        """An upload is moved into the download directory as the door's
        receiver ends, a moment after the caller's sender."""
        def arrived(name, data):
            try:
                with open(os.path.join(directory, name), "rb") as f:
                    return f.read() == data
            except FileNotFoundError:
                return False
        for name, data in files.items():
            wait_until(lambda: arrived(name, data), what="%s arrived whole" % name)

    def wait_receive_done(self):
        """The door's receiver has ended: its private directory is gone."""
        wait_until(lambda: not any(n.startswith(".kvrecv-") for n in os.listdir(self.download)),
                   what="the receive to end")

    def log(self):
        try:
            return self.node.read("DOOR.LOG")
        except FileNotFoundError:
            return b""

    def sysop_sends(self, names):
        self.sysop.ext(ALT_T)
        self.sysop.wait_for("File(s) to send :")
        self.sysop.type(" ".join("out/" + n for n in names))
        self.sysop.key(ENTER)
        self.caller.wait_for_raw(b"going to send you a file")

    def sysop_receives(self):
        self.sysop.ext(ALT_G)
        self.sysop.wait_for("Directory : download")
        self.sysop.key(ENTER)
        # As a terminal does: the upload starts once the door's receiver
        # has said it is ready (its ZRINIT).
        self.caller.wait_for_raw(b"waiting for you to send a file")
        self.caller.wait_for_raw(b"**\x18B01")

    def end(self):
        self.sysop.key(ESCAPE)
        self.assertEqual(self.door.wait_exit(), 0)


class BothWays(TransferCase):
    def test_files_arrive_byte_identical_both_ways_on_telnet_and_raw_links(self):
        for telnet in (True, False):
            with self.subTest(telnet=telnet):
                caller, sysop = self.start(telnet)
                self.put(self.outbox, FILES)
                self.sysop_sends(FILES)
                self.assertEqual(transfer(caller, ["rz", "-q"], self.caller_dir, telnet), 0)
                self.assert_arrived(self.caller_dir, FILES)

                self.sysop_receives()
                self.assertEqual(transfer(caller, ["sz", "-q", *FILES], self.caller_dir, telnet), 0)
                self.assert_arrived(self.download, FILES)
                sysop.wait_for(HINT)  # the chat is back
                self.end()
                self.door.stop()
                for d in (self.download, self.caller_dir):
                    for name in os.listdir(d):
                        os.remove(os.path.join(d, name))



class AutomaticReceive(TransferCase):
    def test_an_upload_in_either_chat_is_received_only_with_alt_f1_on(self):
        upload = {"up.bin": nasty_bytes(200000, seed=3)}
        self.put(self.caller_dir, upload)
        for graphics in (1, 0):
            for automatic in (True, False):
                with self.subTest(window_chat=bool(graphics), automatic=automatic):
                    caller, sysop = self.start(graphics=graphics)
                    if automatic:
                        sysop.ext(ALT_F1)
                        sysop.wait_for("ON")
                    code = transfer(caller, ["sz", "-q", "up.bin"], self.caller_dir,
                                    give_up=None if automatic else 2.5)
                    if automatic:
                        self.assertEqual(code, 0)
                        self.assert_arrived(self.download, upload)
                        if graphics:
                            sysop.wait_for(HINT)  # the chat screen is drawn again
                            caller.wait_for(HINT)
                        caller.send("back")
                        sysop.wait_for("back")
                        os.remove(os.path.join(self.download, "up.bin"))
                    else:
                        self.assertIsNone(code)
                        self.assertEqual(os.listdir(self.download), [])
                        self.assertTrue(self.door.running())
                    self.end()
                    self.door.stop()


class Restricted(TransferCase):
    def test_a_caller_cannot_write_outside_the_download_directory_or_overwrite(self):
        caller, sysop = self.start()
        self.put(self.download, {"kept.txt": b"the sysop's"})
        self.put(self.caller_dir, {"kept.txt": b"the caller's", "evil.txt": b"the caller's"})
        self.put(self.node.dir, {"evil.txt": b"outside"})  # ../evil.txt seen from download
        sub = os.path.join(self.caller_dir, "sub")
        os.mkdir(sub)
        self.sysop_receives()
        # -f sends the names as given, "../" and all; rz refuses them and
        # ends, and the sender gives up in the end.
        transfer(caller, ["sz", "-q", "-f", "../kept.txt", "../evil.txt"], sub, give_up=5)
        self.wait_receive_done()
        self.assertEqual(self.node.read("download/kept.txt"), b"the sysop's")
        self.assertEqual(self.node.read("evil.txt"), b"outside")
        for name in os.listdir(self.download):
            self.assertIn(name, ("kept.txt", "evil.txt"))
        sysop.wait_for(HINT)
        self.end()


class UploadsStayInTheDownloadDirectory(TransferCase):
    """Whatever names the caller's sender gives and whatever links sit in
    the download directory, an upload lands there or nowhere."""

    def receive(self, names, cwd=None, give_up=4):
        self.sysop_receives()
        transfer(self.caller, ["sz", "-q", "-f", *names], cwd or self.caller_dir, give_up=give_up)
        self.wait_receive_done()

    def test_names_and_links_do_not_lead_an_upload_out(self):
        self.caller, self.sysop = self.start()
        outside = self.node.path("outside")
        os.mkdir(outside)
        self.put(self.download, {"kept.txt": b"the sysop's"})
        os.symlink(os.path.join(outside, "planted"), os.path.join(self.download, "dangling"))
        os.symlink(outside, os.path.join(self.download, "linkdir"))
        os.mkdir(os.path.join(self.caller_dir, "linkdir"))
        long_path = os.path.join("d" * 100, "e" * 100, "f" * 98)  # 300 bytes
        os.makedirs(os.path.join(self.caller_dir, os.path.dirname(long_path)))
        self.put(self.caller_dir, {"up.bin": nasty_bytes(50000, seed=9), "kept.txt": b"the caller's",
                                   "dangling": b"the caller's", "linkdir/x.txt": b"the caller's",
                                   long_path: b"the caller's", "evil.txt": b"the caller's"})
        self.put(self.node.dir, {"evil.txt": b"outside"})
        sub = os.path.join(self.caller_dir, "sub")
        os.mkdir(sub)
        cases = [(["up.bin"], None), (["kept.txt"], None), (["dangling"], None), (["linkdir/x.txt"], None),
                 ([long_path], None), (["../evil.txt"], sub),
                 ([os.path.join(self.caller_dir, "evil.txt")], None)]  # an absolute name
        for names, cwd in cases:
            with self.subTest(names=names):
                self.receive(names, cwd)
        self.assertEqual(os.listdir(outside), [])
        self.assertEqual(self.node.read("evil.txt"), b"outside")
        self.assertEqual(self.node.read("download/kept.txt"), b"the sysop's")
        self.assertEqual(self.node.read("download/up.bin"), nasty_bytes(50000, seed=9))
        self.assertTrue(os.path.islink(os.path.join(self.download, "dangling")))
        self.assertTrue(os.path.islink(os.path.join(self.download, "linkdir")))
        for name in os.listdir(self.download):  # no private directory is left behind
            self.assertIn(name, ("kept.txt", "up.bin", "dangling", "linkdir", "d" * 100, "evil.txt"))
        self.assertIn(b"Upload not kept (the name is taken): dangling", self.log())
        self.end()

    def test_a_download_directory_that_is_a_link_is_refused(self):
        outside = self.node.path("outside")
        os.mkdir(outside)
        os.symlink(outside, self.node.path("dl"))
        caller, sysop = self.start()
        sysop.ext(ALT_G)
        sysop.wait_for("Directory : download")
        for _ in "download":
            sysop.key(8)
        sysop.type("dl")
        sysop.key(ENTER)
        wait_until(lambda: b"Cannot receive into dl: a symbolic link" in self.log(), what="the log line")
        caller.send("still here")
        sysop.wait_for("still here")
        self.assertEqual(os.listdir(outside), [])
        self.end()


class BadDownloadDirectory(TransferCase):
    def test_a_missing_download_directory_skips_the_receive_and_the_door_goes_on(self):
        self.node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG",
                                 "logPath = DOOR.LOG\nlogStyle = 4\nreceiveCommand = rz -R -p\n"
                                 "receiveDir = nowhere\n")
        caller, sysop = self.start()
        sysop.ext(ALT_G)
        sysop.wait_for("Directory : nowhere")
        sysop.key(ENTER)
        wait_until(lambda: b"Cannot receive into nowhere" in self.log(), what="the log line")
        caller.send("still here")
        sysop.wait_for("still here")
        self.end()


class LostCarrier(TransferCase):
    def test_a_caller_lost_mid_transfer_ends_door_and_protocol_at_once(self):
        self.put(self.outbox, {"big.bin": FILES["big.bin"]})
        self.put(self.caller_dir, {"up.bin": FILES["big.bin"]})
        for direction in ("download", "upload"):
            for how in ("close", "reset"):
                with self.subTest(direction=direction, how=how):
                    caller, sysop = self.start()
                    if direction == "download":
                        self.sysop_sends(["big.bin"])
                        args = ["rz", "-q", "-y"]
                    else:
                        self.sysop_receives()
                        args = ["sz", "-q", "up.bin"]

                    def progress(received, sent):
                        return how if max(received, sent) > (1 << 20) else None
                    self.assertIsNone(transfer(caller, args, self.caller_dir, progress=progress))
                    self.assertEqual(self.door.wait_exit(timeout=3), 0)
                    self.assertEqual(protocol_programs_in(self.node.dir), [])
                    self.assertFalse(os.path.exists(self.node.path("KALVOR.USE")))
                    self.door.stop()
                    for name in os.listdir(self.download):
                        os.remove(os.path.join(self.download, name))


class SysopDuringATransfer(TransferCase):
    """The console is served while a protocol program runs: a caller who
    starts an upload and goes silent does not hold the node."""

    def test_alt_h_hangs_up_the_program_and_then_the_caller(self):
        caller, sysop = self.start()
        self.sysop_receives()  # and the caller sends nothing
        sysop.ext(ALT_H)
        self.assertEqual(self.door.wait_exit(timeout=3), 0)
        caller.wait_closed()
        self.assertEqual(protocol_programs_in(self.node.dir), [])
        self.assertIn(b"SysOp hung-up user", self.log())

    def test_other_keys_wait_for_the_end_of_the_program(self):
        self.put(self.caller_dir, {"up.bin": nasty_bytes(100000, seed=5)})
        caller, sysop = self.start()
        self.sysop_receives()
        sysop.type("kept")
        self.assertEqual(transfer(caller, ["sz", "-q", "up.bin"], self.caller_dir), 0)
        caller.wait_for("kept")  # typed into the chat once it is back
        self.end()

    def test_a_program_that_moves_nothing_for_the_stall_limit_is_a_lost_carrier(self):
        caller, sysop = self.start(extra=("--stall=2",))
        self.sysop_receives()  # rz waits longer than that before it asks again
        self.assertEqual(self.door.wait_exit(timeout=6), 0)
        caller.wait_closed()
        self.assertEqual(protocol_programs_in(self.node.dir), [])
        log = self.log()
        self.assertIn(b"No data either way for 2 seconds, program hung up", log)
        self.assertIn(b"Carrier lost", log)


def protocol_programs_in(directory):
    """sz and rz processes (zombies too) working in the directory or below."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % pid) as f:
                name = f.read().split()[1]
            cwd = os.readlink("/proc/%s/cwd" % pid)
        except OSError:
            continue
        if name in ("(sz)", "(rz)") and cwd.startswith(directory):
            found.append(int(pid))
    return found


if __name__ == "__main__":
    import unittest
    unittest.main()
