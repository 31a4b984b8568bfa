/*
 * Calls WriteChatLog directly with a speaker code and a text, then compares the log file with the
 * expected bytes. Code 1 is the sysop, 2 the caller, 0 a speaker shown as two question marks, and
 * 255 asks for a session header. Names, log path and window margins come from shared records and
 * the chat session, so SetUp gives them known values before a test changes what it needs. The
 * log's file header comes from creating the file, whatever code is written first.
 */
#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>

#include "chat/chat_log.h"
#include "chat/chat_session.h"
#include "platform/files.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {

class ChatLogTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    records::sessionInfo.programTitle = "Kalvor 1.0";
    records::sessionInfo.sysopName = "John Smith";
    records::callerInfo.userName = "Mary Ann Jones";
    records::callerInfo.location = "Springfield";
    records::chatConfig.chatLogPath = "CHAT.LOG";
    clock.Set(23, 5, 0);
    // With left at 1 a window has no margin, so no leading characters are cut from the text. A
    // test about margins sets its own values.
    chat.sysopWindow.left = 1;
    chat.callerWindow.left = 1;
  }
  // Binary mode keeps CR LF pairs and stray control bytes visible to the comparison. A file that
  // can't be opened gives an empty string.
  std::string Log(const std::string& name = "CHAT.LOG") {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  chat::ChatSession chat;
};

const std::string kStars(79, '*');
const std::string kRule(79, '-');

TEST_F(ChatLogTest, NewFileGetsFileHeaderThenOneSessionHeaderPerChat) {
  // The file doesn't exist yet, so this call writes both headers. The second 255 finds it there
  // and adds only a session header, with the new time.
  WriteChatLog(door, chat, 255, "");
  WriteChatLog(door, chat, 1, "hello\r");
  clock.Set(23, 40, 0);
  WriteChatLog(door, chat, 255, "");
  const std::string session1 =
      "\r\nKalvor 1.0 Capture file opened at 23:05 on 07-Jan-97\r\n"
      "Chatting with Mary Ann Jones from Springfield\r\n" + kRule + "\r\n";
  const std::string session2 =
      "\r\nKalvor 1.0 Capture file opened at 23:40 on 07-Jan-97\r\n"
      "Chatting with Mary Ann Jones from Springfield\r\n" + kRule + "\r\n";
  EXPECT_EQ(Log(), kStars + "\r\nKalvor 1.0 chat log\r\n" + kStars + "\r\n\r\n" + session1 +
                       "JS> hello\r\n" + session2);
}

TEST_F(ChatLogTest, LinesAreMarkedWithTheSpeakersInitials) {
  struct Case {
    std::string sysop, caller;
    std::string sysopLine, callerLine;
  };
  // An initial is the first character plus the character after each blank. "Ann  Lee" gives A,
  // then the second blank, then L; in "Tom " nothing follows the blank. Two empty names count as
  // equal, so the sysop becomes "SysOp" there as well.
  const Case cases[] = {
      {"John Smith", "Mary Ann Jones", "JS> a", "MAJ> b"},
      {"John Smith", "Jane Simmons", "SysOp> a", "JS> b"},  // equal initials
      {"", "", "SysOp> a", "> b"},
      {"Ann  Lee", "Bo", "A L> a", "B> b"},                  // a double blank gives a blank
      {"Tom ", "Bo", "T> a", "B> b"},
  };
  for (const Case& c : cases) {
    // Each case needs a new file: the comparison covers the whole log, and lines of the previous
    // case would break it.
    files.DeleteFile("CHAT.LOG");
    records::sessionInfo.sysopName = c.sysop;
    records::callerInfo.userName = c.caller;
    WriteChatLog(door, chat, 1, "a");
    WriteChatLog(door, chat, 2, "b");
    WriteChatLog(door, chat, 0, "c");
    const std::string header = kStars + "\r\nKalvor 1.0 chat log\r\n" + kStars + "\r\n\r\n";
    // The backslash between the question marks keeps the compiler from reading them with the ">"
    // as a trigraph for a closing brace.
    EXPECT_EQ(Log(), header + c.sysopLine + "\r\n" + c.callerLine + "\r\n?\?> c\r\n") << c.sysop;
  }
}

