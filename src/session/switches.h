#pragma once

void ReadSwitches();        // sessionInfo.arguments
void ReadCallerSettings();  // KALVOR.USR
