"""The sysop's shell: Alt-J on a real terminal (tmux) and through the
console socket with kvconsole; the shell's PROMPT, the way back, the caller's
notices."""
import os
import unittest

from door import RATE, Caller, Door, NodeCase, Tmux, dorinfo, wait_until, TOOLS

START = 12.0  # the start-up chime takes five seconds of the door's time
JUMPING = "SysOp is jumping to DOS, please wait..."
RETURNED = "SysOp has returned, thank you for waiting."
ALT_J = 0x24
HINT = "Type Exit <\u2500\u2518 to return to KALVOR"
# The shell's PROMPT in the sysop terminal's character set.
SHELL_PROMPT = {"C": HINT.encode("cp437") + b"$_", "C.UTF-8": HINT.encode("utf-8") + b"$_"}


class ShellCase(NodeCase):
    def start_caller(self, err):
        """The caller of the door that writes its errors to err, once it listens.
        The drop file is written before the door starts, never while it reads it."""
        err = self.node.path(err)

        def port():
            try:
                with open(err) as f:
                    for line in f:
                        if line.startswith("kalvor: listening on "):
                            return int(line.rsplit(":", 1)[1])
            except FileNotFoundError:
                return None
        self.caller = Caller(wait_until(port, START, what="the door to listen"))
        return self.caller

    def check_shell_prompt(self, prompt_file, old_prompt, locale="C.UTF-8"):
        with open(self.node.path(prompt_file), "rb") as f:
            self.assertEqual(f.read(), SHELL_PROMPT[locale] + old_prompt + b"\n")


class ShellOnTheTerminal(ShellCase):
    def test_alt_j_in_the_line_chat_and_the_window_chat_gives_a_shell_and_comes_back(self):
        # The shell's hint in the terminal's character set, in its PROMPT
        # and on the terminal before the shell's own prompt.
        for graphics, ready, locale in ((0, "Hi John!", "C"), (1, "Press Ctrl + R", "C.UTF-8")):
            with self.subTest(window_chat=bool(graphics), locale=locale):
                run = "%d" % graphics
                command = ("./kalvor --console=tty --speaker=none --link=listen:127.0.0.1:0 2>err%s;"
                           " echo exit=$? > exit%s" % (run, run))
                self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400, graphics=graphics))
                tmux = Tmux(self.node.dir, command, {"SHELL": "/bin/sh", "PS1": "shell$ ", "LC_ALL": locale,
                                                     "PROMPT": "$P$G", "KALVOR_CLOCK_RATE": RATE})
                try:
                    caller = self.start_caller("err" + run)
                    caller.wait_for(ready, START)
                    tmux.wait_for("(Node 1)", START)
                    tmux.keys("M-j")
                    tmux.wait_for("shell$")
                    if locale == "C.UTF-8":
                        self.assertEqual(tmux.screen().splitlines()[:2], [HINT, "shell$"])
                    caller.wait_for_raw(JUMPING.encode())
                    tmux.type('printf "%%s\\n" "$PROMPT" > prompt%s; exit' % run)
                    tmux.wait_for("(Node 1)")  # the door's screen, drawn again
                    tmux.wait_for(ready)
                    caller.wait_for_raw(RETURNED.encode())
                    self.assertNotIn("shell$", tmux.screen())
                    self.check_shell_prompt("prompt" + run, b"$P$G", locale)
                    caller.close()
                    exit_file = self.node.path("exit" + run)
                    wait_until(lambda: os.path.exists(exit_file) and os.path.getsize(exit_file) > 0,
                               what="the door to end")
                finally:
                    tmux.close()


class ShellThroughTheConsoleSocket(ShellCase):
    def start(self, graphics=1, **env):
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400, graphics=graphics))
        self.door = Door(self.node, env=dict({"SHELL": "/bin/sh", "PS1": "shell$ ", "PROMPT": "$P$G",
                                              "LC_ALL": "C.UTF-8"}, **env))
        self.sysop = self.door.sysop()
        self.caller = self.door.connect()
        self.caller.wait_for("Press Ctrl + R" if graphics else "Hi John!")
        return self.caller, self.sysop

    def test_the_shell_runs_on_the_clients_terminal_and_the_screen_comes_back(self):
        caller, sysop = self.start()
        sysop.ext(ALT_J)
        sysop.wait_for_program(b"shell$ ")
        self.assertTrue(sysop.passthrough)
        self.assertTrue(sysop.program_output.startswith(HINT.encode() + b"\r"), sysop.program_output)
        caller.wait_for_raw(JUMPING.encode())
        sysop.type_for_program(b'printf "%s\\n" "$PROMPT" > prompt; echo do"ne"\r')
        sysop.wait_for_program(b"done")
        frames = len(sysop.frames)
        sysop.type_for_program(b"exit\r")
        wait_until(lambda: len(sysop.frames) > frames, poll=sysop.poll, what="the door's screen again")
        self.assertFalse(sysop.passthrough)
        frame = sysop.wait_for("(Node 1)")
        self.assertIn("Press Ctrl + R", frame.text())
        caller.wait_for_raw(RETURNED.encode())
        self.check_shell_prompt("prompt", b"$P$G")
        sysop.key(27)
        self.assertEqual(self.door.wait_exit(), 0)

    def test_a_client_that_leaves_hangs_the_shell_up_and_the_door_goes_on(self):
        caller, sysop = self.start()
        sysop.ext(ALT_J)
        sysop.wait_for_program(b"shell$ ")
        sysop.close()
        caller.wait_for_raw(RETURNED.encode())
        caller.send("still here")
        sysop = self.door.sysop()
        sysop.wait_for("still here")
        sysop.key(27)
        self.assertEqual(self.door.wait_exit(), 0)

    def test_a_missing_command_processor_is_shown_on_the_sysops_screen(self):
        caller, sysop = self.start(graphics=0, COMSPEC="/nonexistent/command")
        sysop.ext(ALT_J)
        caller.wait_for_raw(RETURNED.encode())
        frame = sysop.wait_for("/nonexistent/command not found!")
        self.assertIn("\u25a0 /nonexistent/command not found!", frame.text())
        self.assertIn("Hi John!", frame.text())  # the door's screen, not a cleared one
        self.assertFalse(sysop.passthrough)
        sysop.key(27)
        self.assertEqual(self.door.wait_exit(), 0)

    def test_kvconsole_gives_the_shell_in_a_terminal(self):
        self.start()
        kvconsole = os.path.join(TOOLS, "kvconsole")
        tmux = Tmux(self.node.dir, "%s %s" % (kvconsole, self.door.console_path), {"TERM": "xterm"})
        try:
            tmux.wait_for("Press Ctrl + R")
            tmux.keys("M-j")
            tmux.wait_for("shell$")
            tmux.type('printf "%s\\n" "$PROMPT" > prompt; exit')
            tmux.wait_for("(Node 1)")
            tmux.wait_for("Press Ctrl + R")
            self.assertNotIn("shell$", tmux.screen())
            self.caller.wait_for_raw(RETURNED.encode())
            self.check_shell_prompt("prompt", b"$P$G")
        finally:
            tmux.close()


if __name__ == "__main__":
    unittest.main()
