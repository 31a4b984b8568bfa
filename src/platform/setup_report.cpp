/*
 * Collects start problems for a caller to take, and sentences that Deliver writes to standard
 * error and, when that is no terminal, to syslog as well; each list is swapped out, so an entry is
 * handed over once.
 */
#include "platform/setup_report.h"

#include <syslog.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

void SetupReport::NoteStartProblem(std::string text, std::string advice) {
  startProblems_.push_back({std::move(text), std::move(advice)});
}

std::vector<SetupReport::Problem> SetupReport::TakeStartProblems() {
  std::vector<Problem> taken;
  taken.swap(startProblems_);
  return taken;
}

void SetupReport::Add(std::string sentence) { sentences_.push_back(std::move(sentence)); }

void SetupReport::Deliver() {
  std::vector<std::string> sentences;
  sentences.swap(sentences_);
  if (sentences.empty()) return;
  const bool terminal = isatty(STDERR_FILENO) == 1;
  if (!terminal) openlog("kalvor", LOG_PID, LOG_USER);
  for (const std::string& sentence : sentences) {
    std::fprintf(stderr, "kalvor: %s\n", sentence.c_str());
    // The fixed format keeps a percent sign in a sentence from being read as a conversion.
    if (!terminal) syslog(LOG_ERR, "%s", sentence.c_str());
  }
  std::fflush(stderr);
  if (!terminal) closelog();
}

}  // namespace platform
