/*
 * Pages the sysop on a simulated door and checks what the caller is sent, what the local screen
 * shows, what is logged and which tones sound. The tests set the global records, plan keys at set
 * times, run the page and look at what it left behind. Records, log, tune file and sent text
 * outlast a page, so a loop over cases has to reset them or count relative to a value taken
 * beforehand. Times are in milliseconds, while the page is measured in ticks of about 54.9 ms, 18
 * to a page second.
 */
#include <algorithm>
#include <string>

#include "console/output/door_console.h"
#include "paging/offer_message.h"
#include "session/language.h"
#include "session/wiring.h"
#include "support/page_script.h"

namespace {

using namespace std::string_literals;

// Overlapping matches count, because the search resumes one character after the last hit: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class PagingTest : public PageTest {
 protected:
  // The text after "Seconds remaining : " on the local screen, or "" when
  // the line is not there.
  std::string CountdownShown() const {
    const std::string label = "\xFE Seconds remaining : ";
    for (int row = 1; row <= 25; ++row) {
      std::string text = ScreenRow(row);
      if (text.rfind(label, 0) == 0) return text.substr(label.size());
    }
    return "";
  }
  bool ScreenShows(const std::string& text) const {
    for (int row = 1; row <= 25; ++row)
      if (ScreenRow(row).find(text) != std::string::npos) return true;
    return false;
  }
  // Runs the page and returns how long it lasted, in milliseconds.
  uint64_t TimedPage() {
    const uint64_t from = Elapsed();
    Page();
    return Elapsed() - from;
  }
};

// A guest name is recognised whatever its case and despite blanks at either end or trailing NULs.
// In the typed answer the first Enter gives an empty name, which brings the prompt a second time,
// Ann Lee is the name, and the last Enter leaves the page reason empty.
TEST_F(PagingTest, AGuestIsAskedForAFullNameUntilOneIsGiven) {
  const struct {
    std::string userName;
    bool asked;
  } cases[] = {
      {"GUEST", true},
      {"guest ", true},
      {"  GuEsT", true},
      {"Guest\0\0"s, true},
      {"Guests", false},
      {"Mary Guest", false},
  };
  records::callerInfo.notAvailable = true;  // no ringing: the offer follows at once
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userName);
    records::callerInfo.userName = c.userName;
    link.sent.clear();
    const int logged = Count(Logged(), "Guest : Ann Lee");
    Page(c.asked ? "\rAnn Lee\r\r" : "\r");
    EXPECT_EQ(Count(link.sent, "Please enter your full name : "), c.asked ? 2 : 0);
    EXPECT_EQ(records::callerInfo.userName, c.asked ? "Ann Lee"s : std::string(c.userName));
    EXPECT_EQ(Count(Logged(), "Guest : Ann Lee"), logged + (c.asked ? 1 : 0));
    EXPECT_TRUE(link.incoming.empty());
  }
}

// The text typed so far stays in the field when the prompt returns. With a minimum of 10, "hi" is
// refused at 2 characters and " there pal" brings it to 12. A length equal to the minimum passes,
// blanks at the ends are removed, and an emptied field ends the request whatever the minimum: 11
// backspaces wipe out "printer jam".
TEST_F(PagingTest, TheReasonIsAskedAgainWhileTooShortAndAnEmptyOneMakesNoPage) {
  const struct {
    uint8_t minLength;
    const char* before;  // from EXITINFO.BBS
    std::string typed;
    const char* reason;
    int tooShort;
  } cases[] = {
      {0, "", "hi\r", "hi", 0},
      {10, "", "hi\r there pal\r", "hi there pal", 1},  // asked again from "hi"
      {10, "", "hi\r\b\b\r", "", 1},
      {3, "", "abc\r", "abc", 0},
      {0, "", "  spaced out  \r", "spaced out", 0},
      {0, "", "\r", "", 0},
      {0, "printer jam", "\r", "printer jam", 0},
      {20, "printer jam", "\r" + std::string(11, '\b') + "\r", "", 1},
  };
  records::callerInfo.notAvailable = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    records::chatConfig.minReasonLength = c.minLength;
    records::callerInfo.pageReason = c.before;
    records::callerInfo.wantsChat = false;
    link.sent.clear();
    // For an empty reason this counts every page in the log, so an unchanged count proves that no
    // page was logged at all.
    const int paged = Count(Logged(), "Sysop paged : "s + c.reason);
    Page(c.typed);
    const bool made = *c.reason != '\0';
    EXPECT_EQ(records::callerInfo.pageReason, c.reason);
    EXPECT_EQ(Count(link.sent, "Page reason is too short!"), c.tooShort);
    EXPECT_EQ(Count(link.sent, "Page reason : "), c.tooShort + 1);
    EXPECT_EQ(records::callerInfo.wantsChat, made);
    EXPECT_EQ(Count(Logged(), "Sysop paged : "s + c.reason), paged + (made ? 1 : 0));
    EXPECT_EQ(Offered(), made);
  }
}

