#pragma once
struct DoorConsole;

// Files sent to the caller and received from the caller by the configured
// protocol programs; automatic: the caller's program started the upload.
void SendFiles(DoorConsole& door);
void ReceiveFiles(DoorConsole& door, bool automatic);
