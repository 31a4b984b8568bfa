/*
 * Runs argument lists from tables through ParseHostOptions and compares the fields, the remaining
 * switches or the start of the error text. The loops assert success or failure before they touch
 * the options or the error. The last fixture builds a small directory tree, points the working
 * directory and PATH of the whole test process at it, and puts both back afterwards, because
 * ProgramPath depends on them.
 */
#include "platform/options.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/startup.h"

namespace {

// Each row lists what the parsed options must hold, with "" or 0 for an option not given. A
// repeated option keeps its last value: --link=stdio followed by --link=fd:4,telnet yields
// fd:4,telnet. A drive letter comes back in upper case, so c:/srv/bbs is stored under 'C'.
TEST(OptionsTest, ReadsTheHostOptionsAndLeavesSwitchesAlone) {
  struct Case {
    std::vector<std::string> arguments;
    std::string link, console, speaker;
    int columns, rows;
    std::vector<std::pair<char, std::string>> drives;
    bool help, version;
  };
  const std::vector<Case> cases = {
      {{}, "", "", "", 0, 0, {}, false, false},
      {{"/N2", "/Y", "/MR", "/Dx.def", "/LANGgerman", "-x", "plain"}, "", "", "", 0, 0, {}, false, false},
      {{"/Y", "--link=listen:127.0.0.1:0", "--console=socket:/tmp/c.sock", "--speaker=log:tones.log"},
       "listen:127.0.0.1:0", "socket:/tmp/c.sock", "log:tones.log", 0, 0, {}, false, false},
      {{"--link=stdio", "--link=fd:4,telnet"}, "fd:4,telnet", "", "", 0, 0, {}, false, false},
      {{"--console=tty", "--speaker=vt"}, "", "tty", "vt", 0, 0, {}, false, false},
      {{"--console=none", "--speaker=bell", "--speaker=none"}, "", "none", "none", 0, 0, {}, false, false},
      {{"--screen=132x43"}, "", "", "", 132, 43, {}, false, false},
      {{"--screen=80x25"}, "", "", "", 80, 25, {}, false, false},
      {{"--drive=c:/srv/bbs", "--drive=D:relative/dir"}, "", "", "", 0, 0,
       {{'C', "/srv/bbs"}, {'D', "relative/dir"}}, false, false},
      {{"/N1", "--help"}, "", "", "", 0, 0, {}, true, false},
      {{"--version"}, "", "", "", 0, 0, {}, false, true},
  };
  for (const Case& c : cases) {
    std::string shown = c.arguments.empty() ? "(none)" : c.arguments.back();
    core::Result<platform::HostOptions> parsed = platform::ParseHostOptions(c.arguments);
    ASSERT_TRUE(parsed) << shown << ": " << parsed.error();
    const platform::HostOptions& options = *parsed;
    EXPECT_EQ(options.link, c.link) << shown;
    EXPECT_EQ(options.console, c.console) << shown;
    EXPECT_EQ(options.speaker, c.speaker) << shown;
    EXPECT_EQ(options.screenColumns, c.columns) << shown;
    EXPECT_EQ(options.screenRows, c.rows) << shown;
    EXPECT_EQ(options.drives, c.drives) << shown;
    EXPECT_EQ(options.help, c.help) << shown;
    EXPECT_EQ(options.version, c.version) << shown;
  }
}

// The screen sizes sit just outside the limits: 80x25 is accepted above, while 79 columns, 24
// rows, 256 columns and 256 rows fail. --s=none fails because the short form fits both --speaker
// and --screen, and --help=yes fails for having a value.
TEST(OptionsTest, RejectsBadOptions) {
  for (const char* bad :
       {"--link", "--link=", "--link=modem", "--link=tcp:4000", "--console=", "--console=x11",
        "--console=socket:", "--speaker=loud", "--speaker=log:", "--screen=80", "--screen=79x25",
        "--screen=80x24", "--screen=256x25", "--screen=80x256", "--screen=axb", "--screen=x",
        "--drive=C", "--drive=C:", "--drive=1:/x", "--drive=CC:/x", "--colour=on", "--helpme", "--help=yes",
        "--s=none", "--stall=-1", "--stall=86401"}) {
    core::Result<platform::HostOptions> parsed = platform::ParseHostOptions({"/Y", bad});
    ASSERT_FALSE(parsed) << bad;
    EXPECT_NE(parsed.error(), "") << bad;
  }
}

// getopt_long's reading: the switches stay in their order, a value may be
// the next argument, a unique beginning names an option, and "--" ends the
// options.
TEST(OptionsTest, SwitchesKeepTheirOrderAmongTheOptions) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> switches;
    std::string link, speaker;
  };
  // In the first row none is taken as the value of --speaker and does not appear among the
  // switches. -x is dropped, yet a lone - and a plain word are kept. After -- the text
  // --link=stdio is a switch and leaves link empty, and the -- itself is not stored.
  const std::vector<Case> cases = {
      {{"/N2", "--link=stdio", "/Y", "/MR", "--speaker", "none", "/N3"}, {"/N2", "/Y", "/MR", "/N3"}, "stdio", "none"},
      {{"--li=fd:3,telnet", "--spea=bell"}, {}, "fd:3,telnet", "bell"},
      {{"-x", "/Y", "-", "plain"}, {"/Y", "-", "plain"}, "", ""},
      {{"/N1", "--", "--link=stdio", "/Y"}, {"/N1", "--link=stdio", "/Y"}, "", ""},
  };
  for (const Case& c : cases) {
    core::Result<platform::HostOptions> parsed = platform::ParseHostOptions(c.arguments);
    ASSERT_TRUE(parsed) << c.arguments[0] << ": " << parsed.error();
    const platform::HostOptions& options = *parsed;
    EXPECT_EQ(options.switches, c.switches) << c.arguments[0];
    EXPECT_EQ(options.link, c.link) << c.arguments[0];
    EXPECT_EQ(options.speaker, c.speaker) << c.arguments[0];
  }
}

