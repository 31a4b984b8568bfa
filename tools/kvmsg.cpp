// The sysop's tool for the message areas the door posts into: lists the
// messages of a JAM base, a *.MSG directory or a Maildir, and prints them.
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/formatters.h"
#include "lib/tool_options.h"
#include "message/bases/message_areas.h"
#include "core/cp437.h"

namespace {

constexpr std::string_view kUsage =
    "usage: kvmsg list AREA            one line per message: number, date, from, to, subject\n"
    "       kvmsg print AREA [NUMBER]  the messages (or the one numbered) with their text\n"
    "       kvmsg --help | --version\n"
    "AREA is written as in messageArea: JAM:<base without extension>, MSG:<directory>,\n"
    "MAILDIR:<directory>, or a path (a JAM base when <path>.jhr exists, else a *.MSG\n"
    "directory). Text is shown in UTF-8, control characters as ^X.\n";

// Control characters in caret form, as in the door's logs: a message's
// escape sequences never act on the sysop's terminal.
std::string Utf8(std::string_view cp437) { return core::Cp437TextToUtf8(core::LogText(cp437)); }

// Every text field goes through Utf8, so the stored CP437 and its control characters do not reach
// the terminal raw.
void PrintMessage(const message::bases::StoredMessage& m) {
  std::cout << "Message " << m.number << "\n"
            << "From    : " << Utf8(m.sender) << "\n"
            << "To      : " << Utf8(m.recipient) << "\n"
            << "Subject : " << Utf8(m.subject) << "\n"
            << "Date    : " << Utf8(m.written) << "\n\n";
  // The body is cut into lines first and each line is converted by itself, so the line ends
  // printed here are the tool's own.
  for (std::string_view line : message::bases::BodyLines(m.body)) std::cout << Utf8(line) << "\n";
  std::cout << "\n";
}

// A message number as the listing shows it: decimal digits, no sign.
std::optional<uint32_t> MessageNumber(std::string_view text) {
  // Nine digits at most make an overflow check needless: 999999999 fits in 32 bits, while ten
  // digits could pass 4294967295.
  if (text.empty() || text.size() > 9) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // For "42" the value goes 0, 4, 42. Leading zeros are harmless, so "007" is 7.
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  const tools::ToolArguments read = tools::ReadToolArguments("kvmsg", kUsage, argc, argv);
  if (read.exitCode) return *read.exitCode;
  const std::vector<std::string>& args = read.words;
  // Only print can have a third word, so the number parsed below never belongs to a list command.
  const bool list = args.size() == 2 && args[0] == "list";
  const bool print = (args.size() == 2 || args.size() == 3) && args[0] == "print";
  if (!list && !print) return tools::UsageError(kUsage);
  // Stays empty for list and for print without a number; the tests below rely on that to mean no
  // particular message.
  std::optional<uint32_t> wanted;
  if (args.size() == 3) {
    wanted = MessageNumber(args[2]);
    if (!wanted) {
      std::cerr << "kvmsg: " << args[2] << " is no message number\n";
      return tools::UsageError(kUsage);
    }
  }
  const message::bases::AreaListing listing = message::bases::ReadMessageArea(platform::Files(), args[1]);
  // An error does not end the run: messages that were read in spite of it are still shown below.
  if (!listing.error.empty()) std::cerr << "kvmsg: " << listing.error << "\n";
  bool found = false;
  if (listing.error.empty() || !listing.messages.empty()) {
    for (const message::bases::StoredMessage& m : listing.messages) {
      if (list)
        std::cout << m.number << "\t" << Utf8(m.written) << "\t" << Utf8(m.sender) << "\t" << Utf8(m.recipient)
                  << "\t" << Utf8(m.subject) << "\n";
      else if (!wanted || *wanted == m.number)
        PrintMessage(m);
      // The loop does not stop at a match, so if several messages bear the wanted number, each of
      // them is printed.
      found = found || (wanted && *wanted == m.number);
    }
  }
  // After a read error the wanted message may simply not have been read, so its absence is
  // reported only when the area was read without one.
  if (wanted && !found && listing.error.empty()) {
    std::cerr << "kvmsg: " << args[1] << " has no message " << *wanted << "\n";
    return 1;
  }
  // A partly read area still exits with 1, even though its messages were printed. An area without
  // messages and without an error exits with 0.
  return listing.error.empty() ? 0 : 1;
}