// notAvailable outranks alwaysPage. alwaysPage rings outside the hours too, but there it stays
// silent unless alwaysSound is set; inside the hours it sounds anyway. A message is offered in
// each case, rung or not.
TEST_F(PagingTest, TheCallersOptionsAndTheSysopsHoursDecideWhetherAndHowItRings) {
  const struct {
    const char* what;
    bool notAvailable, inHours, alwaysPage, alwaysSound;
    bool rings, sounds;
  } cases[] = {
      {"in the sysop's hours", false, true, false, false, true, true},
      {"outside them", false, false, false, false, false, false},
      {"a caller who never pages", true, true, false, false, false, false},
      {"never pages beats always pages", true, true, true, true, false, false},
      {"always pages, outside the hours", false, false, true, false, true, false},
      {"always pages and sounds", false, false, true, true, true, true},
      {"always pages, in the hours", false, true, true, false, true, true},
  };
  records::chatConfig.pageSeconds = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    records::callerInfo.notAvailable = c.notAvailable;
    records::callerInfo.alwaysPage = c.alwaysPage;
    records::callerInfo.alwaysSound = c.alwaysSound;
    // All bits set or all clear makes the result independent of the time the clock shows.
    records::chatConfig.availabilityMap.fill(c.inHours ? 0xFF : 0x00);
    records::callerInfo.pageReason.clear();
    link.sent.clear();
    speaker.events.clear();
    const uint64_t lasted = TimedPage();
    EXPECT_EQ(Sent("Paging the system operator..."), c.rings);
    EXPECT_EQ(!TonesSounded().empty(), c.sounds);
    EXPECT_TRUE(Offered());
    // Two seconds are 36 ticks, about 1977 ms, so 1950 separates a page that rang to its end from
    // one that went straight to the offer.
    EXPECT_EQ(lasted >= 1950, c.rings) << lasted;
    if (c.rings) {
      EXPECT_EQ(CountdownShown().substr(0, 1), "0");
    }
  }
}

