"""Messages to the sysop: an unanswered page, the caller leaves a message in
the line editor over telnet, and it lands in a JAM base (read back by
jamnntpd over NNTP), a *.MSG directory and a Maildir (read back by Python's
mailbox); the library's reports; areas that cannot take the message and
the dead-letter file."""
import mailbox
import os
import shutil
import subprocess
import sys
import tempfile
import threading

from door import BIN, TOOLS, Door, Node, NodeCase, dorinfo, run_tool
from message_readers import Nntp, jam_counters, msg_file

REASON_PROMPT = "Page reason :"
LEAVE_MESSAGE = "Do you want to leave a message to the system operator (y/N) ?"
ENTER_MESSAGE = "Enter message now"
MENU = "[C]ontinue, [E]dit, [I]nsert, [L]ist, [D]elete, [S]ave, [A]bort"
STORING = "Storing message..."
POSTED = "Posted a message to the system operator"
STARTUP = 10.0
DEAD_LETTER = "KVDEAD.TXT"

PARAGRAPH = ("The quick brown fox jumps over the lazy dog while the sysop is away "
             "and the caller types on and on until the editor wraps the words twice.")
# Typed into the editor: the paragraph wraps over three lines; a line to
# delete; then Delete, Edit, Insert and List from the menu, and Save.
SESSION = [
    (PARAGRAPH + "\r" + "junk line\r" + "second line\r" + "\r", MENU),
    ("D", "start delete"), ("4\r", "end delete"), ("\r", None),
    ("E", "to edit"), ("4\r", None), ("\b\b\b\bLINE\r", None),
    ("I", "insert before"), ("4\rinserted\r\r", None),
    ("L", " 5 > second LINE"),
    ("S", STORING),
]
BODY = [PARAGRAPH, "inserted", "second LINE", ""]


def unflowed(lines):
    """Lines of a format=flowed body (RFC 3676) joined where a line ends in a blank."""
    joined = []
    for line in lines:
        if joined and joined[-1].endswith(" ") and joined[-1] != "-- ":
            joined[-1] += line
        else:
            joined.append(line)
    return joined


class MessageCase(NodeCase):
    def setUp(self):
        super().setUp()
        self.doors = []
        self.nobody_door = None  # the door's copy that nobody runs, made by let_nobody_in
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
        self.library(os.path.join(os.path.dirname(os.path.abspath(BIN)), "kalvor.OVR"))

    def tearDown(self):
        for door in self.doors:
            door.stop()
        super().tearDown()

    def library(self, path, name="kalvor.OVR"):
        """The library in the node (the program directory) links to path; None removes it."""
        for old in os.listdir(self.node.dir):
            if old.lower() == "kalvor.ovr":
                os.remove(self.node.path(old))
        if path:
            os.symlink(path, self.node.path(name))

    def configure(self, area, extra="", node=None):
        (node or self.node).make_with_tool(
            "kalvorcfg", "text2cfg", "KALVOR.CFG",
            "logPath = DOOR.LOG\nlogStyle = 4\navailable = never\nmessageArea = %s\n%s" % (area, extra))

    def offer(self, answer="y", node=None, as_nobody=False, utf8=False):
        """Starts the door with /Y (as ./kalvor in the node, run by the user
        nobody when as_nobody) and answers the offer of a message (from a
        caller whose terminal speaks UTF-8 when utf8)."""
        node = node or self.node
        if as_nobody:
            become_nobody = ("import os, sys; os.setgroups([]); os.setgid(65534); os.setuid(65534); "
                             "os.execv(%r, ['./kalvor'] + sys.argv[1:])" % self.nobody_door)
            door = Door(node, program=sys.executable, switches=["-c", become_nobody, "/Y"])
        else:
            door = Door(node, switches=["/Y"])
        self.doors.append(door)
        caller = door.connect(utf8=utf8)
        caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        caller.send("need help\r")
        caller.wait_for(LEAVE_MESSAGE)
        caller.send(answer)
        return door, caller

    def leave_message(self, session=SESSION, node=None, as_nobody=False):
        door, caller = self.offer(node=node, as_nobody=as_nobody)
        caller.wait_for(ENTER_MESSAGE)
        for keys, shown in session:
            caller.send(keys)
            if shown:
                caller.wait_for(shown)
        self.assertEqual(door.wait_exit(timeout=10), 0)
        return caller

    def text_file(self, name, node=None):
        path = (node or self.node).path(name)
        if not os.path.exists(path):
            return ""
        with open(path, encoding="cp437") as f:
            return f.read()

    def log(self, node=None):
        return self.text_file("DOOR.LOG", node)

    def dead_letter(self):
        return self.text_file(DEAD_LETTER)


