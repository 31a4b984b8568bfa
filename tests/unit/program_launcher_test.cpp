/*
 * Checks how a command line is turned into a program path with its arguments, and what a run gives
 * back when the program starts, is missing or is refused. The fixture fills a real directory with
 * small files of chosen names and permission bits and points the fake host's PATH at it. Some
 * tests look only at the prepared arguments; others run the line through the door and then read
 * the recorded runs, the log and the screen.
 */
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "external/program_search.h"
#include "external/program_run.h"
#include "platform/files.h"
#include "records/chat_config.h"
#include "support/fake_host.h"

namespace {

using Arguments = std::vector<std::string>;

// A PATH directory with programs, and the current directory standing for a
// download directory that holds a caller's file of the same name.
class LauncherTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    KeepLog();
    GoRemote();
    bin = tempDir + "/bin";
    mkdir(bin.c_str(), 0755);
    // tool.exe beside tool, and ZIP.EXE beside zip, set two rules against each other: the
    // extension goes before the plain name, but the exact spelling goes before another letter
    // case.
    for (const char* name : {"EDIT.BAT", "tool.exe", "tool", "plain", "Upper.COM", "ZIP.EXE", "zip"})
      Make(bin + "/" + name, 0755);
    Make(bin + "/readme.txt", 0644);
    Make(bin + "/unrun", 0644);
    Make(tempDir + "/caller", 0755);
    Make(tempDir + "/local.exe", 0755);
    // Besides bin, PATH holds a relative entry, an empty one and ".". The cases for caller and
    // local.exe expect "not found", so none of these three may lead to the current directory.
    processes.variables = {{"PATH", "relative:" + bin + "::."}, {"SHELL", "/bin/sh"}};
  }
  static void Make(const std::string& path, mode_t mode) {
    std::ofstream(path) << "#!/bin/sh\n";
    // The mode given at creation would be cut by the umask; chmod sets exactly the bits asked for.
    // The temporary stream is already closed here.
    chmod(path.c_str(), mode);
  }
  // Folds both outcomes into one list, so that a single table can compare them: a failure becomes
  // "result N" and the missing name, a success the arguments, whose first must equal the path.
  Arguments Prepared(const std::string& line) {
    external::PreparedRun prepared = external::PrepareCommandLine(files, line, processes);
    if (!prepared.run) return {"result " + std::to_string(prepared.result), prepared.missing};
    EXPECT_EQ(prepared.run->path, prepared.run->arguments.front());
    return prepared.run->arguments;
  }
  std::string bin;
};

