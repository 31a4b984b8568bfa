/*
 * Declares the actions that work on a door, each given its console.
 */
#pragma once

struct DoorConsole;

void HangUp(DoorConsole& door);
void ChangeSecurity(DoorConsole& door);
void ViewFile(DoorConsole& door);
void DosShell(DoorConsole& door);
void SendFiles(DoorConsole& door);
void ReceiveFiles(DoorConsole& door, bool automatic);
