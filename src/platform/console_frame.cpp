/*
 * Turns screen grids into lines of text and back, and carries a program's raw bytes as hex lines.
 * FrameText writes a header with size and cursor, then one line of hex digits per row. On the
 * other side Feed cuts the byte stream into lines and Line interprets them; rowsRead_ is -1
 * between frames and otherwise counts the rows taken. A grid reaches TakeFrame only when its last
 * row is in.
 */
#include "platform/console_frame.h"

#include <charconv>

namespace {

constexpr size_t kMaxLine = TextScreen::kMaxColumns * 4 + 64;

// Takes one number off the front of text, so " 80 25" gives 80 and leaves " 25". The blanks are
// skipped here because from_chars accepts none. An out-of-range number has already been stored in
// value when this returns false.
bool Number(std::string_view& text, int low, int high, int& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || value < low || value > high) return false;
  text.remove_prefix(end - text.data());
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

ScreenGrid GridOf(const TextScreen& screen) {
  ScreenGrid grid;
  grid.columns = screen.Columns();
  grid.rows = screen.Rows();
  grid.cursorColumn = screen.CursorColumn();
  grid.cursorRow = screen.CursorRow();
  grid.cells.reserve(static_cast<size_t>(grid.columns) * grid.rows);
  for (int r = 1; r <= grid.rows; ++r)
    for (int c = 1; c <= grid.columns; ++c) grid.cells.push_back(screen.At(c, r));
  return grid;
}

std::string PassthroughLines(std::string_view word, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // 512 bytes become 1024 digits plus the word and a blank. Receivers drop over-long lines, so
  // their limits must allow for this.
  constexpr size_t kBytesPerLine = 512;
  std::string out;
  for (size_t at = 0; at < bytes.size(); at += kBytesPerLine) {
    out += word;
    out.push_back(' ');
    for (char c : bytes.substr(at, kBytesPerLine)) {
      // Without the cast a byte above 127 could be a negative char and index outside kHex.
      out.push_back(kHex[static_cast<uint8_t>(c) >> 4]);
      out.push_back(kHex[static_cast<uint8_t>(c) & 15]);
    }
    out.push_back('\n');
  }
  return out;
}

// On a bad digit the bytes decoded so far stay in the output, so use it only after true. Empty hex
// is valid and gives no bytes.
bool FromHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<char>(high << 4 | low));
  }
  return true;
}

std::string FrameText(const ScreenGrid& grid) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "screen " + std::to_string(grid.columns) + " " + std::to_string(grid.rows) + " " +
                    std::to_string(grid.cursorColumn) + " " + std::to_string(grid.cursorRow) + "\n";
  out.reserve(out.size() + grid.cells.size() * 4 + grid.rows);
  for (int r = 1; r <= grid.rows; ++r) {
    for (int c = 1; c <= grid.columns; ++c) {
      const Cell& cell = grid.At(c, r);
      // Character first, then attribute: 0x41 with 0x07 becomes "4107", and Line reads the digits
      // back in that order.
      for (uint8_t b : {cell.ch, cell.attr}) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
      }
    }
    out.push_back('\n');
  }
  return out;
}

void FrameReader::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\n') {
      if (!skipping_) Line(buffer_);
      buffer_.clear();
      skipping_ = false;
    } else if (!skipping_ && buffer_.size() < kMaxLine) {
      buffer_.push_back(c);
    } else if (!skipping_) {
      skipping_ = true;  // an over-long line breaks any frame it is in
      buffer_.clear();
      rowsRead_ = -1;
    }
  }
}

// When several frames were completed since the last call, only the newest is handed out; on false
// the caller's grid is left as it was.
bool FrameReader::TakeFrame(ScreenGrid& frame) {
  if (!newFrame_) return false;
  frame = frame_;
  newFrame_ = false;
  return true;
}

void FrameReader::Line(std::string_view line) {
  if (rowsRead_ < 0) {
    if (line == "bye") {
      bye_ = true;
      return;
    }
    if (line == "passthrough on" || line == "passthrough off") {
      passthrough_ = line.ends_with("on");
      return;
    }
    std::string bytes;
    if (line.starts_with("out ") && FromHex(line.substr(4), bytes)) {
      output_ += bytes;
      return;
    }
    if (!line.starts_with("screen ")) return;
    line.remove_prefix(6);
    ScreenGrid g;
    // The order matters: the size is read first because it bounds the cursor. Nothing is stored in
    // building_ until the whole header has passed.
    if (!Number(line, 1, TextScreen::kMaxColumns, g.columns) ||
        !Number(line, 1, TextScreen::kMaxRows, g.rows) ||
        !Number(line, 1, g.columns, g.cursorColumn) || !Number(line, 1, g.rows, g.cursorRow) ||
        !line.empty())
      return;
    building_ = std::move(g);
    building_.cells.reserve(static_cast<size_t>(building_.columns) * building_.rows);
    rowsRead_ = 0;
    return;
  }
  if (line.size() != static_cast<size_t>(building_.columns) * 4) {
    rowsRead_ = -1;  // broken: wait for the next header
    // The odd line may itself be a new header or a bye, so it is read again as one; with rowsRead_
    // at -1 this cannot recurse further.
    Line(line);
    return;
  }
  for (size_t i = 0; i < line.size(); i += 4) {
    int d[4];
    for (int k = 0; k < 4; ++k)
      if ((d[k] = HexDigit(line[i + k])) < 0) {
        rowsRead_ = -1;
        return;
      }
    building_.cells.push_back(Cell{static_cast<uint8_t>(d[0] << 4 | d[1]), static_cast<uint8_t>(d[2] << 4 | d[3])});
  }
  if (++rowsRead_ == building_.rows) {
    // Until this point frame_ keeps the previous complete screen, so a frame that breaks halfway
    // never replaces it.
    frame_ = std::move(building_);
    building_ = ScreenGrid{};
    rowsRead_ = -1;
    newFrame_ = true;
  }
}
