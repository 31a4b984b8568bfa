/*
 * Checks the text form of a chat screen layout against the layout in memory and the 2048-byte
 * record. Text is parsed to a layout, encoded to bytes, decoded and formatted again, and the trips
 * must lose nothing in either direction. A faulty text gives no layout but a message with its line
 * number.
 */
#include "lib/screen_set_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Order matters, as a later line overrides an earlier one: 'Q' is taken out of the range 'A'-'Z'
// again, and '=' out of 1-255. The CRLF ending, the indented line and the mixed-case colour name
// must be accepted as well.
const char kSample[] =
    "# a sample\n"
    "sysop.window = 3 78 2 10\n"
    "sysop.colour = default yellow on black\n"
    "sysop.colour 'A'-'Z' = lightred on blue\n"
    "sysop.colour '0'-'9' = 15\n"
    "sysop.colour 'Q' = default\n"
    "\n"
    "caller.window = 3 78 12 21\r\n"
    "caller.colour = LightCyan on 1\n"
    "caller.colour 1-255 = 2 on 7\n"
    "caller.colour '=' = white\n"
    "   clock.hour = 60 11 white on blue\n"
    "clock.chatted = 70 22 10\n"
    "clock.minute = off\n";

TEST(ScreenSetFormat, TextGivesWindowsColoursAndClockFields) {
  tools::ScreenTextResult result = tools::ParseScreenSetText(kSample);
  ASSERT_TRUE(result.layout) << result.errorLine << ": " << result.error;
  const chat::ScreenLayout& layout = *result.layout;
  EXPECT_EQ(layout.sysopWindow, (chat::Geometry{3, 78, 2, 10}));
  EXPECT_EQ(layout.callerWindow, (chat::Geometry{3, 78, 12, 21}));
  const chat::ColourTable& sysop = layout.sysopColours;
  // Entry 27 holds the default colours. A colour byte is background * 16 + foreground, so yellow
  // (14) on black (0) is 0x0E.
  EXPECT_EQ(sysop[27], 0x0E);
  EXPECT_EQ(sysop['a'], 0x0E);   // no colour of its own: the defaults, bit 7 clear
  // Lightred (12) on blue (1) is 0x1C, and bit 7 makes it 0x9C. Where no background is given it is
  // black, so 15 becomes 0x8F.
  EXPECT_EQ(sysop['A'], 0x9C);   // own colours get bit 7
  EXPECT_EQ(sysop['Q'], 0x0E);   // given back to the defaults
  EXPECT_EQ(sysop['5'], 0x8F);
  const chat::ColourTable& caller = layout.callerColours;
  EXPECT_EQ(caller[27], 0x1B);   // ranges step over the defaults entry
  EXPECT_EQ(caller[1], 0xF2);
  EXPECT_EQ(caller[255], 0xF2);
  EXPECT_EQ(caller['='], 0x8F);
  const chat::ClockField& hour = layout.clockFields[chat::clockHour];
  EXPECT_EQ(hour.column, 60);
  EXPECT_EQ(hour.row, 11);
  EXPECT_EQ(hour.foreground, 15);
  EXPECT_EQ(hour.background, 1);
  EXPECT_EQ(layout.clockFields[chat::clockChatted].foreground, 10);
  EXPECT_EQ(layout.clockFields[chat::clockMinute].column, 0);
  EXPECT_EQ(layout.clockFields[chat::clockDay].row, 0);  // not given: hidden
}

TEST(ScreenSetFormat, RecordFieldsStandAtTheirOffsets) {
  chat::ScreenLayout layout = *tools::ParseScreenSetText(kSample).layout;
  const std::string bytes = EncodeScreenLayout(layout);
  ASSERT_EQ(bytes.size(), chat::kScreenLayoutSize);
  // Plain char may be signed, and 0x9C would then compare as a negative number.
  auto at = [&](std::size_t offset) { return static_cast<uint8_t>(bytes[offset]); };
  EXPECT_EQ(at(0), 3);
  EXPECT_EQ(at(3), 10);
  // Entry c of a colour table stands at start + c - 1, as there is no entry 0. The sysop table
  // fills 4 to 258, the caller's window 259 to 262 and the caller's table 263 to 517.
  EXPECT_EQ(at(4 + 'A' - 1), 0x9C);
  EXPECT_EQ(at(4 + 27 - 1), 0x0E);
  EXPECT_EQ(at(259), 3);
  EXPECT_EQ(at(261), 12);
  EXPECT_EQ(at(263 + '=' - 1), 0x8F);
  // Six clock fields of three bytes follow: column, row and colour. The last one starts at 518 + 5
  // * 3 = 533, and from 536 on the record is zero.
  EXPECT_EQ(at(518), 60);
  EXPECT_EQ(at(520), 0x1F);
  EXPECT_EQ(at(533), 70);
  EXPECT_EQ(at(535), 0x0A);
  EXPECT_EQ(bytes.find_first_not_of('\0', 536), std::string::npos);
}

TEST(ScreenSetFormat, RoundTripsBothWays) {
  chat::ScreenLayout layout = *tools::ParseScreenSetText(kSample).layout;
  const std::string bytes = EncodeScreenLayout(layout);
  const std::string text = tools::FormatScreenSetText(*chat::DecodeScreenLayout(bytes));
  tools::ScreenTextResult again = tools::ParseScreenSetText(text);
  ASSERT_TRUE(again.layout) << again.errorLine << ": " << again.error << "\n" << text;
  EXPECT_EQ(EncodeScreenLayout(*again.layout), bytes) << text;
  EXPECT_EQ(tools::FormatScreenSetText(*again.layout), text);
  // 'Q' has the default colours, so the range stops at 'P'. In the same way '=' is character 61
  // and ends the caller's first range at 60.
  EXPECT_NE(text.find("sysop.colour 'A'-'P' = lightred on blue"), std::string::npos) << text;
  EXPECT_NE(text.find("caller.colour 1-60 = green on lightgray"), std::string::npos) << text;
  EXPECT_NE(text.find("clock.minute = off"), std::string::npos) << text;
}

