// libFuzzer target: what an external editor leaves in MSGTMP., posted as
// the door posts it into each base form and read back as kvmsg reads it:
// the message is stored whole, the tear line last, with no NUL and no
// control character but the line ends. Built and run like every target
// (scripts/fuzz; see local_render_fuzz.cpp).
//
// The first byte chooses the base (its value modulo 3: JAM, *.MSG, Maildir)
// and, with its bit 2, a file in UTF-8; the rest is the file.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/output/door_console.h"
#include "console/text/console_start.h"
#include "message/bases/message_areas.h"
#include "message/message_posting.h"
#include "records/session_info.h"
#include "support/fake_devices.h"
#include "support/scratch_directory.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The shipped bases, as kalvor.OVR hands them out.
class Bases final : public message::MessageBaseLibrary {
 public:
  message::MessageObject* openArea(std::string_view area, std::string& whyNot) override {
    auto opened = message::bases::OpenMessageArea(platform::Files(), area);
    if (opened) return std::move(opened).value().release();
    whyNot = opened.error();
    return nullptr;
  }
  void closeArea(message::MessageObject* message) override { delete static_cast<message::bases::DraftMessage*>(message); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const ScratchDirectory scratch;
  scratch.Empty();
  const ScratchDirectory::Inside inside(scratch.Path());
  FakeDevices devices;
  platform::Host host = FakeHost(devices);
  console::DoorConsole door(host);
  console::InstallConsoleHooks(door);
  StartFakeDoor();
  records::sessionInfo.homeDir = scratch.Path() + "/";
  records::sessionInfo.programTitle = "KALVOR fuzz";
  static constexpr const char* kForms[] = {"JAM:area/base", "MSG:area", "MAILDIR:area"};
  const char* area = kForms[data[0] % 3];
  std::filesystem::create_directory(scratch.Path() + "/area");
  scratch.Write("MSGTMP", std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  message::LeftMessage message = message::NewMessage(door, "Fuzz Caller", "Sysop", "checked", area);
  Check(AddEditorFile(devices.files, message, "MSGTMP.", (data[0] & 4) != 0).ok());
  std::string posted;
  for (const message::BodyPiece& piece : message.body) {
    for (char c : piece.text) Check(static_cast<uint8_t>(c) >= 0x20 && c != 0x7F);
    posted += piece.text + (piece.endsLine ? "\r" : "");
  }
  Bases bases;
  PostMessage(door, bases, message);
  const message::bases::AreaListing listing = message::bases::ReadMessageArea(platform::Files(), area);
  Check(listing.error.empty() && listing.messages.size() == 1);
  const std::string& body = listing.messages[0].body;
  Check(body.ends_with("--- KALVOR fuzz\r"));
  for (char c : body) Check(c == '\r' || (static_cast<uint8_t>(c) >= 0x20 && c != 0x7F));
  // The Maildir keeps the text through UTF-8; JAM and *.MSG as it is.
  if (data[0] % 3 != 2) Check(body == posted + "--- KALVOR fuzz\r");
  return 0;
}
