#pragma once

namespace console { struct DoorConsole; }

namespace paging {

struct PageActions;

// Tells the caller the sysop is not there and offers a message.
void offerMessage(console::DoorConsole& door, const PageActions& actions);

}  // namespace paging
