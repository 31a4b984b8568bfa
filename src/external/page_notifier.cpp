/*
 * Starts the page command with the notice's data in its environment and holds on to the started
 * programs. Each page first drops the programs that have ended, then prepares the command, swaps
 * in the notice's variables and starts it without waiting. Failures come back as text for the log;
 * an empty result means started or no command set.
 */
#include "external/page_notifier.h"

#include <algorithm>

#include "external/program_search.h"
#include "core/cp437.h"

namespace external {

namespace {

// An environment value is one line: control characters are left out.
std::string Utf8Text(std::string_view cp437) { return Cp437TextToUtf8(cp437, core::Cp437Controls::kDropped); }

}  // namespace

std::vector<std::string> NoticeVariables(const PageNotice& notice) {
  std::vector<std::string> variables = {
      "KALVOR_CALLER=" + Utf8Text(notice.caller), "KALVOR_REASON=" + Utf8Text(notice.reason),
      "KALVOR_NODE=" + std::to_string(notice.node), "KALVOR_MINUTES_LEFT=" + std::to_string(notice.minutesLeft),
      "KALVOR_BBS=" + Utf8Text(notice.bbs)};
  if (!notice.stationUrl.empty()) variables.push_back("KALVOR_STATION_URL=" + std::string(notice.stationUrl));
  return variables;
}

std::string PageNotifier::PageRinging(platform::Processes& processes, const platform::Files& files, const PageNotice& notice) {
  if (commandLine_.empty()) return {};
  std::erase_if(running_, [](const std::unique_ptr<platform::RunningProgram>& program) { return program->Ended().has_value(); });
  PreparedRun prepared = PrepareCommandLine(files, commandLine_, processes);
  // Names the missing program if the search gave one, else the whole command line.
  if (!prepared.run) return "Page command not started: " + (prepared.missing.empty() ? commandLine_ : prepared.missing);
  platform::ProgramRun& run = *prepared.run;
  std::vector<std::string> variables = NoticeVariables(notice);
  // The door's own variables of these names give way.
  std::erase_if(run.environment, [&](const std::string& entry) {
    return std::any_of(variables.begin(), variables.end(), [&](const std::string& v) {
      // Compares up to and including the first '=', so KALVOR_NODE=2 displaces KALVOR_NODE=1 but
      // not KALVOR_NODES=1.
      return entry.compare(0, v.find('=') + 1, v, 0, v.find('=') + 1) == 0;
    });
  });
  run.environment.insert(run.environment.end(), variables.begin(), variables.end());
  run.terminal = platform::ProgramRun::Terminal::kPseudo;
  platform::StartResult started = processes.Start(run);
  if (!started.program) return "Page command not started: " + commandLine_;
  // The list takes ownership, so the handle outlives this call until a later page finds the
  // program ended.
  running_.push_back(std::move(started.program));
  return {};
}

}  // namespace external
