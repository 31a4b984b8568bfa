/*
 * Drives the two line editors with scripted keys from a fake keyboard and a fake caller's line.
 * EditLine takes keys from both sides and echoes to the caller, so its tests compare the bytes
 * sent as well as the text. EditLocalLine works on the local screen alone and must neither send to
 * the caller nor consume what the caller types. Keys are queued beforehand, or fed through
 * idle.onWait while an editor waits.
 */
#include <string>

#include "console/keys/input.h"
#include "console/output/door_console.h"
#include "console/text/edit_line.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {
class EditLineTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    GoRemote();
    StartInput(door);
  }
};

TEST_F(EditLineTest, CallerTypesALineBothScreensShow) {
  // With ANSI the field is padded to its width: "ab" in a field of 5 sends three blanks, then
  // three backspaces to return. A start text longer than the limit raises it: "abcdef" allows 6,
  // so after two deletions x and y fit and z is dropped.
  const struct {
    const char* what;
    std::string start;
    uint8_t max;
    bool ansi;
    std::string typed;
    std::string result;
    std::string sent;
  } cases[] = {
      {"plain typing", "", 5, false, "abc\r", "abc", "abc"},
      {"field drawn for ANSI", "ab", 5, true, "c\r", "abc", "ab   \b\b\bc"},
      {"backspace", "", 5, false, "ab\bc\r", "ac", "ab\b \bc"},
      {"backspace on empty is ignored", "", 5, false, "\b\bx\r", "x", "x"},
      {"the caller's DEL is backspace", "", 5, false, "ab\x7F\x7F\x7F" "c\r", "c", "ab\b \b\b \bc"},
      {"length limit", "", 3, false, "abcdef\r", "abc", "abc"},
      {"control keys ignored, national kept", "", 9, false, "a\x01\t\x1B\x84\xFF\r", "a\x84", "a\x84"},
      {"longer start text raises the limit", "abcdef", 3, false, "\b\bxyz\r", "abcdxy",
       "abcdef\b \b\b \bxy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    records::callerInfo.ansi = c.ansi;
    // Discards what was sent before, so the comparison sees only this edit.
    TakeSent();
    link.Type(c.typed);
    core::Text<255> text(c.start);
    EditLine(door, text, c.max);
    EXPECT_EQ(text.str(), c.result);
    EXPECT_EQ(TakeSent(), c.sent);
  }
}

TEST_F(EditLineTest, SysopAndCallerTypingTogetherLoseNoKey) {
  const std::string local = "1234", remote = "abcd";
  std::size_t next = 0;
  // Each wait delivers one key from either side, the sysop's first in the expected result; Enter
  // follows once all four pairs are in.
  idle.onWait = [&] {
    if (next < local.size()) {
      keyboard.Type(local.substr(next, 1));
      link.Type(remote.substr(next, 1));
      ++next;
    } else {
      link.Type("\r");
    }
  };
  keyboard.TypeExtended(0x3C);   // F2 meanwhile: the page changes, the line does not
  core::Text<255> text;
  EditLine(door, text, 20);
  EXPECT_EQ(text.str(), "1a2b3c4d");
  EXPECT_EQ(door.status.statusPage, 2);
}

TEST_F(EditLineTest, LocalLineOffersItsValueAsADefault) {
  // The first printable key replaces the whole default, while a backspace first keeps it for
  // editing: "100" becomes "10", then "105". The extended keys need an explicit length of 5
  // because their strings contain zero bytes.
  const struct {
    const char* what;
    std::string start;
    uint8_t max;
    std::string typed;
    std::string result;
  } cases[] = {
      {"a key replaces the default", "100", 5, "5\r", "5"},
      {"backspace edits it", "100", 5, "\b5\r", "105"},
      {"extended keys change nothing", "100", 5, std::string("\0\x48\0\x4B\r", 5), "100"},
      {"control and high keys ignored", "100", 5, "\x1B\x7F\x84\r", "100"},
      {"length limit", "", 5, "1234567\r", "12345"},
      {"backspace on empty stays empty", "", 5, "\b\bx\r", "x"},
      {"clear the field", "42", 5, "\b\b\r", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    screen.ClearWindow();
    keyboard.keys.clear();
    keyboard.Type(c.typed);
    core::Text<255> text(c.start);
    EditLocalLine(door, text, c.max);
    EXPECT_EQ(text.str(), c.result);
    EXPECT_EQ(ScreenRow(1), c.result);
  }
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(EditLineTest, LocalLineSleepsWithoutWatchingTheCaller) {
  link.Type("caller");
  link.carrier = false;           // noticed at the next poll, not here
  const std::string typed = "77\r";
  std::size_t next = 0;
  idle.onWait = [&] {
    // One key at every third wait, so the three keys account for the nine waits expected below.
    if (idle.waits % 3 == 0 && next < typed.size()) keyboard.Type(typed.substr(next++, 1));
  };
  core::Text<255> text = "1";
  EditLocalLine(door, text, 3);
  EXPECT_EQ(text.str(), "77");
  EXPECT_EQ(link.incoming.size(), 6u);
  EXPECT_GE(idle.waits, 9);
  // With the typed-ahead keys gone, the next poll comes upon the lost carrier and leaves by
  // DoorExit.
  link.incoming.clear();
  EXPECT_THROW((void)KeyWaiting(door), DoorExit);
}
}  // namespace
