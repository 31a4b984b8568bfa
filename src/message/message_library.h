#pragma once
// The message base library: kalvor.OVR beside the program (the companion
// file with the extension OVR, in any letter case), loaded at the first
// message and kept until the door ends.
#include <memory>
#include <string_view>

#include "message/message_base.h"
#include "platform/shared_library.h"

namespace console { struct DoorConsole; }

namespace message {

class MessageLibrary {
 public:
  // The library, loaded now when it is not yet; null after the report
  // "Overlay file not found." or "Overlay error.", and the next message
  // tries again.
  [[nodiscard]] MessageBaseLibrary* Load(console::DoorConsole& door, std::string_view programPath);

 private:
  std::unique_ptr<platform::SharedLibrary> shared_;
  MessageBaseLibrary* library_ = nullptr;
};

}  // namespace message
