/*
 * Types scripted keys into the line editor, builds messages from its lines or from an external
 * editor's file, and watches what reaches the message library. The keys are queued on a fake link
 * before the editor starts, and its output is read back from the same link. A message is made by
 * NewMessage, filled by AddEditorLines or AddEditorFile, and handed to PostMessage;
 * RunExternalEditor covers that whole path in one call. Settings, caller and session data are
 * global records, so tests set the ones they depend on before the call.
 */
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "message/external_editor.h"
#include "message/line_editor.h"
#include "message/message_posting.h"
#include "platform/files.h"
#include "records/caller_info.h"
#include "records/chat_config.h"
#include "records/session_info.h"
#include "support/error_of.h"
#include "support/fake_host.h"

namespace {

using Lines = std::vector<std::string>;
// The mark at the end of a line that runs on into the next one; a line without it ends a
// paragraph.
const std::string soft(1, message::softReturn);

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Runs the line editor for a remote caller whose keys are all known beforehand, with a guard
// against scripts that are too short.
class MessageEditorTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    GoRemote();
    // A test that leaves the editor waiting for keys it never gets fails.
    idle.onWait = [this] {
      // Only waits in a row with no key left are counted, so long scripts do not reach the limit.
      // The exception unwinds the editor, and the test fails instead of hanging.
      idleWaits = link.incoming.empty() ? idleWaits + 1 : 0;
      if (idleWaits > 1000) throw std::runtime_error("the editor waits for more keys");
    };
  }
  // The script must hold the whole dialogue up to the menu key that ends it. An empty optional
  // means the message was aborted; an empty list means it was saved without any lines.
  std::optional<Lines> Edit(const std::string& typed) {
    idleWaits = 0;
    link.Type(typed);
    return message::RunLineEditor(door);
  }
  int idleWaits = 0;
};

TEST_F(MessageEditorTest, EnteringWrapsWordsAndMarksRunOnLines) {
  const std::string x64(64, 'x'), y70(70, 'y'), w69(69, 'w');
  // A line holds 70 characters. With 64 x and a blank, "abcdefg" starts in column 66 and does not
  // fit, so the word moves down whole and the line left behind gets the mark. Without a blank, the
  // line is cut at 70. A line filled to exactly 70 is marked even if nothing follows, as the list
  // case shows. Editing sets the mark afresh: a line left ending in a blank runs on, and one
  // ending in "end" no longer does.
  const struct {
    const char* what;
    // Some literals are split, as in "\x01" "b", because a hex escape would otherwise take the
    // following letters as further digits.
    std::string typed;
    Lines lines;
  } cases[] = {
      {"first line empty", "\rS", {}},
      {"trailing blanks kept for posting", "Hello   \r\rS", {"Hello   "}},
      {"last word from column 66 moves", x64 + " abcdefg\r\rS", {x64 + " " + soft, "abcdefg"}},
      {"no blank: no wrap", y70 + "z\r\rS", {y70 + soft, "z"}},
      {"70th column blank: no wrap", w69 + " v\r\rS", {w69 + " " + soft, "v"}},
      {"keys outside 32-126 dropped", "a\x01" "b\xC4" "c\x1B" "d\r\rS", {"abcd"}},
      {"backspace", "abx\b\bc\bd\r\rS", {"ad"}},
      {"continue", "a\r\rCb\r\rS", {"a", "b"}},
      {"delete 3 to 5", "1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r\rD3\r5\rS", {"1", "2", "6", "7", "8", "9", "10"}},
      {"delete 4 alone", "1\r2\r3\r4\r5\r\rD4\r\rS", {"1", "2", "3", "5"}},
      {"delete to the end", "1\r2\r3\r\rD2\r3\rS", {"1"}},
      {"delete with a bad end", "1\r2\r3\r\rD2\r1\rS", {"1", "2", "3"}},
      {"edit of a wrapped line", x64 + " abcdefg\r\rE1\r\b\bend\rS", {std::string(63, 'x') + "end", "abcdefg"}},
      {"edit ending in a blank runs on", "ab\rcd\r\rE 1\r\bx \rS", {"ax " + soft, "cd"}},
      {"edit takes keys from 32 up", "ab\r\rE1\r\x84\rS", {"ab\x84"}},
      {"insert before line 2", "a\rb\r\rI2\rnew\rtwo\r\rS", {"a", "new", "two", "b"}},
      {"insert wraps", "a\r\rI1\r" + x64 + " abcdefg\r\rS", {x64 + " " + soft, "abcdefg", "a"}},
      {"abort answered no", "hi\r\rANS", {"hi"}},
      {"list", "a\rb" + std::string(68, 'c') + "d\r\rLS", {"a", "b" + std::string(68, 'c') + "d" + soft}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto lines = Edit(c.typed);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, c.lines);
    // The last key must have been used as a menu command, with nothing left over that the editor
    // never asked for.
    EXPECT_TRUE(link.incoming.empty());
  }
}

