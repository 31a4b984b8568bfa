/*
 * Tests sending and receiving files through an external protocol program, without running one. The
 * fake process runner records each program's arguments, and its onRun hook stands in for the
 * program by leaving files in the directory it is given. A transfer therefore goes from template
 * to recorded run, then for a receive to what ends up in the download directory and the log.
 */
#include "external/file_transfers.h"
#include "external/expand_template.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "records/chat_config.h"
#include "records/session_info.h"
#include "support/fake_host.h"

namespace {

class TransferTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    GoRemote();
    KeepLog();
    std::string bin = tempDir + "/bin";
    mkdir(bin.c_str(), 0755);
    // A real executable file on the fake PATH, so that the bare "proto" of the templates can be
    // looked up and shows as a full path in the arguments.
    protocol = bin + "/proto";
    std::ofstream(protocol) << "#!/bin/sh\n";
    chmod(protocol.c_str(), 0755);
    download = tempDir + "/download";
    mkdir(download.c_str(), 0755);
    processes.variables = {{"PATH", bin}};
    records::chatConfig.sendCommand = "proto -s %F";
    records::chatConfig.receiveCommand = "proto -r %f";
    records::chatConfig.receiveDir = download;
    // The directory is gone after the receive, so its path has to be noted during the run, while
    // the descriptor is open. Linux gives it as the target of the link in /proc/self/fd.
    processes.onRun = [this](const platform::ProgramRun& run) {
      runDirectory = run.directoryFd >= 0 ? std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(run.directoryFd)).string() : "";
      if (leave) leave(run.directoryFd);
    };
  }
  std::vector<std::string> Arguments(std::size_t run = 0) {
    // Gives an empty list when the run did not happen, so a test fails on its comparison instead
    // of indexing past the end.
    return run < processes.runs.size() ? processes.runs[run].arguments : std::vector<std::string>{};
  }
  // Types the answer once the door waits for it, and keeps the bottom row
  // as it was then.
  void Answer(const std::string& keys) {
    idle.onWait = [this, keys] {
      promptRow = screen.RowText(25);
      keyboard.Type(keys);
      // Unhooks itself so that the keys are typed once. This destroys the closure that is running,
      // so nothing after it may use the captured values.
      idle.onWait = nullptr;
    };
  }
  std::string promptRow;

  // Entries in the download directory, as names and what they are.
  std::map<std::string, std::string> DownloadEntries() {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(download)) {
      // The link test has to come first: is_directory follows links and would call a link to a
      // directory a directory.
      std::string kind = entry.is_symlink() ? "link" : entry.is_directory() ? "directory" : "file";
      entries[entry.path().filename().string()] = kind;
    }
    return entries;
  }
  std::string protocol, download, runDirectory;
  std::function<void(int)> leave;  // what the program leaves in its directory
};

TEST_F(TransferTest, TemplatesExpand) {
  struct Case {
    std::string commandTemplate, files, expected;
  };
  records::sessionInfo.comPortIndex = 0;
  records::sessionInfo.baudRate = 300;
  const std::string longTemplate = "dsz %F " + std::string(300, 'x');
  // %P is the port index plus one and %B the speed, in either case, so "%p%B" gives "1300". A
  // percent sign before anything else stays, and "%%" isn't shortened to one. The long template
  // expands to 306 characters and is cut to 255.
  const std::vector<Case> cases = {
      {"dsz port %P speed %b sz %F", "A.ZIP B.ZIP", "dsz port 1 speed 300 sz A.ZIP B.ZIP"},
      {"%F and %F", "X", "X and X"},
      {"%p%B%f", "%P%B", "1300%P%B"},  // what the list brings in stays
      {"100%% %x %", "X", "100%% %x %"},
      {"at the end %P", "", "at the end 1"},
      {"at the end %", "", "at the end %"},
      {longTemplate, "F", ("dsz F " + std::string(300, 'x')).substr(0, 255)},
  };
  for (const Case& c : cases) EXPECT_EQ(external::ExpandTemplate(c.commandTemplate, c.files), c.expected) << c.commandTemplate;
}

TEST_F(TransferTest, SendRunsTheProtocolWithTheTypedFiles) {
  // The quotes keep "b c.zip" together as one argument although it contains a blank.
  keyboard.Type("a.zip \"b c.zip\"\r");
  external::SendFiles(door);
  EXPECT_EQ(Arguments(), (std::vector<std::string>{protocol, "-s", "a.zip", "b c.zip"}));
  EXPECT_EQ(processes.runs[0].terminal, platform::ProgramRun::Terminal::kSocket);
  EXPECT_EQ(link.opens, 1);  // the line is set up again after the run
  EXPECT_NE(TakeSent().find("The SysOp is going to send you a file"), std::string::npos);
  EXPECT_EQ(screen.WindowBottom(), 23);
}

TEST_F(TransferTest, NothingRunsWithoutAnswerTemplateOrCaller) {
  struct Case {
    const char* what;
    std::string answer;
    bool remote;
    std::string sendCommand;
  };
  const Case cases[] = {
      {"empty answer", "\r", true, "proto %F"},
      {"empty template", "a.zip\r", true, ""},
      {"local session", "a.zip\r", false, "proto %F"},
  };
  for (const Case& c : cases) {
    records::sessionInfo.remote = c.remote;
    records::chatConfig.sendCommand = c.sendCommand;
    Answer(c.answer);
    external::SendFiles(door);
    EXPECT_TRUE(processes.runs.empty()) << c.what;
    // Searching backwards from position 0 can match only at the start, so this checks how the row
    // begins.
    EXPECT_EQ(promptRow.rfind("File(s) to send : ", 0), 0u) << c.what;
  }
}

