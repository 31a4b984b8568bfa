#include "message/message_editor.h"

#include "message/external_editor.h"
#include "message/line_editor.h"
#include "message/message_posting.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/session_info.h"

void messageToSysop(std::string_view from, std::string_view to, std::string_view subject, std::string_view area,
                    MessageLibrary& library, const MessageActions& actions) {
  MessageBaseLibrary* bases = library.Load(sessionInfo.programPath);
  if (!bases || to.empty() || subject.empty()) return;
  if (callerInfo.ansi && !chatConfig.editorCommand.empty()) {
    RunExternalEditor(*bases, from, to, subject, area, actions);
    return;
  }
  if (std::optional<std::vector<std::string>> lines = RunLineEditor()) {
    LeftMessage message = NewMessage(from, to, subject, area);
    AddEditorLines(message, *lines);
    PostMessage(*bases, message);
  }
}
