/*
 * Checks the text form of ChatConfig in both directions: parsing gives a config and a list of
 * errors by line, formatting gives a text or one error. Parsed is the way in for texts that must
 * be accepted, and Available looks up single quarter hours in the map that comes out. The round
 * trip joins both directions and compares the results as encoded records.
 */
#include "lib/config_format.h"

#include <gtest/gtest.h>

#include "session/config_record.h"

namespace {

using Map = std::array<uint8_t, 84>;

// The map holds one bit for each quarter hour of the week, 7 * 96 = 672 bits in 84 bytes, with
// Sunday as day 0 and the lowest bit of a byte first. Monday 18:00 is 96 + 72 = 168, which is bit
// 0 of byte 21. Minutes inside a quarter round down to its start.
bool Available(const Map& map, int day, int hour, int minute) {
  int index = day * 96 + hour * 4 + minute / 15;
  return map[index / 8] >> (index % 8) & 1;
}

records::ChatConfig Parsed(const std::string& text) {
  tools::ConfigText result = tools::ParseConfigText(text);
  // This check doesn't stop the test, so the config is returned even when lines were refused, and
  // the failure shows the whole text.
  EXPECT_EQ(LineErrorsText(result.errors), "") << text;
  return result.config;
}

TEST(ConfigFormat, FieldsAndValues) {
  // The lines cover the reading rules: names match in any case, blanks around a value go unless
  // quotes hold them, and a carriage return before the line end is dropped. Only the first equals
  // sign splits, so "=odd=" arrives whole. A # opens a comment at the start of a line but is plain
  // text inside a value, and a backslash escapes nothing, even as the last character.
  records::ChatConfig c = Parsed(
      "# a comment\n"
      "; another\n"
      "\n"
      "pageSeconds = 45\r\n"
      "messageArea = JAM:C:\\BBS\\SYSOP\n"
      "  chatlogpath=CHAT%N.LOG  \n"
      "logPath = \"  spaced \"\n"
      "logStyle = 3\n"
      "sendCommand = sz -b %F\n"
      "receiveCommand = rz # not a comment\n"
      "receiveDir = C:\\UP\\\n"
      "useMarkerFile = TRUE\n"
      "editorCommand = =odd=\n"
      "scrollLockIgnored = 1\n"
      "minReasonLength = 255\n"
      "availabilityFile = C:\\BBS\\AVAIL.TXT\n"
      "availableChar = Y\n"
      "unavailableChar = 032\n");
  EXPECT_EQ(c.pageSeconds, 45);
  EXPECT_EQ(c.messageArea, "JAM:C:\\BBS\\SYSOP");
  EXPECT_EQ(c.chatLogPath, "CHAT%N.LOG");
  EXPECT_EQ(c.logPath, "  spaced ");
  EXPECT_EQ(c.logStyle, 3);
  EXPECT_EQ(c.sendCommand, "sz -b %F");
  EXPECT_EQ(c.receiveCommand, "rz # not a comment");
  EXPECT_EQ(c.receiveDir, "C:\\UP\\");
  EXPECT_TRUE(c.useMarkerFile);
  EXPECT_EQ(c.editorCommand, "=odd=");
  EXPECT_EQ(c.scrollLockIgnored, 1);
  EXPECT_EQ(c.minReasonLength, 255);
  EXPECT_EQ(c.availabilityFile, "C:\\BBS\\AVAIL.TXT");
  EXPECT_EQ(c.availableChar, 'Y');
  // Several digits are read as a byte code, so 032 is character 32, the space.
  EXPECT_EQ(c.unavailableChar, ' ');
  EXPECT_EQ(c.availabilityMap, records::ChatConfig::MapAllAvailable());  // no available line: always
}

TEST(ConfigFormat, SettingsLeftOutKeepTheStartValues) {
  records::ChatConfig c = Parsed("logPath = X.LOG\n");
  // A setting that the text doesn't name keeps the value a fresh ChatConfig has.
  EXPECT_EQ(c.pageSeconds, 30);
  EXPECT_EQ(c.availableChar, '3');
  EXPECT_EQ(c.unavailableChar, '2');
  EXPECT_FALSE(c.useMarkerFile);
}

TEST(ConfigFormat, AvailabilityRanges) {
  // Lines add up, each setting more quarters in the same map. A day range may wrap round the
  // week's end: Fri-Mon covers Friday, Saturday, Sunday and Monday.
  Map map = Parsed(
                "available = Mon-Fri 18:00-23:30\n"
                "available = Sat,Sun 00:00-24:00\n"
                "available = wed 09:15-09:30\n"
                "available = Fri-Mon 06:00-06:15\n")
                .availabilityMap;
  struct Case {
    int day, hour, minute;
    bool available;
  };
  // The end time is excluded: with 18:00-23:30 the quarter at 23:15 is the last one set and 23:30
  // is clear. An end of 24:00 therefore takes in the quarter at 23:45. Monday at 06:00 is set by
  // the wrapped Fri-Mon line, while Tuesday and Thursday at that time stay clear.
  const std::vector<Case> cases = {
      {1, 17, 45, false}, {1, 18, 0, true},  {5, 23, 15, true},  {5, 23, 30, false},
      {0, 0, 0, true},    {6, 23, 45, true}, {3, 9, 0, false},   {3, 9, 15, true},
      {3, 9, 30, false},  {2, 12, 0, false}, {5, 6, 0, true},    {1, 6, 0, true},
      {2, 6, 0, false},   {4, 6, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Available(map, c.day, c.hour, c.minute), c.available) << c.day << " " << c.hour << ":" << c.minute;

  EXPECT_EQ(Parsed("available = always\n").availabilityMap, records::ChatConfig::MapAllAvailable());
  EXPECT_EQ(Parsed("available = NEVER\n").availabilityMap, Map{});
}

TEST(ConfigFormat, BadLines) {
  struct Case {
    std::string text, errors;
  };
  const std::vector<Case> cases = {
      {"pageSeconds 30\n", "1: expected \"name = value\"\n"},
      {"\n\nnoSuchField = 1\n", "3: unknown setting \"noSuchField\"\n"},
      {"pageSeconds = 65536\n", "1: pageSeconds must be a number from 0 to 65535\n"},
      {"pageSeconds = -1\n", "1: pageSeconds must be a number from 0 to 65535\n"},
      {"pageSeconds =\n", "1: pageSeconds must be a number from 0 to 65535\n"},
      {"logStyle = 5\n", "1: logStyle must be a number from 0 to 4\n"},
      {"useMarkerFile = maybe\n", "1: useMarkerFile must be yes or no\n"},
      {"logPath = " + std::string(101, 'x') + "\n", "1: logPath holds at most 100 characters\n"},
      {"messageArea = " + std::string(256, 'x') + "\n", "1: messageArea holds at most 255 characters\n"},
      {"availableChar = ab\n", "1: availableChar must be one character or a byte code 00 to 255\n"},
      {"availableChar = 256\n", "1: availableChar must be one character or a byte code 00 to 255\n"},
      {"pageSeconds = 1\npageSeconds = 2\n", "2: pageSeconds is already set on line 1\n"},
      {"available = Mon-Fri\n", "1: expected \"available = DAYS HH:MM-HH:MM\", \"always\" or \"never\"\n"},
      {"available = Mon-Fro 10:00-11:00\n",
       "1: unknown day in \"Mon-Fro\" (days: Sun Mon Tue Wed Thu Fri Sat)\n"},
      {"available = Mon 10:10-11:00\n", "1: times must be HH:MM-HH:MM on quarter hours, 00:00 to 24:00\n"},
      {"available = Mon 10:00-24:15\n", "1: times must be HH:MM-HH:MM on quarter hours, 00:00 to 24:00\n"},
      {"available = Mon 10:00\n", "1: times must be HH:MM-HH:MM on quarter hours, 00:00 to 24:00\n"},
      {"available = Mon 22:00-02:00\n",
       "1: the end time must come after the start time (split a night into two lines)\n"},
      {"available = never\navailable = Mon 10:00-11:00\n",
       "1: \"available = never\" cannot stand with other available lines\n"},
      // Every bad line is reported, in line order.
      {"x\nlogStyle = 9\n", "1: expected \"name = value\"\n2: logStyle must be a number from 0 to 4\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(LineErrorsText(tools::ParseConfigText(c.text).errors), c.errors) << c.text;
}

// Holds the values that are hardest to carry through text: leading blanks, quotes, an empty
// string, a string of 100 characters, a control character and a map with no quarter set.
records::ChatConfig Sample() {
  records::ChatConfig c;
  c.pageSeconds = 60;
  c.messageArea = "MSG:msgbase";
  c.chatLogPath = "CHAT%N.LOG";
  c.logPath = " KALVOR.LOG";
  c.logStyle = 2;
  c.sendCommand = "\"sz\" %F\"";   // quotes inside survive
  c.receiveCommand = "\"rz\"";     // a value that is itself quoted
  c.receiveDir = std::string(100, 'd');
  c.useMarkerFile = true;
  c.editorCommand = "";
  c.scrollLockIgnored = 1;
  c.minReasonLength = 10;
  c.availabilityFile = "AVAIL";
  // A single character that can't be printed has to survive, which the byte code form allows; in a
  // string such a character is refused.
  c.availableChar = '\x01';
  c.unavailableChar = ' ';
  c.availabilityMap = {};
  return c;
}

TEST(ConfigFormat, TextRoundTrip) {
  std::vector<std::pair<std::string, records::ChatConfig>> samples = {{"start values", records::ChatConfig{}}};
  samples.push_back({"sample", Sample()});
  records::ChatConfig odd = Sample();
  // The cast keeps the low byte, so neighbouring bytes share no pattern and the ranges come out
  // short and irregular. Byte 0 is 5, bits 0 and 2, which means Sunday 00:00-00:15 and
  // 00:30-00:45.
  for (std::size_t i = 0; i < odd.availabilityMap.size(); ++i) odd.availabilityMap[i] = static_cast<uint8_t>(i * 37 + 5);
  samples.push_back({"scattered map", odd});
  records::ChatConfig evenings = Sample();
  evenings.availabilityMap = Parsed("available = Mon-Fri 18:00-23:30\navailable = Sat,Sun 00:00-24:00\n"
                                    "available = Mon,Wed 09:00-10:00\n")
                                 .availabilityMap;
  samples.push_back({"evenings", evenings});

  for (const auto& [name, config] : samples) {
    tools::FormattedConfig text = tools::FormatConfigText(config);
    ASSERT_EQ(text.error, "") << name;
    tools::ConfigText back = tools::ParseConfigText(text.text);
    ASSERT_EQ(LineErrorsText(back.errors), "") << name << "\n" << text.text;
    // Encoding both configs compares all the stored fields in one step, including the 84 map
    // bytes.
    EXPECT_EQ(session::EncodeConfigRecord(back.config, tools::kConfigFileHeader), session::EncodeConfigRecord(config, tools::kConfigFileHeader))
        << name << "\n" << text.text;
    // Formatting what was parsed must give the same text again, so writing a file repeatedly
    // doesn't change it.
    EXPECT_EQ(tools::FormatConfigText(back.config).text, text.text) << name;
  }
}

TEST(ConfigFormat, MapIsWrittenAsMergedDayRanges) {
  records::ChatConfig c;
  c.availabilityMap = Parsed("available = Mon-Fri 18:00-23:30\navailable = Sat,Sun 00:00-24:00\n"
                             "available = Tue,Thu 08:00-08:15\n")
                          .availabilityMap;
  std::string text = tools::FormatConfigText(c).text;
  // Days with the same hours share a line, joined by a dash when they follow each other and by
  // commas otherwise. Tuesday has two separate ranges and so stands in two lines. Searching for
  // the three lines as one string also fixes their order.
  EXPECT_NE(text.find("available = Sun,Sat 00:00-24:00\n"
                      "available = Mon-Fri 18:00-23:30\n"
                      "available = Tue,Thu 08:00-08:15\n"),
            std::string::npos)
      << text;
  EXPECT_NE(tools::FormatConfigText(records::ChatConfig{}).text.find("available = always\n"), std::string::npos);
  c.availabilityMap = {};
  EXPECT_NE(tools::FormatConfigText(c).text.find("available = never\n"), std::string::npos);
}

TEST(ConfigFormat, EveryFieldIsExplained) {
  std::string text = tools::FormatConfigText(records::ChatConfig{}).text;
  for (const char* name : {"pageSeconds", "messageArea", "chatLogPath", "logPath", "logStyle", "sendCommand",
                           "receiveCommand", "receiveDir", "useMarkerFile", "editorCommand", "available",
                           "scrollLockIgnored", "minReasonLength", "availabilityFile", "availableChar",
                           "unavailableChar"}) {
    // The newline in front ties the match to the start of a line, so a name mentioned within a
    // comment doesn't count.
    std::size_t at = text.find("\n" + std::string(name) + " =");
    ASSERT_NE(at, std::string::npos) << name;
    // The match begins at the newline that ends the line above, so the search backwards starts one
    // character earlier and finds where that line begins. In "a\\n# b\\nlogPath =" the match is at
    // 5, the search from 4 finds 1, and the text from 2 starts with "# ".
    std::size_t previous = text.rfind('\n', at - 1);
    EXPECT_EQ(text.substr(previous + 1, 2), "# ") << name;  // a comment line right above
  }
  EXPECT_NE(text.find("With no available line"), std::string::npos);
}

TEST(ConfigFormat, ControlCharactersCannotBeWritten) {
  records::ChatConfig c;
  c.logPath = "A\rB";
  // The formatter refuses such a string and names the setting, since a line of text can't carry
  // the character faithfully.
  EXPECT_EQ(tools::FormatConfigText(c).error, "logPath holds control characters and cannot be written as text");
}

}  // namespace