// Abort works only with the confirming Y; the table above has the answer N, after which the menu
// is back and the message can still be saved.
TEST_F(MessageEditorTest, AbortConfirmedDropsTheMessage) {
  EXPECT_FALSE(Edit("hi\r\rAY"));
  EXPECT_EQ(Count(link.sent, "Abort message, are you sure ? (y/N)"), 1);
  EXPECT_EQ(Count(link.sent, "Message aborted."), 1);
}

TEST_F(MessageEditorTest, EightyLinesAreTheMost) {
  std::string typed;
  // No empty line is typed at the end: reaching 80 has to close the entry by itself, or "CS" would
  // become text.
  for (int i = 1; i <= 80; ++i) typed += std::to_string(i) + "\r";
  auto lines = Edit(typed + "CS");  // the menu comes after line 80; Continue does nothing
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->size(), 80u);
  EXPECT_EQ(lines->back(), "80");

  typed.clear();
  for (int i = 1; i <= 79; ++i) typed += std::to_string(i) + "\r";
  // The S must be read as a menu key. If the insertion asked for a further line, S would become
  // its text and the guard in SetUp would end the test.
  lines = Edit(typed + "\rI1\rnew\rS");  // one line fits, then inserting ends
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 80u);
  EXPECT_EQ(lines->front(), "new");
  EXPECT_EQ((*lines)[1], "1");
}

TEST_F(MessageEditorTest, InvalidLineNumbersAreToldOnlyWhenSomethingWasTyped) {
  // The message has one line, so 1 is the only number of an existing line. An empty answer goes
  // back to the menu in silence, while 0, a number too high or letters are told once; for D1 it is
  // the bad end of the range that is told.
  const struct {
    std::string command;
    int told;
  } cases[] = {
      {"E\r", 0}, {"E2\r", 1}, {"E0\r", 1}, {"Ex\r", 1}, {"E1x\r", 1}, {"I\r", 0}, {"I5\r", 1},
      {"D\r", 0}, {"D9\r", 1}, {"D1\rx\r", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The link keeps all it has sent, so it is emptied for the count to cover one case only.
    link.sent.clear();
    ASSERT_TRUE(Edit("a\r\r" + c.command + "S"));
    EXPECT_EQ(Count(link.sent, "Invalid line number."), c.told);
  }
}

TEST_F(MessageEditorTest, AnEditedLineKeepsNoTypedSoftReturn) {
  // Editing continues behind the existing "one". \x8D lies above 32 and would pass the editor's
  // key range, but inside a line it would be taken for the run-on mark, so it is dropped and
  // leaves its two neighbouring blanks.
  const auto lines = Edit(std::string("one\r\rE1\r two \x8D three\r\rS"));
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->front(), "one two  three");
}

