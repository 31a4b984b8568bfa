#pragma once
// The node's state on the console socket, one line for watchers:
//   state <name>=<value>\t<name>=<value>...\n
// Names are fixed words of the door; values are UTF-8 with no control
// characters (each one a blank), so a tab or a line end never appears in one.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct StateField {
  std::string name;
  std::string value;
  bool operator==(const StateField&) const = default;
};
using NodeState = std::vector<StateField>;

// The line of the door's state; the values are in code page 437.
std::string StateLine(const NodeState& state);
// The fields of a line (its "\n" taken off); nothing when it is no state
// line. Fields without "=" are skipped.
std::optional<NodeState> ParseStateLine(std::string_view line);
// The value of the field, or empty.
std::string_view StateValue(const NodeState& state, std::string_view name);

}  // namespace platform
