/*
 * Builds the parts a door runs on from its options, wires them into one Host, and takes them down
 * again in Close. StartHost finds one terminal that is not the caller's line and passes it from
 * the console step on to the speaker, screen and process steps, so the console choice decides what
 * these see. A failure of the descriptor check, clock, link or console ends the start with a
 * report and null, while a failed speaker is replaced by a silent one. ProgramPath stands apart
 * and works out the path the program was started by.
 */
#include "platform/startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/time/clock_real.h"
#include "platform/processes/descriptor_limit.h"
#include "platform/local_console/console_tty.h"
#include "platform/local_console/console_socket.h"
#include "platform/local_console/console_none.h"
#include "platform/speaker/speaker_choice.h"
#include "platform/speaker/speaker_none.h"
#include "platform/speaker/speaker_vt.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/time/idle_poll.h"
#include "platform/link_backends.h"
#include "platform/line/link_where.h"
#include "platform/options.h"
#include "platform/processes/processes_posix.h"
#include "platform/signals.h"

namespace platform {

namespace {

// A terminal for the console, the descriptors it reads and writes.
struct Terminal {
  int in = -1;
  int out = -1;
};

// Identifies a terminal by its device number, so that two descriptors open on the same terminal
// node compare equal. A negative or closed descriptor, a file or a pipe gives nullopt.
std::optional<dev_t> TerminalDevice(int fd) {
  struct stat info {};
  if (fd < 0 || !isatty(fd) || fstat(fd, &info) != 0) return std::nullopt;
  return info.st_rdev;
}

// The terminals that are the caller's line, as far as they can be named
// before it opens.
std::vector<dev_t> LinkTerminals(const std::string& where) {
  const core::Result<LinkWhere> w = ParseLinkWhere(where);
  if (!w) return {};
  std::vector<std::optional<dev_t>> found;
  struct stat info {};
  if (w->kind == LinkWhere::Kind::kStdio) {
    found = {TerminalDevice(STDIN_FILENO), TerminalDevice(STDOUT_FILENO)};
  } else if (w->kind == LinkWhere::Kind::kFd) {
    found = {TerminalDevice(w->fd)};
  } else if (w->kind == LinkWhere::Kind::kSerial && stat(w->device.c_str(), &info) == 0 &&
             S_ISCHR(info.st_mode)) {
    // The serial device is only looked up by name here, not opened, so the line is left untouched.
    found = {info.st_rdev};
  }
  std::vector<dev_t> devices;
  for (const auto& device : found)
    if (device) devices.push_back(*device);
  return devices;
}

// Standard input when it is a terminal that is not the line, else
// /dev/tty on the same condition.
std::optional<Terminal> ConsoleTerminal(const std::vector<dev_t>& line) {
  // An empty device is never usable, so a redirected standard input falls through to /dev/tty.
  auto usable = [&](std::optional<dev_t> device) {
    return device && std::find(line.begin(), line.end(), *device) == line.end();
  };
  std::optional<dev_t> input = TerminalDevice(STDIN_FILENO);
  if (usable(input)) {
    // With standard output sent elsewhere, as in "door > log", the screen is written through
    // descriptor 0, so that it reaches the terminal and not the file.
    bool sameOutput = TerminalDevice(STDOUT_FILENO) == input;
    return Terminal{STDIN_FILENO, sameOutput ? STDOUT_FILENO : STDIN_FILENO};
  }
  // Fails when the process has no controlling terminal; O_NOCTTY keeps the open from acquiring
  // one.
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  if (usable(TerminalDevice(fd))) return Terminal{fd, fd};
  close(fd);
  return std::nullopt;
}

// Clears `terminal` for each choice but tty, so this has to run before the speaker, the screen and
// the processes are made from it.
MadeConsole MakeConsole(const HostOptions& options, std::optional<Terminal>& terminal) {
  std::string choice = options.console;
  if (choice.empty()) choice = terminal ? "tty" : "none";
  if (choice == "tty") {
    if (!terminal) return core::Fail("--console=tty: no terminal that is not the caller's line");
    return MakeTtyConsole(terminal->in, terminal->out);
  }
  terminal.reset();  // the screen size is the default's then
  if (choice == "none") return MakeNoConsole();
  if (choice.starts_with("station:")) return MakeStationConsole(choice.substr(8));
  // Precondition: what is left here is a socket: choice, as its first 7 characters are cut off
  // without a test.
  return MakeSocketConsole(choice.substr(std::string("socket:").size()));
}

int LocalTerminalForSound(const std::optional<Terminal>& terminal) {
  if (terminal) return terminal->out;
  return open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

// Without an option, the speaker follows the terminal: vt on a virtual console, bell on another
// terminal, none without one. The lambda holds references to this call's arguments, so it is for
// use during MakeNamedSpeaker only.
MadeSpeaker MakeSpeaker(const HostOptions& options, const std::optional<Terminal>& terminal, const DoorTime& time) {
  std::string choice = options.speaker;
  if (choice.empty()) {
    if (terminal) choice = IsVirtualConsole(terminal->out) ? "vt" : "bell";
    else choice = "none";
  }
  return MakeNamedSpeaker(choice, [&] { return LocalTerminalForSound(terminal); }, time);
}

void MakeScreen(HostParts& parts, const HostOptions& options, const std::optional<Terminal>& terminal) {
  int columns = options.screenColumns, rows = options.screenRows;
  // Zero columns mean that no size was given, and the rows option is then ignored as well. A
  // terminal of 70 by 24 gives a screen of 80 by 25, since both values are lifted to the minimum.
  if (columns == 0) {
    columns = 80;
    rows = 25;
    if (terminal && TerminalSize(terminal->out, columns, rows)) {
      columns = std::clamp(columns, 80, core::TextScreen::kMaxColumns);
      rows = std::clamp(rows, 25, core::TextScreen::kMaxRows);
    }
  }
  parts.screen = std::make_unique<core::TextScreen>(columns, rows);
}

// Nothing is on the terminal yet (no console entered its screen), and a
// door without a terminal tells syslog too.
std::unique_ptr<HostParts> Fail(const std::string& error) {
  SetupReport report;
  report.Add(error);
  report.Deliver();
  return nullptr;
}

}  // namespace

// The order matters: output is flushed while the link still exists, and the console is restored
// before the report is delivered, so the report does not land on the door's own screen.
void HostParts::Close() {
  FlushOutput(host);
  if (host.speaker) host.speaker->Off();
  if (host.console) host.console->Restore();
  setup.Deliver();
  // Drops the borrowed pointers before the objects they point to are destroyed below.
  host = Host{};
  processes.reset();
  idle.reset();
  speaker.reset();
  link.reset();
  console.reset();
  screen.reset();
  clock.reset();
}

std::unique_ptr<HostParts> StartHost(const HostOptions& options, std::function<std::string()> defaultLine) {
  std::string error;
  // Before anything is opened: a start-up with too few descriptors ends
  // here, and nothing half-opened spins on a failing accept.
  if (std::optional<std::string> shortage = EnsureDescriptors()) {
    SetupReport report;
    report.Add(*shortage);
    report.Deliver();
    return nullptr;
  }
  InstallSignalHandlers();

  const core::Result<DoorTime> time = DoorTimeFromEnvironment();
  if (!time) return Fail(time.error());
  // On the heap so that its address holds after the return: the restore callback set at the end
  // refers to it, and so must not run once the HostParts is gone.
  auto made = std::make_unique<HostParts>();
  HostParts& parts = *made;
  for (const auto& [letter, directory] : options.drives) parts.files.MapDrive(letter, directory);
  parts.clock = MakeRealClock(*time);
  if (options.link.empty()) {
    parts.link = MakeDefaultLink(std::move(defaultLine));
  } else {
    core::Result<std::unique_ptr<Link>> link = MakeLink(options.link);
    if (!link) return Fail(link.error());
    parts.link = std::move(link).value();
  }
  parts.link->SetStallLimit(options.stallSeconds);

  std::optional<Terminal> terminal = ConsoleTerminal(LinkTerminals(options.link));
  MadeConsole console = MakeConsole(options, terminal);
  if (!console) return Fail(console.error());
  parts.console = std::move(console).value();
  // Without its sound the door still serves the caller; the session
  // reports why the page will be silent.
  if (MadeSpeaker speaker = MakeSpeaker(options, terminal, *time)) {
    parts.speaker = std::move(speaker).value();
  } else {
    parts.setup.NoteStartProblem(speaker.error(), "pages ring silently; give --speaker a sound this machine has"
                                                  " (bell, none, or alsa:DEVICE with a device that `aplay -L` lists)");
    parts.speaker = MakeNoSpeaker();
  }
  MakeScreen(parts, options, terminal);
  // The host is still empty at this point; its pointers are filled in below.
  parts.idle = MakePollIdle(*time, parts.host);
  parts.processes = MakePosixProcesses(terminal ? terminal->in : -1, &parts.end);
  parts.link->SetServices(parts.idle.get(), &parts.end);

  // These are plain pointers to objects that HostParts owns, valid until Close resets them.
  Host& host = parts.host;
  host.clock = parts.clock.get();
  host.screen = parts.screen.get();
  host.console = parts.console.get();
  host.link = parts.link.get();
  host.speaker = parts.speaker.get();
  host.idle = parts.idle.get();
  host.processes = parts.processes.get();
  host.files = &parts.files;
  host.end = &parts.end;
  host.setup = &parts.setup;
  // Every way out of the process passes here.
  parts.end.SetRestore([&parts] { parts.Close(); });
  return made;
}

// Takes a name with a slash as a path from the current directory, looks a bare name up in PATH as
// a shell does, and otherwise asks /proc for the running file. That last way gives the target with
// symlinks resolved; if it fails too, argument0 is returned unchanged.
std::string ProgramPath(const std::string& argument0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Made absolute by hand, keeping every symlink: a link to the program in
  // a node directory makes that directory the program's.
  auto absolute = [&](const fs::path& p) -> std::optional<fs::path> {
    fs::path full = p.is_absolute() ? p : fs::current_path(ec) / p;
    if (ec) return std::nullopt;
    fs::path out;
    // "./door" started in /srv/node becomes /srv/node/door; a ".." part is kept, since dropping it
    // by hand could go wrong across a symlink.
    for (const fs::path& part : full)
      if (part != ".") out /= part;
    return out;
  };
  std::optional<fs::path> found;
  if (argument0.find('/') != std::string::npos) {
    found = absolute(argument0);
  } else if (const char* path = std::getenv("PATH")) {
    std::string_view rest = path;
    while (!found) {
      std::size_t colon = rest.find(':');
      std::string directory(rest.substr(0, colon));
      // An empty PATH entry means the current directory: "/bin::/opt" tries /bin, then ".", then
      // /opt.
      fs::path candidate = fs::path(directory.empty() ? "." : directory) / argument0;
      struct stat info {};
      // Directories can carry the execute permission too, hence the test for a regular file.
      if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          access(candidate.c_str(), X_OK) == 0)
        found = absolute(candidate);
      // Without a colon the entry just tried was the last one, and there is nothing left to cut
      // off.
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  if (found) return found->string();
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? argument0 : self.string();
}

}  // namespace platform
