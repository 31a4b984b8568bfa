/*
 * Checks how the door picks a layout file for the session's screen set number and the caller's
 * screen length, reads it and puts it into the chat session. The tests write real files into the
 * home directory, load them and look at the session's windows, colours and clock fields. A load
 * that fails must leave the session as it was, and an unusable file is named on the screen.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "chat/chat_geometry.h"
#include "chat/chat_layout.h"
#include "chat/chat_session.h"
#include "chat/screen_set.h"
#include "lib/screen_set_format.h"
#include "platform/files.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {

class ScreenSetTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    records::sessionInfo.screenSetNumber = 1;
    UseDefaultLayout(session);
    // Set again so that each test starts from number 1, whatever UseDefaultLayout leaves there.
    records::sessionInfo.screenSetNumber = 1;
  }

  std::string Home(std::string_view name) const { return records::sessionInfo.homeDir.str() + std::string(name); }

  // A layout whose sysop window's top row tells the files apart.
  static std::string Layout(uint8_t marker) {
    chat::ScreenLayout layout;
    // The marker has to lie between 1 and 20: 0 is no valid row, and above 20 the top would be
    // below the bottom.
    layout.sysopWindow = {1, 80, marker, 20};
    layout.callerWindow = {1, 80, 21, 22};
    chat::FillColourTable(layout.sysopColours, 0x0E);
    chat::FillColourTable(layout.callerColours, 0x0B);
    return EncodeScreenLayout(layout);
  }

  // A failed ASSERT leaves only this helper; the calling test goes on.
  void Write(std::string_view name, const std::string& bytes) { ASSERT_TRUE(files.ReplaceFile(Home(name), bytes)); }

  std::string Screen() const {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += ScreenRow(row) + "\n";
    return text;
  }

  chat::ChatSession session;
};

struct ChoiceCase {
  uint16_t lines;
  std::vector<std::string> files;  // each file's top row is its position + 2
  uint8_t expectedTop;
};

TEST_F(ScreenSetTest, LayoutFileForTheCallersScreenLength) {
  // The number in the extension is a screen length, and the nearest one not above the caller's
  // wins. With 30 lines .S31 is too long, so .S24 is taken before .SCR; it is second in its list,
  // hence top row 3.
  const ChoiceCase cases[] = {
      {30, {"KALVOR1.S28", "KALVOR1.SCR"}, 2},
      {23, {"KALVOR1.S23", "KALVOR1.SCR"}, 3},  // 23 lines always take .SCR
      {30, {"KALVOR1.SCR"}, 2},
      {30, {"KALVOR1.S31", "KALVOR1.S24", "KALVOR1.SCR"}, 3},
      {60, {"kalvor1.s60", "KALVOR1.S59"}, 2},  // any letter case
  };
  for (const auto& c : cases) {
    // Files left from the case before would be candidates too.
    for (const auto& entry : std::filesystem::directory_iterator(tempDir)) std::filesystem::remove(entry);
    for (std::size_t i = 0; i < c.files.size(); ++i) Write(c.files[i], Layout(static_cast<uint8_t>(i + 2)));
    records::callerInfo.screenLines = c.lines;
    ASSERT_TRUE(LoadScreenSet(door, session)) << c.lines << " " << c.files[0];
    EXPECT_EQ(session.sysopWindow.top, c.expectedTop) << c.lines << " " << c.files[0];
  }
}

TEST_F(ScreenSetTest, TheRecordIsReadAtItsOffsets) {
  std::string bytes(chat::kScreenLayoutSize, '\0');
  const uint8_t geometry[] = {3, 78, 2, 10};
  const uint8_t callerGeometry[] = {5, 70, 12, 21};
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<char>(geometry[i]);
    bytes[259 + i] = static_cast<char>(callerGeometry[i]);
  }
  for (int c = 1; c <= 255; ++c) {
    // The two tables run in opposite directions, so neither a shift by one nor a mix-up of the
    // tables can pass: the caller's entry 27 must be 255 - 27 = 228.
    bytes[4 + c - 1] = static_cast<char>(c);
    bytes[263 + c - 1] = static_cast<char>(255 - c);
  }
  // Three bytes for each field: 3C 0B 1F is column 60, row 11, white (15) on blue (1). In F3 the
  // background is 15, so all four upper bits count as background here.
  const std::string clocks = "\x3C\x0B\x1F" "\x3F\x0B\x1E" "\x01\x02\xF3" "\x04\x05\x06" "\x07\x08\x09" "\x0A\x0C\x70";
  bytes.replace(518, 18, clocks);
  bytes[2047] = '\x55';  // the unread tail
  Write("KALVOR1.SCR", bytes);
  ASSERT_TRUE(LoadScreenSet(door, session));
  EXPECT_EQ(GeometryOf(session.sysopWindow), (chat::Geometry{3, 78, 2, 10}));
  EXPECT_EQ(GeometryOf(session.callerWindow), (chat::Geometry{5, 70, 12, 21}));
  EXPECT_EQ(session.sysopWindow.colours['A'], 'A');
  EXPECT_EQ(session.sysopWindow.colours[255], 255);
  EXPECT_EQ(session.callerWindow.colours[1], 254);
  EXPECT_EQ(session.callerWindow.colours[27], 228);
  const chat::ClockField& hour = session.clockFields[chat::clockHour];
  EXPECT_EQ(hour.column, 60);
  EXPECT_EQ(hour.row, 11);
  EXPECT_EQ(hour.foreground, 15);
  EXPECT_EQ(hour.background, 1);
  EXPECT_EQ(session.clockFields[chat::clockYear].foreground, 3);
  EXPECT_EQ(session.clockFields[chat::clockYear].background, 15);
  EXPECT_EQ(session.clockFields[chat::clockChatted].column, 10);
  EXPECT_EQ(session.clockFields[chat::clockChatted].background, 7);
}

struct FailureCase {
  std::string name;
  std::string bytes;
  bool directory;
  std::string report;
};

TEST_F(ScreenSetTest, UnusableFilesAreReportedAndChangeNothing) {
  // Each starts as a valid record and gets one fault. Bytes 0 to 3 are left, right, top and bottom
  // of the sysop window, and 259 to 262 the same for the caller's.
  std::string badLeft = Layout(2), badRight = Layout(2), crossed = Layout(2), badBottom = Layout(2),
              badTop = Layout(2), upsideDown = Layout(2);
  badLeft[0] = 0;
  badRight[260] = 81;
  crossed[0] = 50, crossed[1] = 40;
  badBottom[262] = 61;
  badTop[261] = 0;
  upsideDown[2] = 21, upsideDown[3] = 20;
  const FailureCase cases[] = {
      {"missing", "", false, "File not found : "},
      {"directory", "", true, "Unable to open "},
      {"2049 bytes", Layout(2) + "x", false, "Unable to read "},
      {"2047 bytes", Layout(2).substr(1), false, "Unable to read "},
      {"empty", "", false, "Unable to read "},
      {"left column 0", badLeft, false, "Unable to read "},
      {"right column 81", badRight, false, "Unable to read "},
      {"left above right", crossed, false, "Unable to read "},
      {"bottom row 61", badBottom, false, "Unable to read "},
      {"top row 0", badTop, false, "Unable to read "},
      {"top below bottom", upsideDown, false, "Unable to read "},
  };
  const chat::Geometry sysop = GeometryOf(session.sysopWindow);
  for (const auto& c : cases) {
    // The path may be a directory from the case before, which a plain file write could not
    // replace.
    std::filesystem::remove_all(Home("KALVOR1.SCR"));
    // "missing" and "empty" both have no bytes; only the name decides whether a file is written.
    if (c.directory)
      std::filesystem::create_directory(Home("KALVOR1.SCR"));
    else if (c.name != "missing")
      Write("KALVOR1.SCR", c.bytes);
    screen.ClearWindow();
    EXPECT_FALSE(LoadScreenSet(door, session)) << c.name;
    EXPECT_NE(Screen().find(c.report + Home("KALVOR1.SCR")), std::string::npos) << c.name << "\n" << Screen();
    // Some cases break only the caller's window. The good sysop window must not be taken over then
    // either, so the whole record has to be checked before the session is changed.
    EXPECT_EQ(GeometryOf(session.sysopWindow), sysop) << c.name;
    EXPECT_EQ(session.sysopWindow.colours['a'], chat::kSysopColour) << c.name;
  }
}

TEST_F(ScreenSetTest, LayoutBeyondTheCallersScreenIsUsedUnchanged) {
  chat::ScreenLayout layout;
  // Rows 30 to 60 cannot show on a screen of 23 lines, yet they are kept: the screen length picks
  // the file but does not clip or refuse its windows.
  layout.sysopWindow = {1, 80, 30, 60};
  layout.callerWindow = {1, 80, 2, 29};
  Write("KALVOR1.SCR", EncodeScreenLayout(layout));
  records::callerInfo.screenLines = 23;
  ASSERT_TRUE(LoadScreenSet(door, session));
  EXPECT_EQ(GeometryOf(session.sysopWindow), layout.sysopWindow);
}

TEST_F(ScreenSetTest, NumberZeroLoadsNothing) {
  Write("KALVOR0.SCR", Layout(5));
  records::sessionInfo.screenSetNumber = 0;
  // The file exists and would give top row 5. Row 2 is from the default layout, and number 0 is no
  // error, so nothing is reported.
  EXPECT_FALSE(LoadScreenSet(door, session));
  EXPECT_EQ(Screen().find("KALVOR"), std::string::npos);
  EXPECT_EQ(session.sysopWindow.top, 2);
}

TEST_F(ScreenSetTest, OtherScreenSetNumbersNameTheirOwnFiles) {
  Write("KALVOR12.SCR", Layout(7));
  records::sessionInfo.screenSetNumber = 12;
  ASSERT_TRUE(LoadScreenSet(door, session));
  EXPECT_EQ(session.sysopWindow.top, 7);
}

}  // namespace
