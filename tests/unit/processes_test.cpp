// Real programs through the POSIX back end and the relay between a
// program's pseudo-terminal and a link over a socket pair.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/link_backends.h"
#include "platform/processes/processes_posix.h"
#include "platform/program_relay.h"

namespace {

// Looks every 10 ms, at most 500 times, so it gives up after about 5 seconds; poll without
// descriptors serves as the sleep. Giving up fails the test and returns 0xFFFF.
uint16_t WaitForEnd(platform::RunningProgram& program) {
  for (int i = 0; i < 500; ++i) {
    if (std::optional<uint16_t> result = program.Ended()) return *result;
    poll(nullptr, 0, 10);
  }
  ADD_FAILURE() << "the program did not end";
  return 0xFFFF;
}

platform::ProgramRun Shell(const std::string& script) {
  platform::ProgramRun run;
  run.path = "/bin/sh";
  run.arguments = {"sh", "-c", script};
  run.environment = {"PATH=/usr/bin:/bin"};
  return run;
}

// Stops once atLeast bytes are in, on end of file or an error, or after 2 seconds without data.
// The result can be shorter or longer than asked: a single read takes whatever is there, up to 64
// KB.
std::string ReadAll(int fd, std::size_t atLeast) {
  std::string got;
  char buffer[65536];
  pollfd p{fd, POLLIN, 0};
  while (got.size() < atLeast && poll(&p, 1, 2000) > 0) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

class ProcessesTest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::Processes> processes = platform::MakePosixProcesses(-1, nullptr);
  std::string dir = [] {
    char pattern[] = "/tmp/kalvor-proc-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  void TearDown() override { std::filesystem::remove_all(dir); }
};

// A plain exit gives the status cut to 8 bits, so 300 becomes 44. 0x01 in the high byte marks a
// signal, with its number below: 9 for KILL, 15 (0x0F) for TERM. 0x03 marks a program that never
// started: 2 for a missing file, 5 for one without the execute bit, 0x0B for one the system cannot
// load.
TEST_F(ProcessesTest, ResultWords) {
  std::ofstream(dir + "/text") << "no program";
  std::ofstream(dir + "/garbage") << "\x7f\x01\x02\x03garbage";
  chmod((dir + "/garbage").c_str(), 0755);
  struct Case {
    platform::ProgramRun run;
    uint16_t expected;
  };
  platform::ProgramRun missing = Shell(""), text = Shell(""), garbage = Shell("");
  missing.path = dir + "/missing";
  text.path = dir + "/text";
  garbage.path = dir + "/garbage";
  const Case cases[] = {
      {Shell("exit 0"), 0},
      {Shell("exit 3"), 3},
      {Shell("exit 300"), 300 & 0xFF},
      {Shell("kill -9 $$"), 0x0109},
      {Shell("kill -TERM $$"), 0x010F},
      {missing, 0x0302},
      {text, 0x0305},
      {garbage, 0x030B},
  };
  for (const Case& c : cases) {
    platform::StartResult started = processes->Start(c.run);
    uint16_t result = started.program ? WaitForEnd(*started.program) : started.failure;
    EXPECT_EQ(result, c.expected) << c.run.path << " " << c.run.arguments.back();
  }
  platform::ProgramRun missingAgain = missing;
  EXPECT_EQ(processes->Start(missingAgain).reason, "No such file or directory");
  platform::ProgramRun local = Shell("exit 0");
  local.terminal = platform::ProgramRun::Terminal::kLocal;  // no local terminal here
  EXPECT_EQ(processes->Start(local).failure, 0x0305);
}

// The first three fields of the stat file are the process number, the name in brackets and the
// state. A file that is not there fails the read and counts as gone, as does a zombie (Z). A name
// with a blank would shift the fields; sleep has none.
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, name, state;
  return !(stat >> pidText >> name >> state) || state == "Z";
}

TEST_F(ProcessesTest, HangUpTakesTheWholeGroup) {
  // A program that ignores the hang-up, with a child of its own.
  platform::StartResult started = processes->Start(Shell("trap '' HUP; sleep 30 & echo $! >&2; wait"));
  ASSERT_TRUE(started.program);
  std::string line = ReadAll(started.program->ErrorFd(), 2);
  pid_t grandchild = std::stoi(line);
  EXPECT_FALSE(started.program->Ended());
  started.program->HangUp();
  // The shell ignores the hang-up signal, so 0x0109 shows that HangUp went on to KILL, and that
  // the result is ready as soon as it returns.
  EXPECT_EQ(started.program->Ended(), 0x0109);
  for (int i = 0; i < 100 && !Gone(grandchild); ++i) poll(nullptr, 0, 10);
  EXPECT_TRUE(Gone(grandchild));
}

TEST_F(ProcessesTest, WhatAProgramLeavesInItsGroupGoesWithIt) {
  // The child outlives the terminal's hang-up at its parent's end.
  platform::StartResult started = processes->Start(Shell("trap '' HUP; sleep 30 & echo $! >&2"));
  ASSERT_TRUE(started.program);
  pid_t left = std::stoi(ReadAll(started.program->ErrorFd(), 2));
  // Without a wait the shell ends at once with 0. Its child inherits the ignored hang-up and lives
  // on, until destroying the program object ends the whole group.
  EXPECT_EQ(WaitForEnd(*started.program), 0);
  EXPECT_FALSE(Gone(left));
  started.program.reset();
  for (int i = 0; i < 100 && !Gone(left); ++i) poll(nullptr, 0, 10);
  EXPECT_TRUE(Gone(left));
}

TEST_F(ProcessesTest, EndingTheProgramObjectHangsItUp) {
  platform::StartResult started = processes->Start(Shell("sleep 30"));
  ASSERT_TRUE(started.program);
  started.program.reset();
  // Reaped: no zombie child is left.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

// The door's link on one end of a socket pair, the caller on the other.
class RelayTest : public ProcessesTest {
 protected:
  void Open(bool telnet, const std::string& charset = ",cp437") {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    link = platform::MakeLink("fd:" + std::to_string(fds[0]) + (telnet ? ",telnet" : ",raw") + charset).value();
    ASSERT_TRUE(link && link->Open());
    if (telnet) {
      ReadAll(fds[1], 15);  // the offer; binary accepted both ways
      // The answer is IAC DO BINARY and IAC WILL BINARY. It contains NUL bytes, so its length is
      // written out. The loop after it gives the link time to take the answer in before a program
      // starts.
      const char accept[] = "\xff\xfd\x00\xff\xfb\x00";
      ASSERT_EQ(write(fds[1], accept, 6), 6);
      while (!link->ByteWaiting() && link->Carrier() && ++polls < 10) poll(nullptr, 0, 5);
    }
  }
  void TearDown() override {
    link.reset();
    if (fds[1] >= 0) close(fds[1]);
    ProcessesTest::TearDown();
  }
  platform::RelayOutcome Relay(const std::string& script, platform::ProgramRun::Terminal line = platform::ProgramRun::Terminal::kPseudo) {
    platform::ProgramRun run = Shell(script);
    run.terminal = line;
    platform::StartResult started = processes->Start(run);
    EXPECT_TRUE(started.program);
    if (!started.program) return {};
    platform::LinkPeer peer(*link);
    return RelayProgram(*started.program, peer, hooks);
  }
  int fds[2] = {-1, -1};
  int polls = 0;
  std::unique_ptr<platform::Link> link;
  platform::RelayHooks hooks;
};

TEST_F(RelayTest, TelnetEscapingBothWaysAndStandardErrorApart) {
  Open(true);
  std::string errors;
  hooks.errorOutput = [&](std::string_view text) { errors += text; };
  // The telnet line doubles 0xFF, so these 10 bytes reach the program as 9, and binary mode leaves
  // the NUL after the carriage return in place. The literal is split so that b is not read as part
  // of the hexadecimal escape, and the length is given because of the NUL.
  const std::string fromCaller("a\xff\xff" "b\r\0c\r\n\x18", 10);
  ASSERT_EQ(write(fds[1], fromCaller.data(), fromCaller.size()), 10);
  platform::RelayOutcome outcome = Relay("echo progress >&2; head -c 9 | od -An -tx1 | tr -d ' \\n'; printf '\\377\\r\\n'");
  EXPECT_FALSE(outcome.peerGone);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(ReadAll(fds[1], 22), std::string("61ff620d00630d0a18") + "\xff\xff\r\n");
  EXPECT_EQ(errors, "progress\n");
}

// head ends by count, without an end of file. The 256 values include Ctrl-C, Ctrl-D and XON/XOFF,
// which a terminal in its usual mode would act on instead of passing through.
TEST_F(RelayTest, RawLinkPassesEveryByte) {
  // A UTF-8 caller's line too: a program's bytes are not text.
  for (platform::ProgramRun::Terminal line : {platform::ProgramRun::Terminal::kPseudo, platform::ProgramRun::Terminal::kSocket}) {
    for (const char* charset : {",cp437", ",utf8"}) {
      Open(false, charset);
      std::string all;
      for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
      ASSERT_EQ(write(fds[1], all.data(), all.size()), 256);
      platform::RelayOutcome outcome = Relay("head -c 256", line);
      EXPECT_EQ(outcome.result, 0) << charset;
      EXPECT_EQ(ReadAll(fds[1], 256), all) << charset;
      link.reset();
      close(fds[1]);
      fds[1] = -1;
    }
  }
}

// A protocol program's standard input and output are a socket, its
// progress goes to the sysop apart; no program runs with its privileges cut
// (a setuid helper still works) or a system-call filter.
TEST_F(RelayTest, AProtocolProgramGetsASocketAndEveryProgramItsPrivileges) {
  struct Case {
    platform::ProgramRun::Terminal line;
    const char* expected;
  };
  const Case cases[] = {
      {platform::ProgramRun::Terminal::kSocket, "socket socket 0 0"},
      {platform::ProgramRun::Terminal::kPseudo, "terminal terminal 0 0"},
  };
  for (const Case& c : cases) {
    Open(true);
    std::string errors;
    hooks.errorOutput = [&](std::string_view text) { errors += text; };
    // sed reads its own status file, and a child inherits both settings, so the zeros hold for the
    // program that started it as well. -S tests for a socket and -t for a terminal.
    platform::RelayOutcome outcome = Relay(
        "echo progress >&2; "
        "for fd in 0 1; do "
        "  if [ -S /dev/fd/$fd ]; then printf 'socket '; elif [ -t $fd ]; then printf 'terminal '; fi; "
        "done; "
        "printf '%s %s' $(sed -n 's/^NoNewPrivs:[[:space:]]*//p' /proc/self/status) "
        "$(sed -n 's/^Seccomp:[[:space:]]*//p' /proc/self/status)",
        c.line);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(ReadAll(fds[1], std::string(c.expected).size()), c.expected);
    EXPECT_EQ(errors, "progress\n");
    link.reset();
    close(fds[1]);
    fds[1] = -1;
  }
}

// A protocol program's last bytes, written just before it flushes its
// line and ends at once, as a Zmodem sender's closing "OO".
TEST_F(RelayTest, LastBytesBeforeAFlushAndTheEndArrive) {
  // A loss here would depend on timing, so a single round would prove little.
  for (int run = 0; run < 60; ++run) {
    Open(false);
    // syswrite goes past Perl's buffer. On a terminal the flush could discard the two bytes before
    // the relay has read them; on a socket the two tc calls fail and leave the data alone.
    platform::RelayOutcome outcome = Relay(
        "exec perl -MPOSIX -e 'syswrite STDOUT, \"OO\"; tcdrain(0); tcflush(0, TCIOFLUSH)'",
        platform::ProgramRun::Terminal::kSocket);
    EXPECT_EQ(outcome.result, 0);
    // The link closes before the caller reads, so the bytes must already be on their way; data in
    // a socket can still be read after the sender has closed.
    link.reset();
    ASSERT_EQ(ReadAll(fds[1], 2), "OO") << "run " << run;
    close(fds[1]);
    fds[1] = -1;
  }
}

// Nothing reads fds[1], so output piles up until the relay stops taking more from the program,
// which has 50,000,000 bytes to give. Closing the caller's end at the tenth tick must then end the
// relay with peerGone set and leave no child process behind.
TEST_F(RelayTest, CallerThatStopsReadingThrottlesTheProgramAndCanHangUp) {
  for (platform::ProgramRun::Terminal line : {platform::ProgramRun::Terminal::kPseudo, platform::ProgramRun::Terminal::kSocket}) {
    Open(true);
    int ticks = 0;
    std::size_t mostPending = 0;
    hooks.tick = [&] {
      mostPending = std::max(mostPending, link->PendingOutput());
      if (++ticks == 10) {
        close(fds[1]);  // the caller goes while the door still holds output
        fds[1] = -1;
      }
    };
    platform::RelayOutcome outcome = Relay("head -c 50000000 /dev/zero | tr '\\0' '\\377'", line);
    EXPECT_TRUE(outcome.peerGone);
    EXPECT_GE(ticks, 10);
    EXPECT_LE(mostPending, platform::kRelayBound * 2);  // doubled 0xFF bytes at most
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    link.reset();
  }
}

}  // namespace