// Each line typed, the empty last one and line 80 too, ends with the prompt
// colour and a line end before the next prompt or the menu (whose text starts
// with one more line end).
TEST_F(MessageEditorTest, EveryLineEndsWithALineEndInThePromptColour) {
  // Without ANSI there would be no colour sequences to look for.
  records::callerInfo.ansi = true;
  std::string eighty;
  for (int i = 1; i <= 80; ++i) eighty += std::to_string(i) + "\r";
  const struct {
    const char* what;
    std::string typed;
    std::string lastPrompt;
  } cases[] = {
      {"an empty line", "a\r\rS", "  2 > "},
      {"line 80", eighty + "S", " 80 > "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    link.sent.clear();
    ASSERT_TRUE(Edit(c.typed));
    const std::size_t prompt = link.sent.rfind(c.lastPrompt);
    const std::size_t menu = link.sent.find("[C]ontinue");
    ASSERT_NE(prompt, std::string::npos);
    ASSERT_NE(menu, std::string::npos);
    // What was sent from the last prompt to the first menu: the echo of the typed line, its end,
    // and the start of the menu text.
    const std::string between = link.sent.substr(prompt + c.lastPrompt.size(), menu - prompt - c.lastPrompt.size());
    EXPECT_EQ(Count(between, "\r\n"), 2) << between;
    // The reset sequence is 4 characters long, so the colour has to follow it directly. If both
    // are missing the check fails as well, since npos and npos + 4 differ.
    EXPECT_EQ(between.find("\x1B[0;36;40m\r\n"), between.find("\x1B[0m") + 4) << between;  // colour 3, then the line end
  }
}

TEST_F(MessageEditorTest, PromptsLineUpInTwoColumns) {
  ASSERT_TRUE(Edit("1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r\rS"));
  EXPECT_EQ(Count(link.sent, "  9 > "), 1);
  EXPECT_EQ(Count(link.sent, " 10 > "), 1);
}

// A message object that writes down what the door calls.
class RecordingMessage final : public message::MessageObject {
 public:
  // An entry is the method's name, a colon and the argument, with flags as 1 or 0. Calls without
  // an argument still end in the colon, as in "startMessage:".
  std::vector<std::string> calls;
  // Set to false to play a base that opens but refuses the finished message.
  bool stores = true;
  void setSender(std::string_view t) override { Call("setSender", t); }
  void setRecipient(std::string_view t) override { Call("setRecipient", t); }
  void setSubject(std::string_view t) override { Call("setSubject", t); }
  void headerNumber(uint32_t n) override { Call("headerNumber", std::to_string(n)); }
  void setDate(std::string_view t) override { Call("setDate", t); }
  void setTime(std::string_view t) override { Call("setTime", t); }
  void headerFlagC(bool b) override { Call("headerFlagC", b ? "1" : "0"); }
  void headerFlagB(bool b) override { Call("headerFlagB", b ? "1" : "0"); }
  void appendText(std::string_view t) override { Call("appendText", t); }
  void appendLine(std::string_view t) override { Call("appendLine", t); }
  bool storeMessage() override {
    Call("storeMessage", "");
    return stores;
  }
  void startMessage() override { Call("startMessage", ""); }
  void presetFlag(bool b) override { Call("presetFlag", b ? "1" : "0"); }
  void headerFlagA(bool b) override { Call("headerFlagA", b ? "1" : "0"); }
  std::string failureText() const override { return "disk full"; }

 private:
  // The parentheses build a std::string first; without them the name and the colon would be two
  // plain pointers, which cannot be added.
  void Call(const char* name, std::string_view argument) { calls.push_back(name + (":" + std::string(argument))); }
};

// Hands out its own member instead of a new object, so nothing has to be freed, and a close counts
// only when it is given that same pointer back.
class RecordingLibrary final : public message::MessageBaseLibrary {
 public:
  RecordingMessage message;
  bool opens = true;
  std::vector<std::string> opened;
  int closed = 0;
  message::MessageObject* openArea(std::string_view area, std::string& whyNot) override {
    opened.emplace_back(area);
    // Filled in even when the area opens, so only the null pointer tells that opening failed.
    whyNot = "no such base";
    return opens ? &message : nullptr;
  }
  void closeArea(message::MessageObject* m) override { closed += m == &message; }
};

// Fixes the title, the log and the clock, so that the tear line, the log entries and the date in
// the expected texts are known in advance.
class PostingTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    records::sessionInfo.programTitle = "KALVOR v1";
    records::chatConfig.logPath = "DOOR.LOG";
    records::chatConfig.logStyle = 4;
    clock.Set(9, 5, 30);  // 1997-01-07
  }
  message::LeftMessage Message() { return message::NewMessage(door, "Mary Jones", "John Smith", "need help", "JAM:/bbs/sysop"); }
  // Leaves out the header calls, so tests of the text compare only appendText and appendLine.
  std::vector<std::string> BodyCalls() const {
    std::vector<std::string> body;
    for (const std::string& call : library.message.calls)
      if (call.rfind("append", 0) == 0) body.push_back(call);
    return body;
  }
  std::string Logged() { return files.ReadFileBytes("DOOR.LOG").value_or(""); }
  RecordingLibrary library;
};

