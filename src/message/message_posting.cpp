/*
 * Builds a message from either editor's output and stores it through the message base library.
 * NewMessage fills in the header, AddEditorLines or AddEditorFile adds the body, and PostMessage
 * passes both to a MessageObject; when the area cannot be opened or the store fails, the message
 * goes to KeepAsDeadLetter. The body is a list of pieces, and the endsLine of each decides whether
 * the next one continues the same line.
 */
#include "message/message_posting.h"

#include <algorithm>
#include <cctype>

#include "console/log/activity_log.h"
#include "console/output/door_console.h"
#include "core/formatters.h"
#include "platform/files.h"
#include "core/cp437.h"
#include "platform/host.h"
#include "core/key_codes.h"
#include "records/session_info.h"

namespace message {

namespace {

constexpr uint8_t kPostedLevel = 5;
constexpr uint8_t kDetailLevel = 2;
constexpr std::size_t kPieceLength = 255;
constexpr std::size_t kTabWidth = 8;

// The lines of a text file as the external editor writes them: CR LF, LF or
// CR end a line, a last line end starts no new line, Ctrl-Z ends the file.
std::vector<std::string_view> FileLines(std::string_view bytes) {
  // Without a Ctrl-Z find gives npos and all bytes stay.
  bytes = bytes.substr(0, bytes.find(core::kCtrlZ));
  std::vector<std::string_view> lines;
  do {
    const std::size_t end = bytes.find_first_of("\r\n");
    // The views point into the caller's bytes, which must outlive them. The body runs at least
    // once, so an empty file gives one empty line.
    lines.push_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    // CR LF is taken as one line end, or it would add an empty line: "a", CR LF, "b", LF gives
    // just "a" and "b".
    bytes.remove_prefix(end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1));
  } while (!bytes.empty());
  return lines;
}

// A line of the editor's file as typed text: NUL left out, a tab as blanks,
// the other control characters as ^X.
std::string TypedText(std::string_view line) {
  std::string text;
  for (const char& c : line) {
    if (c == '\0') continue;
    // Fills up to the next multiple of 8, counted in the text already written out: after 3
    // characters 5 blanks, after 8 another 8.
    if (c == '\t') text.append(kTabWidth - text.size() % kTabWidth, ' ');
    else text += core::LogText(std::string_view(&c, 1));
  }
  return text;
}

// The library is a module of its own without the run's drive map, so the
// area reaches it with its drive letter mapped. A word of two or more letters
// before the first ':' names the base's form ("JAM:", "MAILDIR:") and stays.
std::string AreaOnThisHost(const platform::Files& files, std::string_view area) {
  const std::size_t colon = area.find(':');
  // The colon must be at index 2 or later, so the drive in "C:\MAIL" is not taken for a form. In
  // "JAM:C:\MAIL" the "JAM:" stays and only "C:\MAIL" is mapped.
  const bool namesForm = colon != std::string_view::npos && colon >= 2 &&
                         std::all_of(area.begin(), area.begin() + colon,
                                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
  if (!namesForm) return files.HostPath(area);
  return std::string(area.substr(0, colon + 1)) + files.HostPath(area.substr(colon + 1));
}

// The message as text, for the dead-letter file.
std::string DeadLetter(const LeftMessage& message, std::string_view why) {
  std::string text = "===== " + message.date + " " + message.time + "\r\n";
  text += "From    : " + message.from + "\r\n";
  text += "To      : " + message.to + "\r\n";
  text += "Subject : " + message.subject + "\r\n";
  text += "Area    : " + message.area + " (" + std::string(why) + ")\r\n\r\n";
  for (const BodyPiece& piece : message.body) {
    text += piece.text;
    if (piece.endsLine) text += "\r\n";
  }
  return text + "\r\n";
}

void KeepAsDeadLetter(console::DoorConsole& door, const LeftMessage& message, std::string_view why) {
  LogEvent(door, kDetailLevel, why);
  if (door.host.files->AppendBytes(records::sessionInfo.homeDir.str() + std::string(kDeadLetterFile), DeadLetter(message, why)))
    ReportError(door, "Unable to write " + std::string(kDeadLetterFile));
}

}  // namespace

LeftMessage NewMessage(console::DoorConsole& door, std::string_view from, std::string_view to, std::string_view subject,
                       std::string_view area) {
  // The clock is read once, so date and time belong to the same moment even around midnight.
  const platform::DosDateTime now = door.host.clock->Now();
  LeftMessage message;
  message.from = from;
  message.to = to;
  message.subject = subject;
  message.area = area;
  message.date = core::TwoDigits(now.month) + "-" + core::TwoDigits(now.day) + "-" + core::TwoDigitYear(now.year);
  message.time = core::TwoDigits(now.hour) + ":" + core::TwoDigits(now.minute);
  return message;
}

void AddEditorLines(LeftMessage& message, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::size_t soft = line.find(softReturn);
    if (soft != std::string::npos) {
      // The blank before the soft return is kept, because it separates the words once the lines
      // are joined: "Hello " and "world" post as "Hello world".
      message.body.push_back({line.substr(0, soft), false});
      continue;
    }
    // A line that ends for good loses its trailing blanks; one of blanks only becomes an empty
    // line.
    const std::size_t last = line.find_last_not_of(' ');
    message.body.push_back({last == std::string::npos ? "" : line.substr(0, last + 1), true});
  }
  // Closes the last line if it ended in a soft return; otherwise it leaves an empty line before
  // the closing line that PostMessage adds.
  message.body.push_back({"", true});
}

