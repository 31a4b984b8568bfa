// libFuzzer target: the files of the door's directory, read by the door's
// own loaders over the fakes of tests/support, take any bytes without a
// fault, and no loader keeps more than its bound. Built and run like every
// target (scripts/fuzz; see local_render_fuzz.cpp).
//
// The first byte chooses the file; the rest is its content:
//   0 KALVOR.CFG      4 CHATLANG. with a language file the search finds
//   1 KALVOR.USR      5 KALVOR.LIB, then a word of it expanded
//   2 availability    6 a tune, played for a page of a few seconds
//   3 kalvor.HLO      7 the layout of screen set 1
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "chat/chat_layout.h"
#include "chat/chat_session.h"
#include "chat/screen_set.h"
#include "chat/text_library.h"
#include "console/output/door_console.h"
#include "console/text/console_start.h"
#include "paging/availability.h"
#include "paging/page_state.h"
#include "paging/tune_choice.h"
#include "paging/tune_player.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/language_table.h"
#include "records/session_info.h"
#include "session/caller_settings.h"
#include "session/configuration.h"
#include "session/language.h"
#include "session/language_file.h"
#include "session/switches.h"
#include "support/fake_devices.h"
#include "support/scratch_directory.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Configuration(console::DoorConsole& door, const ScratchDirectory& node, std::string_view bytes) {
  node.Write("KALVOR.CFG", bytes);
  session::ReadConfigurationIntoChatConfig(door);
}

void CallerSettings(console::DoorConsole& door, const ScratchDirectory& node, std::string_view bytes) {
  node.Write("KALVOR.USR", bytes);
  records::callerInfo.userName = "JOHN SMITH";
  session::ReadCallerSettingsIntoCallerInfo(*door.host.files);
}

void Availability(console::DoorConsole& door, const ScratchDirectory& node, std::string_view bytes) {
  node.Write("AVAIL.TXT", bytes);
  records::chatConfig.availabilityFile = "AVAIL.TXT";
  records::chatConfig.availableChar = 'Y';
  records::chatConfig.unavailableChar = 'N';
  (void)paging::sysopAvailable(door);
}

void Greeting(console::DoorConsole& door, const ScratchDirectory& node, std::string_view bytes) {
  node.Write("kalvor.HLO", bytes);
  session::ChooseGreetingLineIntoRecords(door);
  Check(records::greetingLine.size() <= records::greetingLine.capacity());
}

void Language(console::DoorConsole& door, const ScratchDirectory& node, std::string_view bytes) {
  // The name in CHATLANG. is longer than a direct load takes, so the files
  // are searched: one made from the input, and the input itself.
  node.Write("CHATLANG.", bytes);
  records::LanguageTable table = session::BuiltInLanguageTable();
  table.texts[34] = std::string(bytes.substr(0, bytes.find_first_of("\r\n\x1A")));
  node.Write("NAMED.KVL", session::EncodeLanguageFile(table));
  node.Write("RAW.KVL", bytes);
  (void)session::ChooseLanguageIntoLanguageTable(door);
  for (char key : records::languageTable.answerKeys) Check(key < 'a' || key > 'z');
}

void Library(console::DoorConsole& door, const ScratchDirectory& node, std::string_view bytes) {
  node.Write("KALVOR.LIB", bytes);
  chat::TextLibrary library;
  LoadLibrary(door, library);
  const std::size_t space = bytes.find(' ');
  chat::WindowLine line(std::string(bytes.substr(0, space == std::string_view::npos ? 8 : space)));
  chat::Expansion expansion = ExpandAbbreviation(library, line, 1, chat::ChatSide::caller);
  Check(expansion.count <= line.size() + 1);
  FreeLibrary(library);
}

void TunePlayed(console::DoorConsole& door, const ScratchDirectory& node, std::string_view bytes, FakeDevices& devices) {
  node.Write("kalvor.SNG", bytes);
  paging::Tune tune;
  if (!OpenTune(door, tune)) return;
  paging::PageState page;
  StartPageTime(door, page, 3);
  devices.idle.onWait = [&] {
    if (devices.idle.waits > 100000) std::abort();  // a page that never ends
  };
  for (int round = 0; round < 1000 && !PageTimeUp(page); ++round) {
    if (PlayTuneLines(door, tune, page)) break;
    RestartTuneAtEnd(door, tune, page);
  }
}

void ScreenSet(console::DoorConsole& door, const ScratchDirectory& node, std::string_view bytes) {
  node.Write("KALVOR1.SCR", bytes);
  records::sessionInfo.screenSetNumber = 1;
  chat::ChatSession chat;
  UseDefaultLayout(chat);
  records::sessionInfo.screenSetNumber = 1;
  if (!LoadScreenSet(door, chat)) return;
  for (const chat::ChatWindow* w : {&chat.sysopWindow, &chat.callerWindow})
    Check(w->left >= 1 && w->left <= w->right && w->right <= 80 && w->top >= 1 && w->top <= w->bottom &&
          w->bottom <= chat::kChatRows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchDirectory node;
  if (size < 1) return 0;
  FakeDevices devices;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  node.Empty();
  const auto inside = node.Enter();
  platform::Host host = FakeHost(devices);
  console::DoorConsole door(host);
  console::InstallConsoleHooks(door);
  StartFakeDoor();
  records::sessionInfo.homeDir = node.Path() + "/";
  records::sessionInfo.programPath = node.Path() + "/kalvor";
  try {
    switch (data[0] % 8) {
      case 0: Configuration(door, node, bytes); break;
      case 1: CallerSettings(door, node, bytes); break;
      case 2: Availability(door, node, bytes); break;
      case 3: Greeting(door, node, bytes); break;
      case 4: Language(door, node, bytes); break;
      case 5: Library(door, node, bytes); break;
      case 6: TunePlayed(door, node, bytes, devices); break;
      case 7: ScreenSet(door, node, bytes); break;
    }
  } catch (const DoorExit&) {
  }
  return 0;
}
