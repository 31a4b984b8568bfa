/*
 * Converts a screen set's layout between its fixed-size byte record and a ScreenLayout. The
 * encoding helpers mirror the decoding ones, so a change to one side needs the same change on the
 * other. Decoding checks only the size of the record, not whether the windows fit the screen;
 * LoadScreenSet does that afterwards.
 */
#include "chat/screen_layout.h"

#include "core/byte_fields.h"

namespace chat {

namespace {

// The parts follow one another without gaps: 4 geometry bytes and 255 colours make 259, and the
// same again makes 518. Six clock fields of 3 bytes end the used part at 536.
constexpr std::size_t kSysopGeometry = 0;
constexpr std::size_t kSysopColours = 4;
constexpr std::size_t kCallerGeometry = 259;
constexpr std::size_t kCallerColours = 263;
constexpr std::size_t kClockFields = 518;

Geometry DecodeGeometry(std::string_view bytes, std::size_t offset) {
  return {core::ByteAt(bytes, offset), core::ByteAt(bytes, offset + 1), core::ByteAt(bytes, offset + 2), core::ByteAt(bytes, offset + 3)};
}

void EncodeGeometry(std::string& bytes, std::size_t offset, const Geometry& g) {
  bytes[offset] = static_cast<char>(g.left);
  bytes[offset + 1] = static_cast<char>(g.right);
  bytes[offset + 2] = static_cast<char>(g.top);
  bytes[offset + 3] = static_cast<char>(g.bottom);
}

// Byte offset + c - 1 holds the entry of character c; entry 0 is not stored
// and takes the defaults.
ColourTable DecodeColours(std::string_view bytes, std::size_t offset) {
  ColourTable table{};
  for (int c = 1; c <= 255; ++c) table[c] = core::ByteAt(bytes, offset + c - 1);
  table[0] = table[kDefaultEntry];
  return table;
}

void EncodeColours(std::string& bytes, std::size_t offset, const ColourTable& table) {
  for (int c = 1; c <= 255; ++c) bytes[offset + c - 1] = static_cast<char>(table[c]);
}

}  // namespace

std::optional<ScreenLayout> DecodeScreenLayout(std::string_view bytes) {
  // The offsets read below stay under 536, so this one check covers them.
  if (bytes.size() != kScreenLayoutSize) return {};
  ScreenLayout layout;
  layout.sysopWindow = DecodeGeometry(bytes, kSysopGeometry);
  layout.sysopColours = DecodeColours(bytes, kSysopColours);
  layout.callerWindow = DecodeGeometry(bytes, kCallerGeometry);
  layout.callerColours = DecodeColours(bytes, kCallerColours);
  for (std::size_t i = 0; i < layout.clockFields.size(); ++i) {
    std::size_t at = kClockFields + 3 * i;
    // Foreground in the low four bits, background in the high four: 0x1E gives 14 on 1.
    uint8_t colour = core::ByteAt(bytes, at + 2);
    layout.clockFields[i] = {core::ByteAt(bytes, at), core::ByteAt(bytes, at + 1), static_cast<uint8_t>(colour & 0x0F),
                             static_cast<uint8_t>(colour >> 4)};
  }
  return layout;
}

std::string EncodeScreenLayout(const ScreenLayout& layout) {
  // The zero fill also sets the bytes from 536 on, which no field uses.
  std::string bytes(kScreenLayoutSize, '\0');
  EncodeGeometry(bytes, kSysopGeometry, layout.sysopWindow);
  EncodeColours(bytes, kSysopColours, layout.sysopColours);
  EncodeGeometry(bytes, kCallerGeometry, layout.callerWindow);
  EncodeColours(bytes, kCallerColours, layout.callerColours);
  for (std::size_t i = 0; i < layout.clockFields.size(); ++i) {
    const ClockField& field = layout.clockFields[i];
    std::size_t at = kClockFields + 3 * i;
    bytes[at] = static_cast<char>(field.column);
    bytes[at + 1] = static_cast<char>(field.row);
    // Reverses the split made when decoding: 14 on 1 gives 14 | 16 = 30, which is 0x1E.
    bytes[at + 2] = static_cast<char>((field.foreground & 0x0F) | (field.background << 4));
  }
  return bytes;
}

}  // namespace chat
