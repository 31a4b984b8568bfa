#pragma once

namespace console { struct DoorConsole; }

namespace session {

// Reads KALVOR.CFG from homeDir into chatConfig.
void ReadConfiguration(console::DoorConsole& door);
// Picks the greeting line from the HLO file.
void ChooseGreetingLine(console::DoorConsole& door);

}  // namespace session
