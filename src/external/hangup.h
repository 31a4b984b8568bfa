#pragma once
// The sysop's hang-up of the caller and the change of the caller's security.
struct DoorConsole;

void HangUp(DoorConsole& door);
void ChangeSecurity(DoorConsole& door);