TEST_F(PostingTest, TheDoorCallsTheLibraryInItsOrder) {
  message::LeftMessage message = Message();
  // A marked line is passed on without its mark through appendText, keeping the blank that
  // separates it from the next word. The other lines lose their trailing blanks and go through
  // appendLine, so the two blanks become an empty line. One more empty line follows before the
  // tear line.
  AddEditorLines(message, {"one" + soft, "two " + soft, "three   ", "  "});
  PostMessage(door, library, message);
  EXPECT_EQ(library.opened, std::vector<std::string>{"JAM:/bbs/sysop"});
  EXPECT_EQ(library.message.calls,
            (std::vector<std::string>{"presetFlag:0", "startMessage:", "setSender:Mary Jones",
                                      "setRecipient:John Smith", "setSubject:need help", "setDate:01-07-97",
                                      "setTime:09:05", "headerFlagA:1", "headerNumber:0", "headerFlagB:1",
                                      "headerFlagC:1", "appendText:one", "appendText:two ", "appendLine:three",
                                      "appendLine:", "appendLine:", "appendLine:--- KALVOR v1", "storeMessage:"}));
  EXPECT_EQ(library.closed, 1);
  EXPECT_EQ(Count(Logged(), "Posted a message to the system operator"), 1);
  EXPECT_FALSE(files.FileExists(std::string(message::kDeadLetterFile)));
}

TEST_F(PostingTest, TheAreaReachesTheLibraryWithItsDriveMapped) {
  // Only C is mapped, so D shows an unmapped drive: the letter is dropped and the rest of the path
  // kept. The area type before the path stays as written, and a path already in the host's form
  // passes unchanged.
  files.MapDrive('C', "/bbs");
  const struct {
    const char* configured;
    const char* opened;
  } cases[] = {
      {"JAM:C:\\MSGS\\SYSOP", "JAM:/bbs/MSGS/SYSOP"},
      {"maildir:c:\\mail", "maildir:/bbs/mail"},
      {"C:\\MSGS\\SYSOP", "/bbs/MSGS/SYSOP"},
      {"D:\\MSGS", "/MSGS"},
      {"JAM:/bbs/sysop", "JAM:/bbs/sysop"},
  };
  for (const auto& c : cases) {
    // The assignment replaces the contents but not the object, so each case starts with empty
    // records at the same address.
    library = RecordingLibrary{};
    PostMessage(door, library, message::NewMessage(door, "Mary Jones", "John Smith", "need help", c.configured));
    EXPECT_EQ(library.opened, std::vector<std::string>{c.opened}) << c.configured;
  }
}

