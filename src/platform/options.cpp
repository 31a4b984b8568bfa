/*
 * Reads the program's command line into HostOptions, with getopt_long doing the scan.
 * ParseHostOptions gives each recognised long option to TakeOption, which picks the parser or
 * check for its value, and collects the remaining words as switches in their order. The first bad
 * option ends the scan with an error text. ReadHostOptions wraps this for a program start: it
 * prints errors, help or version and sets the exit code. The scan's state lives in getopt's
 * globals, so two scans must not run at once.
 */
#include "platform/options.h"

#include <getopt.h>

#include <cstdio>
#include <string_view>

#include "platform/line/link_where.h"
#include "platform/speaker/speaker_choice.h"
#include "core/text_screen.h"

namespace platform {

namespace {

// Decimal digits only, no sign or space. Three digits at most keep the sum from overflowing: "132"
// goes 1, 13, 132. A failure can leave value partly filled, so callers read it only after true.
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
  // Splits at the first x, so "80x25x3" leaves "25x3" for the rows, which ParseSize refuses. The
  // options change only after both numbers have passed the limits, so a refused value leaves the
  // old size in place.
  std::size_t x = text.find('x');
  int columns = 0, rows = 0;
  if (x == std::string_view::npos || !ParseSize(text.substr(0, x), columns) ||
      !ParseSize(text.substr(x + 1), rows))
    return false;
  if (columns < 80 || rows < 25 || columns > core::TextScreen::kMaxColumns || rows > core::TextScreen::kMaxRows)
    return false;
  options.screenColumns = columns;
  options.screenRows = rows;
  return true;
}

// A letter of either case, a colon and at least one more character: "c:/dos" is stored as C with
// "/dos", while "c:" alone is refused. Entries are appended without a look at earlier ones, so a
// letter given twice is in the list twice, in the order given.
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
  // Five digits are enough for 86400 and at most 99999, so the sum cannot overflow before the
  // range check below.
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

// getopt_long returns these codes from the same int as its own answers 1, '?' and ':'. Starting at
// 256 keeps them apart and lets the scan tell a long option in optopt from a short option's
// letter.
enum OptionCode : int {
  kFirstCode = 256,  // above every short option's letter
  kLink = kFirstCode, kConsole, kSpeaker, kScreen, kDoor32, kPageCommand, kDrive, kStall, kHelp, kVersion,
};

// getopt_long reads the table up to the entry of nulls, which must stay last. A new option needs a
// code above, a row here, a case in TakeOption and its lines in HostUsage.
const option kOptions[] = {
    {"link", required_argument, nullptr, kLink},
    {"console", required_argument, nullptr, kConsole},
    {"speaker", required_argument, nullptr, kSpeaker},
    {"screen", required_argument, nullptr, kScreen},
    {"door32", required_argument, nullptr, kDoor32},
    {"page-command", required_argument, nullptr, kPageCommand},
    {"drive", required_argument, nullptr, kDrive},
    {"stall", required_argument, nullptr, kStall},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The long name of an option code, or null.
const char* OptionName(int code) {
  for (const option& o : kOptions)
    if (o.name && o.val == code) return o.name;
  return nullptr;
}

// False when the value does not fit the option; detail may say why.
bool TakeOption(int code, std::string_view value, HostOptions& options, std::string& detail) {
  // Some cases store the value before checking it. That does no harm because ParseHostOptions
  // gives up its whole options object on false.
  switch (code) {
    case kLink:
      options.link = std::string(value);
      if (const core::Result<LinkWhere> where = ParseLinkWhere(value); !where) {
        detail = where.error();
        return false;
      }
      return true;
    case kConsole:
      options.console = std::string(value);
      return OneOf(value, {"tty", "none"}, {"socket:", "station:"});
    case kSpeaker:
      options.speaker = std::string(value);
      return IsSpeakerName(value);
    case kScreen: return ParseScreen(value, options);
    case kDoor32:
      options.door32 = std::string(value);
      return !value.empty();
    case kPageCommand:
      options.pageCommand = std::string(value);
      return !value.empty();
    case kDrive: return ParseDrive(value, options);
    case kStall: return ParseSeconds(value, options.stallSeconds);
    case kHelp: options.help = true; return true;
    case kVersion: options.version = true; return true;
  }
  return false;
}

}  // namespace

core::Result<HostOptions> ParseHostOptions(const std::vector<std::string>& arguments) {
  HostOptions options;
  // getopt takes the first word for the program's name and starts after it, so one is put in front
  // of the arguments.
  std::vector<std::string> words{"kalvor"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not grow or change from here until the
  // scan is over.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  opterr = 0;  // the errors are reported by the caller
  optind = 0;  // a fresh scan, also for a second call
  int index = 0;
  // The leading "-" keeps the order: a word that is no option comes back as
  // 1, so the switches are neither moved nor refused.
  for (int c; (c = getopt_long(argc, argv.data(), "-:", kOptions, &index)) != -1;) {
    if (c == 1) {
      options.switches.emplace_back(optarg);
      continue;
    }
    // An unknown short option such as -x comes back with its letter in optopt. It is passed over:
    // neither an error nor a switch.
    if (c == '?' && optopt > 0 && optopt < kFirstCode) continue;
    if (c == '?' || c == ':') {
      // optind already stands behind the word that failed, so the word is one back. optopt tells
      // the cases apart: it holds the option's code for a missing value or for one too many, as in
      // --help=1, and 0 for an unknown long name, where OptionName gives null.
      const std::string word = argv[optind - 1];
      const char* name = OptionName(optopt);
      return core::Fail(c == ':' ? "option --" + std::string(name) + " needs a value"
                        : name   ? "option --" + std::string(name) + " takes no value"
                                 : "unknown option " + word);
    }
    // optarg is null for --help and --version, and a string_view must not be made from a null
    // pointer.
    const std::string_view value = optarg ? optarg : "";
    std::string detail;
    if (!TakeOption(c, value, options, detail))
      return core::Fail("bad option --" + std::string(kOptions[index].name) + "=" + std::string(value) +
                        (detail.empty() ? "" : ": " + detail));
  }
  // What follows "--" is no option.
  for (int i = optind; i < argc; ++i) options.switches.emplace_back(argv[i]);
  return options;
}

// Parsing is complete before help or version is looked at, so "--help --screen=1x1" is an error
// with exit code 2. Help wins when both are given. With neither, exitCode stays as HostOptionsRead
// sets it up, and the caller goes on with the options.
HostOptionsRead ReadHostOptions(const std::vector<std::string>& arguments) {
  HostOptionsRead read;
  core::Result<HostOptions> parsed = ParseHostOptions(arguments);
  if (!parsed) {
    std::fprintf(stderr, "kalvor: %s\n%s", parsed.error().c_str(), HostUsage().c_str());
    read.exitCode = 2;
    return read;
  }
  // Moves the options out of parsed, which must not be read after this.
  read.options = std::move(parsed).value();
  if (read.options.help) {
    std::fputs(HostUsage().c_str(), stdout);
    read.exitCode = 0;
  } else if (read.options.version) {
    std::puts("kalvor " KALVOR_VERSION);
    read.exitCode = 0;
  }
  return read;
}

// One string for both uses: ReadHostOptions sends it to stderr after an error and to stdout for
// --help. It ends with its own newline because fputs adds none. Nothing ties it to kOptions or to
// the defaults it names, so a change there has to be made here by hand.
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

}  // namespace platform
