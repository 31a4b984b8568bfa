"""The station in a browser: kvstation --web over two doors on two nodes,
its page opened with the token in headless chromium (selenium): a page on
node 2 rings there, a click answers, the sysop types in the page and the
telnet caller's text shows in it cell for cell as the console frame has it,
Esc ends the chat; requests without the token are refused and logged."""
import os
import re
import shutil
import unittest
import urllib.error
import urllib.request

from browser import Browser, frame_differences
from door import TIMEOUT, TOOLS, Tmux, wait_until
from test_paging import PAGING, REASON_PROMPT, STARTUP
from test_station import StationCase

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

LINK_LINE = "kvstation: the station's web page: "


class StationWeb(StationCase):
    """kvstation in tmux with --web on an ephemeral loopback port, its link
    (shown once on standard error) read from a file."""

    def setUp(self):
        super().setUp()
        self.tmux = None
        self.browser = None
        side = os.path.join(self.station, "..", os.path.basename(self.station) + "-web")
        os.mkdir(side)
        self.addCleanup(shutil.rmtree, side, True)
        self.side = side

    def tearDown(self):
        if self.browser:
            self.browser.close()
        if self.tmux:
            self.tmux.close()
        super().tearDown()

    def side_file(self, name):
        return os.path.join(self.side, name)

    def read_side(self, name):
        try:
            with open(self.side_file(name)) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def start_station(self, *extra):
        """kvstation with --web; the page's link."""
        notify = self.side_file("notify")
        with open(notify, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$KALVOR_STATION_URL" >> %s\n' % self.side_file("notified"))
        os.chmod(notify, 0o755)
        self.tmux = Tmux(self.station, "%s --speaker=none --web=127.0.0.1:0 --web-log=%s --page-command=%s %s %s 2>%s;"
                         " echo kvstation exit $?; sleep 60" % (
                             os.path.join(TOOLS, "kvstation"), self.side_file("web.log"), notify, " ".join(extra),
                             self.station, self.side_file("stderr")),
                         {"TERM": "xterm", "LANG": "C.UTF-8", "KALVOR_CLOCK_RATE": "1"})
        line = wait_until(lambda: LINK_LINE in self.read_side("stderr") and self.read_side("stderr"),
                          what=lambda: "the link on stderr: %r" % self.read_side("stderr"))
        return re.search(re.escape(LINK_LINE) + r"(\S+)", line).group(1)

    def page(self, caller, reason):
        caller.send(reason + "\r")
        caller.wait_for(PAGING)

    def same_as_console(self, watcher):
        """Waits until the page draws the node's screen as its console frame
        has it, cell for cell."""
        def alike():
            watcher.poll()
            return not frame_differences(self.browser.screen(), watcher.frame)
        wait_until(alike, what=lambda: "the page's screen as the console's: %r" % frame_differences(
            self.browser.screen(), watcher.frame)[:8])

    def test_a_page_rings_in_the_browser_a_click_answers_and_the_chat_runs(self):
        first = self.start_node(1, first="ANN", last="LEE")
        second = self.start_node(2, first="BOB", last="RAY", location="OAKWOOD")
        callers = {1: first.connect(), 2: second.connect_telnet()}  # node 2's caller on the real telnet client
        for caller in callers.values():
            caller.wait_for(REASON_PROMPT, timeout=STARTUP)
        link = self.start_station()
        self.assertRegex(link, r"^http://127\.0\.0\.1:\d+/\?token=[0-9a-f]{64}$")

        self.browser = Browser()
        self.browser.open(link)
        self.browser.click("header")  # a tap lets the page sound its tone
        row = self.browser.wait(lambda: self.browser.node_row(2), what="node 2 in the page's list")
        self.assertEqual(row["cells"][:3], ["2", "Bob Ray", "Oakwood"])
        self.assertFalse(row["ringing"])
        self.assertEqual(self.browser.node_row(1)["cells"][1], "Ann Lee")

        # A page on node 2 rings in the page; the page command has the link.
        self.page(callers[2], "help from the web")
        row = self.browser.wait(lambda: (r := self.browser.node_row(2)) and r["ringing"] and r,
                                what="node 2 ringing in the page")
        self.assertIn("help from the web", row["cells"])
        self.assertTrue(self.browser.script("return window.kvStation.tone !== null"))
        self.assertFalse(self.browser.node_row(1)["ringing"])
        wait_until(lambda: self.read_side("notified"), what="the page command")
        self.assertEqual(self.read_side("notified"), link + "\n")

        # One click answers: the chat starts, the page shows node 2's screen.
        self.browser.click("#node2 button.choose")
        callers[2].wait_for("Press Ctrl + R")
        watcher = second.watcher()
        watcher.send_line("screen on")
        watcher.wait_state(phase="chat")
        watcher.wait_for("(Node 2)")
        self.same_as_console(watcher)

        # The sysop's shell is refused over the web without --web-shell.
        ActionChains(self.browser.driver).key_down(Keys.ALT).send_keys("j").key_up(Keys.ALT).perform()
        self.browser.wait(lambda: "shell is not allowed" in self.browser.text("toast"), what="the refusal shown")
        wait_until(lambda: "shell refused on node 2" in self.read_side("web.log"), what="the refusal logged")
        self.assertEqual(watcher.state["phase"], "chat")

        # Keys typed in the page reach the caller; the caller's text shows in it.
        ActionChains(self.browser.driver).send_keys("hi from the web").send_keys(Keys.ENTER).perform()
        callers[2].wait_for("hi from the web")
        callers[2].send("hello browser")
        watcher.wait_for("hello browser")
        self.same_as_console(watcher)

        # Esc ends the chat.
        ActionChains(self.browser.driver).send_keys(Keys.ESCAPE).perform()
        callers[2].wait_for("Chat mode ended.")
        self.assertEqual(second.wait_exit(), 0)
        self.browser.wait(lambda: not self.browser.node_row(2), what="node 2 gone from the page")
        self.assertTrue(first.running())

    def test_keys_and_the_phone_buttons_send_the_console_commands(self):
        self.start_node(1).connect().wait_for(REASON_PROMPT, timeout=STARTUP)
        self.browser = Browser(phone=True)
        self.browser.open(self.start_station())
        self.browser.wait(lambda: self.browser.node_row(1), what="node 1 in the page")
        self.browser.click("#node1 button.choose")
        self.browser.wait(lambda: self.browser.screen(), what="node 1's screen in the page")
        self.assertEqual(self.browser.script("return window.innerWidth"), 360)
        # Nothing but the zoomed screen scrolls sideways.
        self.assertLessEqual(self.browser.script("return document.documentElement.scrollWidth"), 360)
        # What the page sends from here on is kept, not sent.
        self.browser.script("window.sent = []; window.kvStation.ws.send = (line) => window.sent.push(line);")
        chain = ActionChains(self.browser.driver)
        cases = [
            (lambda a: a.send_keys(Keys.ENTER), "key 13"),
            (lambda a: a.send_keys(Keys.ESCAPE), "key 27"),
            (lambda a: a.send_keys(Keys.BACKSPACE), "key 8"),
            (lambda a: a.send_keys(Keys.F1), "ext 59"),
            (lambda a: a.send_keys(Keys.F10), "ext 68"),
            (lambda a: a.key_down(Keys.SHIFT).send_keys(Keys.F1).key_up(Keys.SHIFT), "ext 84"),
            (lambda a: a.key_down(Keys.ALT).send_keys(Keys.F1).key_up(Keys.ALT), "ext 104"),
            (lambda a: a.key_down(Keys.ALT).send_keys("c").key_up(Keys.ALT), "ext 46"),
            (lambda a: a.key_down(Keys.ALT).send_keys("h").key_up(Keys.ALT), "ext 35"),
            (lambda a: a.key_down(Keys.CONTROL).send_keys("y").key_up(Keys.CONTROL), "key 25"),
            (lambda a: a.send_keys("\u00e9"), "text \u00e9"),
        ]
        for press, _ in cases:
            press(chain)
        chain.perform()
        for label in ("Esc", "Alt-C", "Alt-H", "F5", "Shift", "F2", "Alt", "x"):
            if label == "x":
                self.browser.driver.find_element("id", "type").send_keys("x")
            else:
                self.browser.driver.find_element(
                    "xpath", "//div[@id='keys']/button[text()='%s']" % label).click()
        self.assertEqual(self.browser.script("return window.sent"),
                         [command for _, command in cases] + ["key 27", "ext 46", "ext 35", "ext 63", "ext 85",
                                                              "ext 45"])

    def test_requests_without_the_token_are_refused_and_logged(self):
        self.start_node(1)
        link = self.start_station()
        base = link.split("?")[0]
        for url in (base, base + "?token=" + "0" * 64, base + "ws", link.replace("token=", "token=x")):
            with self.assertRaises(urllib.error.HTTPError) as refused:
                urllib.request.urlopen(url, timeout=TIMEOUT)
            self.assertEqual(refused.exception.code, 403, url)
        with urllib.request.urlopen(link, timeout=TIMEOUT) as page:
            self.assertIn(b"<title>Station</title>", page.read())
        wait_until(lambda: self.read_side("web.log").count("no or wrong token") == 4,
                   what=lambda: "four refusals logged: %r" % self.read_side("web.log"))
        self.assertNotIn(link.split("token=")[1], self.read_side("web.log"))

        # The browser without the token gets no page and no list.
        self.browser = Browser()
        self.browser.open(base)
        self.assertIsNone(self.browser.node_row(1))
        self.assertIn("403", self.browser.script("return document.body.textContent"))


if __name__ == "__main__":
    unittest.main()
