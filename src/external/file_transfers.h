#pragma once

namespace console { struct DoorConsole; }

namespace external {

// Files sent to the caller and received from the caller by the configured
// protocol programs; automatic: the caller's program started the upload.
void SendFiles(console::DoorConsole& door);
void ReceiveFiles(console::DoorConsole& door, bool automatic);

}  // namespace external
