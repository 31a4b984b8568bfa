#pragma once
// The listening Unix socket of a console: made at a path, and known again
// at the end so that only the door's own socket is removed.
#include <sys/types.h>

#include <string>

#include "core/result.h"

namespace platform {

struct ListeningSocket {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;
};

// Listens at the path, non-blocking; the socket's mode is `mode`. A socket
// already there is replaced when it was left by an earlier run, and kept
// when a door still listens on it; any file there that is not a socket is
// left alone: the reason then.
core::Result<ListeningSocket> ListenAt(const std::string& path, mode_t mode);
// Closes the socket and removes its file when it is still this one.
void CloseListening(ListeningSocket& socket);

// A station's directory: made 0700 when missing. The sockets in it are
// 0660 when the directory lets its group in (rwx for the group: a sysop
// group), else 0600. The reason when it is not a directory.
core::Result<mode_t> StationSocketMode(const std::string& directory);

}  // namespace platform
