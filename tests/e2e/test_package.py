"""The Debian package: made with cpack from the build, checked with lintian,
installed with dpkg into a fresh root, its door run on the demo node, its
manual pages read, and removed again. A normal user can run it all."""
import glob
import os
import shutil
import subprocess
import tempfile
import unittest

from door import TOOLS, Door, NodeCase

REASON_PROMPT = "Page reason :"
# dpkg wants its helpers (ldconfig, start-stop-daemon) in PATH, and a normal
# user's PATH lacks the sbin directories.
DPKG_PATH = os.environ.get("PATH", "/usr/bin:/bin") + ":/usr/sbin:/sbin"


class DebianPackage(NodeCase):
    def setUp(self):
        super().setUp()
        self.scratch = tempfile.mkdtemp(prefix="kalvor-package-")

    def tearDown(self):
        super().tearDown()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def run_ok(self, *args, **kwargs):
        result = subprocess.run(args, capture_output=True, timeout=300, **kwargs)
        self.assertEqual(result.returncode, 0, "%s: %s%s" % (args[0], result.stdout.decode(errors="replace"),
                                                             result.stderr.decode(errors="replace")))
        return result.stdout.decode(errors="replace")

    def dpkg(self, root, *args):
        return self.run_ok("dpkg", "--root=" + root, "--force-not-root", "--force-script-chrootless", *args,
                           env=dict(os.environ, PATH=DPKG_PATH))

    def test_builds_passes_lintian_installs_into_a_fresh_root_runs_and_removes(self):
        out = os.path.join(self.scratch, "out")
        self.run_ok("cpack", "-G", "DEB", "-B", out, cwd=TOOLS)
        [deb] = glob.glob(os.path.join(out, "*.deb"))

        # Debian's checks, every tag shown (informational ones too); errors
        # and warnings fail.
        lintian = subprocess.run(["lintian", "--info", "--display-info", "--no-cfg", deb],
                                 capture_output=True, timeout=300, text=True)
        tags = [line for line in lintian.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(tags, [], lintian.stdout + lintian.stderr)

        fields = {name: self.run_ok("dpkg-deb", "-f", deb, name).strip()
                  for name in ("Section", "Depends", "Recommends", "Suggests")}
        self.assertEqual(fields["Section"], "comm")
        # The ALSA library is loaded only for --speaker=alsa.
        self.assertEqual(fields["Recommends"], "libasound2")
        self.assertNotIn("libasound2", fields["Depends"])
        self.assertEqual(fields["Suggests"], "lrzsz")
        # Nothing runs at installation: no ldconfig, no scripts.
        control = self.run_ok("dpkg-deb", "--info", deb)
        for script in ("preinst", "postinst", "prerm", "postrm"):
            self.assertNotIn(" " + script + " ", control)

        root = os.path.join(self.scratch, "root")
        os.makedirs(os.path.join(root, "var/lib/dpkg/info"))
        os.makedirs(os.path.join(root, "var/lib/dpkg/updates"))
        open(os.path.join(root, "var/lib/dpkg/status"), "w").close()
        # A fresh root has none of the libraries; the machine's serve the run.
        self.dpkg(root, "--force-depends", "-i", deb)
        self.assertIn("kalvor\tinstall ok installed", self.run_ok(
            "dpkg-query", "--root=" + root, "-W", "-f=${Package}\t${Status}\n", "kalvor"))

        usr = os.path.join(root, "usr")
        program_dir = os.path.join(usr, "libexec/kalvor")
        self.assertEqual(sorted(os.listdir(program_dir)), ["kalvor", "kalvor.OVR"])
        self.assertEqual(os.path.realpath(os.path.join(usr, "bin", "kalvor")), os.path.join(program_dir, "kalvor"))
        doc = os.path.join(usr, "share/doc/kalvor")
        for name in ("copyright", "changelog.gz", "README.md"):
            self.assertTrue(os.path.isfile(os.path.join(doc, name)), name)
        self.assertTrue(os.path.isfile(os.path.join(doc, "examples", "kalvor-cfg.txt")))
        for unit in ("kalvor.socket", "kalvor@.service"):
            self.assertTrue(os.path.isfile(os.path.join(usr, "lib/systemd/system", unit)), unit)
        self.assertTrue(os.path.isfile(os.path.join(usr, "share/kalvor/kalvor.inetd")))

        self.run_ok(os.path.join(usr, "bin", "kalvor-node"), self.node.dir)
        self.assertEqual(os.path.realpath(self.node.path("kalvor")), os.path.join(program_dir, "kalvor"))
        self.assertEqual(self.run_ok(os.path.join(usr, "bin", "kalvor"), "--version").strip(), "kalvor 1.00e")
        self.door = Door(self.node, switches=["/Y"])
        sysop = self.door.sysop()
        caller = self.door.connect()
        caller.wait_for(REASON_PROMPT)
        sysop.wait_for("John Smith")

        manuals = os.path.join(usr, "share/man")
        for page in glob.glob(os.path.join(manuals, "man?", "*")):
            self.assertTrue(page.endswith(".gz"), page)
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

        # Removed, the package leaves nothing behind but its configuration
        # files (it has none).
        self.door.stop()
        conffiles = self.run_ok("dpkg-query", "--root=" + root, "-W", "-f=${Conffiles}", "kalvor").split()
        self.dpkg(root, "-r", "kalvor")
        left = [os.path.relpath(os.path.join(directory, name), root)
                for directory, directories, files in os.walk(root) for name in directories + files]
        left = [path for path in left if path not in ("var", "var/lib") and not path.startswith("var/lib/dpkg")]
        self.assertEqual([path for path in left if "/" + path not in conffiles], [])


if __name__ == "__main__":
    unittest.main()
