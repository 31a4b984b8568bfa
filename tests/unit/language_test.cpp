/*
 * Covers the built-in language table, how showText sends its entries to the caller, and how a
 * language file is picked, loaded and reported. The tests share the global records: WriteLanguage
 * and WriteBytes put files into sessionInfo.homeDir, Choose sets the wanted name, empties
 * languageTable and runs the choice, and the checks then read languageTable,
 * sessionInfo.languageName and the log.
 */
#include "console/output/door_console.h"
#include "console/text/show_text.h"
#include "session/language.h"

#include <sys/stat.h>

#include <fstream>

#include "platform/files.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/session_info.h"
#include "session/language_file.h"
#include "support/fake_host.h"

namespace {

class LanguageTest : public DoorTest {
 protected:
  // The log settings follow the base SetUp so that nothing it does replaces them. The relative log
  // path lands in tempDir, the current directory during a test, where Logged() looks for it.
  void SetUp() override {
    DoorTest::SetUp();
    records::chatConfig.logPath = "ACT.LOG";
    records::chatConfig.logStyle = 4;
  }
  // A language file named `file` whose entry 34 is `name` and entry 1 tells
  // which file it came from.
  void WriteLanguage(const std::string& file, const std::string& name, const std::string& textDir = "T\\") {
    records::LanguageTable table = session::BuiltInLanguageTable();
    table.texts[0] = textDir;
    table.texts[1] = "from " + file;
    table.texts[34] = name;
    table.answerKeys = {'J', 'N', 'W', 'B', 'E', 'L', 'S', 'P', 'A'};
    WriteBytes(file, session::EncodeLanguageFile(table));
  }
  void WriteBytes(const std::string& file, const std::string& bytes) {
    // The name is joined on without a separator, so homeDir has to end in a slash. The temporary
    // stream closes at the end of the statement, which leaves the file complete before it is
    // loaded.
    std::ofstream(records::sessionInfo.homeDir.str() + file, std::ios::binary) << bytes;
  }
  // A log that was never written reads as an empty string, so "" stands for no report at all.
  std::string Logged() {
    std::ifstream in(tempDir + "/ACT.LOG", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Choose(const std::string& languageName) {
    records::sessionInfo.languageName = languageName;
    // Emptying the table keeps texts from an earlier choice from passing a check.
    records::languageTable = records::LanguageTable{};
    return session::ChooseLanguageIntoLanguageTable(door);
  }
};

TEST_F(LanguageTest, BuiltInTable) {
  const records::LanguageTable& table = session::BuiltInLanguageTable();
  struct Case {
    int n;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, "C:\\KALVOR\\TEXT\\"},
      {5, " Press Ctrl + R to redraw screen or Ctrl + W to clear your screen"},
      {6, "\x03" "F0||SysOp entering chat mode...|"},
      {7, "\x03" "F0Chat mode ended.||"},
      {11, "More (Y/N)"},
      {14, "\x03" "C0Message aborted.|"},
      {15, "\x03" "E0                Enter message now (80 lines / 70 columns max.)|"},
      {16, "                    Enter blank line to edit/save message|"},
      {17, "\x03" "30|[C]ontinue, [E]dit, [I]nsert, [L]ist, [D]elete, [S]ave, [A]bort||"},
      {22, "\x03" "30Enter line number to end delete   : "},
      {25, "Do you want to leave a message to the system operator (y/N) ?"},
      {26, "\x03" "30Press [\x03" "E0Enter\x03" "30] to continue...|"},
      {31, "\x03" "30|"},
      {32, "     (" + std::string(70, '-') + ")|"},
      {33, ""},
      {34, "Default"},
  };
  for (const Case& c : cases) EXPECT_EQ(table.texts[c.n], c.text) << c.n;
  for (int n = 0; n < records::kTextCount; ++n) {
    EXPECT_LE(table.texts[n].size(), 80u) << n;
    if (n != 33) {
      EXPECT_FALSE(table.texts[n].empty()) << n;
    }
  }
  EXPECT_EQ(std::string(table.answerKeys.data(), 9), "YNCEILDSA");
}

TEST_F(LanguageTest, ShowTextWritesMarkedText) {
  GoRemote();
  // Set beforehand, so the check below proves that showing a text from the table clears it.
  door.textShownFromFile = true;
  showText(door, 7, false);
  EXPECT_FALSE(door.textShownFromFile);
  std::string without = TakeSent();
  EXPECT_NE(without.find("Chat mode ended."), std::string::npos);
  EXPECT_EQ(without.find('\x03'), std::string::npos);  // the colour code was translated
  showText(door, 7, true);
  EXPECT_EQ(TakeSent(), without + "\r\n");
  showText(door, 35, true);  // no such text
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(LanguageTest, ShowTextNamingAFile) {
  GoRemote();
  records::callerInfo.ansi = false;
  mkdir((tempDir + "/text").c_str(), 0755);
  std::ofstream(tempDir + "/text/WELCOME.ASC") << "Welcome to the page\r\n";
  // The path shown is made up of text 0 as the directory, the name after the "@" and, here with
  // ansi off, the extension .ASC.
  records::languageTable.texts[0] = tempDir + "/text/";
  records::languageTable.texts[33] = "@WELCOME";
  door.status.statusPage = 3;
  showText(door, 33, true);
  EXPECT_TRUE(door.textShownFromFile);
  EXPECT_NE(TakeSent().find("Welcome to the page"), std::string::npos);
  EXPECT_EQ(door.status.statusPage, 3);
  EXPECT_EQ(screen.WindowBottom(), 23);  // the status area is back

  // A file that is not there leaves the flag as it was.
  records::languageTable.texts[33] = "@MISSING";
  // Both values are tried because with one alone, a call that sets or clears the flag could go
  // unnoticed.
  for (bool before : {false, true}) {
    door.textShownFromFile = before;
    showText(door, 33, false);
    EXPECT_EQ(door.textShownFromFile, before);
  }
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(LanguageTest, DirectLoadByName) {
  WriteLanguage("GERMAN.KVL", "Deutsch", "C:\\KALVOR\\DE");
  WriteBytes("AAA.KVL", std::string(100, 'x'));  // a search would report it
  EXPECT_TRUE(Choose("GERMAN"));
  EXPECT_EQ(records::languageTable.texts[1], "from GERMAN.KVL");
  EXPECT_EQ(records::languageTable.texts[0], "C:\\KALVOR\\DE\\");  // a backslash is added
  EXPECT_EQ(std::string(records::languageTable.answerKeys.data(), 9), "JNWBELSPA");
  EXPECT_EQ(Logged(), "");

  EXPECT_TRUE(Choose("german.txt"));  // the extension is dropped
  EXPECT_EQ(records::sessionInfo.languageName, "german");
  // Entry 34 is "Deutsch", so only the file name can have matched, in spite of its case.
  EXPECT_EQ(records::languageTable.texts[1], "from GERMAN.KVL");
}

// The caller's answers are compared in upper case: keys a file gives in
// lower case would make every question unanswerable.
TEST_F(LanguageTest, AnswerKeysAreTakenInUpperCase) {
  records::LanguageTable table = session::BuiltInLanguageTable();
  table.answerKeys = {'j', 'n', 'w', 'b', 'E', 'l', 's', 'p', 'a'};
  WriteBytes("GERMAN.KVL", session::EncodeLanguageFile(table));
  EXPECT_TRUE(Choose("GERMAN"));
  EXPECT_EQ(std::string(records::languageTable.answerKeys.data(), 9), "JNWBELSPA");
}

TEST_F(LanguageTest, LongNamesAreSearchedByTheLanguageName) {
  WriteLanguage("NEDERLANDS.KVL", "Something else");
  WriteLanguage("NL.KVL", "Nederlands");
  WriteLanguage("NL2.KVL", "NEDERLANDS");
  // NEDERLANDS.KVL is passed over though its file name fits, because this ten-letter name is
  // looked up in entry 34. Case does not count there: "Nederlands" in NL.KVL is taken before the
  // exact spelling in NL2.KVL.
  EXPECT_TRUE(Choose("NEDERLANDS"));
  EXPECT_EQ(records::languageTable.texts[1], "from NL.KVL");
}

TEST_F(LanguageTest, ChoiceOfLanguage) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;  // file, bytes ("" = good file)
    std::string languageName;
    bool found;
    std::string fromFile;  // "" = the built-in texts
    std::string reports;
  };
  // 5000 zero bytes cover the texts, which end at 2835, but not the keys at 8100, so SHORT.KVL is
  // rejected; its two reports show that it is read twice. With GERMAN missing, BAD.KVL is reported
  // once by the search before KALVOR.KVL is loaded as the fallback.
  const std::vector<Case> cases = {
      {"default name", {{"KALVOR.KVL", ""}}, "", true, "KALVOR.KVL", ""},
      {"only a bad file", {{"BAD.KVL", std::string(100, 'x')}}, "", false, "",
       "> 12:00:00  Error reading language (BAD)\r\n"},
      {"missing, then KALVOR", {{"BAD.KVL", std::string(100, 'x')}, {"KALVOR.KVL", ""}}, "GERMAN", true,
       "KALVOR.KVL", "> 12:00:00  Error reading language (BAD)\r\n"},
      {"keys missing", {{"SHORT.KVL", std::string(5000, '\0')}}, "SHORT", false, "",
       "> 12:00:00  Error reading language (SHORT)\r\n> 12:00:00  Error reading language (SHORT)\r\n"},
      {"no files", {}, "FRENCH", false, "", ""},
      // Only upper-case KALVOR is the default name that is not tried again.
      {"kalvor in lower case", {{"KALVOR.KVL", ""}}, "kalvor", true, "KALVOR.KVL", ""},
      // A file that does not load never matches, even an empty name.
      {"empty name", {{"BAD.KVL", std::string(100, 'x')}}, ".X", false, "",
       "> 12:00:00  Error reading language (BAD)\r\n"},
  };
  for (const Case& c : cases) {
    for (const std::string& file : files.SearchDirectory(tempDir, "*.KVL")) std::remove(file.c_str());
    std::remove("ACT.LOG");
    for (const auto& [file, bytes] : c.files) {
      // No case asks for "Other", so a good file can be found only by its file name.
      if (bytes.empty())
        WriteLanguage(file, "Other");
      else
        WriteBytes(file, bytes);
    }
    EXPECT_EQ(Choose(c.languageName), c.found) << c.name;
    if (c.fromFile.empty()) {
      // The choice failed, yet the table is usable: Choose emptied it, so the built-in texts and
      // keys were put in by this call.
      EXPECT_EQ(records::languageTable.texts[1], "WAKE UP!") << c.name;
      EXPECT_EQ(std::string(records::languageTable.answerKeys.data(), 9), "YNCEILDSA") << c.name;
    } else {
      EXPECT_EQ(records::languageTable.texts[1], "from " + c.fromFile) << c.name;
    }
    EXPECT_EQ(Logged(), c.reports) << c.name;
  }
}

TEST_F(LanguageTest, SearchTakesTheFirstMatch) {
  WriteLanguage("A.KVL", "Other");
  WriteLanguage("B.KVL", "Svenska Sverige");
  WriteLanguage("C.KVL", "SVENSKA SVERIGE");
  EXPECT_TRUE(Choose("svenska sverige"));
  EXPECT_EQ(records::languageTable.texts[1], "from B.KVL");
}

TEST_F(LanguageTest, ChatLangIsReadFromTheCurrentDirectory) {
  mkdir((tempDir + "/home").c_str(), 0755);
  records::sessionInfo.homeDir = tempDir + "/home/";
  WriteLanguage("GERMAN.KVL", "Deutsch");
  // A decoy: the language files are taken from homeDir, but the CHATLANG there must not be read.
  // The one in the current directory counts, with its name in lower case and only its first line
  // used.
  std::ofstream(tempDir + "/home/CHATLANG.") << "FRENCH\r\n";
  std::ofstream(tempDir + "/chatlang") << "GERMAN\r\nFRENCH\r\n";
  EXPECT_TRUE(Choose(""));
  EXPECT_EQ(records::sessionInfo.languageName, "GERMAN");
  EXPECT_EQ(records::languageTable.texts[1], "from GERMAN.KVL");
  // A switch wins over the file.
  EXPECT_FALSE(Choose("ITALIAN"));
}

TEST_F(LanguageTest, LoadedTextsAreCutToTheirWidth) {
  std::string file = session::EncodeLanguageFile(session::BuiltInLanguageTable());
  // 50h is 80, a full entry, so there is no room left for the backslash that is added to a shorter
  // directory.
  file[0] = '\x50';
  file.replace(1, 80, std::string(80, 'd'));   // textDir of 80 characters, no backslash
  file[81] = '\xFF';                            // entry 1 claims 255 characters
  WriteBytes("KALVOR.KVL", file);
  EXPECT_TRUE(Choose(""));
  EXPECT_EQ(records::languageTable.texts[0], std::string(80, 'd'));
  // Entry 1 starts at byte 81; the claimed 255 characters would run past its 80 into the next
  // entries, so the length is held to 80.
  EXPECT_EQ(records::languageTable.texts[1].size(), 80u);
}

}  // namespace
