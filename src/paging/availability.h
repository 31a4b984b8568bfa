#pragma once

namespace console { struct DoorConsole; }

namespace paging {

// The availability file, else the weekly map and Scroll Lock.
[[nodiscard]] bool sysopAvailable(console::DoorConsole& door);

}  // namespace paging
