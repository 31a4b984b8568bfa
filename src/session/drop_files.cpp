#include "session/drop_files.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/formatters.h"
#include "core/byte_fields.h"
#include "platform/files.h"
#include "records/caller_info.h"
#include "records/session_info.h"

namespace session {

namespace {

std::string UpperName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return core::UpperText(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// EXITINFO.BBS fields the door reads and writes back.
constexpr std::size_t kSecurityOffset = 691;
constexpr std::size_t kScreenLengthOffset = 723;
constexpr std::size_t kChatCounterOffset = 1303;
constexpr std::size_t kChatRequestOffset = 1317;
constexpr std::size_t kPageReasonOffset = 2182;
constexpr std::size_t kPageReasonCapacity = 80;

// A whole text as a decimal number, blanks around it allowed; the value is
// held at a billion either way.
std::optional<long> SignedNumber(std::string_view text) {
  text = core::TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = std::min<long>(value * 10 + (c - '0'), 1000000000);
  }
  return negative ? -value : value;
}

uint16_t Clamp16(long value) { return static_cast<uint16_t>(std::clamp<long>(value, 0, 65535)); }

// Values beyond 16 bits are held at 65535, a negative one counts as 0.
std::optional<uint16_t> WholeNumber(std::string_view text) {
  std::optional<long> value = SignedNumber(text);
  if (!value) return std::nullopt;
  return Clamp16(*value);
}

// "COM2:" and "COM2" give port index 1; a port that is not a number, or 0,
// counts as port 1.
uint8_t PortIndex(std::string line, bool cutAtColon) {
  line.erase(0, std::min<std::size_t>(3, line.size()));
  if (cutAtColon) {
    std::size_t colon = line.find(':');
    if (colon != std::string::npos) line.erase(colon);
  }
  uint16_t port = WholeNumber(line).value_or(0);
  if (port == 0) port = 1;
  return static_cast<uint8_t>(std::min<uint16_t>(port, 256) - 1);
}

// The lines of a drop file, read in order. A number is the first word of its
// line; once a word is not a number, every later read gives an empty text or
// 0. A file that cannot be opened, or is short, reads as empty lines.
class DropFileLines {
 public:
  DropFileLines(const platform::Files& files, const std::string& path) { (void)reader_.Open(files, path); }

  std::string Line(int number) {
    std::string line;
    while (nextLine_ <= number) {
      if (!reader_.ReadLine(line)) line.clear();
      ++nextLine_;
    }
    if (failed_) line.clear();
    return line;
  }

  uint16_t Number(int number) {
    std::string line = Line(number);
    lastNumberRead_ = false;
    if (failed_) return 0;
    std::size_t begin = 0;
    while (begin < line.size() && core::IsBlank(line[begin])) ++begin;
    std::size_t end = begin;
    while (end < line.size() && !core::IsBlank(line[end])) ++end;
    if (begin == end) return 0;
    std::optional<uint16_t> value = WholeNumber(std::string_view(line).substr(begin, end - begin));
    if (!value) failed_ = true;
    lastNumberRead_ = value.has_value();
    return value.value_or(0);
  }
  // Whether the last Number() came from the file rather than standing in
  // for a missing or broken one.
  bool LastNumberRead() const { return lastNumberRead_; }

  // The node number is read only when switch /N did not set it.
  void ReadNode(int number) {
    if (records::callerInfo.node == 0)
      records::callerInfo.node = Number(number);
  }

