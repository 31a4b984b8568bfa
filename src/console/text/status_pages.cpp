/*
 * Draws the status pages from constant tables. A page is a list of pieces, each a label with a
 * kind of value; ValueText turns the kind into text from the records, the clock or the EXITINFO
 * image, and DrawStatusPage sets the pieces side by side. The caller must have made the status
 * rows the window and cleared them, because positions count from its corner and pieces overwrite
 * only their own cells.
 */
#include "console/text/status_pages.h"

#include <optional>
#include <span>
#include <string>

#include "console/output/door_console.h"
#include "console/output/output.h"
#include "core/formatters.h"
#include "core/byte_fields.h"
#include "platform/host.h"
#include "records/caller_info.h"
#include "records/session_info.h"

namespace console {

namespace {
// The kind decides where the text comes from. The string, number, flag and age kinds read the
// image at the piece's offset; the others ignore the offset.
enum class Value : uint8_t {
  kNone,         // the label alone
  kString,       // length-prefixed string in the EXITINFO image
  kNumber8, kNumber16, kNumber32,
  kFlags,        // eight flags of a byte, bit 0 first
  kAge,          // from the birth date string
  kTime,         // the current hour and minute
  kCallerLine, kNode, kSecurity, kTerminal, kChatReason, kSecurityHelp,
};

// One piece of a page: at column, row of the status area, or, with column 0,
// right after the piece before it.
struct Piece {
  // Both count from 1 inside the status window. The row is not looked at when the column is 0.
  uint8_t column, row;
  std::string_view label;
  Value value;
  uint16_t offset = 0;
};

// Reads nothing from the image, so it can be drawn before that is loaded.
constexpr Piece kPage1[] = {
    {1, 1, "", Value::kCallerLine},
    {70, 1, "(Node ", Value::kNode}, {0, 0, ")", Value::kNone},
    {1, 2, "Security: ", Value::kSecurity},
    {42, 2, "", Value::kTerminal},
    {70, 2, "(F9)=Help", Value::kNone},
};
// Offset 1137 serves twice, once to work out the age and once to show the date itself.
constexpr Piece kPage2[] = {
    {1, 1, "Voice#: ", Value::kString, 644},
    {26, 1, "Last call: ", Value::kString, 660}, {0, 0, " on ", Value::kString, 666},
    {59, 1, "First call: ", Value::kString, 1128},
    {1, 2, "Data #: ", Value::kString, 628},
    {23, 2, "Times called: ", Value::kNumber32, 697},
    {48, 2, "Age: ", Value::kAge, 1137},
    {60, 2, "Birthdate: ", Value::kString, 1137},
};
// A piece has text only in front of its value, so "Uploads: 120k (7)" takes three pieces, the last
// one just the closing bracket.
constexpr Piece kPage3[] = {
    {1, 1, "Uploads: ", Value::kNumber32, 709}, {0, 0, "k (", Value::kNumber32, 701},
    {0, 0, ")", Value::kNone},
    {25, 1, "Downloads: ", Value::kNumber32, 713}, {0, 0, "k (", Value::kNumber32, 705},
    {0, 0, ")", Value::kNone},
    {1, 2, "Flags: (A):", Value::kFlags, 677}, {0, 0, "  (B):", Value::kFlags, 678},
    {0, 0, "  (C):", Value::kFlags, 679}, {0, 0, "  (D):", Value::kFlags, 680},
};
// The time is read when the page is drawn and stands still until the next draw.
constexpr Piece kPage4[] = {
    {1, 1, "Last caller: ", Value::kString, 6},
    {0, 0, "    Total system calls: ", Value::kNumber32, 2},
    {68, 1, "(Time ", Value::kTime}, {0, 0, ")", Value::kNone},
};
constexpr Piece kPage5[] = {
    {1, 1, "Msgs posted   : ", Value::kNumber16, 689},
    {1, 2, "Credit        : ", Value::kNumber32, 681},
    {28, 1, "Highread : ", Value::kNumber32, 693},
    {28, 2, "Handle   : ", Value::kString, 507},
    {52, 1, "Language nr : ", Value::kNumber8, 1156},
    {70, 1, "Group ", Value::kNumber16, 726},
};
// The label leaves its bracket open; the value supplies the name, the closing bracket and the
// reason.
constexpr Piece kPage6[] = {
    {1, 1, "", Value::kString, 543},
    {1, 2, "Chat (", Value::kChatReason},
};
constexpr Piece kPage8[] = {
    {1, 1, "ALT  : (F1)=Toggle auto-zmodem-receive  (F10)=Toggle chat mode", Value::kNone},
    {1, 2, "SHIFT: (F1)-(F10)=Select special chat mode", Value::kNone},
};
// The Security entry is a separate piece so that it can be left out while the image is not loaded.
constexpr Piece kPage9[] = {
    {1, 1, "ALT: (H)angup (J)Shell (T)ransfer file (G)et file (V)iew file", Value::kNone},
    {0, 0, " (S)ecurity", Value::kSecurityHelp},
    {1, 2, "                                           (F8)=More help (F1)-(F7)=Extra Stats",
     Value::kNone},
};

struct Page {
  std::span<const Piece> pieces;
  // Set for the pages whose pieces read the image; a new piece with an offset needs it on its
  // page.
  bool needsExitInfo;
};
// Page 7 is an empty bar.
constexpr Page kPages[] = {
    {kPage1, false}, {kPage2, true}, {kPage3, true}, {kPage4, true}, {kPage5, true},
    {kPage6, true},  {{}, false},    {kPage8, false}, {kPage9, false},
};

const auto& Image() { return records::sessionInfo.exitInfoImage; }

// Joins the bytes with the lowest first: 2Ch 01h read as two bytes gives 300.
uint32_t NumberAt(uint16_t offset, int bytes) {
  return core::ReadLittleEndian(Image(), offset, static_cast<std::size_t>(bytes));
}

// A length-prefixed string, never read past the image.
std::string StringAt(uint16_t offset) { return std::string(core::PascalStringAt(Image(), offset, 255)); }

std::string FlagsAt(uint16_t offset) {
  std::string flags;
  // A byte of 05h gives X-X-----.
  for (int bit = 0; bit < 8; ++bit) flags += (NumberAt(offset, 1) >> bit & 1) ? 'X' : '-';
  return flags;
}

// Returning nothing drops the whole piece, label included, while an empty string still draws the
// label. A new kind of value has to choose between the two.
std::optional<std::string> ValueText(DoorConsole& door, const Piece& piece) {
  switch (piece.value) {
    case Value::kNone: return "";
    case Value::kString: return StringAt(piece.offset);
    case Value::kNumber8: return core::NumberText(static_cast<int32_t>(NumberAt(piece.offset, 1)));
    case Value::kNumber16: return core::NumberText(static_cast<int32_t>(NumberAt(piece.offset, 2)));
    case Value::kNumber32: return core::NumberText(static_cast<int32_t>(NumberAt(piece.offset, 4)));
    case Value::kFlags: return FlagsAt(piece.offset);
    case Value::kAge: return core::NumberText(AgeOn(StringAt(piece.offset), door.host.clock->Now()));
    case Value::kTime: {
      platform::DosDateTime now = door.host.clock->Now();
      return core::TwoDigits(now.hour) + ":" + core::TwoDigits(now.minute);
    }
    case Value::kCallerLine:
      return std::string(records::callerInfo.userName) + " of " + std::string(records::callerInfo.location) + " at " +
             core::NumberText(records::sessionInfo.baudRate) + " BPS";
    case Value::kNode: return core::NumberText(records::callerInfo.node);
    case Value::kSecurity: return core::NumberText(records::callerInfo.security);
    case Value::kTerminal: {
      std::string flags = std::string(records::callerInfo.ansi ? "(ANSI)" : "") + (records::callerInfo.avatar ? "(AVT)" : "");
      if (flags.empty()) return std::nullopt;
      return flags;
    }
    case Value::kChatReason:
      if (records::callerInfo.pageReason.empty()) return std::nullopt;
      return std::string(records::callerInfo.userName) + "): " + std::string(records::callerInfo.pageReason);
    case Value::kSecurityHelp:
      // The value is empty either way; what matters is whether the label appears.
      if (!records::sessionInfo.exitInfoLoaded) return std::nullopt;
      return "";
  }
  return std::nullopt;
}

// Gives 0 when fewer than two characters are left, so a short or empty date is never read past its
// end.
int Digits(std::string_view text, std::size_t at) {
  return at + 2 <= text.size() ? core::ParseNumber(text.substr(at, 2)) : 0;
}
}  // namespace

// Takes month, day and year from positions 0, 3 and 6, as in 05-20-80, without checking the
// separators.
int AgeOn(std::string_view birthDate, const platform::DosDateTime& today) {
  const int month = Digits(birthDate, 0), day = Digits(birthDate, 3), yy = Digits(birthDate, 6);
  // The two digits are a year of this century unless that lies ahead; then
  // they are one of the century before.
  int year = today.year / 100 * 100 + yy;
  // On 10 May 2024, year 80 first becomes 2080, which lies ahead, and so turns into 1980.
  if (year > today.year) year -= 100;
  int age = today.year - year;
  // Takes a year off while this year's birthday is still to come: for 05-20-80 on 10 May 2024, 44
  // becomes 43.
  if (today.month < month || (today.month == month && today.day < day)) --age;
  return age;
}

void DrawStatusPage(DoorConsole& door, uint8_t page) {
  // A number outside the table draws nothing, which leaves the cleared bar.
  if (page < 1 || page > std::ssize(kPages)) return;
  const Page& p = kPages[page - 1];
  if (p.needsExitInfo && !records::sessionInfo.exitInfoLoaded) return;
  core::TextScreen& screen = LocalScreen(door);
  int column = 1;
  for (const Piece& piece : p.pieces) {
    std::optional<std::string> value = ValueText(door, piece);
    // The column stays where it was, so a following piece with column 0 closes the gap.
    if (!value) continue;
    if (piece.column != 0) {
      column = piece.column;
      screen.GotoXY(column, piece.row);
    }
    // A field that runs past the right edge is cut there, so the two status
    // rows never wrap or scroll.
    std::string text = std::string(piece.label) + *value;
    // In a window 80 wide, column 70 leaves 11 cells. Past the edge, at column 81, the room is 0
    // and the text is cut to nothing.
    int room = std::max(0, screen.WindowWidth() - column + 1);
    text.resize(std::min<std::size_t>(text.size(), room));
    screen.Write(text);
    // Advances by the cut length to stay level with the cursor, since a piece with column 0 is
    // written without a GotoXY.
    column += static_cast<int>(text.size());
  }
}

}  // namespace console
