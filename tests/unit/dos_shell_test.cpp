/*
 * Checks the sysop's jump to a command shell without starting a real one: the fake process runner
 * records the arguments, terminal and environment that the door would use. Each test sets up
 * variables and the local console, calls DosShell once or more, then reads the recorded runs, the
 * local screen, the caller's text and the log.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "external/dos_shell.h"
#include "platform/files.h"
#include "records/chat_config.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {

class DosShellTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    GoRemote();
    KeepLog();
    records::sessionInfo.programTitle = "KALVOR v1.00e";
    processes.variables = {{"SHELL", "/bin/sh"}, {"PATH", "/bin"}};
  }
  // Returns all PROMPT entries of the first run rather than the first match, so a duplicate would
  // fail the comparison. It throws if nothing was run.
  std::vector<std::string> Prompts() {
    std::vector<std::string> found;
    for (const std::string& entry : processes.runs.at(0).environment)
      if (entry.rfind("PROMPT=", 0) == 0) found.push_back(entry);
    return found;
  }
};

TEST_F(DosShellTest, ShellGetsTheConsoleAndThePromptThatSaysHowToComeBack) {
  struct Case {
    // No value means that the variable is not set at all.
    std::optional<std::string> oldPrompt;
    std::string expected;
  };
  // The notice goes in front of the old prompt, separated by $_, which starts a new line in a DOS
  // prompt. The name in it is the program title without the version.
  const Case cases[] = {
      {"$P$G", "PROMPT=Type Exit <\xC4\xD9 to return to KALVOR$_$P$G"},
      {std::nullopt, "PROMPT=Type Exit <\xC4\xD9 to return to KALVOR$_"},
  };
  for (const Case& c : cases) {
    // Prompts() looks at the first run, so the previous case's run must go.
    processes.runs.clear();
    if (c.oldPrompt) processes.variables["PROMPT"] = *c.oldPrompt;
    else processes.variables.erase("PROMPT");
    screen.Write("before the shell");
    external::DosShell(door);
    ASSERT_EQ(processes.runs.size(), 1u);
    EXPECT_EQ(processes.runs[0].arguments, std::vector<std::string>{"/bin/sh"});
    EXPECT_EQ(processes.runs[0].terminal, platform::ProgramRun::Terminal::kLocal);
    EXPECT_EQ(Prompts(), std::vector<std::string>{c.expected});
    EXPECT_EQ(processes.Variable("PROMPT"), c.oldPrompt);  // the door's own is untouched
    EXPECT_EQ(ScreenRow(1).rfind("before the shell", 0), 0u);  // the screen is put back
  }
  // One suspend and one resume for each of the two cases, so the shell has the keyboard to itself
  // while it runs.
  EXPECT_EQ(keyboard.suspends, 2);
  EXPECT_EQ(keyboard.resumes, 2);
  std::string sent = TakeSent();
  EXPECT_NE(sent.find("SysOp is jumping to DOS, please wait..."), std::string::npos);
  EXPECT_NE(sent.find("SysOp has returned, thank you for waiting."), std::string::npos);
  EXPECT_NE(LogText().find("SysOp shelled to DOS"), std::string::npos);
  EXPECT_NE(LogText().find("SysOp back from DOS"), std::string::npos);
  EXPECT_EQ(platform::CurrentDirectory(), tempDir);
}

TEST_F(DosShellTest, WithoutAConsoleThereIsNoShell) {
  keyboard.programTerminal = platform::LocalConsole::ProgramTerminal::kNone;
  external::DosShell(door);
  EXPECT_TRUE(processes.runs.empty());
  EXPECT_EQ(ScreenRow(25), "No DOS shell without a local console");
  EXPECT_NE(LogText().find("No DOS shell without a local console"), std::string::npos);
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(DosShellTest, MissingCommandProcessorIsReportedAndTheDoorGoesOn) {
  // COMSPEC wins over SHELL, which still names /bin/sh here, and there is no fallback when its
  // file is missing.
  processes.variables["COMSPEC"] = "/nowhere/command.com";
  external::DosShell(door);
  EXPECT_TRUE(processes.runs.empty());
  EXPECT_NE(LogText().find("/nowhere/command.com not found!"), std::string::npos);
  EXPECT_NE(LogText().find("SysOp back from DOS"), std::string::npos);
}

}  // namespace
