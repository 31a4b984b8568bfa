// The line chat: both parties type into one stream of lines, each in its own
// colour, for callers without ANSI or when the sysop asks for it.
#include "chat/line_chat.h"

#include <string>

#include "chat/chat_log.h"
#include "chat/chat_session.h"
#include "chat/window_paint.h"
#include "chat/zmodem_trigger.h"
#include "console/keys/input.h"
#include "console/output/door_console.h"
#include "console/output/output.h"
#include "console/text/marked_text.h"
#include "console/text/pager.h"
#include "console/text/status_line.h"
#include "machine/multitasker.h"
#include "core/key_codes.h"
#include "records/chat_config.h"

namespace chat {

namespace {

constexpr std::size_t kLineLimit = 80;
constexpr std::size_t kWrapLength = 79;
constexpr uint8_t kLineChatLog = 0;

// The buffer just reached 79 characters and was logged. The unfinished word
// (after the last blank) starts the next line; 78 characters stand on the
// screen, as the key just typed was not shown.
void WrapLine(console::DoorConsole& door, ChatSession& chat, uint8_t key) {
  core::Text<80>& line = chat.lineBuffer;
  std::size_t blank = kWrapLength;  // a position, 1-based
  while (blank >= 2 && line[blank - 1] != ' ') --blank;
  if (blank < 2) {
    line.clear();
    PutChar(door, key);
    return;
  }
  std::string word(line.view().substr(blank));
  // Erase the word's shown part from the old line, so it stands only once.
  std::size_t shown = blank < kWrapLength - 1 ? kWrapLength - 1 - blank : 0;
  PutText(door, std::string(shown, '\b'));
  PutText(door, std::string(shown, ' '));
  PutLine(door, "");
  PutText(door, word);
  line = word;
}

void TakeKey(console::DoorConsole& door, ChatSession& chat, uint8_t key) {
  core::Text<80>& line = chat.lineBuffer;
  if (key == core::kBackspace) {
    if (line.empty()) return;
    line.pop_back();
    PutText(door, "\b \b");
  } else if (key == core::kEnter) {
    PutLine(door, "");
    WriteChatLog(door, chat, kLineChatLog, line);
    line.clear();
  } else if (key >= 32 && key <= 126 && line.size() < kLineLimit) {
    line += static_cast<char>(key);
    if (line.size() < kWrapLength) {
      PutChar(door, key);
      return;
    }
    WriteChatLog(door, chat, kLineChatLog, line);
    WrapLine(door, chat, key);
  }
}

}  // namespace

void RunLineChat(console::DoorConsole& door, ChatSession& chat) {
  PutMarkedLine(door, records::greetingLine);
  chat.lineBuffer.clear();
  // Only the sysop's Escape ends the line chat. Hot-keys stay served by the
  // key reader; a served one arrives as 255 and does nothing here.
  while (!(chat.lastKey == core::kEscape && LastKeyLocal(door))) {
    if (!KeyWaiting(door)) {
      ReleaseTimeSlice(door.host);
      continue;
    }
    const uint8_t key = GetKey(door);
    chat.lastKey = key;
    const bool local = LastKeyLocal(door);
    SetCharColour(door, local ? chat.sysopWindow.colours : chat.callerWindow.colours, key);
    if (!local && ZmodemTriggered(chat.triggerWindow, key, AutoZmodemReceiveOn(door))) {
      if (chat.actions.receiveFiles) chat.actions.receiveFiles(door, true);
      SetBackground(door, 0);
      SetForeground(door, 15);
      ClearScreen(door);
      continue;
    }
    TakeKey(door, chat, key);
  }
}

}  // namespace chat
