#include "message/message_library.h"

#include <string>

#include "console/activity_log.h"
#include "console/door_console.h"
#include "platform/files.h"

namespace message {

namespace {

constexpr uint8_t kDetailLevel = 2;

// The library's entry point once its interface version is the door's.
MessageBaseLibrary* EnterLibrary(const platform::SharedLibrary& shared, std::string& why) {
  const auto version = reinterpret_cast<MessageBaseVersionEntry>(shared.Symbol(kMessageBaseVersionSymbol));
  const auto entry = reinterpret_cast<MessageBaseLibraryEntry>(shared.Symbol(kMessageBaseLibrarySymbol));
  if (!version || !entry) {
    why = "the message library has no entry point";
    return nullptr;
  }
  if (version() != kMessageBaseInterfaceVersion) {
    why = "the message library has interface version " + std::to_string(version()) + ", the door " +
          std::to_string(kMessageBaseInterfaceVersion);
    return nullptr;
  }
  MessageBaseLibrary* library = entry();
  if (!library) why = "the message library gave no interface";
  return library;
}

}  // namespace

MessageBaseLibrary* MessageLibrary::Load(console::DoorConsole& door, std::string_view programPath) {
  if (library_) return library_;
  const std::string companion = platform::CompanionFile(programPath, "OVR");
  const std::string path = door.host.files->FindExisting(companion).value_or(companion);
  auto shared = std::make_unique<platform::SharedLibrary>();
  std::string why;
  switch (shared->Load(path)) {
    case platform::SharedLibrary::Result::kNotFound:
      ReportError(door, "Overlay file not found.");
      return nullptr;
    case platform::SharedLibrary::Result::kNotLoadable:
      why = shared->failure();
      break;
    case platform::SharedLibrary::Result::kLoaded:
      library_ = EnterLibrary(*shared, why);
      break;
  }
  if (!library_) {
    ReportError(door, "Overlay error.");
    LogEvent(door, kDetailLevel, why);
    return nullptr;
  }
  shared_ = std::move(shared);
  return library_;
}

}  // namespace message