class LineEditorIntoBases(MessageCase):
    def test_the_message_is_in_a_jam_base_that_jamnntpd_serves(self):
        os.mkdir(self.node.path("msgs"))
        base = self.node.path("msgs/sysop")
        self.configure("JAM:" + base)
        self.leave_message()
        self.assertEqual(self.log().count(POSTED), 1)
        self.assertEqual(jam_counters(base), (1, 1, 1, True))

        nntp = Nntp(self.node.dir, base)
        try:
            self.assertEqual(nntp.group(), (1, 1, 1))
            headers, body = nntp.article(1)
        finally:
            nntp.close()
        self.assertEqual(headers["X-JAM-From"], "John Smith")
        self.assertEqual(headers["X-JAM-To"], "Jane Doe")
        self.assertEqual(headers["Subject"], "need help")
        self.assertIn("Private", headers["X-JAM-Attributes"])
        body = unflowed(body)
        self.assertEqual(body[:4], BODY)
        self.assertTrue(body[4].startswith("--- KALVOR v"), body)

        listed = run_tool("kvmsg", "print", "JAM:" + base).stdout.decode()
        self.assertIn(PARAGRAPH, listed)

    def test_the_library_is_found_in_any_letter_case(self):
        self.library(os.path.realpath(self.node.path("kalvor.OVR")), name="KALVOR.ovr")
        os.mkdir(self.node.path("msgs"))
        self.configure("MSG:" + self.node.path("msgs"))
        self.leave_message([("found\r\r", MENU), ("S", STORING)])
        self.assertEqual(msg_file(self.node.path("msgs/1.msg"))[5].split("\r")[0], "found")

    def test_the_message_in_a_msg_directory_and_in_a_maildir(self):
        short = [("first part runs " + "o" * 54 + "n and on\r\r", MENU), ("S", STORING)]
        body = ["first part runs " + "o" * 54 + "n and on", ""]
        for form in ("MSG", "MAILDIR"):
            with self.subTest(form=form):
                area = self.node.path(form.lower())
                shutil.rmtree(area, ignore_errors=True)
                os.mkdir(area)
                self.configure(form + ":" + area)
                self.leave_message(short)
                if form == "MSG":
                    sender, recipient, subject, date, attribute, text = msg_file(os.path.join(area, "1.msg"))
                    self.assertEqual((sender, recipient, subject), ("John Smith", "Jane Doe", "need help"))
                    self.assertRegex(date, r"^\d\d [A-Z][a-z][a-z] \d\d  \d\d:\d\d:00$")
                    self.assertEqual(attribute & 0x101, 0x101)  # private, local
                    lines = text.split("\r")
                else:
                    messages = list(mailbox.Maildir(area, create=False).values())
                    self.assertEqual(len(messages), 1)
                    mail = messages[0]
                    self.assertEqual(mail["Subject"], "need help")
                    self.assertTrue(mail["From"].startswith('"John Smith" <john.smith@'))
                    self.assertTrue(mail["To"].startswith('"Jane Doe" <jane.doe@'))
                    self.assertIsNotNone(mail["Message-ID"])
                    lines = mail.get_payload(decode=True).decode("utf-8").split("\n")
                self.assertEqual(lines[:2], body)
                self.assertTrue(lines[2].startswith("--- KALVOR v"))


