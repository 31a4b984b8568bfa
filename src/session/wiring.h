#pragma once
// How the session joins the layers: the actions the features call back and
// the service the console's key reader hands its hot-keys to.
struct ChatActions;
struct DoorConsole;
struct PageActions;

const ChatActions& ChatWiring();
const PageActions& PageWiring();
// Makes the key reader serve the sysop's hot-key table.
void InstallHotKeys(DoorConsole& door);
