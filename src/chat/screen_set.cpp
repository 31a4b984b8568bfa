// Loading the layout file of the current screen set into the chat.
#include "chat/screen_set.h"

#include <string>

#include "chat/chat_geometry.h"
#include "chat/chat_session.h"
#include "chat/screen_layout.h"
#include "console/log/activity_log.h"
#include "console/output/door_console.h"
#include "console/text/kalvor_files.h"
#include "core/formatters.h"
#include "platform/files.h"
#include "records/session_info.h"

namespace chat {

namespace {

// KALVOR<n>.S<r> for the largest r from the caller's screen lines down to 24
// that exists, else KALVOR<n>.SCR.
std::string LayoutFilePath(const platform::Files& files, const std::string& base) {
  for (int r = ChatScreenLines(); r >= 24; --r) {
    std::string path = base + ".S" + core::NumberText(r);
    if (files.FileExists(path)) return path;
  }
  return base + ".SCR";
}

}  // namespace

bool LoadScreenSet(console::DoorConsole& door, ChatSession& chat) {
  if (records::sessionInfo.screenSetNumber == 0) return false;
  const std::string path = LayoutFilePath(*door.host.files, console::KalvorFileBase(records::sessionInfo.screenSetNumber));
  const platform::FileResult<std::string> file = door.host.files->ReadFileBytes(path, kScreenLayoutSize + 1);
  if (!file && file.error() == platform::FileError::kNotFound) {
    ReportError(door, "File not found : " + path);
    return false;
  }
  if (!file) {
    ReportError(door, "Unable to open " + path);
    return false;
  }
  // Windows outside the screen's limits would be typed past the line buffers:
  // such a file is as unusable as a short one.
  std::optional<ScreenLayout> layout = DecodeScreenLayout(*file);
  if (!layout || !GeometryWithinLimits(layout->sysopWindow) || !GeometryWithinLimits(layout->callerWindow)) {
    ReportError(door, "Unable to read " + path);
    return false;
  }
  SetGeometry(chat.sysopWindow, layout->sysopWindow);
  SetGeometry(chat.callerWindow, layout->callerWindow);
  chat.sysopWindow.colours = layout->sysopColours;
  chat.callerWindow.colours = layout->callerColours;
  chat.clockFields = layout->clockFields;
  return true;
}

}  // namespace chat
