"""The station's web page in a real browser: Debian's chromium, headless,
driven by selenium through chromium-driver, with a profile of its own that
goes with it.

    browser = Browser()
    browser.open(url)
    browser.wait(lambda: browser.node_row(2))
    frame = browser.screen()               # a door.Frame of what the page draws
    browser.close()
"""

import os
import shutil
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

from door import TIMEOUT, Frame, wait_until

CHROMEDRIVER = "/usr/bin/chromedriver"

# What the page draws, read from its cells: the glyph and the classes
# f<foreground> b<background> and k (blink) of every span, by row.
SCREEN_SCRIPT = """
const rows = Array.from(document.querySelectorAll('#screen > div'));
if (!rows.length || document.getElementById('attached').offsetParent === null) return null;
const st = window.kvStation;
return {cx: st.cx, cy: st.cy, rows: rows.map((row) =>
  Array.from(row.children, (s) => [s.textContent, s.className]))};
"""


def unicode_to_cp437():
    """The byte code page 437 has for each glyph the page draws, as the door
    shows them: 00h as a blank, 01h-1Fh and 7Fh as the PC's symbols."""
    table = {bytes([b]).decode("cp437"): b for b in range(0x20, 0x7F)}
    table.update({bytes([b]).decode("cp437"): b for b in range(0x80, 0x100)})
    pc_symbols = "\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c" \
                 "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc"
    table.update({ch: i + 1 for i, ch in enumerate(pc_symbols)})
    table["\u2302"] = 0x7F
    return table


CP437 = unicode_to_cp437()


class Browser:
    def __init__(self, width=1000, height=900, phone=False):
        """phone: the page as a phone 360 px wide shows it (chromium's
        device emulation; a desktop window cannot be made that narrow)."""
        self.profile = tempfile.mkdtemp(prefix="kalvor-chromium-")
        options = Options()
        options.binary_location = "/usr/bin/chromium"
        for argument in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                         "--disable-component-update", "--disable-sync", "--user-data-dir=" + self.profile,
                         "--window-size=%d,%d" % (width, height)):
            options.add_argument(argument)
        if phone:
            options.add_experimental_option("mobileEmulation", {
                "deviceMetrics": {"width": 360, "height": 740, "pixelRatio": 2.0, "touch": True}})
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # chromium's sandbox refuses root
        try:
            self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        except Exception:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise
        self.driver.set_page_load_timeout(TIMEOUT * 4)

    def open(self, url):
        self.driver.get(url)

    def script(self, code, *args):
        return self.driver.execute_script(code, *args)

    def wait(self, predicate, timeout=TIMEOUT, what="condition"):
        return wait_until(predicate, timeout, what=what)

    def text(self, element_id):
        return self.script("const e = document.getElementById(arguments[0]); return e ? e.textContent : null;",
                           element_id)

    def node_row(self, number):
        """The node's row in the list: its cells' texts and whether it rings;
        None when the list does not show it."""
        return self.script("""
            const tr = document.getElementById('node' + arguments[0]);
            if (!tr) return null;
            return {cells: Array.from(tr.cells, (c) => c.textContent), ringing: tr.classList.contains('ringing')};
        """, number)

    def click(self, css):
        self.driver.find_element("css selector", css).click()

    def screen(self):
        """What the page draws of the attached node's screen, as a Frame;
        None while no node is shown."""
        shown = self.script(SCREEN_SCRIPT)
        if not shown:
            return None
        rows = shown["rows"]
        frame = Frame(len(rows[0]), len(rows), shown["cx"], shown["cy"], [])
        for cells in rows:
            chars, attrs = bytearray(), bytearray()
            for glyph, classes in cells:
                chars.append(CP437.get(glyph, 0x3F))
                attr = 0
                for name in classes.split():
                    if name[0] == "f" and name[1:].isdigit():
                        attr |= int(name[1:])
                    elif name[0] == "b" and name[1:].isdigit():
                        attr |= int(name[1:]) << 4
                    elif name == "k":
                        attr |= 0x80
                attrs.append(attr)
            frame.chars.append(bytes(chars))
            frame.attrs.append(bytes(attrs))
        return frame

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)


def frame_differences(shown, frame):
    """Cells where the page's screen and the console frame differ."""
    if shown is None or frame is None:
        return ["no screen (page %r, console %r)" % (shown is not None, frame is not None)]
    if (shown.columns, shown.rows) != (frame.columns, frame.rows):
        return ["size page %dx%d console %dx%d" % (shown.columns, shown.rows, frame.columns, frame.rows)]
    differences = [] if shown.cursor == frame.cursor else ["cursor page %r console %r" % (shown.cursor, frame.cursor)]
    for row in range(frame.rows):
        for column in range(frame.columns):
            # The door shows 00h as a blank, as the page does.
            page = (shown.chars[row][column] or 0x20, shown.attrs[row][column])
            door = (frame.chars[row][column] or 0x20, frame.attrs[row][column])
            if page != door:
                differences.append("%d,%d page %r console %r" % (column + 1, row + 1, page, door))
    return differences
