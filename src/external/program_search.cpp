#include "external/program_search.h"

#include <algorithm>

#include "core/formatters.h"
#include "platform/files.h"

namespace external {

namespace {

constexpr std::size_t kMaxCommandLine = 255;
constexpr std::size_t kMaxName = 79;
constexpr std::size_t kMaxLeading = 128;

std::size_t NameStart(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) return slash + 1;
  return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

bool HasDirectoryPart(std::string_view name) { return NameStart(name) > 0; }

// The extension of the last part of the path, "." included.
std::string Extension(std::string_view path) {
  std::string_view name = path.substr(NameStart(path));
  std::size_t dot = name.find_last_of('.');
  return dot == std::string_view::npos ? "" : core::UpperText(name.substr(dot));
}

// The directories searched for a name: its own directory part, or every
// absolute directory of PATH. Neither the current directory nor any
// directory relative to it is searched, since the current directory may be
// a download directory that holds what a caller sent.
std::vector<std::string> SearchPlaces(std::string_view name, const platform::Processes& processes) {
  if (HasDirectoryPart(name)) return {""};
  std::vector<std::string> places;
  std::string path = processes.Variable("PATH").value_or("");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string directory = path.substr(start, end - start);
    if (!directory.empty() && directory.front() == '/') places.push_back(directory + "/");
    start = end + 1;
  }
  return places;
}

// A name the program may have; a plain one must be executable.
struct Candidate {
  std::string name;
  bool executable;
};

// What a name stands for: a command, which DOS finds with an extension, or
// an executable file itself (the command processor).
enum class Named { kCommand, kExecutable };

// The names a command's program may have, in the order DOS tries them: as
// given when it has an extension, else .EXE, .COM, plain, then .BAT.
// Spelled exactly, the extensions come in both letter cases.
std::vector<Candidate> Candidates(const std::string& name, Named named, bool exact) {
  if (named == Named::kExecutable) return {{name, true}};
  if (!Extension(name).empty()) return {{name, false}};
  std::vector<Candidate> candidates;
  auto add = [&](std::string_view extension) {
    candidates.push_back({name + std::string(extension), false});
    if (exact) candidates.push_back({name + core::LowerText(extension), false});
  };
  add(".EXE");
  add(".COM");
  candidates.push_back({name, true});
  add(".BAT");
  return candidates;
}

// The first candidate found in the places. Every candidate is looked up
// spelled exactly first, one look in each directory as execvp does; only a
// name that is in none of them that way costs reading the directories for
// it in any letter case.
std::optional<std::string> FindFirst(const platform::Files& files, const std::vector<std::string>& places,
                                     const std::string& name, Named named) {
  for (bool exact : {true, false}) {
    for (const Candidate& candidate : Candidates(name, named, exact)) {
      for (const std::string& place : places) {
        std::string path = files.HostPath(place + candidate.name);
        std::optional<std::string> found = exact ? std::optional<std::string>(path) : files.FindExisting(path);
        if (found && (candidate.executable ? platform::IsExecutableFile(*found) : platform::IsRegularFile(*found))) return found;
      }
    }
  }
  return std::nullopt;
}

void CutTo(std::string& text, std::size_t size) {
  if (text.size() > size) text.resize(size);
}

}  // namespace

std::vector<std::string> SplitParameters(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

CommandProcessor FindCommandProcessor(const platform::Files& files, const platform::Processes& processes) {
  std::string value = processes.Variable("COMSPEC").value_or("");
  if (value.empty()) value = processes.Variable("SHELL").value_or("");
  value.erase(0, value.find_first_not_of(" \t"));
  // The separators of a DOS command line, less the two path separators.
  std::size_t cut = value.find_first_of(";,=+\"[]|<> \t");
  CommandProcessor processor;
  std::string path = value.substr(0, cut);
  if (cut != std::string::npos) {
    std::string leading = value.substr(cut);
    leading.erase(0, leading.find_first_not_of(" \t"));
    CutTo(leading, kMaxLeading);
    processor.leading = SplitParameters(leading);
  }
  if (!path.empty()) {
    std::vector<std::string> places = SearchPlaces(path, processes);
    if (std::optional<std::string> found = FindFirst(files, places, path, Named::kExecutable)) {
      processor.path = *found;
      return processor;
    }
  }
  processor.leading.clear();
  if (platform::IsExecutableFile("/bin/sh")) processor.path = "/bin/sh";
  return processor;
}

std::string CommandProcessorLine(const platform::Processes& processes) {
  std::string value = processes.Variable("COMSPEC").value_or("");
  if (value.empty()) value = processes.Variable("SHELL").value_or("");
  return value.empty() ? "/bin/sh" : value;
}

PreparedRun PrepareCommandLine(const platform::Files& files, std::string_view commandLine, const platform::Processes& processes) {
  commandLine = commandLine.substr(0, kMaxCommandLine);
  std::size_t blank = commandLine.find(' ');
  std::string name(commandLine.substr(0, blank));
  std::string parameters(blank == std::string_view::npos ? "" : commandLine.substr(blank + 1));
  CutTo(name, kMaxName);

  std::optional<std::string> found = FindFirst(files, SearchPlaces(name, processes), name, Named::kCommand);
  PreparedRun prepared;
  if (!found) {
    prepared.result = kResultNotFound;
    prepared.missing = name;
    return prepared;
  }

  platform::ProgramRun run;
  run.environment = processes.Environment();
  if (Extension(*found) == ".BAT") {
    CommandProcessor processor = FindCommandProcessor(files, processes);
    if (processor.path.empty()) {
      prepared.result = kResultNoProcessor;
      return prepared;
    }
    run.path = processor.path;
    run.arguments = {processor.path};
    run.arguments.insert(run.arguments.end(), processor.leading.begin(), processor.leading.end());
    std::string script = *found + " " + parameters;
    CutTo(script, kMaxCommandLine);
    run.arguments.push_back("-c");
    run.arguments.push_back(script);
  } else {
    run.path = *found;
    run.arguments = {*found};
    for (std::string& word : SplitParameters(parameters)) run.arguments.push_back(std::move(word));
  }
  prepared.run = std::move(run);
  return prepared;
}

}  // namespace external
