"""The Debian package: made with cpack from the build, installed with dpkg
into a fresh root, its door run on the demo node, its manual pages read."""
import glob
import os
import shutil
import subprocess
import tempfile
import unittest

from door import TOOLS, Door, NodeCase

REASON_PROMPT = "Page reason :"


class DebianPackage(NodeCase):
    def setUp(self):
        super().setUp()
        self.scratch = tempfile.mkdtemp(prefix="kalvor-package-")

    def tearDown(self):
        super().tearDown()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def run_ok(self, *args, **kwargs):
        result = subprocess.run(args, capture_output=True, timeout=300, **kwargs)
        self.assertEqual(result.returncode, 0, "%s: %s" % (args[0], result.stderr.decode(errors="replace")))
        return result.stdout.decode(errors="replace")

    def test_installs_into_a_fresh_root_and_runs_the_demo_node(self):
        out = os.path.join(self.scratch, "out")
        self.run_ok("cpack", "-G", "DEB", "-B", out, cwd=TOOLS)
        [deb] = glob.glob(os.path.join(out, "*.deb"))
        self.assertIn("libasound2", self.run_ok("dpkg-deb", "-f", deb, "Depends"))

        root = os.path.join(self.scratch, "root")
        os.makedirs(os.path.join(root, "var/lib/dpkg/info"))
        os.makedirs(os.path.join(root, "var/lib/dpkg/updates"))
        open(os.path.join(root, "var/lib/dpkg/status"), "w").close()
        # A fresh root has none of the libraries; the machine's serve the run.
        self.run_ok("dpkg", "--root=" + root, "--force-depends", "--force-not-root",
                    "--force-script-chrootless", "-i", deb)
        self.assertIn("kalvor\tinstall ok installed", self.run_ok(
            "dpkg-query", "--root=" + root, "-W", "-f=${Package}\t${Status}\n", "kalvor"))

        usr = os.path.join(root, "usr")
        self.run_ok(os.path.join(usr, "bin", "kalvor-node"), self.node.dir)
        self.assertEqual(os.path.realpath(self.node.path("kalvor")), os.path.join(usr, "lib/kalvor/kalvor"))
        self.assertEqual(self.run_ok(os.path.join(usr, "bin", "kalvor"), "--version").strip(), "kalvor 1.00e")
        self.door = Door(self.node, switches=["/Y"])
        sysop = self.door.sysop()
        caller = self.door.connect()
        caller.wait_for(REASON_PROMPT)
        sysop.wait_for("John Smith")

        manuals = os.path.join(usr, "share/man")
        page = self.run_ok("man", "-P", "cat", "-M", manuals, "kalvor", env=dict(os.environ, MANWIDTH="80"))
        self.assertIn("kalvor - a sysop chat door for BBS nodes", page)
        for name, section in (("kalvorcfg", 1), ("kvlang", 1), ("kvscreen", 1), ("kvconsole", 1), ("kvstation", 1), ("kvmsg", 1),
                              ("kalvor-node", 1), ("kalvor-cfg", 5), ("kalvor-kvl", 5), ("kalvor-scr", 5),
                              ("kalvor-files", 5)):
            where = self.run_ok("man", "-w", "-M", manuals, str(section), name).strip()
            self.assertTrue(where.startswith(manuals), name)
        # Every tool in bin has its page.
        for tool in os.listdir(os.path.join(usr, "bin")):
            self.run_ok("man", "-w", "-M", manuals, "1", tool)


if __name__ == "__main__":
    unittest.main()