class LibraryAndAreaReports(MessageCase):
    def test_a_missing_or_broken_library_is_reported_and_nothing_is_taken(self):
        self.node.write("not_a_library.OVR", b"this is text, not a shared object\n")
        cases = [
            ("missing", None, "Overlay file not found."),
            ("not a shared object", self.node.path("not_a_library.OVR"), "Overlay error."),
            ("another interface version", os.path.abspath(os.path.join(TOOLS, "other_version.OVR")), "Overlay error."),
        ]
        os.mkdir(self.node.path("msgs"))
        self.configure("JAM:" + self.node.path("msgs/sysop"))
        for what, library, report in cases:
            with self.subTest(what):
                self.library(library)
                logged = self.log().count(report)
                door, caller = self.offer()
                self.assertEqual(door.wait_exit(timeout=10), 0)
                self.assertEqual(self.log().count(report), logged + 1)
                self.assertNotIn(ENTER_MESSAGE, caller.text())
                self.assertFalse(os.path.exists(self.node.path("msgs/sysop.jhr")))

    def test_areas_that_cannot_take_the_message_leave_it_in_the_dead_letter_file(self):
        junk = {"1.msg": b"short", "abc.msg": b"junk", "12a.MSG": b"junk", "0.msg": b"x" * 300,
                "99999999999.msg": b"x" * 300, "7.txt": b"x"}

        def broken_header(base):
            with open(base + ".jhr", "r+b") as f:
                f.write(b"XXX")

        def cut_index(base):
            with open(base + ".jdx", "ab") as f:
                f.write(b"\1\2\3")

        cases = [
            ("no directory", "JAM:" + self.node.path("missing/sysop"), None,
             "Unable to open message area : "),
            ("broken JAM header", "JAM:" + self.node.path("jam/sysop"), broken_header,
             "Unable to open message area : "),
            ("cut JAM index", "JAM:" + self.node.path("jam/sysop"), cut_index,
             "Unable to open message area : "),
        ]
        for what, area, spoil, report in cases:
            with self.subTest(what):
                shutil.rmtree(self.node.path("jam"), ignore_errors=True)
                os.mkdir(self.node.path("jam"))
                if spoil:
                    self.post_directly(area)
                    spoil(area[4:])
                before = self.snapshot("jam")
                self.configure(area)
                letters = self.dead_letter().count("=====")
                self.leave_message([("dead letter text\r\r", MENU), ("S", STORING)])
                self.assertEqual(self.snapshot("jam"), before)
                self.assertIn(report + area, self.log())
                self.assertEqual(self.dead_letter().count("====="), letters + 1)
                self.assertIn("From    : John Smith\nTo      : Jane Doe\nSubject : need help\n"
                              "Area    : " + area, self.dead_letter())
                self.assertIn("\n\ndead letter text\n", self.dead_letter())

        # Junk names in a *.MSG directory are passed over, and left alone.
        os.mkdir(self.node.path("junk"))
        for name, data in junk.items():
            self.node.write("junk/" + name, data)
        self.configure("MSG:" + self.node.path("junk"))
        self.leave_message([("among the junk\r\r", MENU), ("S", STORING)])
        self.assertEqual(msg_file(self.node.path("junk/2.msg"))[5].split("\r")[0], "among the junk")
        for name, data in junk.items():
            self.assertEqual(self.node.read("junk/" + name), data)

    def test_a_read_only_directory_keeps_the_message_in_the_dead_letter_file(self):
        # As root a read-only directory is still written: the door then runs
        # as nobody.
        readonly = self.node.path("readonly")
        os.mkdir(readonly)
        for form in ("MSG", "JAM", "MAILDIR"):
            with self.subTest(form=form):
                area = form + ":" + readonly + ("/sysop" if form == "JAM" else "")
                self.configure(area)
                os.chmod(readonly, 0o555)
                as_nobody = os.geteuid() == 0
                if as_nobody:
                    self.let_nobody_in()
                letters = self.dead_letter().count("=====")
                self.leave_message([("kept safe\r\r", MENU), ("S", STORING)], as_nobody=as_nobody)
                self.assertEqual(os.listdir(readonly), [])
                self.assertEqual(self.dead_letter().count("====="), letters + 1)
                self.assertIn("Unable to", self.log())

    def let_nobody_in(self):
        """Opens the node to the user nobody and gives it a copy of the door
        and its library: the build may lie where nobody cannot enter (a
        checkout in root's home, mode 700)."""
        if not self.nobody_door:
            reachable = tempfile.mkdtemp(prefix="kalvor-nobody-")
            self.addCleanup(shutil.rmtree, reachable, ignore_errors=True)
            os.chmod(reachable, 0o755)
            self.nobody_door = shutil.copy(os.path.abspath(BIN), reachable)
            self.library(shutil.copy(self.node.path("kalvor.OVR"), reachable))
        os.chmod(self.node.dir, 0o777)
        for name in os.listdir(self.node.dir):
            path = self.node.path(name)
            if os.path.isfile(path) and not os.path.islink(path):
                os.chmod(path, 0o666)

    def post_directly(self, area):
        """One message posted with the library, as another node would."""
        poster = os.path.join(TOOLS, "post_messages")
        result = subprocess.run([poster, self.node.path("kalvor.OVR"), area, "other", "1"],
                                capture_output=True, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)

    def snapshot(self, directory):
        root = self.node.path(directory)
        files = {}
        for name in sorted(os.listdir(root)) if os.path.isdir(root) else []:
            with open(os.path.join(root, name), "rb") as f:
                files[name] = f.read()
        return files


