#pragma once
// A caller's message on its way into the message area: the header the door
// sets, the body, and the posting through the message base library. A
// message the area does not take is kept in the dead-letter file.
#include <string>
#include <string_view>
#include <vector>

#include "message/message_base.h"
#include "platform/files.h"

namespace console { struct DoorConsole; }

namespace message {

// Ends a line of the line editor that runs on into the next.
constexpr char softReturn = '\x8D';

// The dead-letter file in the program directory.
constexpr std::string_view kDeadLetterFile = "KVDEAD.TXT";

struct BodyPiece {
  std::string text;
  bool endsLine = true;  // appendLine, else appendText
};

struct LeftMessage {
  std::string from, to, subject, area;
  std::string date, time;  // MM-DD-YY, HH:MM
  std::vector<BodyPiece> body;
};

// The header of a message written now, by the door's clock.
LeftMessage NewMessage(console::DoorConsole& door, std::string_view from, std::string_view to, std::string_view subject,
                       std::string_view area);
// The editor's lines: a line with the soft return runs on into the next,
// any other loses its trailing blanks; then the blank line.
void AddEditorLines(LeftMessage& message, const std::vector<std::string>& lines);
// The external editor's file, in pieces of up to 255 characters, taken as
// the line editor would take typed text: NUL left out, a tab as blanks to
// the next column of 8, other control characters in caret form (^[ for
// ESC). A file in UTF-8 (from a UTF-8 caller's editor) is turned into code
// page 437 first. Only a regular file is read, never one through a link;
// nothing is added when it cannot be read.
platform::FileResult<> AddEditorFile(const platform::Files& files, LeftMessage& message, std::string_view path, bool utf8);

// Opens the area, sets the header and the body, the tear line, stores and
// closes; logs the posting. An area that cannot be opened or store the
// message is reported and the message goes to the dead-letter file.
void PostMessage(console::DoorConsole& door, MessageBaseLibrary& library, const LeftMessage& message);

}  // namespace message
