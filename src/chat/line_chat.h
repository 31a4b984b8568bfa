#pragma once

struct ChatSession;
struct DoorConsole;

// The chat for callers without ANSI: lines on both screens until the
// sysop's Escape.
void RunLineChat(DoorConsole& door, ChatSession& chat);
