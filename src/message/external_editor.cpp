/*
 * Passes a message to an external editor through two files in the current directory and posts the
 * text that comes back. RunExternalEditor writes the info file, deletes any old text file, expands
 * the command line and hands it to actions.runEditor; only result 0 leads on to reading and
 * posting. The old text has to go before the editor starts, or a leftover could be posted as the
 * new message.
 */
#include "message/external_editor.h"


#include "console/log/activity_log.h"
#include "console/output/door_console.h"
#include "console/text/show_text.h"
#include "message/message_posting.h"
#include "core/cp437.h"
#include "core/formatters.h"
#include "platform/files.h"
#include "platform/host.h"
#include "records/chat_config.h"
#include "records/session_info.h"

namespace message {

namespace {

constexpr uint8_t kDetailLevel = 2;

namespace text {
constexpr uint16_t kStarting = 12, kStoring = 13, kAborted = 14;
}

// Replaces each "%<letter>" (either case) by the value, as long as any are left.
std::string ReplaceMarker(std::string command, char letter, const std::string& value) {
  // The search resumes behind the inserted value, so a '%' inside a value is not expanded again. A
  // '%' without the wanted letter is stepped over and stays: "ED %p /B%b" with port 1 and speed
  // 9600 ends as "ED 1 /B9600". The letter must be passed in upper case.
  for (std::size_t at = 0; (at = command.find('%', at)) != std::string::npos;) {
    if (at + 1 < command.size() && core::UpperLetter(command[at + 1]) == letter) {
      command.replace(at, 2, value);
      at += value.size();
    } else {
      ++at;
    }
  }
  return command;
}

}  // namespace

std::string EditorCommandLine(std::string_view command, uint16_t portNumber, uint16_t baudRate) {
  return ReplaceMarker(ReplaceMarker(std::string(command), 'P', std::to_string(portNumber)), 'B',
                       std::to_string(baudRate));
}

void RunExternalEditor(console::DoorConsole& door, MessageBaseLibrary& library, std::string_view from, std::string_view to,
                       std::string_view subject, std::string_view area, const MessageActions& actions) {
  // The editor shows and writes text in the caller's encoding.
  const bool utf8 = door.host.link && door.host.link->SpeaksUtf8();
  // The lines are told apart by position alone, so their order and count must stay.
  std::string info = std::string(from) + "\r\n" + std::string(to) + "\r\n" + std::string(subject) + "\r\n0\r\n" +
                     records::sessionInfo.programTitle.str() + "\r\nYES\r\n";
  if (utf8) info = core::Cp437TextToUtf8(info);
  if (!door.host.files->ReplaceFile(kMessageInfoFile, info)) {
    ReportError(door, "Unable to write message info!");
    return;
  }
  (void)door.host.files->DeleteFile(kMessageTextFile);
  // Cut to the setting's length, as the field it was once expanded into.
  const decltype(records::chatConfig.editorCommand) commandLine{
      EditorCommandLine(records::chatConfig.editorCommand, static_cast<uint16_t>(records::sessionInfo.comPortIndex + 1),
                        records::sessionInfo.baudRate)};
  showText(door, text::kStarting, false);
  // Without a runEditor hook the message counts as aborted, just as with a nonzero result.
  if (!actions.runEditor || actions.runEditor(door, commandLine) != 0) {
    showText(door, text::kAborted, false);
    return;
  }
  showText(door, text::kStoring, false);
  LeftMessage message = NewMessage(door, from, to, subject, area);
  const platform::FileResult<> read = AddEditorFile(*door.host.files, message, kMessageTextFile, utf8);
  // A missing text file is not logged. After any read error the body is empty and the message is
  // still posted.
  if (!read && read.error() != platform::FileError::kNotFound)
    LogEvent(door, kDetailLevel, std::string(kMessageTextFile) + " is no regular file of its own: its text is not taken");
  (void)door.host.files->DeleteFile(kMessageTextFile);
  PostMessage(door, library, message);
}

}  // namespace message
