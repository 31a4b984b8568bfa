#include "chat/chat_presentations.h"
#include "console/door_console.h"
#include "console/hot_keys.h"
#include "console/input.h"
#include "console/status_line.h"
#include "platform/files.h"
#include "session/wiring.h"
#include "support/chat_script.h"

namespace {

using namespace std::string_literals;

class ChatSessionTest : public ChatScriptTest {
 protected:
  // The shown text of a window row, as the chat holds it.
  std::string CallerRow(int row) { return ShownText(activeChat->callerWindow, row); }
  std::string SysopRow(int row) { return ShownText(activeChat->sysopWindow, row); }
};

TEST_F(ChatSessionTest, EnteringLogsClearsTheRequestAndLeavingRestoresHotKeys) {
  chatConfig.logPath = "KV.LOG";
  chatConfig.logStyle = 4;
  callerInfo.wantsChat = true;
  callerInfo.ansi = false;
  Then([this] {
    EXPECT_FALSE(callerInfo.wantsChat);
    EXPECT_NE(link.sent.find("SysOp entering chat mode..."), std::string::npos);
    ASSERT_NE(activeChat, nullptr);
    EXPECT_EQ(activeChat->lastKey, 255);
    EXPECT_EQ(activeChat->triggerWindow, "    ");
    EXPECT_EQ(activeChat->startMinute, 12 * 60);
    keyboard.Type("\x1B");
  });
  RunChat(true, ChatWiring());
  EXPECT_EQ(activeChat, nullptr);
  EXPECT_TRUE(input.hotKeysEnabled);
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
  const Case cases[] = {
      {true, true, false, true, 80},
      {true, true, true, true, 39},
      {true, false, false, false, 80},  // the left Shift was held
      {false, true, false, false, 80},
      {false, true, true, false, 39},
  };
  for (const Case& c : cases) {
    callerInfo.ansi = c.ansi;
    keyboard.shift.rightShift = c.rightShift;
    Then([this, c] {
      EXPECT_EQ(console.chatScreenActive, c.windowChat);
      EXPECT_EQ(input.hotKeysEnabled, !c.windowChat);
      EXPECT_EQ(activeChat->sysopWindow.right, c.sysopRight);
      keyboard.Type("\x1B");
    });
    RunChat(c.windowChatAllowed, ChatWiring());
    EXPECT_FALSE(console.chatScreenActive);
    EXPECT_TRUE(steps.empty());
  }
}

TEST_F(ChatSessionTest, AltCWithTheLeftShiftHeldGivesTheLineChat) {
  keyboard.shift.leftShift = true;
  Then([this] {
    EXPECT_FALSE(console.chatScreenActive);
    keyboard.Type("\x1B");
  });
  ServeHotKey(0x2E);
  EXPECT_TRUE(steps.empty());
}

TEST_F(ChatSessionTest, EachSideTypesIntoItsOwnWindowAndOnlyTheSysopsEscapeEnds) {
  Caller("hi\x1B" "there");
  Sysop("hello");
  Then([this] {
    EXPECT_EQ(CallerRow(13), "hithere");
    EXPECT_EQ(SysopRow(2), "hello");
    EXPECT_EQ(ScreenRow(13), "hithere");
    EXPECT_EQ(ScreenRow(2), "hello");
    EXPECT_EQ(activeChat->lastKey, 'o');
    keyboard.Type("\x1B");
  });
  RunChat(true, ChatWiring());
  EXPECT_EQ(ScreenRow(1), "Chat mode ended.");
  EXPECT_EQ(ScreenRow(2), "");
  EXPECT_EQ(ScreenRow(13), "");
  EXPECT_TRUE(steps.empty());
}

TEST_F(ChatSessionTest, GreetingIsTypedIntoTheSysopWindowWithMacros) {
  greetingLine = "Hi \x13" "3!";
  Then([this] {
    EXPECT_EQ(SysopRow(2), "Hi Mary!");
    EXPECT_EQ(activeChat->sysopWindow.currentRow, 2);
    keyboard.Type("\r\x1B");
  });
  RunChat(true, ChatWiring());
  EXPECT_EQ(LoggedLines(), "JS> Hi Mary!|");
}

TEST_F(ChatSessionTest, AbbreviationsExpandForTheSideTheyAreFor) {
  std::ofstream(sessionInfo.homeDir.str() + "KALVOR.LIB") << "BRB be right back /SYSOP\r\nHI Hello there! /USER\r\n";
  Caller("hi brb.");
  Sysop("brb hi.");
  Then([this] {
    EXPECT_EQ(CallerRow(13), "Hello there! brb.");
    EXPECT_EQ(SysopRow(2), "be right back hi.");
    keyboard.Type("\x1B");
  });
  RunChat(true, ChatWiring());
}

TEST_F(ChatSessionTest, SysopKeysOfTheWindowChat) {
  struct Case {
    uint8_t scan;
    std::function<void()> check;
  };
  const Case cases[] = {
      {0x3C, [] { EXPECT_EQ(status.statusPage, 2); }},               // F2
      {0x43, [] { EXPECT_EQ(status.statusPage, 9); }},               // F9
      {0x44, [] { EXPECT_EQ(status.statusPage, 10); }},              // F10
      {0x68, [] { EXPECT_TRUE(status.autoZmodemReceive); }},         // Alt-F1
      {0x71, [] { EXPECT_TRUE(activeChat->verticalSplit); }},        // Alt-F10
      {0x1B, [] { EXPECT_EQ(activeChat->lastKey, 0); }},             // Alt-]: nothing, never an end
      {0x2E, [] {                                                     // Alt-C starts no other chat
         std::string log = ReadFile("CHAT.LOG");
         EXPECT_EQ(log.find("Capture file opened"), log.rfind("Capture file opened"));
       }},
  };
  for (const Case& c : cases) {
    DeleteFile("CHAT.LOG");
    status = StatusState{};
    status.statusRefreshDue = false;
    SysopExtended(c.scan);
    Then([this, &c] {
      c.check();
      keyboard.Type("\x1B");
    });
    RunChat(true, ChatWiring());
    EXPECT_TRUE(steps.empty()) << int(c.scan);
  }
}

TEST_F(ChatSessionTest, UnknownExtendedCodesChangeNothing) {
  Sysop("x");
  std::string screenBefore;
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
  RunChat(true, ChatWiring());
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
    status.autoZmodemReceive = c.autoReceive;
    Caller("**\x18" "B00");
    Caller("x");
    Then([this, c] {
      EXPECT_EQ(CallerRow(13), c.callerRow);
      EXPECT_EQ(activeChat->triggerWindow, c.autoReceive ? "   x" : "B00x");
      keyboard.Type("\x1B");
    });
    RunChat(true, ChatWiring());
  }
}

