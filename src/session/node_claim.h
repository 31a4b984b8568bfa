#pragma once

namespace platform { class HeldMarker; }
namespace console { struct DoorConsole; }

namespace session {

// One door per node: KALVOR<n>.RUN in the program directory is held while
// the door runs, so a second door started on the node (a BBS that starts
// the door twice, a node number given twice) says so and ends before it
// touches the node's line, console or files.

void ClaimNode(console::DoorConsole& door, platform::HeldMarker& held);

}  // namespace session
