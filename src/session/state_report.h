#pragma once
// The node's state for the watchers of the sysop's console (the station).

namespace console { struct DoorConsole; }

namespace session {

// Once the node is known: the console may open for it (a station's socket),
// and from then on every change of the door's activity goes to it with the
// caller and the node from the records. A console that cannot open (another
// door has the node) ends the door with the reason.
void OpenConsoleForNode(console::DoorConsole& door);

}  // namespace session
