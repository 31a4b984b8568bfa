/*
 * Plays scripted chats and checks the line chat's log, its screen and what the caller is sent.
 * Sysop, Caller and Then queue steps that RunTheChat works through in order, so a step sees the
 * effect of the input before it, and each script ends with the sysop leaving the chat.
 */
#include "chat/chat.h"
#include "console/output/door_console.h"
#include "platform/files.h"
#include "session/wiring.h"
#include "support/chat_script.h"

namespace {

class LineChatTest : public ChatScriptTest {
 protected:
  void SetUp() override {
    ChatScriptTest::SetUp();
    records::callerInfo.ansi = false;
    // Queued first, so the row is taken before anything is typed.
    Then([this] { startRow = screen.CursorY(); });
  }
  int startRow = 0;
};

const std::string x74(74, 'x'), x78(78, 'x'), x79(79, 'x');

TEST_F(LineChatTest, LinesAreLoggedWhenTheyReach79CharactersAndTheWordIsLoggedAgain) {
  struct Case {
    std::string typed;
    std::string logged;
  };
  const std::string c76(76, 'c');
  // 74 x, a blank and "word" make 79, so the line is logged there and "words" starts the next one.
  // In the last case the carried "b" and 76 c plus "dd" reach 79 again, and Enter adds no empty
  // line. The backslash in "?\?>" keeps it from being read as a trigraph.
  const Case cases[] = {
      {x74 + " words\r", "?\?> " + x74 + " word|?\?> words|"},
      {x78 + " next\r", "?\?> " + x78 + " |?\?> next|"},
      {x79 + "y\r", "?\?> " + x79 + "|?\?> y|"},  // no blank: the buffer starts empty
      {"a b" + c76 + "dd\r", "?\?> a b" + c76 + "|?\?> b" + c76 + "dd|"},
  };
  for (const Case& c : cases) {
    files.DeleteFile("CHAT.LOG");
    Sysop(c.typed);
    SysopEnds();
    RunTheChat(false);
    EXPECT_EQ(LoggedLines(), c.logged);
  }
}

TEST_F(LineChatTest, WrappedWordStandsOnceAtTheStartOfTheNewLine) {
  struct Case {
    std::string typed;
    std::string row1, row2;
  };
  const Case cases[] = {
      {x74 + " words", x74, "words"},
      {x78 + " next", x78, "next"},
      {x79 + "y", x79 + "y", ""},
  };
  for (const Case& c : cases) {
    screen = core::TextScreen{80, 25};
    // The step queued in SetUp serves only the first chat, so each case queues its own.
    Then([this] { startRow = screen.CursorY(); });
    Sysop(c.typed);
    Then([this, c] {
      EXPECT_EQ(ScreenRow(startRow), c.row1) << c.typed.substr(70);
      EXPECT_EQ(ScreenRow(startRow + 1), c.row2) << c.typed.substr(70);
      keyboard.Type("\x1B");
    });
    RunTheChat(false);
  }
}

// The caller's DEL is Backspace, as on today's terminals.
TEST_F(LineChatTest, TypingIsLoggedPerLineAndOnlyPrintableCharactersCount) {
  // DEL takes back the x, and 01h, E9h and Escape add nothing to the line. The caller's Escape
  // does not end the chat either: the sysop's line after it is still logged.
  Caller("hex\x7F" "l\x01\xE9lo\x1B\r");
  Sysop("hi\tthere\r\r");
  SysopEnds();
  RunTheChat(false);
  EXPECT_EQ(LoggedLines(), "?\?> hello|?\?> hithere|");
}

TEST_F(LineChatTest, BackspaceOnAnEmptyLineSendsNothing) {
  Caller("a");
  Then([this] {
    TakeSent();
    link.Type("\b");
  });
  Then([this] {
    EXPECT_EQ(TakeSent(), "\b \b");
    link.Type("\b");
  });
  Then([this] {
    EXPECT_EQ(TakeSent(), "");
    keyboard.Type("\x1B");
  });
  RunTheChat(false);
}

TEST_F(LineChatTest, EachSideTypesInItsOwnColour) {
  records::callerInfo.ansi = true;  // the sysop held the left Shift
  Sysop("s");
  Caller("c");
  Then([this] {
    EXPECT_EQ(screen.At(1, startRow).ch, 's');
    EXPECT_EQ(screen.At(1, startRow).attr, 14);
    EXPECT_EQ(screen.At(2, startRow).ch, 'c');
    EXPECT_EQ(screen.At(2, startRow).attr, 11);
    keyboard.Type("\x1B");
  });
  RunTheChat(false);
}

TEST_F(LineChatTest, HotKeysStayServedAndArriveAsNothing) {
  SysopExtended(0x3D);  // F3
  Then([this] {
    EXPECT_EQ(door.status.statusPage, 3);
    EXPECT_EQ(screen.CursorX(), 1);
    keyboard.Type("\x1B");
  });
  RunTheChat(false);
}

TEST_F(LineChatTest, ZmodemTriggerInTheLineChat) {
  Caller("\x18" "B00\r");
  Then([this] {
    door.status.autoZmodemReceive = true;
    TakeSent();
    link.Type("\x18" "B00");
  });
  Then([this] {
    // The notice, and the screen cleared after the receive.
    EXPECT_EQ(TakeSent(), "B0The SysOp is waiting for you to send a file...\r\n\x0C\x0C");
    // The fourth byte completes the trigger, so "B0" was already echoed and stays in lineBuffer,
    // while the window is blanked. Before autoZmodemReceive was set, the same bytes were plain
    // text.
    EXPECT_EQ(chat.triggerWindow, "    ");
    EXPECT_EQ(chat.lineBuffer, "B0");
    keyboard.Type("\x1B");
  });
  RunTheChat(false);
  EXPECT_EQ(LoggedLines(), "?\?> B00|");
}

}  // namespace