class ConcurrentPosting(MessageCase):
    """Nodes posting into one JAM base at the same moment."""

    def test_two_posters_at_once_many_times_lose_no_message(self):
        # Each round starts without a base: both also create it at once.
        count = 150
        for round_number in range(3):
            with self.subTest(round=round_number):
                directory = self.node.path("msgs%d" % round_number)
                os.mkdir(directory)
                base = os.path.join(directory, "sysop")
                posters = [subprocess.Popen([os.path.join(TOOLS, "post_messages"), self.node.path("kalvor.OVR"),
                                             "JAM:" + base, name, str(count)], stderr=subprocess.PIPE)
                           for name in ("node1", "node2")]
                for poster in posters:
                    _, errors = poster.communicate(timeout=120)
                    self.assertEqual(poster.returncode, 0, errors)
                self.assertEqual(jam_counters(base), (2 * count, 2 * count, 2 * count, True))
                nntp = Nntp(self.node.dir, base)
                try:
                    self.assertEqual(nntp.group(), (2 * count, 1, 2 * count))
                    subjects = sorted(subject for subject, _ in nntp.overview().values())
                finally:
                    nntp.close()
                self.assertEqual(subjects, sorted("%s %d" % (name, i) for name in ("node1", "node2")
                                                  for i in range(1, count + 1)))

    def test_two_doors_saving_at_the_same_moment_both_land(self):
        os.mkdir(self.node.path("msgs"))
        base = self.node.path("msgs/sysop")
        second = Node()
        self.addCleanup(second.cleanup)
        nodes = [self.node, second]
        second.write_lines("DORINFO1.DEF", dorinfo(first="ANN", last="LEE", speed=38400, node=2))
        os.symlink(os.path.realpath(self.node.path("kalvor.OVR")), second.path("kalvor.OVR"))
        rounds = 3
        for round_number in range(rounds):
            callers = []
            for node in nodes:
                self.configure("JAM:" + base, node=node)
                door, caller = self.offer(node=node)
                caller.wait_for(ENTER_MESSAGE)
                caller.send("round %d\r\r" % round_number)
                caller.wait_for(MENU)
                callers.append((door, caller))
            for _, caller in callers:
                caller.send("S")
            for door, caller in callers:
                caller.wait_for(STORING)
                self.assertEqual(door.wait_exit(timeout=10), 0)
        self.assertEqual(jam_counters(base), (2 * rounds, 2 * rounds, 2 * rounds, True),
                         self.log() + self.log(second) + self.dead_letter())
        nntp = Nntp(self.node.dir, base)
        try:
            senders = sorted(sender.split(" -> ")[0].strip('"') for _, sender in nntp.overview().values())
        finally:
            nntp.close()
        self.assertEqual(senders, ["Ann Lee"] * rounds + ["John Smith"] * rounds)