TEST_F(ChatSessionTest, ClockCountsMinutesChattedAcrossMidnight) {
  clock.Set(23, 55, 0);
  Then([this] {
    EXPECT_NE(ScreenRow(12).find("Time : 23:55   Mins chatted : 0"), std::string::npos);
    clock.Set(0, 5, 0);
  });
  Then([this] {
    EXPECT_NE(ScreenRow(12).find("Time : 00:05   Mins chatted : 10"), std::string::npos);
    keyboard.Type("\x1B");
  });
  RunChat(true, ChatWiring());
}

TEST_F(ChatSessionTest, IdlePassesSendNothing) {
  Then([this] { TakeSent(); });
  for (int i = 0; i < 50; ++i) Then([] {});
  Then([this] {
    EXPECT_EQ(TakeSent(), "");
    keyboard.Type("\x1B");
  });
  RunChat(true, ChatWiring());
}

TEST_F(ChatSessionTest, AltCInTheLineChatNestsAnotherChat) {
  callerInfo.ansi = false;
  ChatSession* outer = nullptr;
  Then([this, &outer] {
    outer = activeChat;
    keyboard.TypeExtended(0x2E);
  });
  Then([this, &outer] {
    EXPECT_NE(activeChat, outer);
    keyboard.Type("\x1B");
  });
  Then([this, &outer] {
    EXPECT_EQ(activeChat, outer);
    EXPECT_TRUE(input.hotKeysEnabled);
    keyboard.Type("\x1B");
  });
  RunChat(true, ChatWiring());
  EXPECT_EQ(activeChat, nullptr);
  std::string log = ReadFile("CHAT.LOG");
  EXPECT_NE(log.find("Capture file opened"), log.rfind("Capture file opened"));
}

}  // namespace
