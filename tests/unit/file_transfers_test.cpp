#include "external/file_transfers.h"
#include "external/expand_template.h"

#include <sys/stat.h>

#include <fstream>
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
    protocol = bin + "/proto";
    std::ofstream(protocol) << "#!/bin/sh\n";
    chmod(protocol.c_str(), 0755);
    download = tempDir + "/download";
    mkdir(download.c_str(), 0755);
    processes.variables = {{"PATH", bin}};
    chatConfig.sendCommand = "proto -s %F";
    chatConfig.receiveCommand = "proto -r %f";
    chatConfig.receiveDir = download;
    processes.onRun = [this](const ProgramRun&) { runDirectory = CurrentDirectory().value_or(""); };
  }
  std::vector<std::string> Arguments(std::size_t run = 0) {
    return run < processes.runs.size() ? processes.runs[run].arguments : std::vector<std::string>{};
  }
  // Types the answer once the door waits for it, and keeps the bottom row
  // as it was then.
  void Answer(const std::string& keys) {
    idle.onWait = [this, keys] {
      promptRow = screen.RowText(25);
      keyboard.Type(keys);
      idle.onWait = nullptr;
    };
  }
  std::string promptRow;

  std::string protocol, download, runDirectory;
};

TEST_F(TransferTest, TemplatesExpand) {
  struct Case {
    std::string commandTemplate, files, expected;
  };
  sessionInfo.comPortIndex = 0;
  sessionInfo.baudRate = 300;
  const std::string longTemplate = "dsz %F " + std::string(300, 'x');
  const std::vector<Case> cases = {
      {"dsz port %P speed %b sz %F", "A.ZIP B.ZIP", "dsz port 1 speed 300 sz A.ZIP B.ZIP"},
      {"%F and %F", "X", "X and X"},
      {"%p%B%f", "%P%B", "1300%P%B"},  // what the list brings in stays
      {"100%% %x %", "X", "100%% %x %"},
      {"at the end %P", "", "at the end 1"},
      {"at the end %", "", "at the end %"},
      {longTemplate, "F", ("dsz F " + std::string(300, 'x')).substr(0, 255)},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandTemplate(c.commandTemplate, c.files), c.expected) << c.commandTemplate;
}

TEST_F(TransferTest, SendRunsTheProtocolWithTheTypedFiles) {
  keyboard.Type("a.zip \"b c.zip\"\r");
  SendFiles(door);
  EXPECT_EQ(Arguments(), (std::vector<std::string>{protocol, "-s", "a.zip", "b c.zip"}));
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
    sessionInfo.remote = c.remote;
    chatConfig.sendCommand = c.sendCommand;
    Answer(c.answer);
    SendFiles(door);
    EXPECT_TRUE(processes.runs.empty()) << c.what;
    EXPECT_EQ(promptRow.rfind("File(s) to send : ", 0), 0u) << c.what;
  }
}

TEST_F(TransferTest, ReceiveRunsInTheDownloadDirectoryAndComesBack) {
  ReceiveFiles(door, true);  // automatic: nothing is asked
  EXPECT_EQ(Arguments(), (std::vector<std::string>{protocol, "-r", download}));
  EXPECT_EQ(runDirectory, download);
  EXPECT_EQ(CurrentDirectory(), tempDir);
  EXPECT_TRUE(keyboard.keys.empty());
  EXPECT_EQ(screen.WindowBottom(), 23);

  std::string other = tempDir + "/other";
  mkdir(other.c_str(), 0755);
  Answer(std::string(download.size(), '\b') + other + "\r");  // the hot-key edits it
  ReceiveFiles(door, false);
  EXPECT_EQ(Arguments(1), (std::vector<std::string>{protocol, "-r", other}));
  EXPECT_EQ(runDirectory, other);
  EXPECT_EQ(promptRow.rfind("Directory : " + download, 0), 0u);
}

TEST_F(TransferTest, UnusableDownloadDirectorySkipsTheRun) {
  std::ofstream(tempDir + "/file") << "x";
  std::string locked = tempDir + "/locked";
  mkdir(locked.c_str(), 0555);
  for (const std::string& directory : {tempDir + "/missing", tempDir + "/file", locked}) {
    if (directory == locked && access(locked.c_str(), W_OK) == 0) continue;  // root writes anyway
    chatConfig.receiveDir = directory;
    ReceiveFiles(door, true);
    EXPECT_TRUE(processes.runs.empty()) << directory;
    EXPECT_NE(LogText().find("Cannot receive into " + directory), std::string::npos) << directory;
    EXPECT_EQ(CurrentDirectory(), tempDir);
  }
}

}  // namespace
