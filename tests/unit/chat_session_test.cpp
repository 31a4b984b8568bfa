/*
 * Runs complete chats from a script: Caller, Sysop and SysopExtended queue typing for each side,
 * and Then queues a callback that looks at the running chat. RunTheChat works through the queue,
 * so everything must be queued before it is called, and the last step types the sysop's Escape to
 * end the chat. Checks inside Then see the live windows, screen and sent bytes; checks after
 * RunTheChat see what leaving restored. An empty steps list at the end shows that the whole script
 * was used.
 */
#include "console/output/door_console.h"

#include "chat/chat.h"
#include "platform/files.h"
#include "session/hot_keys.h"
#include "session/wiring.h"
#include "support/chat_script.h"

namespace {

using namespace std::string_literals;

class ChatSessionTest : public ChatScriptTest {
 protected:
  // The shown text of a window row, as the chat holds it.
  std::string CallerRow(int row) { return ShownText(chat.callerWindow, row); }
  std::string SysopRow(int row) { return ShownText(chat.sysopWindow, row); }
};

TEST_F(ChatSessionTest, EnteringLogsClearsTheRequestAndLeavingRestoresHotKeys) {
  records::chatConfig.logPath = "KV.LOG";
  records::chatConfig.logStyle = 4;
  records::callerInfo.wantsChat = true;
  records::callerInfo.ansi = false;
  Then([this] {
    EXPECT_FALSE(records::callerInfo.wantsChat);
    EXPECT_NE(link.sent.find("SysOp entering chat mode..."), std::string::npos);
    // lastKey is 255 as long as this chat has received no key. The start minute counts from
    // midnight, so 12:00 is 720.
    EXPECT_EQ(chat.lastKey, 255);
    EXPECT_EQ(chat.triggerWindow, "    ");
    EXPECT_EQ(chat.startMinute, 12 * 60);
    keyboard.Type("\x1B");
  });
  // The argument only allows the window chat. With ANSI off the caller gets the line chat all the
  // same.
  RunTheChat(true);
  EXPECT_TRUE(door.input.hotKeysEnabled);
  EXPECT_NE(ReadFile("KV.LOG").find("Chat with SysOp"), std::string::npos);
  EXPECT_NE(ReadFile("CHAT.LOG").find("Kalvor Capture file opened at 12:00"), std::string::npos);
  EXPECT_NE(TakeSent().find("Chat mode ended."), std::string::npos);
}

TEST_F(ChatSessionTest, PresentationAndSplitAreChosenAtEntry) {
  struct Case {
    bool ansi, windowChatAllowed, rightShift;
    bool windowChat;
    uint8_t sysopRight;
  };
  // The window chat needs both ANSI and permission. The right Shift is independent of that: it
  // puts the windows side by side, with the sysop's ending at column 39, in the line chat too.
  const Case cases[] = {
      {true, true, false, true, 80},
      {true, true, true, true, 39},
      {true, false, false, false, 80},  // the left Shift was held
      {false, true, false, false, 80},
      {false, true, true, false, 39},
  };
  for (const Case& c : cases) {
    records::callerInfo.ansi = c.ansi;
    keyboard.shift.rightShift = c.rightShift;
    Then([this, c] {
      EXPECT_EQ(door.console.chatScreenActive, c.windowChat);
      // Hot keys stay on in the line chat and are off in the window chat, which serves the sysop's
      // keys itself.
      EXPECT_EQ(door.input.hotKeysEnabled, !c.windowChat);
      EXPECT_EQ(chat.sysopWindow.right, c.sysopRight);
      keyboard.Type("\x1B");
    });
    RunTheChat(c.windowChatAllowed);
    EXPECT_FALSE(door.console.chatScreenActive);
    EXPECT_TRUE(steps.empty());
  }
}

TEST_F(ChatSessionTest, AltCWithTheLeftShiftHeldGivesTheLineChat) {
  keyboard.shift.leftShift = true;
  Then([this] {
    EXPECT_FALSE(door.console.chatScreenActive);
    keyboard.Type("\x1B");
  });
  // Starts the chat through the Alt-C hot key instead of RunTheChat. The held left Shift must have
  // the same effect as a window chat that isn't allowed.
  session::ServeSysopKey(door, 0x2E, nullptr);
  EXPECT_TRUE(steps.empty());
}

TEST_F(ChatSessionTest, EachSideTypesIntoItsOwnWindowAndOnlyTheSysopsEscapeEnds) {
  // The caller's Escape is dropped without a trace: the letters around it join up as "hithere" and
  // the chat goes on.
  Caller("hi\x1B" "there");
  Sysop("hello");
  Then([this] {
    EXPECT_EQ(CallerRow(13), "hithere");
    EXPECT_EQ(SysopRow(2), "hello");
    // CallerRow and SysopRow read the chat's own line buffers, ScreenRow the display. Both are
    // checked because typing has to keep them in step.
    EXPECT_EQ(ScreenRow(13), "hithere");
    EXPECT_EQ(ScreenRow(2), "hello");
    EXPECT_EQ(chat.lastKey, 'o');
    keyboard.Type("\x1B");
  });
  RunTheChat(true);
  EXPECT_EQ(ScreenRow(1), "Chat mode ended.");
  EXPECT_EQ(ScreenRow(2), "");
  EXPECT_EQ(ScreenRow(13), "");
  EXPECT_TRUE(steps.empty());
}

TEST_F(ChatSessionTest, GreetingIsTypedIntoTheSysopWindowWithMacros) {
  // The literal is split because "3" is a hex digit and would otherwise become part of the \x13
  // escape. Code 13h followed by "3" is the macro that turns into "Mary".
  records::greetingLine = "Hi \x13" "3!";
  Then([this] {
    EXPECT_EQ(SysopRow(2), "Hi Mary!");
    // The greeting doesn't end its own line. The sysop's Enter below finishes it, and only then
    // does it reach the log, marked as the sysop's.
    EXPECT_EQ(chat.sysopWindow.currentRow, 2);
    keyboard.Type("\r\x1B");
  });
  RunTheChat(true);
  EXPECT_EQ(LoggedLines(), "JS> Hi Mary!|");
}

TEST_F(ChatSessionTest, AbbreviationsExpandForTheSideTheyAreFor) {
  // Written before the chat starts, because entering the chat is what loads it. Both sides then
  // type both keys: "hi" expands only for the caller and "brb" only for the sysop.
  std::ofstream(records::sessionInfo.homeDir.str() + "KALVOR.LIB") << "BRB be right back /SYSOP\r\nHI Hello there! /USER\r\n";
  Caller("hi brb.");
  Sysop("brb hi.");
  Then([this] {
    EXPECT_EQ(CallerRow(13), "Hello there! brb.");
    EXPECT_EQ(SysopRow(2), "be right back hi.");
    keyboard.Type("\x1B");
  });
  RunTheChat(true);
}

TEST_F(ChatSessionTest, SysopKeysOfTheWindowChat) {
  struct Case {
    uint8_t scan;
    std::function<void()> check;
  };
  // The codes are scan codes of extended keys. 1Bh is among them because it has the same value as
  // the Escape character, and mixing up the two would end the chat.
  const Case cases[] = {
      {0x3C, [this] { EXPECT_EQ(door.status.statusPage, 2); }},               // F2
      {0x43, [this] { EXPECT_EQ(door.status.statusPage, 9); }},               // F9
      {0x44, [this] { EXPECT_EQ(door.status.statusPage, 10); }},              // F10
      {0x68, [this] { EXPECT_TRUE(door.status.autoZmodemReceive); }},         // Alt-F1
      {0x71, [this] { EXPECT_TRUE(chat.verticalSplit); }},        // Alt-F10
      {0x1B, [this] { EXPECT_EQ(chat.lastKey, 0); }},             // Alt-]: nothing, never an end
      {0x2E, [] {                                                     // Alt-C starts no other chat
         std::string log = ReadFile("CHAT.LOG");
         // Equal first and last positions mean the header isn't repeated, so no second chat was
         // opened.
         EXPECT_EQ(log.find("Capture file opened"), log.rfind("Capture file opened"));
       }},
  };
  for (const Case& c : cases) {
    files.DeleteFile("CHAT.LOG");
    // Status page and Zmodem switch outlive a chat, so a value left by one case could let the next
    // one pass without its key doing anything.
    door.status = console::StatusState{};
    door.status.statusRefreshDue = false;
    SysopExtended(c.scan);
    Then([this, &c] {
      c.check();
      keyboard.Type("\x1B");
    });
    RunTheChat(true);
    EXPECT_TRUE(steps.empty()) << int(c.scan);
  }
}

TEST_F(ChatSessionTest, UnknownExtendedCodesChangeNothing) {
  Sysop("x");
  std::string screenBefore;
  // Takes the screen as it is with "x" typed and empties the sent bytes before the keys go in. The
  // next step runs once they have been served, so any difference it finds comes from them.
  Then([this, &screenBefore] {
    screenBefore.clear();
    for (int r = 1; r <= 25; ++r) screenBefore += screen.RowText(r);
    TakeSent();
    for (uint8_t scan : {0x1B, 0x2E, 0x01, 0x50, 0xFF}) keyboard.TypeExtended(scan);
  });
  Then([this, &screenBefore] {
    std::string screenAfter;
    for (int r = 1; r <= 25; ++r) screenAfter += screen.RowText(r);
    EXPECT_EQ(screenAfter, screenBefore);
    EXPECT_EQ(TakeSent(), "");
    keyboard.Type("\x1B");
  });
  RunTheChat(true);
}

TEST_F(ChatSessionTest, CtrlRRedrawsTheChatWithTheCursorInTheWindowOfWhoTypedIt) {
  struct Case {
    bool fromSysop;
    int column, row;
  };
  // After "hello" the sysop's cursor stands in column 6 of row 2; after "x" the caller's stands in
  // column 2 of row 13.
  const Case cases[] = {{true, 6, 2}, {false, 2, 13}};
  for (const Case& c : cases) {
    Sysop("hello");
    Caller("x");
    // Wipes the display without telling the chat. Whatever the last step finds on screen must have
    // been redrawn from the window buffers.
    Then([this] { screen.ClearWindow(); });
    if (c.fromSysop)
      Sysop("\x12");
    else
      Caller("\x12");
    Then([this, c] {
      EXPECT_EQ(ScreenRow(1).substr(0, 11), " John Smith") << c.fromSysop;
      EXPECT_EQ(ScreenRow(2), "hello") << c.fromSysop;
      EXPECT_EQ(ScreenRow(13), "x") << c.fromSysop;
      EXPECT_EQ(screen.CursorX(), c.column) << c.fromSysop;
      EXPECT_EQ(screen.CursorY(), c.row) << c.fromSysop;
      keyboard.Type("\x1B");
    });
    RunTheChat(true);
  }
}

TEST_F(ChatSessionTest, ZmodemTriggerInTheWindowChat) {
  struct Case {
    bool autoReceive;
    std::string callerRow;
  };
  const Case cases[] = {
      {false, "**B00x"},  // CAN is not shown
      {true, "**x"},      // B and the first 0 are taken back
  };
  for (const Case& c : cases) {
    door.status.autoZmodemReceive = c.autoReceive;
    // The literal is split because "B" is a hex digit and would extend the \x18 escape.
    Caller("**\x18" "B00");
    Caller("x");
    Then([this, c] {
      EXPECT_EQ(CallerRow(13), c.callerRow);
      // triggerWindow holds the last four characters received. Without auto receive, "x" pushes
      // out the CAN and leaves "B00x". With it, the complete trigger resets the window to four
      // blanks, so "x" follows three of them.
      EXPECT_EQ(chat.triggerWindow, c.autoReceive ? "   x" : "B00x");
      keyboard.Type("\x1B");
    });
    RunTheChat(true);
  }
}

TEST_F(ChatSessionTest, ClockCountsMinutesChattedAcrossMidnight) {
  clock.Set(23, 55, 0);
  Then([this] {
    EXPECT_NE(ScreenRow(12).find("Time : 23:55   Mins chatted : 0"), std::string::npos);
    clock.Set(0, 5, 0);
  });
  Then([this] {
    // The minute of the day falls from 1435 to 5. The difference of -1430 has to be raised by the
    // 1440 minutes of a day to give 10.
    EXPECT_NE(ScreenRow(12).find("Time : 00:05   Mins chatted : 10"), std::string::npos);
    keyboard.Type("\x1B");
  });
  RunTheChat(true);
}

TEST_F(ChatSessionTest, IdlePassesSendNothing) {
  // Drops what entering the chat sent. After that even a repeated cursor move or colour code
  // during the 50 empty passes would show up.
  Then([this] { TakeSent(); });
  for (int i = 0; i < 50; ++i) Then([] {});
  Then([this] {
    EXPECT_EQ(TakeSent(), "");
    keyboard.Type("\x1B");
  });
  RunTheChat(true);
}

TEST_F(ChatSessionTest, AltCInTheLineChatNestsAnotherChat) {
  records::callerInfo.ansi = false;
  // Hot keys are on in the line chat, so Alt-C starts a chat inside this one. The second step then
  // runs in the inner chat and the third in the outer one again.
  Then([this] { keyboard.TypeExtended(0x2E); });
  Then([this] { keyboard.Type("\x1B"); });
  Then([this] {
    // The Escape ended the inner chat; this one goes on and never saw it.
    EXPECT_EQ(chat.lastKey, 255);
    EXPECT_TRUE(door.input.hotKeysEnabled);
    keyboard.Type("\x1B");
  });
  RunTheChat(true);
  std::string log = ReadFile("CHAT.LOG");
  // Different first and last positions prove that the log has a header for each of the two chats.
  EXPECT_NE(log.find("Capture file opened"), log.rfind("Capture file opened"));
}

}  // namespace