// The receive runs in a private directory inside the download directory,
// its %F; the door itself stays where it is.
TEST_F(TransferTest, ReceiveRunsInAPrivateDirectoryOfTheDownloadDirectory) {
  external::ReceiveFiles(door, true);  // automatic: nothing is asked
  ASSERT_EQ(Arguments().size(), 3u);
  // What %f expanded to must be the same directory that the program was given as a descriptor.
  EXPECT_EQ(Arguments()[2], runDirectory);
  EXPECT_EQ(runDirectory.rfind(download + "/.", 0), 0u) << runDirectory;
  EXPECT_EQ(processes.runs[0].terminal, platform::ProgramRun::Terminal::kSocket);
  EXPECT_EQ(platform::CurrentDirectory(), tempDir);
  EXPECT_TRUE(DownloadEntries().empty());  // and gone after
  EXPECT_TRUE(keyboard.keys.empty());
  EXPECT_EQ(screen.WindowBottom(), 23);

  std::string other = tempDir + "/other";
  mkdir(other.c_str(), 0755);
  // A backspace for each character of the offered directory empties the field before the other
  // path is typed.
  Answer(std::string(download.size(), '\b') + other + "\r");  // the hot-key edits it
  external::ReceiveFiles(door, false);
  EXPECT_EQ(runDirectory.rfind(other + "/.", 0), 0u) << runDirectory;
  EXPECT_EQ(promptRow.rfind("Directory : " + download, 0), 0u);
}

// What the program leaves is moved in without following a link or
// replacing anything; the rest is removed and logged.
TEST_F(TransferTest, UploadsAreMovedInWithoutFollowingLinksOrReplacing) {
  // Both links planted below lead here: "dangling" to a file that doesn't exist and "linked" to
  // the directory itself. Following either one would create something here, so the directory must
  // still be empty at the end.
  const std::string outside = tempDir + "/outside";
  mkdir(outside.c_str(), 0755);
  std::ofstream(download + "/kept.txt") << "the sysop's";
  ASSERT_EQ(symlink((outside + "/planted").c_str(), (download + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), (download + "/linked").c_str()), 0);
  leave = [](int directory) {
    auto write = [](int in, const char* name, const char* text) {
      int fd = openat(in, name, O_WRONLY | O_CREAT | O_EXCL, 0644);
      ASSERT_GE(fd, 0) << name;
      // The leading :: reaches the system call; the plain name is the lambda being defined.
      ASSERT_EQ(::write(fd, text, strlen(text)), static_cast<ssize_t>(strlen(text)));
      close(fd);
    };
    write(directory, "new.bin", "upload");
    write(directory, "kept.txt", "the caller's");
    write(directory, "dangling", "through a dangling link");
    for (const char* name : {"linked", "sub"}) {  // a directory comes along whole
      mkdirat(directory, name, 0755);
      int inner = openat(directory, name, O_RDONLY | O_DIRECTORY);
      write(inner, "inner.txt", "inside");
      close(inner);
    }
    ASSERT_EQ(symlinkat("/etc/passwd", directory, "made-link"), 0);
    mkfifoat(directory, "fifo", 0600);
  };
  external::ReceiveFiles(door, true);
  // Names already taken keep their old entry, including the two links. The uploaded link and the
  // fifo are missing because neither is a file or a directory.
  EXPECT_EQ(DownloadEntries(), (std::map<std::string, std::string>{
      {"new.bin", "file"}, {"kept.txt", "file"}, {"dangling", "link"}, {"linked", "link"}, {"sub", "directory"}}));
  EXPECT_EQ(files.ReadFileBytes(download + "/kept.txt").value_or(""), "the sysop's");
  EXPECT_EQ(files.ReadFileBytes(download + "/new.bin").value_or(""), "upload");
  EXPECT_EQ(files.ReadFileBytes(download + "/sub/inner.txt").value_or(""), "inside");
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  const std::string log = LogText();
  for (const char* line : {"Upload not kept (the name is taken): kept.txt", "Upload not kept (the name is taken): dangling",
                           "Upload not kept (the name is taken): linked", "Upload not kept (not a file): made-link",
                           "Upload not kept (not a file): fifo"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(TransferTest, ADownloadDirectoryThatIsALinkIsRefused) {
  const std::string real = tempDir + "/real", link = tempDir + "/link";
  mkdir(real.c_str(), 0755);
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  // The trailing slash matters because the system then resolves the link and reports the directory
  // behind it, so a plain check for a link would miss it.
  for (const std::string& typed : {link, link + "/"}) {
    records::chatConfig.receiveDir = typed;
    external::ReceiveFiles(door, true);
    EXPECT_TRUE(processes.runs.empty());
    EXPECT_NE(LogText().find("Cannot receive into " + typed + ": a symbolic link"), std::string::npos) << LogText();
    EXPECT_TRUE(std::filesystem::is_empty(real));
  }
}

TEST_F(TransferTest, UnusableDownloadDirectorySkipsTheRun) {
  std::ofstream(tempDir + "/file") << "x";
  std::string locked = tempDir + "/locked";
  // Mode 0555 allows listing but not creating entries, so no private directory can be made inside.
  mkdir(locked.c_str(), 0555);
  for (const std::string& directory : {tempDir + "/missing", tempDir + "/file", locked}) {
    if (directory == locked && access(locked.c_str(), W_OK) == 0) continue;  // root writes anyway
    records::chatConfig.receiveDir = directory;
    external::ReceiveFiles(door, true);
    EXPECT_TRUE(processes.runs.empty()) << directory;
    EXPECT_NE(LogText().find("Cannot receive into " + directory), std::string::npos) << directory;
    EXPECT_EQ(platform::CurrentDirectory(), tempDir);
  }
}

}  // namespace
