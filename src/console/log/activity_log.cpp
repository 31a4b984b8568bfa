#include "console/log/activity_log.h"

#include <string>

#include "console/output/door_console.h"
#include "console/output/output.h"
#include "core/formatters.h"
#include "platform/files.h"
#include "platform/host.h"
#include "records/caller_info.h"
#include "records/chat_config.h"

namespace console {

namespace {

constexpr std::string_view kFallbackLog = "KVERROR.LOG";
constexpr uint8_t kFallbackStyle = 2;  // with the date: the file collects runs
constexpr std::string_view kLevelMarks = "!?$+-# ";
constexpr int kStarredWidth = 48;

std::string NodeText() { return core::NumberText(records::callerInfo.node); }

// The node extension and "%N" are applied once to a configured name;
// applying them again to a name with a dot in a directory part would add a
// second extension.
// After a name that could not be created the path is the fallback file.
const core::Text<100>& LogPath(LogFile<100>& log) {
  if (records::chatConfig.logPath == log.configured) return log.path;
  log.configured = records::chatConfig.logPath.str();
  std::string name(records::chatConfig.logPath.view());
  std::size_t dot = name.find('.');
  int dotPosition = dot == std::string::npos ? 0 : static_cast<int>(dot) + 1;
  if (dotPosition < static_cast<int>(name.size()) - 4) name += "." + NodeText();
  log.path = core::WithNodeNumber(name, records::callerInfo.node);
  return log.path;
}

std::string LevelMark(uint8_t level) {
  return std::string(1, level >= 1 && level <= kLevelMarks.size() ? kLevelMarks[level - 1] : ' ');
}

std::string Stars(int count) { return count > 0 ? std::string(static_cast<std::size_t>(count), '*') : ""; }

std::string FatalPrefix(uint8_t level) { return level == 1 ? "FATAL ERROR : " : ""; }

// The text of one event in a line style, without the final line end.
std::string LogLines(uint8_t style, uint8_t level, std::string_view text, const platform::DosDateTime& now,
                     uint16_t node) {
  std::string hhmm = core::TwoDigits(now.hour) + ":" + core::TwoDigits(now.minute);
  std::string hhmmss = hhmm + ":" + core::TwoDigits(now.second);
  std::string date = core::TwoDigits(now.day) + "-" + core::MonthName(now.month);
  std::string body(text);
  switch (style) {
    case 1:
      if (level == 0)
        return "\r\n----------  " + core::DayName(now.dayOfWeek) + " " + core::NumberText(now.day) + " " +
               core::MonthName(now.month) + " " + core::TwoDigitYear(now.year) + ", " + body;
      return LevelMark(level) + " " + hhmmss + "  " + body;
    case 2: {
      std::string stamp = date + "-" + core::TwoDigitYear(now.year) + " " + hhmm + "  ";
      if (level == 0) {
        int length = static_cast<int>(body.size());
        int left = length > kStarredWidth ? 0 : (kStarredWidth - length) / 2;
        int right = length > kStarredWidth ? 0 : kStarredWidth - length - left;
        return stamp + Stars(left) + " " + body + " " + Stars(right);
      }
      return stamp + FatalPrefix(level) + body;
    }
    case 3:
      return "> " + date + " " + hhmmss + " KV" + core::TwoDigits(node) + " " + FatalPrefix(level) + body;
    case 4:
      return "> " + hhmmss + "  " + FatalPrefix(level) + body;
    default:
      return {};
  }
}

std::string AbsolutePath(const platform::Files& files, std::string_view dosPath) {
  std::string path = files.ResolvePath(dosPath);
  if (!path.empty() && path.front() == '/') return path;
  return platform::CurrentDirectory().value_or(".") + "/" + path;
}

platform::FileResult<> AppendToFallback(DoorConsole& door, uint8_t level, std::string_view text) {
  return door.host.files->AppendBytes(
      kFallbackLog, LogLines(kFallbackStyle, level, core::LogText(text.substr(0, 255)), door.host.clock->Now(), records::callerInfo.node) + "\r\n");
}

}  // namespace

void LogEvent(DoorConsole& door, uint8_t level, std::string_view text) {
  if (!door.log.known) {
    if (const platform::FileResult<> kept = AppendToFallback(door, level, text); !kept)
      ReportLogLoss(door, door.log.earlyLossReported, "activity log", kFallbackLog, kept.error(), "its lines are lost");
    return;
  }
  if (records::chatConfig.logPath.empty()) return;
  const std::string path = LogPath(door.log.file).str();
  uint8_t style = records::chatConfig.logStyle;
  if (style < 1 || style > 4) return;
  std::string lines =
      LogLines(style, level, core::LogText(text.substr(0, 255)), door.host.clock->Now(), records::callerInfo.node) + "\r\n";

  // One write per event on a file opened for appending, so several nodes can
  // share the log. A name that cannot be created, or that is a link or no
  // regular file, switches the log to the fallback file for the rest of the
  // run.
  const platform::FileResult<> written = door.host.files->AppendBytes(path, lines);
  if (written) return;
  if (written.error() != platform::FileError::kNotAFile && door.host.files->FileExists(path)) {
    ReportLogLoss(door, door.log.file.lossReported, "activity log", path, written.error(), "this line is lost");
    return;
  }
  door.log.file.path = kFallbackLog;
  const bool kept = static_cast<bool>(door.host.files->AppendBytes(kFallbackLog, lines));
  ReportLogLoss(door, door.log.file.lossReported, "activity log", path, written.error(),
                kept ? "its lines go to " + AbsolutePath(*door.host.files, kFallbackLog)
                     : "its lines are lost, and " + AbsolutePath(*door.host.files, kFallbackLog) + " cannot be written either");
}

void ReportLogLoss(DoorConsole& door, bool& lossReported, std::string_view what, std::string_view path,
                   platform::FileError error, std::string_view consequence) {
  if (lossReported) return;
  lossReported = true;
  const std::string where = AbsolutePath(*door.host.files, path);
  // Following a link planted there would append the caller's text to any
  // file the door may write.
  if (error == platform::FileError::kNotAFile)
    LogEvent(door, 2, "Refused to write the " + std::string(what) + " " + where + ": it is a link or not a regular file");
  if (door.host.setup)
    door.host.setup->Add("the " + std::string(what) + " " + where +
                         (error == platform::FileError::kNotAFile ? " is a link or not a regular file, and the door does not write it; "
                                                : " cannot be written; ") +
                         std::string(consequence) +
                         ": give the user the door runs as write access there, or name another file in KALVOR.CFG");
}

void SetActivityLogKnown(DoorConsole& door, bool known) {
  door.log.known = known;
  if (!known) door.log.earlyError = false;
}

bool EarlyErrorReported(DoorConsole& door) { return door.log.earlyError; }

void ReportError(DoorConsole& door, std::string_view text) {
  if (!door.log.known) door.log.earlyError = true;
  uint8_t background = static_cast<uint8_t>(LocalScreen(door).Attribute() >> 4 & 0x07);
  SetLocalColour(door, 7, background);
  LocalWriteLine(door, "\xFE " + std::string(text));
  LogEvent(door, 2, text);
}

void ReportSetupError(DoorConsole& door, std::string_view text, std::string_view advice) {
  ReportError(door, text);
  const std::string sentence = std::string(text) + ": " + std::string(advice);
  // While the configuration is unread the activity log is KVERROR.LOG.
  if (door.log.known && door.log.file.path != kFallbackLog) (void)AppendToFallback(door, 2, sentence);
  if (door.host.setup) door.host.setup->Add(sentence);
}

void ReportStartProblems(DoorConsole& door) {
  if (!door.host.setup) return;
  for (const platform::SetupReport::Problem& problem : door.host.setup->TakeStartProblems())
    ReportSetupError(door, problem.text, problem.advice);
}

}  // namespace console
