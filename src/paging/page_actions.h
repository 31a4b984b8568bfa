#pragma once
// What a page asks of the features above it, apart from the page, so the
// page's parts can take it without the page.
#include <functional>
#include <string_view>

namespace console { struct DoorConsole; }

namespace paging {

// The session fills it in.
struct PageActions {
  // The sysop answered the page with Enter.
  std::function<void(console::DoorConsole& door)> chat;
  // The caller took the offer of a message to the sysop.
  std::function<void(console::DoorConsole& door, std::string_view from, std::string_view to, std::string_view subject,
                     std::string_view area)>
      leaveMessage;
  // The page begins to ring (the sysop's notification); it must return at once.
  std::function<void(console::DoorConsole& door)> ringing;
};

}  // namespace paging
