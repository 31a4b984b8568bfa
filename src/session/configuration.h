#pragma once

// Reads KALVOR.CFG from homeDir into chatConfig.
void ReadConfiguration();
// Picks the greeting line from the HLO file.
void ChooseGreetingLine();