TEST_F(ChatLogTest, MarginsAndLineEndsAreRemovedAndEmptyLinesSkipped) {
  // The margin cut is left - 1 characters: 41 for the caller and 2 for the sysop. Speaker 0 has no
  // window, so its leading blanks stay.
  chat.callerWindow.left = 42;
  chat.sysopWindow.left = 3;
  WriteChatLog(door, chat, 2, std::string(41, '\0') + "right side\r");
  WriteChatLog(door, chat, 1, "  left\r");
  WriteChatLog(door, chat, 2, std::string(41, ' ') + "\r");  // Enter on an empty row
  WriteChatLog(door, chat, 0, "\r");
  WriteChatLog(door, chat, 0, "  kept as typed");
  const std::string log = Log();
  EXPECT_NE(log.find("MAJ> right side\r\nJS> left\r\n?\?>   kept as typed\r\n"), std::string::npos)
      << log;
  EXPECT_EQ(log.find('\0'), std::string::npos);
}

// A log read with tail -f in a terminal must not run the caller's escape
// sequences: control characters are written as ^X, CP437 80h-FFh as they are.
TEST_F(ChatLogTest, ControlCharactersAreWrittenAsCarets) {
  records::callerInfo.location = "Spring\x1b[2Jfield";
  WriteChatLog(door, chat, 255, "");
  // The letter after the caret is the code with bit 6 flipped: 1Bh becomes 5Bh, "[", and 7Fh
  // becomes 3Fh, "?". Tab is treated like the others and gives ^I.
  WriteChatLog(door, chat, 2, "a\x1b[31mred\x1c\x1d\x7f\x9b\xcd\x07\t");
  const std::string log = Log();
  EXPECT_NE(log.find("from Spring^[[2Jfield\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("MAJ> a^[[31mred^\\^]^?\x9b\xcd^G^I\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos);
}

TEST_F(ChatLogTest, NodeNumberReplacesPercentNOnceInTheConfiguredName) {
  struct Case {
    std::string configured;
    uint16_t node;
    std::string used;
  };
  const Case cases[] = {
      {"CHAT%N.LOG", 3, "CHAT3.LOG"},
      {"CHAT%N%N.LOG", 12, "CHAT1212.LOG"},
      {"chat%n.log", 4, "chat%n.log"},
  };
  for (const Case& c : cases) {
    records::chatConfig.chatLogPath = c.configured;
    records::callerInfo.node = c.node;
    WriteChatLog(door, chat, 1, "x");
    EXPECT_EQ(door.chatLog.path, c.used);
    EXPECT_TRUE(files.FileExists(c.used)) << c.used;
    // The node number goes into the name when a configured path is first used. A later change of
    // node must not split one log over two files, while a new configured path, as in the next
    // case, is worked out afresh.
    records::callerInfo.node = 99;
    WriteChatLog(door, chat, 1, "y");  // the name stays fixed
    EXPECT_EQ(door.chatLog.path, c.used);
    EXPECT_EQ(records::chatConfig.chatLogPath, c.configured);
  }
}

TEST_F(ChatLogTest, NoNameMeansNoLogAndABadPathLosesOnlyTheEntry) {
  records::chatConfig.chatLogPath = "";
  WriteChatLog(door, chat, 255, "");
  WriteChatLog(door, chat, 1, "x");
  EXPECT_TRUE(files.SearchDirectory(".", "*").empty());
  records::chatConfig.chatLogPath = "NO_SUCH_DIR/CHAT.LOG";
  WriteChatLog(door, chat, 1, "x");  // lost, and nothing breaks
  EXPECT_FALSE(files.FileExists("NO_SUCH_DIR/CHAT.LOG"));
}

// A log that exists but cannot be appended to must not be emptied: its
// history stays, this entry is lost, and the next one is appended again.
TEST_F(ChatLogTest, LogThatCannotBeAppendedKeepsItsHistory) {
  WriteChatLog(door, chat, 1, "old line");
  const std::string before = Log();
  // An empty log would make the later check for kept history pass without proving anything.
  ASSERT_FALSE(before.empty());

  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limited = saved;
  limited.rlim_cur = before.size();  // appending fails, emptying would not
  // A write past the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
  // leaves the write to fail with an error. It must be ignored before the limit drops and restored
  // only after the limit is back.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  WriteChatLog(door, chat, 1, "lost line");
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(Log(), before);
  WriteChatLog(door, chat, 2, "next line");
  // The new line follows the old text directly, so the failed write left neither a partial line
  // nor a second file header.
  EXPECT_EQ(Log(), before + "MAJ> next line\r\n");
}

}  // namespace