TEST(ScreenSetFormat, EveryEntryValueSurvivesTheTextForm) {
  // A record as another tool might write it: every own colour and every
  // default byte, clock colours with bright backgrounds.
  std::string bytes(chat::kScreenLayoutSize, '\0');
  const std::string geometry = "\x01\x50\x01\x3C";
  bytes.replace(0, 4, geometry);
  bytes.replace(259, 4, geometry);
  for (int c = 1; c <= 255; ++c) {
    // Sysop entries all have bit 7 set. In the caller's table each third entry equals the default
    // byte 0x4E, so ranges are broken up all the time.
    bytes[4 + c - 1] = static_cast<char>(0x80 | (c & 0x7F));
    bytes[263 + c - 1] = static_cast<char>(c % 3 ? 0x80 | c : 0x4E);
  }
  // Written after the loop, which also filled entry 27. This default has bit 7 set, and entry 116
  // (0x80 | 0x74) has the very same byte; both must come back unchanged.
  bytes[4 + 27 - 1] = '\xF4';
  bytes[263 + 27 - 1] = '\x4E';
  // The first field gets column 0 but row 3, and its colour becomes 0xF3 below. A column of 0 must
  // therefore not make the text drop the other two bytes.
  for (int i = 0; i < 18; ++i) bytes[518 + i] = static_cast<char>(i * 3);
  bytes[520] = '\xF3';
  const std::string text = tools::FormatScreenSetText(*chat::DecodeScreenLayout(bytes));
  tools::ScreenTextResult parsed = tools::ParseScreenSetText(text);
  ASSERT_TRUE(parsed.layout) << parsed.errorLine << ": " << parsed.error << "\n" << text;
  EXPECT_EQ(EncodeScreenLayout(*parsed.layout), bytes);
}

TEST(ScreenSetFormat, OnlyExactRecordsDecode) {
  EXPECT_FALSE(chat::DecodeScreenLayout(std::string(2047, '\0')));
  EXPECT_FALSE(chat::DecodeScreenLayout(std::string(2049, '\0')));
  EXPECT_FALSE(chat::DecodeScreenLayout(""));
  // Zero columns and rows would be refused in the text form, yet this record decodes: decoding
  // does not check the window ranges.
  EXPECT_TRUE(chat::DecodeScreenLayout(std::string(2048, '\0')));
}

struct ErrorCase {
  std::string text;
  // Counted from 1, with comments and empty lines included; 0 when the fault lies in no single
  // line, such as a window that is never given.
  int line;
  std::string message;  // a part of it
};

TEST(ScreenSetFormat, BadLinesAreReportedWithTheirNumber) {
  const std::string windows = "sysop.window = 1 80 2 11\ncaller.window = 1 80 13 22\n";
  const ErrorCase cases[] = {
      {windows + "sysop.colour = purple", 3, "unknown colour \"purple\""},
      {windows + "sysop.colour 'A' = red on yellow", 3, "background \"yellow\" must be a colour 0 to 7"},
      {windows + "sysop.colour 'Z'-'A' = red", 3, "FIRST-LAST"},
      {windows + "sysop.colour 0 = red", 3, "FIRST-LAST"},
      {windows + "sysop.colour 256 = red", 3, "FIRST-LAST"},
      {windows + "sysop.colour 27 = red", 3, "entry 27"},
      {windows + "sysop.colour 'A' red", 3, "\"=\" is missing"},
      {windows + "sysop.colour 'A' = red blue", 3, "FOREGROUND on BACKGROUND"},
      {windows + "sysop.colour 'A' =", 3, "colour is missing"},
      {windows + "sysop.colour =", 3, "default colours are missing"},
      {"sysop.window = 0 80 2 11", 1, "columns 1 to 80"},
      {"sysop.window = 1 81 2 11", 1, "columns 1 to 80"},
      {"sysop.window = 40 39 2 11", 1, "left not above right"},
      {"sysop.window = 1 80 2 61", 1, "rows 1 to 60"},
      {"sysop.window = 1 80 12 11", 1, "top not above bottom"},
      {"# c\n\ncaller.window = 1 80 2", 3, "left right top bottom"},
      {"caller.window = 1 80 two 11", 1, "\"two\" is no number"},
      {windows + "clock.hour = 81 1 red", 3, "columns 1 to 80"},
      {windows + "clock.weekday = 1 1 red", 3, "unknown clock field \"weekday\""},
      {windows + "clock.day = 1", 3, "column row colour"},
      {windows + "background = blue", 3, "unknown setting \"background\""},
      {"caller.window = 1 80 13 22\n", 0, "sysop.window is missing"},
      {"sysop.window = 1 80 2 11\n", 0, "caller.window is missing"},
  };
  for (const auto& c : cases) {
    tools::ScreenTextResult result = tools::ParseScreenSetText(c.text);
    EXPECT_FALSE(result.layout) << c.text;
    EXPECT_EQ(result.errorLine, c.line) << c.text;
    EXPECT_NE(result.error.find(c.message), std::string::npos) << c.text << " gave: " << result.error;
  }
}

}  // namespace