 private:
  platform::FileReader reader_;
  int nextLine_ = 1;
  bool failed_ = false;
  bool lastNumberRead_ = false;
};

void ReadDoorSys(DropFileLines& lines) {
  records::sessionInfo.bbsName.clear();
  records::sessionInfo.comPortIndex = PortIndex(lines.Line(1), true);
  records::sessionInfo.baudRate = lines.Number(2);
  lines.ReadNode(4);
  records::callerInfo.userName = lines.Line(10);
  records::callerInfo.location = lines.Line(11);
  records::callerInfo.security = lines.Number(15);
  records::callerInfo.securityKnown = lines.LastNumberRead();
  // Read on its own: the minutes left are not part of what a broken number
  // empties.
  records::callerInfo.minutesLeft = Clamp16(SignedNumber(lines.Line(19)).value_or(0));
  std::string graphics = lines.Line(20);
  if (graphics.size() >= 2 && (graphics[0] == 'N' || graphics[0] == 'n') &&
      (graphics[1] == 'G' || graphics[1] == 'g'))
    records::callerInfo.ansi = false;
  records::callerInfo.screenLines = lines.Number(21);
  records::sessionInfo.sysopName = lines.Line(35);
}

void ReadDorinfo(DropFileLines& lines) {
  records::sessionInfo.bbsName = lines.Line(1);
  std::string sysopFirst = lines.Line(2);
  std::string sysopLast = lines.Line(3);
  records::sessionInfo.comPortIndex = PortIndex(lines.Line(4), false);
  std::string speed = lines.Line(5);
  std::size_t blank = speed.find(' ');
  records::sessionInfo.baudRate = blank == std::string::npos ? 0 : WholeNumber(speed.substr(0, blank)).value_or(0);
  lines.ReadNode(6);
  std::string first = lines.Line(7);
  std::string last = lines.Line(8);
  records::callerInfo.location = lines.Line(9);
  std::string graphics = lines.Line(10);
  if (!graphics.empty() && graphics[0] == '0') records::callerInfo.ansi = false;
  if (!graphics.empty() && (graphics[0] == '2' || graphics[0] == '3')) records::callerInfo.avatar = true;
  records::callerInfo.security = lines.Number(11);
  records::callerInfo.securityKnown = lines.LastNumberRead();
  records::callerInfo.minutesLeft = lines.Number(12);

  records::callerInfo.userName = first + " " + last;
  records::sessionInfo.sysopName = sysopFirst + " " + sysopLast;
  records::callerInfo.location = ProperCase(records::callerInfo.location);
  records::callerInfo.userName = ProperCase(records::callerInfo.userName);
  records::sessionInfo.sysopName = ProperCase(records::sessionInfo.sysopName);
}

bool HasCapital(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// DOOR32.SYS as Linux BBS software writes it: every line read on its own, so
// a missing or bad value (the file may end early) costs only its field.
void ReadDoor32(DropFileLines& lines) {
  auto number = [&](int line) { return SignedNumber(lines.Line(line)); };
  long commType = number(1).value_or(0);
  records::sessionInfo.commType = static_cast<uint8_t>(commType == 1 || commType == 2 ? commType : 0);
  // A handle beyond any descriptor (numbers stop at 10^9) is refused when
  // the line opens, never cut to another one.
  records::sessionInfo.commHandle = static_cast<int>(std::max<long>(number(2).value_or(-1), -1));
  long speed = number(3).value_or(0);
  // A line without a speed would make the session local; BBSes write 0 for
  // a socket.
  if (speed <= 0) speed = 38400;
  // Comm type 0 is a local session, unless --link names the caller's line:
  // some BBS software writes 0 for every caller and hands over standard
  // input and output.
  const bool remote = records::sessionInfo.commType != 0 || records::sessionInfo.linkNamed;
  records::sessionInfo.baudRate = remote ? Clamp16(speed) : 0;
  records::sessionInfo.bbsName = lines.Line(4);
  std::string realName(core::TrimBlanks(lines.Line(6)));
  std::string alias(core::TrimBlanks(lines.Line(7)));
  std::string name = alias.empty() ? realName : alias;
  records::callerInfo.userName = HasCapital(name) ? name : ProperCase(name);
  const std::optional<long> security = number(8);
  records::callerInfo.security = Clamp16(security.value_or(0));
  records::callerInfo.securityKnown = security.has_value();
  // Minutes by the format; one BBS writes seconds, which shows as more than
  // a day.
  long timeLeft = std::max<long>(number(9).value_or(0), 0);
  if (timeLeft > 24 * 60) timeLeft /= 60;
  records::callerInfo.minutesLeft = Clamp16(timeLeft);
  if (std::optional<long> emulation = number(10)) {
    records::callerInfo.ansi = *emulation != 0;
    records::callerInfo.avatar = *emulation == 2;
  }
  std::optional<long> node = number(11);
  if (records::callerInfo.node == 0 && node) records::callerInfo.node = Clamp16(*node);
}

enum class Layout { kDorinfo, kDoorSys, kDoor32 };

// --door32 first; then the DORINFO file (or /D), DOOR.SYS and DOOR32.SYS in
// the current directory, in any letter case. A file's layout follows its
// name.
std::optional<std::pair<std::string, Layout>> FindDropFile(const platform::Files& files) {
  auto layoutOf = [](std::string_view upperName) {
    if (upperName == "DOOR.SYS") return Layout::kDoorSys;
    if (upperName == "DOOR32.SYS") return Layout::kDoor32;
    return Layout::kDorinfo;
  };
  if (!records::sessionInfo.door32Path.empty() && files.FileExists(records::sessionInfo.door32Path.view()))
    return std::pair{files.FindExisting(records::sessionInfo.door32Path.view()).value_or(""), Layout::kDoor32};
  for (std::string_view name : {records::sessionInfo.dropFilePath.view(), std::string_view("DOOR.SYS"),
                                std::string_view("DOOR32.SYS")})
    if (files.FileExists(name)) {
      std::string path = files.FindExisting(name).value_or(std::string(name));
      return std::pair{path, layoutOf(UpperName(path))};
    }
  return std::nullopt;
}

uint16_t WordAt(std::size_t offset) { return core::Read16(records::sessionInfo.exitInfoImage, offset); }

void PutWordAt(std::size_t offset, uint16_t value) { core::Write16(records::sessionInfo.exitInfoImage, offset, value); }

}  // namespace

std::string ProperCase(std::string_view source) {
  std::string text = core::LowerText(source);
  if (!text.empty()) text[0] = core::UpperLetter(text[0]);
  // Each blank handled is marked FFh until the end, so the search moves on.
  for (std::size_t p; (p = text.find(' ')) != std::string::npos;) {
    text[p] = '\xFF';
    if (p + 1 < text.size()) text[p + 1] = core::UpperLetter(text[p + 1]);
  }
  std::replace(text.begin(), text.end(), '\xFF', ' ');
  return text;
}

void ReadDropFileIntoRecords(const platform::Files& files) {
  auto found = FindDropFile(files);
  if (!found) return;
  DropFileLines lines(files, found->first);
  switch (found->second) {
    case Layout::kDoorSys: return ReadDoorSys(lines);
    case Layout::kDoor32: return ReadDoor32(lines);
    case Layout::kDorinfo: return ReadDorinfo(lines);
  }
}

bool DropFileThere(const platform::Files& files) { return FindDropFile(files).has_value(); }

void ReadExitInfoIntoSessionInfo(const platform::Files& files) {
  platform::FileReader file;
  if (!file.Open(files, "EXITINFO.BBS") || file.Size() != records::kExitInfoSize) return;
  std::array<uint8_t, records::kExitInfoSize> image{};
  if (file.Read(image.data(), image.size()) != image.size()) return;
  records::sessionInfo.exitInfoImage = image;
  records::sessionInfo.exitInfoLoaded = true;
  records::callerInfo.wantsChat = image[kChatRequestOffset] != 0;
  if (records::callerInfo.wantsChat) records::callerInfo.pageReason = core::PascalStringAt(image, kPageReasonOffset, kPageReasonCapacity);
  records::callerInfo.screenLines = WordAt(kScreenLengthOffset);
}

platform::FileResult<> WriteExitInfo(const platform::Files& files) {
  if (!records::sessionInfo.exitInfoLoaded) return {};
  auto& image = records::sessionInfo.exitInfoImage;
  image[kChatRequestOffset] = records::callerInfo.wantsChat ? 1 : 0;
  // A level the drop file did not give is not the caller's: the BBS's own
  // stays rather than a 0 that would demote the caller.
  if (records::callerInfo.securityKnown) PutWordAt(kSecurityOffset, records::callerInfo.security);
  if (records::callerInfo.wantsChat) PutWordAt(kChatCounterOffset, static_cast<uint16_t>(WordAt(kChatCounterOffset) + 1));
  // Only the length and the characters of the reason change; the rest of the
  // 80-character field keeps its old bytes.
  core::PutPascalString(image, kPageReasonOffset, kPageReasonCapacity, records::callerInfo.pageReason.view());
  return files.ReplaceFile("EXITINFO.BBS", std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

}  // namespace session
