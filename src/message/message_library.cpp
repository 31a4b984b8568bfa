/*
 * Loads the message base library at the first call of Load and hands out the same interface
 * afterwards. The members are set only once loading, the version check and the entry call have all
 * succeeded, so a failed attempt leaves no trace and the next call starts afresh.
 */
#include "message/message_library.h"

#include <string>

#include "console/log/activity_log.h"
#include "console/output/door_console.h"
#include "platform/files.h"

namespace message {

namespace {

constexpr uint8_t kDetailLevel = 2;

// The library's entry point once its interface version is the door's.
core::Result<MessageBaseLibrary*> EnterLibrary(const platform::SharedLibrary& shared) {
  const auto version = reinterpret_cast<MessageBaseVersionEntry>(shared.Symbol(kMessageBaseVersionSymbol));
  const auto entry = reinterpret_cast<MessageBaseLibraryEntry>(shared.Symbol(kMessageBaseLibrarySymbol));
  if (!version || !entry) return core::Fail("the message library has no entry point");
  // Must come before entry() and any virtual call: with another class layout those calls would
  // reach the wrong functions.
  if (version() != kMessageBaseInterfaceVersion)
    return core::Fail("the message library has interface version " + std::to_string(version()) + ", the door " +
                      std::to_string(kMessageBaseInterfaceVersion));
  MessageBaseLibrary* library = entry();
  if (!library) return core::Fail("the message library gave no interface");
  return library;
}

}  // namespace

MessageBaseLibrary* MessageLibrary::Load(console::DoorConsole& door, std::string_view programPath) {
  if (library_) return library_;
  const std::string companion = platform::CompanionFile(programPath, "OVR");
  const std::string path = door.host.files->FindExisting(companion).value_or(companion);
  auto shared = std::make_unique<platform::SharedLibrary>();
  const core::Result<void, platform::SharedLibrary::LoadError> loaded = shared->Load(path);
  if (!loaded && loaded.error().missing) {
    ReportError(door, "Overlay file not found.");
    return nullptr;
  }
  // Brings a load error and a refused entry into one result, so both share the report and the log
  // line below.
  const core::Result<MessageBaseLibrary*> entered =
      loaded ? EnterLibrary(*shared) : core::Result<MessageBaseLibrary*>(core::Fail(loaded.error().text));
  if (!entered) {
    ReportError(door, "Overlay error.");
    LogEvent(door, kDetailLevel, entered.error());
    return nullptr;
  }
  library_ = *entered;
  // library_ came out of this module, so the module must be held as long as that pointer is in
  // use.
  shared_ = std::move(shared);
  return library_;
}

}  // namespace message
