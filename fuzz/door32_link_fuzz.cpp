// libFuzzer target: the caller's line as a DOOR32.SYS names it, from the
// drop file's text to the opened line. The process holds a socket handed
// over (no close-on-exec), one of its own (close-on-exec), a pipe and a
// file; a handle that names any of them, or a number nothing has, opens only
// the handed-over socket. Built with -DKALVOR_FUZZ=ON.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/link_backends.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "session/drop_files.h"
#include "support/scratch_directory.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Descriptors {
  int handed[2] = {-1, -1};
  int own[2] = {-1, -1};
  int pipe[2] = {-1, -1};
  Descriptors() {
    Check(socketpair(AF_UNIX, SOCK_STREAM, 0, handed) == 0);
    Check(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, own) == 0);
    Check(::pipe(pipe) == 0);
    for (int fd : handed) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  // What the line sent (the telnet offer) is taken, so the socket never fills.
  void Drain() const {
    char buffer[4096];
    for (int fd : handed)
      while (read(fd, buffer, sizeof buffer) > 0) {
      }
  }
};

// A terminal the fuzzer itself was given may serve a raw line, as in a door.
bool HandedTerminal(int fd) {
  int flags = fcntl(fd, F_GETFD);
  return flags >= 0 && !(flags & FD_CLOEXEC) && isatty(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchDirectory node;
  static const Descriptors fds;
  node.Empty();
  node.Write("DOOR32.SYS", std::string_view(reinterpret_cast<const char*>(data), size));
  const auto inside = node.Enter();
  records::sessionInfo = records::SessionInfo{};
  records::callerInfo = records::CallerInfo{};
  const platform::Files files;
  session::ReadDropFileIntoRecords(files);
  // Standard input and output stay the fuzzer's: only handles above 2 are
  // opened here.
  const std::string where = platform::DefaultLineWhere(records::sessionInfo.commType, records::sessionInfo.commHandle, 0);
  if (where.rfind("fd:", 0) != 0) return 0;
  core::Result<std::unique_ptr<platform::Link>> made = platform::MakeLink(where);
  if (!made) {
    Check(!made.error().empty());
    return 0;
  }
  std::unique_ptr<platform::Link> link = std::move(made).value();
  const int handle = records::sessionInfo.commHandle;
  const bool expected = handle == fds.handed[0] || handle == fds.handed[1] ||
                        (records::sessionInfo.commType == 1 && HandedTerminal(handle));
  const bool opened = link->Open();
  Check(opened == expected);
  if (opened) {
    // The line marks the descriptor its own; the flag goes back for the next run.
    link.reset();
    fcntl(handle, F_SETFD, fcntl(handle, F_GETFD) & ~FD_CLOEXEC);
    fds.Drain();
  }
  return 0;
}
