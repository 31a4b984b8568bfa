// The entry points of kalvor.OVR, the message base library the door loads.
#include "message/bases/message_areas.h"
#include "message/message_base.h"

namespace message::bases {

namespace {

class ShippedLibrary final : public MessageBaseLibrary {
 public:
  MessageObject* openArea(std::string_view area, std::string& whyNot) override {
    // No drive map reaches the library: a drive letter in the area is dropped.
    auto opened = OpenMessageArea(platform::Files(), area);
    if (opened) return std::move(opened).value().release();
    whyNot = opened.error();
    return nullptr;
  }
  void closeArea(MessageObject* message) override { delete static_cast<DraftMessage*>(message); }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) uint32_t kalvorMessageBaseVersion() {
  return kMessageBaseInterfaceVersion;
}

extern "C" __attribute__((visibility("default"))) MessageBaseLibrary* kalvorMessageBaseLibrary() {
  static ShippedLibrary library;
  return &library;
}

}  // namespace message::bases
