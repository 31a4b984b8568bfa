"""The door started as Linux BBS software starts it: a DOOR32.SYS naming the
caller's telnet socket, which the door inherits."""
import os
import select
import socket
import time
import unittest

from door import Door, NodeCase, TelnetCaller, dorinfo, wait_until


def door32(handle, name="Night Owl", ends="\n"):
    lines = ["2", str(handle), "38400", "Harbor Lights BBS 2.1", "17", "John Smith", name, "50",
             "45", "1", "3"]
    return "".join(line + ends for line in lines).encode()


class Door32(NodeCase):
    def test_inherited_telnet_socket_of_a_real_telnet_client(self):
        listener = socket.create_server(("127.0.0.1", 0))
        caller = None
        try:
            caller = TelnetCaller(listener.getsockname()[1])
            conn, _ = listener.accept()
            self.node.write("door32.sys", door32(conn.fileno()))
            self.door = Door(self.node, switches=["/Y"], listen=False, pass_fds=[conn.fileno()])
            conn.close()   # the door holds the only copy now
            sysop = self.door.sysop()
            caller.wait_for("v1.00e")
            sysop.wait_for("Night Owl of  at 38400 BPS" + " " * 43 + "(Node 3)")
            caller.wait_for("Page reason :")
            caller.send("Need help")   # typed through the inherited socket, echoed back
            caller.wait_for("Page reason : Need help")
        finally:
            if caller:
                caller.close()
            listener.close()

    def test_a_handle_that_is_no_callers_socket_is_refused(self):
        """The door's own signal pipe (4), a file, a number no descriptor has:
        a clear error and the door ends, never a chat with itself."""
        with open(self.node.path("some.txt"), "w") as f:
            f.write("x")
        file_fd = os.open(self.node.path("some.txt"), os.O_RDONLY)
        try:
            for handle, passed, error in ((4, [], "descriptor 4, is one the door opened itself"),
                                          (file_fd, [file_fd], "descriptor %d, is no socket" % file_fd),
                                          (2147483648, [], "descriptor 1000000000, is not open")):
                with self.subTest(handle=handle):
                    self.node.write("door32.sys", door32(handle))
                    self.door = Door(self.node, switches=["/Y"], listen=False, pass_fds=passed)
                    self.door.wait_exit()
                    wait_until(lambda: any(error in line for line in self.door.stderr_lines),
                               what=lambda: "%r on stderr: %r" % (error, self.door.stderr_lines))
                    self.door.stop()
                    self.door = None
        finally:
            os.close(file_fd)


class FastTyping(NodeCase):
    def test_echoes_on_an_inherited_tcp_socket_come_before_the_next_key(self):
        """Keys 20 ms apart in the line chat, the line wrapping (a redraw
        before the echo): with Nagle on the socket most echoes waited for the
        caller's next key."""
        self.node.make_with_tool("kalvorcfg", "text2cfg", "KALVOR.CFG", "logPath =\n")
        self.node.write_lines("DORINFO1.DEF", dorinfo(speed=38400))
        listener = socket.create_server(("127.0.0.1", 0))
        caller = socket.create_connection(listener.getsockname())
        conn, _ = listener.accept()
        listener.close()
        try:
            self.door = Door(self.node, listen=False, extra=["--link=fd:%d" % conn.fileno()],
                             pass_fds=[conn.fileno()])
            conn.close()
            seen = b""
            deadline = time.monotonic() + 20
            while b"Hi John!" not in seen and time.monotonic() < deadline:
                if select.select([caller], [], [], 0.5)[0]:
                    seen += caller.recv(65536)
            self.assertIn(b"Hi John!", seen)
            time.sleep(0.3)
            while select.select([caller], [], [], 0.2)[0]:
                caller.recv(65536)
            keys = (b"the quick brown fox jumps over the lazy dog " * 8)[:300]
            late = 0
            for key in keys:
                caller.sendall(bytes([key]))
                # The echo is due before the next key, 20 ms on.
                if not select.select([caller], [], [], 0.020)[0]:
                    late += 1
                    continue
                time.sleep(0.002)
                caller.recv(65536)
            self.assertLess(late, len(keys) // 20, "%d of %d echoes came after the next key" % (late, len(keys)))
        finally:
            caller.close()


if __name__ == "__main__":
    unittest.main()
