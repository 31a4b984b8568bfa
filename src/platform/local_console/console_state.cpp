/*
 * Turns a node's state into one line of tab-separated name=value fields and back. Values go out as
 * UTF-8 and parsing leaves them so.
 */
#include "platform/console_state.h"

#include "core/cp437.h"

namespace platform {

namespace {
constexpr std::string_view kWord = "state ";
}  // namespace

std::string StateLine(const NodeState& state) {
  std::string line(kWord);
  for (std::size_t i = 0; i < state.size(); ++i) {
    if (i > 0) line.push_back('\t');
    line += state[i].name;
    line.push_back('=');
    // 01h-1Fh are PC symbols on the screen, but here a name never needs them.
    line += Cp437TextToUtf8(state[i].value, core::Cp437Controls::kBlanked);
  }
  line.push_back('\n');
  return line;
}

// Expects the line without its newline, which would otherwise stay in the last value.
std::optional<NodeState> ParseStateLine(std::string_view line) {
  if (!line.starts_with(kWord)) return std::nullopt;
  line.remove_prefix(kWord.size());
  NodeState state;
  while (!line.empty()) {
    const std::size_t tab = line.find('\t');
    std::string_view field = line.substr(0, tab);
    const std::size_t equals = field.find('=');
    // Splits at the first equals sign, so "a=b=c" gives name a and value b=c; a field without a
    // name is skipped.
    if (equals != std::string_view::npos && equals > 0)
      state.push_back({std::string(field.substr(0, equals)), std::string(field.substr(equals + 1))});
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return state;
}

std::string_view StateValue(const NodeState& state, std::string_view name) {
  for (const StateField& field : state)
    if (field.name == name) return field.value;
  // A missing name reads the same as an empty value.
  return {};
}

}  // namespace platform
