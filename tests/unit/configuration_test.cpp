/*
 * Checks how the binary configuration file becomes the global records::chatConfig. A test encodes
 * a config into a record, damages or cuts it where needed, writes it to the temporary directory
 * and has the door read it. The results show in the global, in the activity log and on the screen.
 * Because the global also says where reports are logged, its log settings must be in place before
 * a read that is expected to fail.
 */
#include <sys/stat.h>

#include <fstream>

#include "console/log/activity_log.h"
#include "platform/files.h"
#include "records/chat_config.h"
#include "session/config_record.h"
#include "session/configuration.h"
#include "support/fake_host.h"

namespace {

class ConfigurationTest : public DoorTest {
 protected:
  void SetUp() override {
    // The base prepares first and the log settings follow, so nothing in its set-up can replace
    // them.
    DoorTest::SetUp();
    records::chatConfig.logPath = "ACT.LOG";   // reports are logged at style 4
    records::chatConfig.logStyle = 4;
  }
  void WriteConfig(const std::string& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the door opens it. An existing file is overwritten.
    std::ofstream(tempDir + "/kalvor.cfg", std::ios::binary) << bytes;
  }
  std::string Logged() {
    std::ifstream in(tempDir + "/ACT.LOG", std::ios::binary);
    // A log that was never created reads as an empty string, so "" means that nothing was
    // reported.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every field set, each string to its full width in the file.
  static records::ChatConfig FullConfig() {
    // The two bytes of pageSeconds differ so that their order shows, and each string has its own
    // letter so that a shifted field is noticed. "sz %F" plus 95 letters makes 100.
    records::ChatConfig c;
    c.pageSeconds = 0x1234;
    c.messageArea = std::string(255, 'm');
    c.chatLogPath = std::string(100, 'c');
    c.logPath = std::string(100, 'l');
    c.logStyle = 3;
    c.sendCommand = "sz %F" + std::string(95, 's');
    c.receiveCommand = std::string(100, 'r');
    c.receiveDir = std::string(100, 'd');
    c.useMarkerFile = true;
    c.editorCommand = std::string(100, 'e');
    for (std::size_t i = 0; i < c.availabilityMap.size(); ++i) c.availabilityMap[i] = static_cast<uint8_t>(i * 3);
    c.scrollLockIgnored = 1;
    c.minReasonLength = 9;
    c.availabilityFile = std::string(100, 'a');
    c.availableChar = 'Y';
    c.unavailableChar = 'N';
    return c;
  }
  // Comparing field by field lets a failure name the field. A field added to ChatConfig has to be
  // added here too, or a difference in it goes unnoticed.
  static void ExpectSame(const records::ChatConfig& a, const records::ChatConfig& b) {
    EXPECT_EQ(a.pageSeconds, b.pageSeconds);
    EXPECT_EQ(a.messageArea, b.messageArea);
    EXPECT_EQ(a.chatLogPath, b.chatLogPath);
    EXPECT_EQ(a.logPath, b.logPath);
    EXPECT_EQ(a.logStyle, b.logStyle);
    EXPECT_EQ(a.sendCommand, b.sendCommand);
    EXPECT_EQ(a.receiveCommand, b.receiveCommand);
    EXPECT_EQ(a.receiveDir, b.receiveDir);
    EXPECT_EQ(a.useMarkerFile, b.useMarkerFile);
    EXPECT_EQ(a.editorCommand, b.editorCommand);
    EXPECT_EQ(a.availabilityMap, b.availabilityMap);
    EXPECT_EQ(a.scrollLockIgnored, b.scrollLockIgnored);
    EXPECT_EQ(a.minReasonLength, b.minReasonLength);
    EXPECT_EQ(a.availabilityFile, b.availabilityFile);
    EXPECT_EQ(a.availableChar, b.availableChar);
    EXPECT_EQ(a.unavailableChar, b.unavailableChar);
  }
};

TEST_F(ConfigurationTest, EveryFieldAtItsOffset) {
  records::ChatConfig full = FullConfig();
  std::string record = session::EncodeConfigRecord(full, "HEADER");
  ASSERT_EQ(record.size(), 8192u);
  // The explicit length keeps the closing NUL in the expected string.
  EXPECT_EQ(record.substr(0, 7), std::string("HEADER\0", 7));
  struct Case {
    std::size_t offset;
    std::string bytes;
  };
  // Strings are a length byte followed by their full width, and numbers have the low byte first.
  // messageArea starts at 42 and takes 1 + 255 bytes, which puts the next length byte at 298.
  // Several rows begin on the last byte of one field to pin the border to the next. The literals
  // are split after \\x64 because a following c, d, e or a would be read as part of the hex
  // number.
  const std::vector<Case> cases = {
      {40, "\x34\x12"},
      {42, "\xFF" "mmm"},
      {297, "m\x64" "ccc"},          // last of messageArea, then chatLogPath's length
      {399, "\x64" "lll"},
      {499, "l\x03\x64" "sz %F"},    // logStyle between logPath and sendCommand
      {602, "\x64" "rrr"},
      {703, "\x64" "ddd"},
      {803, "d\x01\x64" "eee"},       // useMarkerFile, editorCommand
      {905, std::string("e\x00\x03\x06", 4)},
      {989, std::string("\xF9\x01\x09\x64" "aaa", 7)},
      {1092, "aYN"},
  };
  for (const Case& c : cases) EXPECT_EQ(record.substr(c.offset, c.bytes.size()), c.bytes) << c.offset;
  // The fields end at 1094, and the rest of the 8192 bytes is zero.
  EXPECT_EQ(record.find_first_not_of('\0', 1095), std::string::npos);

  WriteConfig(record);
  session::ReadConfigurationIntoChatConfig(door);
  ExpectSame(records::chatConfig, full);
  EXPECT_EQ(Logged(), "");
}

TEST_F(ConfigurationTest, ShortFieldsAreCleared) {
  records::ChatConfig small;
  small.messageArea = "MSG:BASE";
  small.logPath = "A.LOG";
  WriteConfig(session::EncodeConfigRecord(small, ""));
  // An old value that the file holds as empty must go, so the read has to replace strings and not
  // just fill in those with text.
  records::chatConfig.chatLogPath = "OLD";
  session::ReadConfigurationIntoChatConfig(door);
  EXPECT_EQ(records::chatConfig.messageArea, "MSG:BASE");
  EXPECT_EQ(records::chatConfig.logPath, "A.LOG");
  EXPECT_EQ(records::chatConfig.chatLogPath, "");
}

TEST_F(ConfigurationTest, LengthBytesBeyondTheFieldAreCut) {
  std::string record = session::EncodeConfigRecord(records::ChatConfig{}, "");
  // A length byte can claim more than its field holds. If it were believed, chatLogPath would run
  // on into logPath, which starts at 399; instead the length is held to 100 and logPath stays
  // empty.
  record[298] = '\xFF';   // chatLogPath claims 255 characters in a 100-character field
  record.replace(299, 100, std::string(100, 'p'));
  record[703] = '\xC8';   // receiveDir claims 200
  WriteConfig(record);
  session::ReadConfigurationIntoChatConfig(door);
  EXPECT_EQ(records::chatConfig.chatLogPath, std::string(100, 'p'));
  EXPECT_EQ(records::chatConfig.logPath, "");
  EXPECT_EQ(records::chatConfig.receiveDir.size(), 100u);
}

TEST_F(ConfigurationTest, FailuresKeepTheStartValues) {
  struct Case {
    std::string name;
    std::function<void()> prepare;
    std::string report;
  };
  // One byte less than 8192 is already too short. A FIFO without a writer would block a plain open
  // for reading, so this row also shows that the read comes back.
  const std::vector<Case> cases = {
      {"missing", [] {}, "Configuration not found"},
      {"short", [this] { WriteConfig(session::EncodeConfigRecord(FullConfig(), "").substr(0, 8191)); },
       "Unable to read configuration"},
      {"empty", [this] { WriteConfig(""); }, "Unable to read configuration"},
      {"directory", [this] { mkdir((tempDir + "/KALVOR.CFG").c_str(), 0755); }, "Unable to open configuration"},
      {"FIFO", [this] { mkfifo((tempDir + "/KALVOR.CFG").c_str(), 0600); }, "Unable to open configuration"},
  };
  for (const Case& c : cases) {
    // Both spellings are removed because the rows create the file under either one; remove also
    // deletes the empty directory of an earlier row.
    std::remove((tempDir + "/kalvor.cfg").c_str());
    std::remove((tempDir + "/KALVOR.CFG").c_str());
    std::remove((tempDir + "/ACT.LOG").c_str());
    records::chatConfig = records::ChatConfig{};
    records::chatConfig.logPath = "ACT.LOG";
    records::chatConfig.logStyle = 4;
    c.prepare();
    session::ReadConfigurationIntoChatConfig(door);
    EXPECT_EQ(Logged(), "> 12:00:00  " + c.report + "\r\n") << c.name;
    // The report ends its line, so it stands in the row above the cursor.
    EXPECT_EQ(ScreenRow(screen.CursorY() - 1), "\xFE " + c.report) << c.name;
    records::ChatConfig start;
    start.logPath = "ACT.LOG";
    start.logStyle = 4;
    ExpectSame(records::chatConfig, start);
  }
}

// Before the configuration has named the activity log, its own errors go to
// the fall-back log, and the start-up knows to leave them on the screen.
TEST_F(ConfigurationTest, EarlyErrorsGoToTheFallbackLog) {
  // While the log counts as unknown, a report goes to KVERROR.LOG with the date in front. No
  // configuration file exists here, so the read itself supplies the error.
  SetActivityLogKnown(door, false);
  EXPECT_FALSE(EarlyErrorReported(door));
  session::ReadConfigurationIntoChatConfig(door);
  EXPECT_TRUE(EarlyErrorReported(door));
  EXPECT_EQ(files.ReadFileBytes("KVERROR.LOG").value_or(""), "07-Jan-97 12:00  Configuration not found\r\n");
  SetActivityLogKnown(door, true);
  ReportError(door, "later");
  // The file is unchanged, so once the log is known later errors no longer go there.
  EXPECT_EQ(files.ReadFileBytes("KVERROR.LOG").value_or(""), "07-Jan-97 12:00  Configuration not found\r\n");
}

TEST_F(ConfigurationTest, LongerFileIsRead) {
  WriteConfig(session::EncodeConfigRecord(FullConfig(), "") + "trailing bytes");
  session::ReadConfigurationIntoChatConfig(door);
  ExpectSame(records::chatConfig, FullConfig());
}

}  // namespace
