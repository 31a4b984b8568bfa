#pragma once

struct DoorConsole;

void ReadSwitches(DoorConsole& door);        // sessionInfo.arguments
