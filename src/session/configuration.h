#pragma once

struct DoorConsole;

// Reads KALVOR.CFG from homeDir into chatConfig.
void ReadConfiguration(DoorConsole& door);
// Picks the greeting line from the HLO file.
void ChooseGreetingLine(DoorConsole& door);