TEST_F(LauncherTest, SearchesAndBuildsTheArguments) {
  struct Case {
    std::string line;
    Arguments expected;
  };
  // A batch file goes to the shell as one string after "-c", and the blank behind its path stays
  // even without arguments. Other programs get their words split at blanks, with quotes keeping "a
  // b" together and "" as an empty word; no shell sees them, so $(x) and >y stay plain text.
  const std::vector<Case> cases = {
      {"EDIT.BAT NOTES.TXT", {"/bin/sh", "-c", bin + "/EDIT.BAT NOTES.TXT"}},
      {"edit NOTES.TXT", {"/bin/sh", "-c", bin + "/EDIT.BAT NOTES.TXT"}},
      {bin + "/edit.bat", {"/bin/sh", "-c", bin + "/EDIT.BAT "}},
      {"tool.exe a b", {bin + "/tool.exe", "a", "b"}},
      {"tool", {bin + "/tool.exe"}},  // .EXE before the plain file
      {"zip", {bin + "/zip"}},        // the name as spelled before another letter case
      {"ZIP", {bin + "/ZIP.EXE"}},
      {"upper -x", {bin + "/Upper.COM", "-x"}},
      {"plain", {bin + "/plain"}},
      {"readme.txt", {bin + "/readme.txt"}},  // found; starting it is refused later
      {bin + "/plain  two", {bin + "/plain", "two"}},
      {"tool \"a b\"  c \"\"", {bin + "/tool.exe", "a b", "c", ""}},
      {"tool a;b $(x) >y", {bin + "/tool.exe", "a;b", "$(x)", ">y"}},
      {"unrun", {"result 256", "unrun"}},      // not executable, no extension
      {"caller x", {"result 256", "caller"}},  // only in the current directory
      {"local.exe", {"result 256", "local.exe"}},
      {"missing x y", {"result 256", "missing"}},
      {"", {"result 256", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Prepared(c.line), c.expected) << c.line;
}

TEST_F(LauncherTest, CommandProcessorFromComspecWithASwitch) {
  // Leading blanks are skipped for the path, and the switch comes before the added "-c";
  // CommandProcessorLine still returns the text untouched.
  processes.variables["COMSPEC"] = "  /bin/sh -e";
  external::CommandProcessor processor = external::FindCommandProcessor(files, processes);
  EXPECT_EQ(processor.path, "/bin/sh");
  EXPECT_EQ(processor.leading, Arguments{"-e"});
  EXPECT_EQ(Prepared("edit x"), (Arguments{"/bin/sh", "-e", "-c", bin + "/EDIT.BAT x"}));
  EXPECT_EQ(external::CommandProcessorLine(processes), "  /bin/sh -e");

  processes.variables["COMSPEC"] = "sh";  // searched in PATH like any program
  processes.variables["PATH"] = "/bin";
  EXPECT_EQ(external::FindCommandProcessor(files, processes).path, "/bin/sh");
  // The switch /k belongs to the missing processor, so it must not be handed to the shell used
  // instead.
  processes.variables["COMSPEC"] = "/nowhere/shell /k";  // missing: the host's shell
  processor = external::FindCommandProcessor(files, processes);
  EXPECT_EQ(processor.path, "/bin/sh");
  EXPECT_TRUE(processor.leading.empty());
  processes.variables.erase("COMSPEC");
  processes.variables.erase("SHELL");
  EXPECT_EQ(external::CommandProcessorLine(processes), "/bin/sh");
}

TEST_F(LauncherTest, RunsWithTheDoorsEnvironmentAndGivesTheResult) {
  // One result is queued: the first run takes it unchanged, although it is above 255, and the
  // second run gives 0.
  processes.results = {0x0109};
  EXPECT_EQ(external::RunCommandLine(door, "tool x"), 0x0109);
  ASSERT_EQ(processes.runs.size(), 1u);
  EXPECT_EQ(processes.runs[0].environment, processes.Environment());

  // A caller's own list replaces the door's environment; nothing is merged into it.
  const std::vector<std::string> own = {"PROMPT=$P$G"};
  EXPECT_EQ(RunCommandLine(door, "tool", external::ProgramPlace::kCallerLine, &own), 0);
  EXPECT_EQ(processes.runs[1].environment, own);
}

TEST_F(LauncherTest, MissingProgramIsReportedAndNothingRuns) {
  EXPECT_EQ(external::RunCommandLine(door, "nothing.exe /x"), external::kResultNotFound);
  EXPECT_EQ(external::RunCommandLine(door, "caller"), external::kResultNotFound);
  EXPECT_TRUE(processes.runs.empty());
  std::string log = LogText();
  EXPECT_NE(log.find("nothing.exe not found!"), std::string::npos);
  EXPECT_NE(log.find("caller not found!"), std::string::npos);
  EXPECT_NE(screen.RowText(1).find("nothing.exe not found!"), std::string::npos);
}

// A program that is found but cannot be started (no descriptors left, say)
// is reported with the reason, not passed over in silence.
TEST_F(LauncherTest, AStartThatFailsIsReported) {
  processes.refusal = "Too many open files";
  EXPECT_EQ(external::RunCommandLine(door, "tool x"), platform::kResultNotStarted + 5);
  // The log names the path that was found, not the words typed.
  EXPECT_NE(LogText().find("Cannot start " + bin + "/tool.exe: Too many open files"), std::string::npos) << LogText();
}

}  // namespace