// The page ends in a chat, an offer or neither: Ctrl-C from the caller gives neither, and the same
// byte from the sysop does nothing. F2 arrives as a NUL and a scan code, hence the s literal,
// which keeps the NUL. A page that times out lasts 54 ticks, about 2966 ms, just above the 2960
// tested.
TEST_F(PagingTest, OnlyTheSysopsEnterAndEscapeAndTheCallersCtrlCEndThePage) {
  const struct {
    const char* what;
    std::string sysop;   // keys at 1 s
    std::string caller;  // bytes at 1 s
    bool leftShift, tune;
    bool chat, offer, timedOut;
  } cases[] = {
      {"sysop's Enter", "\r", "", false, false, true, false, false},
      {"sysop's Enter during a tune", "\r", "", false, true, true, false, false},
      {"sysop's Enter with the left Shift", "\r", "", true, false, true, false, false},
      {"sysop's Esc", "\x1B", "", false, false, false, true, false},
      {"sysop's Esc during a tune", "\x1B", "", false, true, false, true, false},
      {"the time runs out", "", "", false, false, false, true, true},
      {"caller's Ctrl-C", "", "\x03", false, false, false, false, false},
      {"caller's Ctrl-C during a tune", "", "\x03", false, true, false, false, false},
      {"caller's Enter and Esc", "", "\r\x1B", false, false, false, true, true},
      {"sysop's other keys", "x\x03 ", "", false, false, false, true, true},
      {"a served hot-key (F2)", "\0<"s, "", false, false, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files.DeleteFile("DOOR.LOG");
    files.DeleteFile("kalvor.SNG");
    if (c.tune) WriteFile("kalvor.SNG", "TONE 440 20\r\nWAIT 20\r\n");
    records::callerInfo.pageReason.clear();
    link.sent.clear();
    const uint64_t from = Elapsed();
    SysopAt(from + 1000, c.sysop);
    CallerAt(from + 1000, c.caller);
    bool windowChat = false;
    if (c.chat) {
      // Looks at the screen state 600 ms after the sysop's Enter, while the chat is open, and then
      // types Esc to end the chat so that the page can return.
      At(from + 1600, [&] {
        windowChat = door.console.chatScreenActive;
        keyboard.Type("\x1B");
      });
    }
    keyboard.shift.leftShift = c.leftShift;
    const uint64_t lasted = TimedPage();
    EXPECT_EQ(ChatRan(), c.chat);
    if (c.chat) {
      EXPECT_EQ(windowChat, !c.leftShift);
    }
    EXPECT_EQ(Offered(), c.offer);
    EXPECT_EQ(lasted >= 2960, c.timedOut) << lasted;
    EXPECT_LT(lasted, 3460u);  // a beep pattern begun before the end plays out
    // An entry left in the timetable would mean that the page ended before a planned key fell due.
    EXPECT_TRUE(timetable.empty());
  }
}

TEST_F(PagingTest, TheSysopsSKeySilencesAndRestoresTheSound) {
  for (bool tune : {false, true}) {
    SCOPED_TRACE(tune ? "tune" : "beeps");
    files.DeleteFile("kalvor.SNG");
    if (tune) WriteFile("kalvor.SNG", "TONE 440 10\r\nTONE 660 10\r\n");
    records::callerInfo.pageReason.clear();
    speaker.events.clear();
    const uint64_t from = Elapsed();
    SysopAt(from + 1000, "s");
    SysopAt(from + 2000, "S");
    Page();
    // Only a tone that starts within the half-open window is seen; an event of 0 hertz is the
    // speaker going off. The half second after each key is left unchecked, so a pattern under way
    // may finish.
    auto soundedBetween = [&](uint64_t a, uint64_t b) {
      for (const auto& [ms, hertz] : SpeakerEvents())
        if (hertz != 0 && ms >= from + a && ms < from + b) return true;
      return false;
    };
    EXPECT_TRUE(soundedBetween(0, 1000));
    EXPECT_FALSE(soundedBetween(1500, 2000));
    EXPECT_TRUE(soundedBetween(2500, 2966));
    EXPECT_TRUE(Offered());
  }
}

// A key during a step of the ringing is served at once: the step ends
// there, the speaker falls silent and the chat begins.
TEST_F(PagingTest, TheSysopsEnterDuringAStepStartsTheChatAtOnce) {
  // The tone in the first row would last until about 3000 ms, well past the Enter at 1030 ms, so a
  // chat already active at 1040 ms shows that the step was cut short.
  const struct {
    const char* what;
    const char* tune;  // null: the beeps
  } cases[] = {
      {"a 3-second tone", "TONE 440 300\r\n"},
      {"a 3-second wait", "TONE 440 10\r\nWAIT 300\r\n"},
      {"a beep", nullptr},
  };
  records::chatConfig.pageSeconds = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files.DeleteFile("kalvor.SNG");
    if (c.tune) WriteFile("kalvor.SNG", c.tune);
    records::callerInfo.pageReason.clear();
    speaker.events.clear();
    const uint64_t from = Elapsed();
    SysopAt(from + 1030, "\r");
    bool inChat = false;
    At(from + 1040, [&] {
      inChat = door.console.chatScreenActive;
      keyboard.Type("\x1B");
    });
    Page();
    EXPECT_TRUE(ChatRan());
    EXPECT_TRUE(inChat);
    ASSERT_FALSE(speaker.events.empty());
    uint64_t silentAt = 0;
    for (const auto& [ms, hertz] : SpeakerEvents())
      if (hertz == 0 && ms >= from + 1030 && silentAt == 0) silentAt = ms;
    EXPECT_LE(silentAt, from + 1031);
  }
}

// The caller's line that tells the time of every byte sent.
class TimedLink : public FakeLink {
 public:
  std::function<void(uint8_t)> onSend;
  void Send(uint8_t b) override {
    FakeLink::Send(b);
    if (onSend) onSend(b);
  }
};

