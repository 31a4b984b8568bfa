/*
 * Takes a message to the sysop from the first checks to its posting. The external editor posts its
 * message itself, while the lines of the line editor come back here to be built into a LeftMessage
 * and posted.
 */
#include "message/message_editor.h"

#include "console/output/door_activity.h"
#include "console/output/door_console.h"
#include "message/external_editor.h"
#include "message/line_editor.h"
#include "message/message_posting.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/session_info.h"

namespace message {

void messageToSysop(console::DoorConsole& door, std::string_view from, std::string_view to, std::string_view subject, std::string_view area,
                    MessageLibrary& library, const MessageActions& actions) {
  // Loaded before any editor starts, so the caller does not type a message that has no library to
  // go to.
  MessageBaseLibrary* bases = library.Load(door, records::sessionInfo.programPath);
  if (!bases || to.empty() || subject.empty()) return;
  console::PhaseScope phase(door, console::DoorPhase::kEditor);
  if (records::callerInfo.ansi && !records::chatConfig.editorCommand.empty()) {
    RunExternalEditor(door, *bases, from, to, subject, area, actions);
    return;
  }
  // Only an abort gives nothing; a message saved without lines is still posted.
  if (std::optional<std::vector<std::string>> lines = RunLineEditor(door)) {
    LeftMessage message = NewMessage(door, from, to, subject, area);
    AddEditorLines(message, *lines);
    PostMessage(door, *bases, message);
  }
}

}  // namespace message