TEST_F(PostingTest, AMessageTheAreaDoesNotTakeGoesToTheDeadLetterFile) {
  // The two ways to fail: the area does not open, or it opens and refuses the message. Both must
  // log the reason and save the text, but only an opened area may be closed.
  const struct {
    bool opens, stores;
    const char* report;
    const char* why;
  } cases[] = {
      {false, true, "Unable to open message area : JAM:/bbs/sysop", "no such base"},
      {true, false, "Unable to store the message in message area : JAM:/bbs/sysop", "disk full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    // Both files are removed so that the counts and the exact text below belong to this case
    // alone.
    files.DeleteFile(std::string(message::kDeadLetterFile));
    files.DeleteFile("DOOR.LOG");
    library = RecordingLibrary{};
    library.opens = c.opens;
    library.message.stores = c.stores;
    message::LeftMessage message = Message();
    AddEditorLines(message, {"runs " + soft, "on", "second"});
    PostMessage(door, library, message);
    EXPECT_EQ(Count(Logged(), c.report), 1);
    EXPECT_EQ(Count(Logged(), c.why), 1);
    EXPECT_EQ(Count(Logged(), "Posted a message"), 0);
    EXPECT_EQ(library.closed, c.opens ? 1 : 0);
    // In the saved text, marked lines are joined again: "runs " and "on" become "runs on". The
    // library's reason stands in brackets behind the area.
    EXPECT_EQ(files.ReadFileBytes(records::sessionInfo.homeDir.str() + std::string(message::kDeadLetterFile)).value_or(""),
              "===== 01-07-97 09:05\r\nFrom    : Mary Jones\r\nTo      : John Smith\r\nSubject : need help\r\n"
              "Area    : JAM:/bbs/sysop (" + std::string(c.why) + ")\r\n\r\nruns on\r\nsecond\r\n\r\n\r\n");
  }
}

TEST_F(PostingTest, TheEditorFileIsPostedInPiecesOfAtMost255) {
  const std::string a300(300, 'a');
  // 300 characters go out as 255 and 45, with the line end only after the last piece. A tab fills
  // up to the next multiple of 8, so b stands after 8 characters and c after 24. Control
  // characters appear as a caret and the character whose code differs by 64: 0x1B as ^[ and 0x7F
  // as ^?. Ctrl-Z ends the text. The euro sign has no place in code page 437 and is left out.
  const struct {
    const char* what;
    // An absent file and an empty one differ: the first is reported as not found and adds nothing,
    // the second adds one empty line.
    std::optional<std::string> file;
    std::vector<std::string> body;
    bool utf8 = false;
  } cases[] = {
      {"no file", std::nullopt, {}},
      {"empty file", "", {"appendText:", "appendLine:"}},
      {"300 characters", a300 + "\r\n",
       {"appendText:" + std::string(255, 'a'), "appendText:" + std::string(45, 'a'), "appendLine:"}},
      {"line ends", "one\r\ntwo\nthree\rfour", {"appendText:one", "appendLine:", "appendText:two", "appendLine:",
                                                  "appendText:three", "appendLine:", "appendText:four", "appendLine:"}},
      {"blank line and Ctrl-Z", "x\r\n\r\ny\x1Ajunk", {"appendText:x", "appendLine:", "appendText:", "appendLine:",
                                                        "appendText:y", "appendLine:"}},
      {"NUL left out, the text after it kept", std::string("be\0fore\0\r\nafter\n", 16),
       {"appendText:before", "appendLine:", "appendText:after", "appendLine:"}},
      {"control characters in caret form", "\x1B[2J\x07" "bell\x7F\x01\n",
       {"appendText:^[[2J^Gbell^?^A", "appendLine:"}},
      {"tabs as blanks to the next column of 8", "a\tb\t\tc\n", {"appendText:a       b               c", "appendLine:"}},
      {"code page 437 as it is", "Gr\x81\xE1" "e \xC4\n", {"appendText:Gr\x81\xE1" "e \xC4", "appendLine:"}},
      {"UTF-8 into code page 437", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x94\x80 \xE2\x82\xAC\x1B\n",
       {"appendText:Gr\x81\xE1" "e \xC4 ^[", "appendLine:"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files.DeleteFile("MSGTMP");
    if (c.file) {
      ASSERT_TRUE(files.ReplaceFile("MSGTMP", *c.file));
    }
    library = RecordingLibrary{};
    message::LeftMessage message = Message();
    // The door's name for the file ends in a dot, as DOS programs write a name without extension,
    // and has to reach the MSGTMP written above.
    EXPECT_EQ(ErrorOf(AddEditorFile(files, message, "MSGTMP.", c.utf8)),
              c.file ? std::nullopt : std::optional(platform::FileError::kNotFound));
    PostMessage(door, library, message);
    std::vector<std::string> body = c.body;
    body.push_back("appendLine:--- KALVOR v1");
    EXPECT_EQ(BodyCalls(), body);
  }
}

// What a link in place of the editor's file names is never posted: a file
// only the door may read, or one it may not.
TEST_F(PostingTest, TheEditorFileIsNeverReadThroughALink) {
  ASSERT_TRUE(files.ReplaceFile("secret", "private text\r\n"));
  for (const char* target : {"secret", "/etc/passwd", "missing"}) {
    SCOPED_TRACE(target);
    // create_symlink throws when the name is already taken, so the link of the round before has to
    // be gone.
    files.DeleteFile("MSGTMP");
    std::filesystem::create_symlink(target, "MSGTMP");
    message::LeftMessage message = Message();
    EXPECT_FALSE(AddEditorFile(files, message, "MSGTMP.", false));
    // Beyond the refusal, nothing of the target may have got into the message before it was
    // noticed.
    EXPECT_TRUE(message.body.empty());
  }
}

// The external editor as the door's launcher would run it.
uint16_t editorResult = 0;
// The fake editor gets only the door and the command line, so its script and its observations pass
// through these globals; a test sets the first ones before each run.
std::string editorFile, editorCommandRun;
bool editorFileThere = false;
// Looks for the message file before writing its own, which shows whether the door had cleared away
// an old one. It uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a
// value.
uint16_t FakeEditor(console::DoorConsole& door, std::string_view commandLine) {
  editorCommandRun = commandLine;
  editorFileThere = door.host.files->FileExists("MSGTMP.");
  if (!editorFile.empty()) {
    EXPECT_TRUE(door.host.files->ReplaceFile("MSGTMP", editorFile));
  }
  return editorResult;
}

TEST_F(PostingTest, TheExternalEditorRoad) {
  GoRemote();
  // The index counts from 0 while the command line counts ports from 1, so 1 becomes the "2"
  // expected below.
  records::sessionInfo.comPortIndex = 1;
  records::sessionInfo.baudRate = 300;
  const struct {
    const char* what;
    uint16_t result;
    std::string file;
    std::vector<std::string> body;  // empty: nothing posted
    const char* told;
  } cases[] = {
      {"edited", 0, "Hello\r\n", {"appendText:Hello", "appendLine:", "appendLine:--- KALVOR v1"}, "Storing message"},
      {"no file left", 0, "", {"appendLine:--- KALVOR v1"}, "Storing message"},
      {"exit code 1", 1, "Hello\r\n", {}, "Message aborted."},
      {"not run", platform::kResultNotStarted + 2, "", {}, "Message aborted."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An old message file must be removed before the editor starts; otherwise an editor that
    // writes nothing would have this text posted in its place.
    ASSERT_TRUE(files.ReplaceFile("MSGTMP", "left from before"));
    records::chatConfig.editorCommand = "EDIT.EXE %p %B %P";
    library = RecordingLibrary{};
    link.sent.clear();
    editorResult = c.result;
    editorFile = c.file;
    RunExternalEditor(door, library, "Mary Jones", "John Smith", "need help", "JAM:/bbs/sysop", message::MessageActions{FakeEditor});
    EXPECT_EQ(editorCommandRun, "EDIT.EXE 2 300 2");
    EXPECT_EQ(records::chatConfig.editorCommand, "EDIT.EXE %p %B %P");  // the setting stays as loaded
    EXPECT_FALSE(editorFileThere);
    // The editor is told sender, recipient and subject on the first three lines, and the program
    // title on the fifth.
    EXPECT_EQ(files.ReadFileBytes("MSGINF").value_or(""), "Mary Jones\r\nJohn Smith\r\nneed help\r\n0\r\nKALVOR v1\r\nYES\r\n");
    EXPECT_EQ(Count(link.sent, "Starting full-screen editor..."), 1);
    EXPECT_EQ(Count(link.sent, c.told), 1);
    EXPECT_EQ(BodyCalls(), c.body);
    // A posted message's file is deleted. After an abort it stays if the editor wrote one, so only
    // the "exit code 1" case leaves it.
    EXPECT_EQ(files.FileExists("MSGTMP"), c.body.empty() && !c.file.empty());
  }
}

// A UTF-8 caller's editor is handed MSGINF. in UTF-8 and writes MSGTMP. in
// UTF-8; the message is stored in code page 437. A link left as MSGTMP. is
// not followed, and the log says so.
TEST_F(PostingTest, TheEditorSpeaksTheCallersEncoding) {
  GoRemote();
  records::chatConfig.editorCommand = "edit";
  const struct {
    const char* what;
    bool utf8;
    std::string file;
    const char* info;
    std::vector<std::string> body;
  } cases[] = {
      {"code page 437", false, "Gr\x81\xE1" "e\r\n", "J\x81rgen\r\nJohn Smith\r\nS\x84tze\r\n",
       {"appendText:Gr\x81\xE1" "e", "appendLine:"}},
      {"UTF-8", true, "Gr\xC3\xBC\xC3\x9F" "e\r\n", "J\xC3\xBCrgen\r\nJohn Smith\r\nS\xC3\xA4tze\r\n",
       {"appendText:Gr\x81\xE1" "e", "appendLine:"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The link's encoding decides both directions: how the names are written for the editor and
    // how its text is read back. The strings passed in are in code page 437 either way.
    link.utf8 = c.utf8;
    library = RecordingLibrary{};
    editorResult = 0;
    editorFile = c.file;
    RunExternalEditor(door, library, "J\x81rgen", "John Smith", "S\x84tze", "JAM:/bbs/sysop", message::MessageActions{FakeEditor});
    // Only the three lines with names and subject are compared, as the rest does not depend on the
    // encoding.
    EXPECT_EQ(files.ReadFileBytes("MSGINF").value_or("").substr(0, std::string_view(c.info).size()), c.info);
    std::vector<std::string> body = c.body;
    body.push_back("appendLine:--- KALVOR v1");
    EXPECT_EQ(BodyCalls(), body);
  }

  link.utf8 = false;
  library = RecordingLibrary{};
  editorFile.clear();
  ASSERT_TRUE(files.ReplaceFile("private", "not for the base\r\n"));
  RunExternalEditor(door, library, "Mary Jones", "John Smith", "need help", "JAM:/bbs/sysop",
                    message::MessageActions{[](console::DoorConsole&, std::string_view) -> uint16_t {
                      std::filesystem::create_symlink("private", "MSGTMP");
                      return 0;
                    }});
  // The message is still posted, but with the tear line alone: no text from the linked file.
  EXPECT_EQ(BodyCalls(), std::vector<std::string>{"appendLine:--- KALVOR v1"});
  EXPECT_EQ(Count(Logged(), "MSGTMP. is no regular file of its own"), 1);
  // The link itself is cleared away like an ordinary message file.
  EXPECT_FALSE(std::filesystem::is_symlink("MSGTMP"));
}

TEST(EditorCommandLineTest, PortAndSpeedReplaceEveryMarker) {
  // A marker is a percent sign and one letter, in either case for both port and speed. In "%b%%P"
  // the middle percent sign starts no marker and stays, so the result is "300%2", and "%PP" gives
  // "2P" because only the first P belongs to the marker. An unknown letter or a percent sign at
  // the end is left as it is.
  const struct {
    const char* command;
    const char* line;
  } cases[] = {
      {"EDIT.EXE %p %B %P", "EDIT.EXE 2 300 2"},
      {"ed %b%%P", "ed 300%2"},
      {"ed %", "ed %"},
      {"ed %X %PP", "ed %X 2P"},
  };
  for (const auto& c : cases) EXPECT_EQ(message::EditorCommandLine(c.command, 2, 300), c.line) << c.command;
}

}  // namespace