// The countdown shows the seconds left, and the spinner turns on both screens,
// at least every 6 ticks whatever rings.
TEST_F(PagingTest, TheCountdownRunsDownFromThePageSeconds) {
  const struct {
    const char* what;
    const char* tune;
    bool scrollLock;
  } cases[] = {
      {"beeps", nullptr, false},
      {"a tune of one long wait", "WAIT 100\r\n", false},
      {"a tune with tones", "TONE 500 45\r\nTONE 700 7\r\n", false},
      {"silent under Scroll Lock", nullptr, true},
  };
  TimedLink timedLink;
  door.host.link = &timedLink;
  records::chatConfig.pageSeconds = 5;
  // In spite of the name, the Scroll Lock row expects silence with this set to 1.
  records::chatConfig.scrollLockIgnored = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files.DeleteFile("kalvor.SNG");
    if (c.tune) WriteFile("kalvor.SNG", c.tune);
    keyboard.shift.scrollLock = c.scrollLock;
    records::callerInfo.pageReason.clear();
    screen.ClearWindow();
    speaker.events.clear();

    struct Update {
      uint64_t ms;
      int seconds;
      char spinner;
    };
    std::vector<Update> updates;
    bool backspace = false;
    // The spinner is redrawn as a backspace followed by its new character, so the byte after a
    // backspace is the spinner. The test for an empty countdown also keeps stoi from throwing when
    // the line is not on the screen yet.
    timedLink.onSend = [&](uint8_t b) {
      if (backspace && CountdownShown() != "")
        updates.push_back({clock.ms, std::stoi(CountdownShown()), static_cast<char>(b)});
      backspace = b == '\x08';
    };
    timedLink.Type("need some help\r");
    pageSysop(door, wiring.Page());
    // The callback refers to updates and backspace of this round and must be gone before they are.
    timedLink.onSend = nullptr;

    ASSERT_GE(updates.size(), 15u);
    EXPECT_EQ(updates.front().seconds, 5);
    EXPECT_EQ(updates.back().seconds, 0);
    for (std::size_t i = 0; i < updates.size(); ++i) {
      // The spinner moves with each half second of the time left, two characters to a second: 5
      // gives positions 2 and 3, the | and the \, and 4 gives positions 0 and 1, the - and the /.
      const int s = updates[i].seconds;
      const std::string turns = "-/|\\";
      const std::string expected = {turns[2 * s % 4], turns[(2 * s + 1) % 4]};
      EXPECT_NE(expected.find(updates[i].spinner), std::string::npos) << i;
      if (i == 0) continue;
      EXPECT_LE(s, updates[i - 1].seconds);
      // Six ticks are about 330 ms and five about 275 ms, so the bounds allow a step to come one
      // tick early but not one late.
      const uint64_t gap = updates[i].ms - updates[i - 1].ms;
      EXPECT_GE(gap, 270u) << i;
      EXPECT_LE(gap, 340u) << i;
    }
    EXPECT_EQ(TonesSounded().empty(), c.scrollLock || (c.tune && c.tune[0] == 'W'));
  }
}

// With a speaker that makes no sound (none) the door sleeps from one
// countdown step to the next: no tone steps, no tune lines.
TEST_F(PagingTest, WithoutASpeakerThatSoundsOnlyTheCountdownWakesTheDoor) {
  records::chatConfig.pageSeconds = 5;
  for (const char* tune : {static_cast<const char*>(nullptr), "TONE 500 5\r\nWAIT 3\r\n"}) {
    SCOPED_TRACE(tune ? "tune" : "beeps");
    files.DeleteFile("kalvor.SNG");
    if (tune) WriteFile("kalvor.SNG", tune);
    for (bool sounds : {true, false}) {
      speaker.sounds = sounds;
      speaker.events.clear();
      records::callerInfo.pageReason.clear();
      const int waitsBefore = idle.waits;
      EXPECT_GE(TimedPage(), 4900u);
      const int waits = idle.waits - waitsBefore;
      // 5 seconds of countdown steps of 6 ticks are 16 wake-ups.
      if (sounds) {
        EXPECT_GT(waits, 40);
        EXPECT_FALSE(TonesSounded().empty());
      } else {
        EXPECT_LE(waits, 20);
        EXPECT_TRUE(TonesSounded().empty());
      }
    }
  }
}

