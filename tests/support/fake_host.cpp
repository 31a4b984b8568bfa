/*
 * Gives each test a door with fresh records and its own temporary directory, and puts the old
 * directory back afterwards. A fixture that overrides SetUp or TearDown has to call these, since
 * relative names such as DOOR.LOG rely on the changed directory.
 */
#include "support/fake_host.h"

#include <stdlib.h>

#include <filesystem>

#include "console/text/console_start.h"
#include "platform/files.h"
#include "records/chat_config.h"
#include "records/session_info.h"
#include "session/hot_keys.h"

void DoorTest::SetUp() {
  StartFakeDoor();
  console::InstallConsoleHooks(door);
  session::InstallHotKeys(door);
  door.status.statusRefreshDue = false;

  char pattern[] = "/tmp/kalvor-test-XXXXXX";
  // mkdtemp writes the final name into its argument, so the pattern must be a writable array.
  tempDir = mkdtemp(pattern);
  oldDir = std::filesystem::current_path().string();
  std::filesystem::current_path(tempDir);
  // File names are appended directly to homeDir, so it needs the closing slash.
  records::sessionInfo.homeDir = tempDir + "/";
}

void DoorTest::TearDown() {
  // Leaves the temporary directory before it is removed; the error code keeps a failed removal
  // from throwing.
  std::filesystem::current_path(oldDir);
  std::error_code ec;
  std::filesystem::remove_all(tempDir, ec);
}

void DoorTest::GoRemote() {
  records::sessionInfo.baudRate = 38400;
  records::sessionInfo.remote = true;
}

std::string DoorTest::ScreenRow(int row) const {
  std::string text = screen.RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string DoorTest::TakeSent() {
  std::string s = link.sent;
  link.sent.clear();
  return s;
}

void DoorTest::KeepLog() {
  records::chatConfig.logPath = "DOOR.LOG";
  records::chatConfig.logStyle = 4;
}

std::string DoorTest::LogText() { return files.ReadFileBytes("DOOR.LOG").value_or(""); }
