#pragma once
// Who may use the station's web page: the secret token every request must
// carry (as "token=" in its query), and where the server may listen.
#include <optional>
#include <string>
#include <string_view>

namespace tools {

// 32 random bytes as 64 hexadecimal digits.
[[nodiscard]] std::string NewWebToken();
// The token in the first line of the file; nothing, and the reason, when the
// file cannot be read or the token is shorter than 16 characters or holds
// anything but letters, digits, '-', '_' and '.'.
[[nodiscard]] std::optional<std::string> ReadWebToken(const std::string& path, std::string& error);
// Whether the request's target ("/path?query") carries the token. The
// comparison takes the same time wherever the two differ.
[[nodiscard]] bool TargetHasToken(std::string_view target, std::string_view token);
// The target's path, without its query.
[[nodiscard]] std::string_view TargetPath(std::string_view target);

struct WebOptions {
  bool enabled = false;       // --web was given
  std::string address = "127.0.0.1";
  unsigned short port = 0;
  std::string tokenFile;      // empty: a new token at every start
  std::string publicUrl;      // where the sysop's browser finds the page (a proxy's)
  std::string logFile;        // empty: refused requests are logged on stderr
  bool anyAddress = false;    // listening beyond loopback was asked for
  bool shellAllowed = false;  // Alt-J over the web
};

// One of the options --web=ADDR:PORT (ADDR a numeric address, [v6] in
// brackets, or localhost), --web-token-file=FILE, --web-url=URL,
// --web-log=FILE, --web-any-address, --web-shell, by its name without the
// dashes ("web", "web-shell") and its value ("" for a flag). False with the
// reason when the value is bad.
[[nodiscard]] bool SetWebOption(std::string_view name, std::string_view value, WebOptions& options,
                                std::string& error);
// After all options: listening beyond loopback needs --web-any-address, and
// the other --web- options need --web. False with the reason.
[[nodiscard]] bool CheckWebOptions(const WebOptions& options, std::string& error);
// The page's address with the token, as the sysop opens it: the --web-url
// or else http://ADDR:PORT/ of the port listened on.
[[nodiscard]] std::string PageLink(const WebOptions& options, unsigned short port, std::string_view token);
// The help text of the options above.
std::string WebOptionsUsage();

}  // namespace tools
