#pragma once

struct PageActions;
struct DoorConsole;

// Tells the caller the sysop is not there and offers a message.
void offerMessage(DoorConsole& door, const PageActions& actions);
