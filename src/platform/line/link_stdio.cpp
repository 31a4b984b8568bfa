#include "platform/line/link_stdio.h"

#include <unistd.h>

#include "platform/line/link_fd.h"

namespace platform {

namespace {

// The caller on the door's standard input and output, as a BBS that speaks
// to the caller itself hands it over.
class StdioLink : public FdLink {
 public:
  using FdLink::FdLink;

 protected:
  bool OpenLine(Line& line, std::string&) override {
    line.in = STDIN_FILENO;
    line.out = STDOUT_FILENO;
    return true;
  }
};

}  // namespace

std::unique_ptr<Link> MakeStdioLink(bool telnet) { return std::make_unique<StdioLink>(telnet); }

}  // namespace platform