class ExternalEditor(MessageCase):
    def test_the_caller_writes_the_message_in_nano_over_telnet(self):
        os.mkdir(self.node.path("msgs"))
        self.configure("MSG:" + self.node.path("msgs"),
                       "editorCommand = env TERM=vt100 nano -R -t MSGTMP\n")
        door, caller = self.offer()
        caller.wait_for("Starting full-screen editor...")
        caller.wait_for("GNU nano", timeout=10)
        caller.send("Hello from nano\rsecond line")
        caller.wait_for("second line")
        caller.send(b"\x18")  # Ctrl-X: saves (-t) and ends
        caller.wait_for(STORING, timeout=10)
        self.assertEqual(door.wait_exit(timeout=10), 0)
        text = msg_file(self.node.path("msgs/1.msg"))[5].split("\r")
        self.assertEqual(text[:2], ["Hello from nano", "second line"])
        self.assertTrue(text[2].startswith("--- KALVOR v"), text)
        self.assertEqual(self.node.read("MSGINF").decode().split("\r\n"),
                         ["John Smith", "Jane Doe", "need help", "0", text[2][4:], "YES", ""])
        self.assertFalse(os.path.exists(self.node.path("MSGTMP")))
        self.assertEqual(self.log().count(POSTED), 1)

    def test_a_utf8_caller_writes_in_nano(self):
        """nano gets MSGINF. in UTF-8 and writes UTF-8; the base holds code
        page 437."""
        os.mkdir(self.node.path("msgs"))
        self.node.write_lines("DORINFO1.DEF", dorinfo(first="J\u00fcRGEN", speed=38400))
        self.configure("MSG:" + self.node.path("msgs"),
                       "editorCommand = env TERM=vt100 nano -R -t MSGTMP\n")
        door, caller = self.offer(utf8=True)
        caller.wait_for("GNU nano", timeout=10)
        caller.send("Gr\u00fc\u00dfe \u2500 \u00e9t\u00e9")
        caller.wait_for("t\u00e9")
        caller.send(b"\x18")
        caller.wait_for(STORING, timeout=10)
        self.assertEqual(door.wait_exit(timeout=10), 0)
        text = self.node.read("msgs/1.msg")[190:].split(b"\r")
        self.assertEqual(text[0], b"Gr\x81\xe1e \xc4 \x82t\x82")
        self.assertEqual(self.node.read("MSGINF").split(b"\r\n")[0], "J\u00fcrgen Smith".encode())

    def test_the_editor_runs_in_the_callers_character_set(self):
        os.mkdir(self.node.path("msgs"))
        self.configure("MSG:" + self.node.path("msgs"), 'editorCommand = sh -c "locale charmap > MSGTMP"\n')
        for utf8, charmap in ((True, "UTF-8"), (False, subprocess.run(["locale", "charmap"], capture_output=True,
                                                                     text=True).stdout.strip())):
            with self.subTest(utf8=utf8):
                for name in os.listdir(self.node.path("msgs")):
                    os.remove(self.node.path("msgs/" + name))
                door, caller = self.offer(utf8=utf8)
                caller.wait_for(STORING, timeout=10)
                self.assertEqual(door.wait_exit(timeout=10), 0)
                self.assertEqual(msg_file(self.node.path("msgs/1.msg"))[5].split("\r")[0], charmap)

    def test_what_the_editor_leaves_behind(self):
        zeros = "0" * 300
        cases = [
            ("exit code 1", "false", "Message aborted.", None),
            ("no MSGTMP.", "true", STORING, []),
            ("an empty file", 'sh -c ": > MSGTMP"', STORING, [""]),
            ("a 300-character line", 'sh -c "printf %0300d 0 > MSGTMP"', STORING, [zeros]),
            ("NUL, escapes and bells", """sh -c "printf 'a\\0b\\033[2J\\007\\tc\\n' > MSGTMP" """, STORING,
             ["ab^[[2J^G" + " " * 7 + "c"]),
            ("a link to another file", 'ln -s KALVOR.CFG MSGTMP', STORING, []),
            ("a missing program", "no-such-editor", "Message aborted.", None),
        ]
        for what, command, told, body in cases:
            with self.subTest(what):
                area = self.node.path("msgs")
                shutil.rmtree(area, ignore_errors=True)
                os.mkdir(area)
                self.configure("MSG:" + area, "editorCommand = %s\n" % command)
                door, caller = self.offer()
                caller.wait_for(told, timeout=10)
                self.assertEqual(door.wait_exit(timeout=10), 0)
                if body is None:
                    self.assertEqual(os.listdir(area), [])
                else:
                    text = msg_file(os.path.join(area, "1.msg"))[5].split("\r")
                    self.assertEqual(text[:-2], body)
                    self.assertTrue(text[-2].startswith("--- KALVOR v"))


