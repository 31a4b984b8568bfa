"""The door started as Linux BBS software starts it: a DOOR32.SYS naming the
caller's telnet socket, which the door inherits."""
import socket
import unittest

from door import Door, NodeCase, TelnetCaller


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


if __name__ == "__main__":
    unittest.main()
