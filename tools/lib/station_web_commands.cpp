/*
 * Lets through only what it knows: ParseWebCommand splits a browser's line at the first blank,
 * checks the argument by the rule of its word, and returns a command for the session or a line for
 * the node's console socket. Whatever fails a check comes back as a default WebCommand, which is
 * kDropped.
 */
#include "lib/station_web_commands.h"

#include <charconv>

#include "platform/local_console/console_frame.h"

namespace tools {

namespace {

constexpr size_t kLongestLabel = 8;

std::optional<int> NumberIn(std::string_view text, int low, int high) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "12x" stops early, "+5" and an empty text do not parse, and
  // an overflow sets ec.
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

WebCommand ForNode(std::string line) { return {WebCommandKind::kForNode, std::move(line) + "\n", {}}; }

// A node's label: letters and digits.
WebCommand NodeCommand(WebCommandKind kind, std::string_view label) {
  bool plain = !label.empty() && label.size() <= kLongestLabel;
  // Capitals and digits are what NodeLabel makes, so "b2" is dropped.
  for (char c : label) plain = plain && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'));
  return plain ? WebCommand{kind, {}, std::string(label)} : WebCommand{};
}

}  // namespace

WebCommand ParseWebCommand(std::string_view line, bool shellAllowed) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const size_t blank = line.find(' ');
  const std::string_view word = line.substr(0, blank);
  const std::string_view argument = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  if (word == "detach" && argument.empty()) return {WebCommandKind::kDetach, {}, {}};
  if (word == "attach") return NodeCommand(WebCommandKind::kAttach, argument);
  if (word == "answer") return NodeCommand(WebCommandKind::kAnswer, argument);
  if (word == "key") {
    // "key 0" would let the next key be any scan code, the shell's included.
    auto key = NumberIn(argument, 1, 255);
    return key ? ForNode("key " + std::to_string(*key)) : WebCommand{};
  }
  if (word == "ext") {
    auto scan = NumberIn(argument, 0, 255);
    if (!scan) return {};
    // Compares the number, not the text, so "ext 036" is caught as well. The kind of its own lets
    // the caller tell this refusal from a dropped line.
    if (*scan == kShellScanCode && !shellAllowed) return {WebCommandKind::kRefusedShell, {}, {}};
    return ForNode("ext " + std::to_string(*scan));
  }
  if (word == "text" && !argument.empty()) return ForNode(std::string(line));
  if (word == "in" && shellAllowed) {
    std::string bytes;
    // The decoded bytes serve only as a check; the line goes on in hex.
    if (!platform::FromHex(argument, bytes) || bytes.empty()) return {};
    return ForNode(std::string(line));
  }
  return {};
}

}  // namespace tools