class PrintedSafely(MessageCase):
    def test_kvmsg_prints_control_characters_in_caret_form(self):
        """A message another program stored with escapes and bells."""
        area = self.node.path("msgs")
        os.mkdir(area)
        header = bytearray(190)
        header[0:9] = b"Eve\x1b[31m\x81"
        header[36:41] = b"Sysop"
        header[72:75] = b"hi\x07"
        self.node.write("msgs/1.msg", bytes(header) + b"red\x1b[31m text\x07\rnext \x9b\r\0")
        printed = run_tool("kvmsg", "print", "MSG:" + area).stdout
        listed = run_tool("kvmsg", "list", "MSG:" + area).stdout
        for output in (printed, listed):
            self.assertNotIn(b"\x1b", output)
            self.assertNotIn(b"\x07", output)
        self.assertIn("From    : Eve^[[31m\u00fc\n".encode(), printed)
        self.assertIn("red^[[31m text^G\nnext \u00a2\n".encode(), printed)
        self.assertIn(b"\thi^G\n", listed)


class CrashesAndFailures(MessageCase):
    """Posts killed or failed at each of their steps (strace injects the
    fault), and the base as the next post leaves it."""

    def post(self, area, sender, inject=None):
        command = [os.path.join(TOOLS, "post_messages"), self.node.path("kalvor.OVR"), area, sender, "1"]
        env = dict(os.environ)
        if inject:
            command = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "inject=" + inject] + command
            # The leak check of a sanitizer build cannot run under ptrace.
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        return subprocess.run(command, capture_output=True, timeout=60, env=env)

    def test_jam_counters_agree_with_the_index_whatever_sync_fails_or_is_killed(self):
        for fault in ("signal=SIGKILL", "error=EIO"):
            for n in range(1, 6):
                with self.subTest(fault=fault, fsync=n):
                    directory = self.node.path("jam-%s-%d" % (fault[-3:], n))
                    os.mkdir(directory)
                    base = os.path.join(directory, "sysop")
                    for sender in ("first", "second"):
                        self.assertEqual(self.post("JAM:" + base, sender).returncode, 0)
                    faulty = self.post("JAM:" + base, "faulty", "fsync:%s:when=%d" % (fault, n))
                    after = self.post("JAM:" + base, "after")
                    self.assertEqual(after.returncode, 0, after.stderr)
                    _, active, records, consistent = jam_counters(base)
                    self.assertTrue(consistent)
                    self.assertEqual(active, records)
                    if faulty.returncode != 0 and fault == "error=EIO":
                        self.assertEqual(records, 3)  # the failed post left nothing
                    self.assertIn(records, (3, 4))
                    nntp = Nntp(directory, base)
                    try:
                        self.assertEqual(nntp.group(), (records, 1, records))
                        senders = sorted(sender.split(" -> ")[0].strip('"') for _, sender in nntp.overview().values())
                    finally:
                        nntp.close()
                    expected = ["after", "first", "second"] + (["faulty"] if records == 4 else [])
                    self.assertEqual(senders, sorted(expected))

    def test_a_msg_directory_after_a_killed_or_failed_post(self):
        area = self.node.path("msgs")
        os.mkdir(area)

        def temporaries():
            return [name for name in os.listdir(area) if name.endswith(".tmp")]
        full = self.post("MSG:" + area, "full", "link,linkat:error=ENOSPC")
        self.assertEqual(full.returncode, 1)
        self.assertIn(b"No space left on device", full.stderr)
        self.assertNotIn(b"no free message number", full.stderr)
        self.assertEqual(os.listdir(area), [])
        for inject in ("link,linkat:signal=SIGKILL", "unlink,unlinkat:error=EIO"):
            with self.subTest(inject):
                self.post("MSG:" + area, "faulty", inject)
                self.assertEqual(len(temporaries()), 1)
                self.assertEqual(self.post("MSG:" + area, "next").returncode, 0)
                self.assertEqual(temporaries(), [])
        self.assertEqual(sorted(os.listdir(area)), ["1.msg", "2.msg", "3.msg"])