// The start of the error text.
TEST(OptionsTest, ErrorsNameTheOption) {
  // In the first row the argument after --link is its value even though it looks like a switch, so
  // the error concerns the link '/Y' and not a lacking value.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"/Y", "--link", "/Y"}, "bad option --link=/Y: unknown link '/Y'"},
      {{"/Y", "--frobnicate"}, "unknown option --frobnicate"},
      {{"--s=none"}, "unknown option --s=none"},
      {{"/Y", "--link"}, "option --link needs a value"},
      {{"--version=2"}, "option --version takes no value"},
      {{"--screen=79x25"}, "bad option --screen=79x25"},
  };
  for (const auto& [arguments, expected] : cases) {
    core::Result<platform::HostOptions> parsed = platform::ParseHostOptions(arguments);
    ASSERT_FALSE(parsed) << expected;
    // Only as many characters as expected holds are compared, so the parser may add a reason after
    // "bad option --screen=79x25".
    EXPECT_EQ(parsed.error().substr(0, expected.size()), expected);
  }
}

TEST(OptionsTest, UsageNamesEverySwitchAndOption) {
  std::string usage = platform::HostUsage();
  for (const char* word : {"/N", "/Y", "/M", "/MR", "/D", "/LANG", "--link=", "--console=",
                           "--speaker=", "--screen=", "--drive=", "--help", "--version"})
    EXPECT_NE(usage.find(word), std::string::npos) << word;
}

// ProgramPath against a scratch directory with a program and a symlink to it.
class ProgramPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters, so the pattern must be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/kalvor-path-XXXXXX";
    dir_ = mkdtemp(pattern);
    old_ = std::filesystem::current_path();
    std::filesystem::create_directories(dir_ + "/opt/bin");
    std::filesystem::create_directories(dir_ + "/node1");
    std::ofstream(dir_ + "/opt/bin/door") << "#!/bin/sh\n";
    // A file made by ofstream has no execute bit. door gets it here, and plain stays without it so
    // that the search can be seen to pass over it.
    chmod((dir_ + "/opt/bin/door").c_str(), 0755);
    std::ofstream(dir_ + "/opt/bin/plain") << "not a program\n";
    std::filesystem::create_symlink(dir_ + "/opt/bin/door", dir_ + "/node1/door");
    std::filesystem::current_path(dir_ + "/node1");
    const char* path = getenv("PATH");
    oldPath_ = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    // The process leaves the tree before remove_all deletes it; otherwise later tests would run in
    // a working directory that no longer exists.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_, oldPath_;
  std::filesystem::path old_;
};

TEST_F(ProgramPathTest, KeepsSymlinksAndSearchesPath) {
  // Three entries are searched in order: a directory that does not exist, the empty one between
  // the colons, then opt/bin. The last two both hold a door, and the earlier one wins.
  setenv("PATH", ("/nonexistent::" + dir_ + "/opt/bin").c_str(), 1);
  struct Case {
    std::string argument0;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {dir_ + "/opt/bin/door", dir_ + "/opt/bin/door"},
      {"./door", dir_ + "/node1/door"},              // the symlink's own directory
      {"../opt/bin/door", dir_ + "/node1/../opt/bin/door"},
      {"door", dir_ + "/node1/door"},                // the empty PATH entry is "."
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ProgramPath(c.argument0), c.expected) << c.argument0;

  setenv("PATH", (dir_ + "/opt/bin").c_str(), 1);
  EXPECT_EQ(platform::ProgramPath("door"), dir_ + "/opt/bin/door");
  // Not executable, or not there: the running program itself.
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(platform::ProgramPath("plain"), self);
  EXPECT_EQ(platform::ProgramPath("missing"), self);
}

}  // namespace
