#include <fstream>

#include "chat/chat_session.h"
#include "chat/text_library.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {

using namespace std::string_literals;

class TextLibraryTest : public DoorTest {
 protected:
  void WriteLibrary(const std::string& content) {
    std::ofstream(records::sessionInfo.homeDir.str() + "KALVOR.LIB", std::ios::binary) << content;
  }
  // What typing a word end after `typed` would do in a window with this left column.
  chat::Expansion After(const std::string& typed, chat::ChatSide side, uint8_t left = 1) {
    return ExpandAbbreviation(library, chat::WindowLine(std::string(left - 1, '\0') + typed), left, side);
  }

  chat::TextLibrary library;
};

constexpr chat::ChatSide kSysop = chat::ChatSide::sysop;
constexpr chat::ChatSide kCaller = chat::ChatSide::caller;

TEST_F(TextLibraryTest, ExpandsTheLastWordForTheSidesTheEntryAllows) {
  WriteLibrary(
      "brb be right back\r\n"
      "AFK away /SYSOP from keyboard\r\n"
      "HI Hello there! /user\r\n"
      "BOTH /user and /SYSOP\r\n"
      "SAME same\r\n");
  LoadLibrary(door, library);
  struct Case {
    std::string typed;
    chat::ChatSide side;
    uint8_t left;
    bool replace;
    int count;
    std::string replacement;
  };
  const Case cases[] = {
      {"brb", kSysop, 1, true, 3, "be right back"},
      {"BrB", kCaller, 1, true, 3, "be right back"},
      {"see you, brb", kSysop, 1, true, 3, "be right back"},
      {"(brb", kCaller, 1, true, 3, "be right back"},     // "(" ends a word
      {"xbrb", kSysop, 1, false, 4, "XBRB"},             // no entry for XBRB
      {"afk", kSysop, 1, true, 3, "away  from keyboard"},
      {"afk", kCaller, 1, false, 3, "AFK"},
      {"hi", kCaller, 1, true, 2, "Hello there!"},
      {"hi", kSysop, 1, false, 2, "HI"},
      {"both", kCaller, 1, false, 4, "BOTH"},            // /SYSOP is searched first
      {"both", kSysop, 1, true, 4, "/user and"},
      {"same", kSysop, 1, false, 4, "same"},             // its own key changes nothing
      {"brb", kCaller, 42, true, 3, "be right back"},    // first thing on the row
      {"a brb", kCaller, 42, true, 3, "be right back"},
      {"brb2", kSysop, 1, false, 4, "BRB2"},
      {"", kSysop, 1, false, 1, ""},
      {"", kCaller, 42, false, 1, ""},
      {"brb ", kSysop, 1, true, 4, "be right back"},     // the blank belongs to the word
  };
  for (const Case& c : cases) {
    chat::Expansion e = After(c.typed, c.side, c.left);
    EXPECT_EQ(e.replace, c.replace) << c.typed;
    EXPECT_EQ(e.count, c.count) << c.typed;
    EXPECT_EQ(e.replacement, c.replacement) << c.typed;
  }
}

TEST_F(TextLibraryTest, SkipsMalformedLinesKeepsTheFirstOfTwoKeysAndCutsTextsTo50) {
  const std::string sixty(60, 'x');
  WriteLibrary(
      "; a comment\r\n"
      "BRB2 back soon\r\n"
      "NOBLANK\r\n"
      "\0\0  TY  thank you  \0\r\n"s +
      "LONG " + sixty + "\r\n"
      "brb be right back\r\n"
      "BRB second entry\r\n"
      "SP  two blanks\r\n"
      "\r\n"
      "O-K fine\n"
      "OK fine\x1A"
      "LATE after the end\r\n");
  LoadLibrary(door, library);
  EXPECT_EQ(After("ty", kSysop).replacement, " thank you");  // the line was trimmed, not the rest
  EXPECT_EQ(After("long", kSysop).replacement, std::string(50, 'x'));
  EXPECT_EQ(After("brb", kSysop).replacement, "be right back");
  EXPECT_EQ(After("sp", kSysop).replacement, " two blanks");  // without a marker the rest stays
  EXPECT_TRUE(After("ok", kSysop).replace);
  EXPECT_FALSE(After("late", kSysop).replace);  // Ctrl-Z ended the file
  EXPECT_FALSE(After("noblank", kSysop).replace);
}

TEST_F(TextLibraryTest, AnnouncesLoadingOnTheLocalScreenOnlyAndWorksWithoutAFile) {
  GoRemote();
  LoadLibrary(door, library);
  EXPECT_EQ(ScreenRow(1), "\xFE Reading library...");
  EXPECT_EQ(screen.CursorY(), 2);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_FALSE(After("brb", kSysop).replace);
}

// A library of many entries: every key is found in any letter case, the
// first of two equal keys wins wherever the second stands, keys that are
// the start or the end of another are entries of their own.
TEST_F(TextLibraryTest, EveryKeyOfALargeLibraryIsFoundAndTheFirstOfEqualKeysWins) {
  const auto keyOf = [](int i) {
    std::string key;
    for (int n = i; n > 0 || key.empty(); n /= 26) key.push_back(static_cast<char>('a' + n % 26));
    return key;
  };
  std::string file;
  for (int i = 0; i < 30000; ++i) file += keyOf(i) + " text " + std::to_string(i) + (i % 3 ? "\r\n" : " /SYSOP\r\n");
  for (int i = 0; i < 30000; i += 7) file += keyOf(i) + " later " + std::to_string(i) + "\r\n";
  WriteLibrary(file);
  LoadLibrary(door, library);
  for (int i = 0; i < 30000; i += 13) {
    SCOPED_TRACE(keyOf(i));
    std::string typed = keyOf(i);
    if (i % 2) typed[0] = static_cast<char>(typed[0] - 'a' + 'A');
    EXPECT_EQ(After(typed, kSysop).replacement, "text " + std::to_string(i));
    EXPECT_EQ(After(typed, kCaller).replace, i % 3 != 0);
  }
  EXPECT_FALSE(After("zzzzz", kSysop).replace);
  EXPECT_FALSE(After("abcdef", kSysop).replace);
}

TEST_F(TextLibraryTest, EachLoadStartsEmptyAndFreeingForgetsEverything) {
  WriteLibrary("BRB be right back\r\n");
  LoadLibrary(door, library);
  EXPECT_TRUE(After("brb", kSysop).replace);
  WriteLibrary("TY thank you\r\n");
  LoadLibrary(door, library);
  EXPECT_FALSE(After("brb", kSysop).replace);
  EXPECT_TRUE(After("ty", kSysop).replace);
  FreeLibrary(library);
  EXPECT_FALSE(After("ty", kSysop).replace);
}

}  // namespace
