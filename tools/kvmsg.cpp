// The sysop's tool for the message areas the door posts into: lists the
// messages of a JAM base, a *.MSG directory or a Maildir, and prints them.
#include <iostream>
#include <string>
#include <vector>

#include "console/formatters.h"
#include "message/bases/message_areas.h"
#include "platform/cp437.h"

namespace {

constexpr std::string_view kUsage =
    "usage: kvmsg list AREA            one line per message: number, date, from, to, subject\n"
    "       kvmsg print AREA [NUMBER]  the messages (or the one numbered) with their text\n"
    "       kvmsg --help\n"
    "AREA is written as in messageArea: JAM:<base without extension>, MSG:<directory>,\n"
    "MAILDIR:<directory>, or a path (a JAM base when <path>.jhr exists, else a *.MSG\n"
    "directory). Text is shown in UTF-8, control characters as ^X.\n";

// Control characters in caret form, as in the door's logs: a message's
// escape sequences never act on the sysop's terminal.
std::string Utf8(std::string_view cp437) { return Cp437TextToUtf8(LogText(cp437)); }

void PrintMessage(const StoredMessage& m) {
  std::cout << "Message " << m.number << "\n"
            << "From    : " << Utf8(m.sender) << "\n"
            << "To      : " << Utf8(m.recipient) << "\n"
            << "Subject : " << Utf8(m.subject) << "\n"
            << "Date    : " << Utf8(m.written) << "\n\n";
  for (std::string_view line : BodyLines(m.body)) std::cout << Utf8(line) << "\n";
  std::cout << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  const bool list = args.size() == 2 && args[0] == "list";
  const bool print = (args.size() == 2 || args.size() == 3) && args[0] == "print";
  if (!list && !print) {
    std::cerr << kUsage;
    return 2;
  }
  const AreaListing listing = ReadMessageArea(Files(), args[1]);
  if (!listing.error.empty()) std::cerr << "kvmsg: " << listing.error << "\n";
  if (listing.error.empty() || !listing.messages.empty()) {
    for (const StoredMessage& m : listing.messages) {
      if (list)
        std::cout << m.number << "\t" << Utf8(m.written) << "\t" << Utf8(m.sender) << "\t" << Utf8(m.recipient)
                  << "\t" << Utf8(m.subject) << "\n";
      else if (args.size() == 2 || args[2] == std::to_string(m.number))
        PrintMessage(m);
    }
  }
  return listing.error.empty() ? 0 : 1;
}
