#pragma once

namespace console { struct DoorConsole; }

namespace session {

// Reads KALVOR.CFG from homeDir into chatConfig.
void ReadConfigurationIntoChatConfig(console::DoorConsole& door);
// Picks the greeting line from the HLO file.
void ChooseGreetingLineIntoRecords(console::DoorConsole& door);

}  // namespace session
