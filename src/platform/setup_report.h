#pragma once
// Set-up errors the sysop must see, though the door's screen is gone by the
// time anyone looks: each sentence goes to standard error once the console
// has given the terminal back, and to syslog when standard error is no
// terminal (a door started by a BBS or a service).
#include <string>
#include <vector>

namespace platform {

class SetupReport {
 public:
  // A problem the host met while it started, for the session to report:
  // what is wrong, and what it means and what to do.
  struct Problem {
    std::string text;
    std::string advice;
  };
  void NoteStartProblem(std::string text, std::string advice);
  [[nodiscard]] std::vector<Problem> TakeStartProblems();

  // A sentence for the end of the run.
  void Add(std::string sentence);
  // Writes what was added, once; the console has left the terminal.
  void Deliver();

 private:
  std::vector<Problem> startProblems_;
  std::vector<std::string> sentences_;
};

}  // namespace platform
