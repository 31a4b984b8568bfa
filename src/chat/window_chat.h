#pragma once

struct ChatSession;
struct DoorConsole;

// One window per party, the clock, and the sysop's own keys, until the
// sysop's Escape.
void RunWindowChat(DoorConsole& door, ChatSession& chat);
