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
  core::Result<Line> OpenLine() override { return Line{STDIN_FILENO, STDOUT_FILENO}; }
};

}  // namespace

std::unique_ptr<Link> MakeStdioLink(bool telnet) { return std::make_unique<StdioLink>(telnet); }

}  // namespace platform
