#pragma once
// What the station's web server tells the page, besides the console socket's
// frames and updates it passes on. Every message is valid UTF-8, as a
// WebSocket text message must be.
//   hello shell=<0|1>
//   glyphs <256 code points in hexadecimal>   the code page 437 glyphs
//   nodes <JSON array>                        the node list
//   attached <label> | detached <label> <why> | refused <why>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct WebNode {
  std::string label;       // the node's number, with its directory's letter when there are several
  std::string socketPath;  // the node's console socket
  bool ringing = false;
  // What the station knows of the node (caller, location, phase, reason,
  // minutes...), in UTF-8, shown in this order.
  std::vector<std::pair<std::string, std::string>> fields;
};

[[nodiscard]] std::string HelloMessage(bool shellAllowed);
[[nodiscard]] std::string GlyphsMessage();
[[nodiscard]] std::string NodesMessage(const std::vector<WebNode>& nodes);
// The text with every byte that is not part of valid UTF-8 as U+FFFD.
[[nodiscard]] std::string ValidUtf8(std::string_view text);

}  // namespace tools
