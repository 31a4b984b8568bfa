#include "platform/options.h"

#include <string_view>

#include "platform/link_where.h"
#include "platform/text_screen.h"

namespace {

bool ParseSize(std::string_view text, int& value) {
  if (text.empty() || text.size() > 3) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// COLSxROWS, at least the 80x25 the door's screens are made for.
bool ParseScreen(std::string_view text, HostOptions& options) {
  std::size_t x = text.find('x');
  int columns = 0, rows = 0;
  if (x == std::string_view::npos || !ParseSize(text.substr(0, x), columns) ||
      !ParseSize(text.substr(x + 1), rows))
    return false;
  if (columns < 80 || rows < 25 || columns > TextScreen::kMaxColumns || rows > TextScreen::kMaxRows)
    return false;
  options.screenColumns = columns;
  options.screenRows = rows;
  return true;
}

bool ParseDrive(std::string_view text, HostOptions& options) {
  if (text.size() < 3 || text[1] != ':') return false;
  char letter = text[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return false;
  options.drives.emplace_back(letter, std::string(text.substr(2)));
  return true;
}

// Whole seconds, up to a day.
bool ParseSeconds(std::string_view text, unsigned& seconds) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 86400) return false;
  seconds = value;
  return true;
}

// One of the words, or one of the prefixes with something after it.
bool OneOf(std::string_view value, std::initializer_list<std::string_view> words,
           std::initializer_list<std::string_view> withPath) {
  for (std::string_view w : words)
    if (value == w) return true;
  for (std::string_view prefix : withPath)
    if (value.size() > prefix.size() && value.substr(0, prefix.size()) == prefix) return true;
  return false;
}

}  // namespace

bool ParseHostOptions(const std::vector<std::string>& arguments, HostOptions& options,
                      std::string& error) {
  for (const std::string& argument : arguments) {
    std::string_view a = argument;
    if (a.substr(0, 2) != "--") continue;
    if (a == "--help") {
      options.help = true;
      continue;
    }
    if (a == "--version") {
      options.version = true;
      continue;
    }
    std::size_t equals = a.find('=');
    std::string_view name = a.substr(0, equals);
    std::string_view value = equals == std::string_view::npos ? "" : a.substr(equals + 1);
    bool ok = equals != std::string_view::npos;
    if (name == "--link") {
      if (ok && !ParseLinkWhere(value, error)) {
        error = "bad option " + argument + ": " + error;
        return false;
      }
      options.link = std::string(value);
    } else if (name == "--console") {
      ok = ok && OneOf(value, {"tty", "none"}, {"socket:", "station:"});
      options.console = std::string(value);
    } else if (name == "--speaker") {
      ok = ok && OneOf(value, {"vt", "bell", "none", "alsa"}, {"log:", "wav:", "alsa:"});
      options.speaker = std::string(value);
    } else if (name == "--screen") {
      ok = ok && ParseScreen(value, options);
    } else if (name == "--door32") {
      ok = ok && !value.empty();
      options.door32 = std::string(value);
    } else if (name == "--page-command") {
      ok = ok && !value.empty();
      options.pageCommand = std::string(value);
    } else if (name == "--drive") {
      ok = ok && ParseDrive(value, options);
    } else if (name == "--stall") {
      ok = ok && ParseSeconds(value, options.stallSeconds);
    } else {
      error = "unknown option " + argument + " (see --help)";
      return false;
    }
    if (!ok) {
      error = "bad option " + argument + " (see --help)";
      return false;
    }
  }
  return true;
}

std::string HostUsage() {
  return "Usage: kalvor [switches] [options]\n"
         "\n"
         "Switches:\n"
         "  /N<n>          node number (wins over the drop file's)\n"
         "  /Y             page the sysop (without it the chat starts at once)\n"
         "  /M<n>, /MR     chat screen set n, or a random one\n"
         "  /D<path>       the drop file (read in the DORINFO layout)\n"
         "  /LANG<name>    language file <name>.KVL in the program directory\n"
         "\n"
         "Options:\n"
         "  --link=WHERE   the caller's line: stdio, fd:N, listen:[HOST:]PORT,\n"
         "                 tcp:HOST:PORT or serial:DEVICE, then ,telnet or ,raw\n"
         "                 and ,utf8 or ,cp437 (a telnet caller is asked by default)\n"
         "                 (default in a remote session: serial:/dev/ttyS<port-1>;\n"
         "                 listen: and tcp: speak telnet, fd: and stdio are raw)\n"
         "  --console=tty|socket:PATH|station:DIR|none\n"
         "                 the sysop's console (default tty when there is a terminal\n"
         "                 that is not the caller's line); station:DIR is the socket\n"
         "                 DIR/node<N>.sock for kvstation\n"
         "  --speaker=vt|bell|alsa[:DEVICE]|wav:FILE|log:FILE|none\n"
         "                 page tunes: the Linux console speaker, the terminal bell,\n"
         "                 a sound card, a WAV file of the tones,\n"
         "                 a log of tone changes, or silence\n"
         "  --screen=COLSxROWS\n"
         "                 local screen size (default the terminal's, at least 80x25)\n"
         "  --door32=PATH  the drop file, read in the DOOR32.SYS layout\n"
         "  --page-command=COMMAND\n"
         "                 run when a page starts ringing, the caller's name, the\n"
         "                 reason, the node and the minutes left in KALVOR_CALLER,\n"
         "                 KALVOR_REASON, KALVOR_NODE, KALVOR_MINUTES_LEFT\n"
         "  --drive=X:DIR  maps DOS drive X: in configured paths (repeatable)\n"
         "  --stall=SECONDS\n"
         "                 a caller's line that takes no output this long counts as\n"
         "                 a lost carrier (default 120, 0 for never)\n"
         "  --help         this text\n"
         "  --version      the version\n";
}
