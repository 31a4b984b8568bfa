// libFuzzer target: a sysop client's commands on the console socket, sent by
// a real client on the door's real socket: any bytes give keys and shift
// flags, never more keys than bytes were sent, and a text never makes the 0
// that announces a scan code. Built and run like every target (scripts/fuzz; see
// local_render_fuzz.cpp).
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/local_console/console_socket.h"
#include "support/scratch_directory.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

int Connect(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  Check(fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchDirectory directory;
  static const std::string path = directory.Path() + "/console.sock";
  static const std::unique_ptr<platform::LocalConsole> console = platform::MakeSocketConsole(path).value();
  // A new client replaces the last one, as a sysop's client that connects
  // again does.
  const int client = Connect(path);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool keysAsked = bytes.find("key") != std::string_view::npos || bytes.find("ext") != std::string_view::npos;
  std::size_t sent = 0, keys = 0;
  auto takeKeys = [&] {
    while (console->KeyAvailable()) {
      if (console->ReadKey() == 0) Check(keysAsked);
      Check(++keys <= size);
    }
  };
  while (sent < size) {
    ssize_t n = send(client, data + sent, size - sent, MSG_NOSIGNAL);
    Check(n > 0);
    sent += static_cast<std::size_t>(n);
    takeKeys();
  }
  (void)console->Shift();
  takeKeys();
  close(client);
  return 0;
}
