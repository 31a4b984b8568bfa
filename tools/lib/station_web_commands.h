#pragma once
// What a browser may send the station's web page, turned into the console
// socket's commands for the attached node. Everything else is dropped.
//   key <1-255>     one key byte (an extended key only as "ext")
//   ext <0-255>     an extended key by its scan code
//   text <utf-8>    typed text
//   in <hex>        bytes for the sysop's shell in passthrough
// Attaching and answering are the session's:
//   attach <label>  answer <label>  detach
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

// The scan code of Alt-J, the sysop's shell.
inline constexpr int kShellScanCode = 0x24;

enum class WebCommandKind { kForNode, kAttach, kAnswer, kDetach, kRefusedShell, kDropped };

struct WebCommand {
  WebCommandKind kind = WebCommandKind::kDropped;
  std::string consoleLine;  // kForNode: the line for the console socket, "\n" included
  std::string node;         // kAttach, kAnswer: the node's label ("2", or "B2" with several directories)
};

// One line from the browser. The shell key and the shell's input pass only
// when the shell is allowed over the web.
[[nodiscard]] WebCommand ParseWebCommand(std::string_view line, bool shellAllowed);

}  // namespace tools