TEST_F(PagingTest, TheSysopsLinesAreDrawnLocallyUnlessThePagingTextIsAFile) {
  Page();
  EXPECT_TRUE(ScreenShows("\xFE Press <ESC> to Abort, <ENTER> to chat with user, <S> to shut up"));
  EXPECT_EQ(CountdownShown().substr(0, 1), "0");
  EXPECT_FALSE(Sent("Press <ESC>"));
  EXPECT_FALSE(Sent("Seconds remaining"));
  EXPECT_EQ(ScreenRow(24).empty(), false);  // the status area

  // Text 29 naming a display file: no sysop's lines, no countdown, no
  // spinner, but the sound and the keys work.
  records::languageTable.texts[0] = tempDir + "/";
  records::languageTable.texts[29] = "@PAGING";
  WriteFile("PAGING.ASC", "Ringing the sysop for you.\r\n");
  screen.ClearWindow();
  link.sent.clear();
  speaker.events.clear();
  records::callerInfo.pageReason.clear();
  const uint64_t from = Elapsed();
  SysopAt(from + 1000, "\x1B");
  const uint64_t lasted = TimedPage();
  EXPECT_TRUE(Sent("Ringing the sysop for you."));
  EXPECT_FALSE(ScreenShows("Press <ESC>"));
  EXPECT_EQ(CountdownShown(), "");
  EXPECT_EQ(link.sent.find('\x08', link.sent.find("Ringing")), std::string::npos);
  EXPECT_FALSE(TonesSounded().empty());
  EXPECT_LT(lasted, 1600u);
  EXPECT_TRUE(Offered());
}

// The length is 18 ticks a second cut to 16 bits, and counted across
// midnight; a silent page ends within a tick of it.
TEST_F(PagingTest, ThePageLastsItsTicksAlsoAcrossMidnight) {
  const struct {
    int hour, minute, second;
    uint16_t pageSeconds;
    uint32_t ticks;
  } cases[] = {
      {12, 0, 0, 30, 540},
      {23, 59, 50, 30, 540},  // 10 s before midnight
      {23, 59, 59, 1, 18},
      {12, 0, 0, 4000, 6464},  // 72000 ticks cut to 6464
      {12, 0, 0, 3641, 2},     // 65538 ticks cut to 2
  };
  // Beeps are off because a pattern begun before the end would play out and lengthen the page.
  records::callerInfo.noSound = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pageSeconds);
    SetTime(c.hour, c.minute, c.second);
    records::chatConfig.pageSeconds = c.pageSeconds;
    records::callerInfo.pageReason.clear();
    const uint64_t lasted = TimedPage();
    const uint64_t tickMs = 86400000ull / platform::kTicksPerDay;  // 54.9 ms, rounded down
    // The quotient is rounded down and the page may start within a tick, so one tick short is
    // allowed. The upper bound takes 55 ms a tick: 540 ticks may last up to 541 * 55 = 29755 ms,
    // against about 29659 exactly.
    EXPECT_GE(lasted * platform::kTicksPerDay / 86400000ull + 1, c.ticks) << lasted;
    EXPECT_LE(lasted, (c.ticks + 1) * (tickMs + 1)) << lasted;
    EXPECT_TRUE(Offered());
    // After midnight the countdown still runs down to the end.
    EXPECT_EQ(CountdownShown().substr(0, 1), "0");
  }
}

// Keys other than y and n are swallowed until an answer comes: "xqn" is used up, while in "Nx" the
// x stays for the next reader. Without a message area there is no question, and the "n" is left
// unread.
TEST_F(PagingTest, TheOfferOfAMessage) {
  const struct {
    const char* area;
    const char* keys;
    bool asked;
    std::size_t keysLeft;
  } cases[] = {
      {"", "n", false, 1},  // nothing to offer, no key awaited
      {"MSG:msgbase", "xqn", true, 0},
      {"MSG:msgbase", "Nx", true, 1},
      {"MSG:msgbase", "y", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    records::chatConfig.messageArea = c.area;
    link.sent.clear();
    link.incoming.clear();
    link.Type(c.keys);
    offerMessage(door, wiring.Page());
    EXPECT_TRUE(Sent("The system operator is currently not available."));
    EXPECT_EQ(Sent("Press ["), !c.asked);
    EXPECT_EQ(Sent("Do you want to leave a message to the system operator (y/N) ?"), c.asked);
    EXPECT_EQ(link.incoming.size(), c.keysLeft);
  }
}

}  // namespace
