"""A descriptor limit too low for the door: it says so and ends at once,
before it opens anything; a soft limit it may raise is raised."""
import resource
import socket
import subprocess
import unittest

from door import TIMEOUT, NodeCase, door_env, dorinfo, wait_until


class DescriptorLimit(NodeCase):
    def start(self, soft, hard):
        self.node.write_lines("DORINFO1.DEF", dorinfo())
        self.node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG", "")
        console = self.node.path("console.sock")

        def limit():
            resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
        proc = subprocess.Popen(["./kalvor", "--console=socket:" + console, "--speaker=none",
                                 "--link=listen:127.0.0.1:0"], cwd=self.node.dir, env=door_env(),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, preexec_fn=limit)
        self.addCleanup(lambda: (proc.poll() is None and proc.kill(), proc.wait(TIMEOUT), proc.stderr.close()))
        return proc, console

    def test_too_few_descriptors_end_the_door_with_a_message(self):
        for limit in (8, 12):
            with self.subTest(limit=limit):
                proc, console = self.start(limit, limit)
                # A console client as soon as the socket is there: the door
                # must not spin on a client it can never take.
                client = socket.socket(socket.AF_UNIX)
                self.addCleanup(client.close)
                try:
                    wait_until(lambda: proc.poll() is not None or client.connect_ex(console) == 0,
                               what="the door to end or listen")
                except OSError:
                    pass
                self.assertEqual(proc.wait(3), 0)
                self.assertIn(b"only %d files may be open (ulimit -n), and the door needs 64" % limit,
                              proc.stderr.read())

    def test_a_low_soft_limit_is_raised(self):
        proc, _ = self.start(8, 4096)
        line = proc.stderr.readline()
        self.assertTrue(line.startswith(b"kalvor: listening on "), line)
        with open("/proc/%d/limits" % proc.pid) as f:
            limits = [l for l in f if l.startswith("Max open files")][0].split()
        self.assertEqual(limits[3], "64")


if __name__ == "__main__":
    unittest.main()
