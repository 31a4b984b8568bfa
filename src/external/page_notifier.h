#pragma once
// The sysop's page notification: a command (--page-command) started when a
// page begins to ring, with the caller's data in its environment, so a sysop
// away from the console hears of it (a desktop notice, a mail, a phone push).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/processes.h"

namespace external {

struct PageNotice {
  std::string_view caller;  // code page 437, as the door holds them
  std::string_view reason;
  std::string_view bbs;
  unsigned node = 0;
  unsigned minutesLeft = 0;
  std::string_view stationUrl;  // the station's web page with its token; empty from the door
};

// The variables added to the door's environment, texts in UTF-8:
// KALVOR_CALLER, KALVOR_REASON, KALVOR_NODE, KALVOR_MINUTES_LEFT, KALVOR_BBS,
// and KALVOR_STATION_URL when the notice has one.
[[nodiscard]] std::vector<std::string> NoticeVariables(const PageNotice& notice);

class PageNotifier {
 public:
  // The command line as the sysop wrote it: the program (searched in PATH)
  // and its parameters; empty: no notification.
  explicit PageNotifier(std::string commandLine) : commandLine_(std::move(commandLine)) {}

  // Starts the command and returns at once; nothing waits for it. A
  // command that is missing or fails gives the line for the log, else
  // nothing. The caller's texts reach it only through the environment,
  // never through a command line or a shell. The door and the sysop's
  // station notify alike.
  [[nodiscard]] std::string PageRinging(platform::Processes& processes, const platform::Files& files, const PageNotice& notice);

 private:
  std::string commandLine_;
  // Ended programs are collected at the next notice; one still running when
  // the door ends is hung up then.
  std::vector<std::unique_ptr<platform::RunningProgram>> running_;
};

}  // namespace external
