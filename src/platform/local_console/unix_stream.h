#pragma once
// A client's connection to a Unix stream socket.
#include <string>
#include <string_view>

namespace platform {

enum class ConnectFailure { kNone, kNobodyListens, kOther };

// The connected descriptor (close-on-exec, non-blocking when asked), or -1
// with the reason. kNobodyListens: no socket there, or one that nobody
// listens on any more (left behind by a program that died).
[[nodiscard]] int ConnectUnixStream(const std::string& path, bool nonBlocking, std::string& error,
                                    ConnectFailure* failure = nullptr);
// Sends all of the text, waiting while the socket is full; false when the
// peer is gone or takes nothing for seconds.
[[nodiscard]] bool SendAll(int fd, std::string_view text);

}  // namespace platform
