#pragma once
#include <string_view>

struct DoorConsole;

struct DoorConsole;

// What a page asks of the features above it; the session fills it in.
struct PageActions {
  // The sysop answered the page with Enter.
  void (*chat)(DoorConsole& door) = nullptr;
  // The caller took the offer of a message to the sysop.
  void (*leaveMessage)(DoorConsole& door, std::string_view from, std::string_view to, std::string_view subject,
                       std::string_view area) = nullptr;
  // The page begins to ring (the sysop's notification); it must return at once.
  void (*ringing)(DoorConsole& door) = nullptr;
};

void pageSysop(DoorConsole& door, const PageActions& actions);