platform::FileResult<> AddEditorFile(const platform::Files& files, LeftMessage& message, std::string_view path, bool utf8) {
  const platform::FileResult<std::string> file =
      files.ReadFileBytes(path, platform::FileReader::kMaxTextBytes, platform::Links::kRefuse);
  // Nothing has been added to the message yet, so on failure its body is as it was.
  if (!file) return core::Fail(file.error());
  // Converted before splitting, so that tab stops and piece lengths count characters of one byte
  // each.
  const std::string cp437 = utf8 ? core::Utf8ToCp437(*file) : *file;
  for (std::string_view fileLine : FileLines(cp437)) {
    const std::string text = TypedText(fileLine);
    std::string_view line = text;
    do {
      // A text of 600 characters becomes pieces of 255, 255 and 90, none ending the line; the
      // empty piece after the loop ends it.
      message.body.push_back({std::string(line.substr(0, kPieceLength)), false});
      // The min is needed because remove_prefix must not go past the end of the view.
      line.remove_prefix(std::min(line.size(), kPieceLength));
    } while (!line.empty());
    message.body.push_back({"", true});
  }
  return {};
}

void PostMessage(console::DoorConsole& door, MessageBaseLibrary& library, const LeftMessage& message) {
  std::string why;
  MessageObject* object = library.openArea(AreaOnThisHost(*door.host.files, message.area), why);
  if (!object) {
    ReportError(door, "Unable to open message area : " + message.area);
    KeepAsDeadLetter(door, message, why);
    return;
  }
  object->presetFlag(false);
  object->startMessage();
  object->setSender(message.from);
  object->setRecipient(message.to);
  object->setSubject(message.subject);
  object->setDate(message.date);
  object->setTime(message.time);
  // This and the next three calls mark the message as private, a reply to none, written here and
  // not for export.
  object->headerFlagA(true);
  object->headerNumber(0);
  object->headerFlagB(true);
  object->headerFlagC(true);
  for (const BodyPiece& piece : message.body) {
    if (piece.endsLine) object->appendLine(piece.text);
    else object->appendText(piece.text);
  }
  // Added here and not to the body, so a dead letter does not carry this line.
  object->appendLine("--- " + records::sessionInfo.programTitle.str());
  if (object->storeMessage()) {
    LogEvent(door, kPostedLevel, "Posted a message to the system operator");
  } else {
    ReportError(door, "Unable to store the message in message area : " + message.area);
    // failureText has to be read before closeArea, which releases the object.
    KeepAsDeadLetter(door, message, object->failureText());
  }
  library.closeArea(object);
}

}  // namespace message
