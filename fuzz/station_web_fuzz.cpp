// libFuzzer target: what a browser sends the station's web page and the
// requests it makes. Every line turns into at most one console command of
// one line, never the shell's key or "key 0" unless the shell is allowed; a
// node label is letters and digits; whatever the text, the page's messages
// are valid UTF-8. Built and run like every target (scripts/fuzz).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/station_web_access.h"
#include "lib/station_web_commands.h"
#include "lib/station_web_messages.h"
#include "core/cp437.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckUtf8(std::string_view text) {
  while (!text.empty()) {
    const int length = core::Utf8Length(static_cast<uint8_t>(text.front()));
    Check(length > 0 && static_cast<std::size_t>(length) <= text.size());
    Check(core::DecodeUtf8(text.substr(0, length)).has_value());
    text.remove_prefix(length);
  }
}

void CheckCommand(std::string_view line, bool shellAllowed) {
  const tools::WebCommand command = tools::ParseWebCommand(line, shellAllowed);
  if (command.kind == tools::WebCommandKind::kForNode) {
    const std::string& out = command.consoleLine;
    Check(!out.empty() && out.back() == '\n' && out.find('\n') == out.size() - 1);
    Check(out != "key 0\n");
    if (!shellAllowed) Check(out != "ext 36\n" && !out.starts_with("in "));
  }
  if (command.kind == tools::WebCommandKind::kAttach || command.kind == tools::WebCommandKind::kAnswer) {
    Check(!command.node.empty() && command.node.size() <= 8);
    for (char c : command.node) Check((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::string_view rest = bytes; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    CheckCommand(line, false);
    CheckCommand(line, true);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  CheckUtf8(tools::ValidUtf8(bytes));
  const std::string half(bytes.substr(0, size / 2));
  CheckUtf8(tools::NodesMessage({tools::WebNode{half, "", size % 2 == 0, {{half, std::string(bytes.substr(size / 2))}}}}));
  const std::string_view token = "0123456789abcdef";
  if (tools::TargetHasToken(bytes, token)) Check(bytes.find(token) != std::string_view::npos);
  return 0;
}
