/*
 * Builds the path of the node's marker file from the records, tries to take it, and ends the
 * program with code 0 when the marker is already held elsewhere. The home directory and the node
 * must be in the records before the call.
 */
#include "session/node_claim.h"

#include <string>

#include "console/log/activity_log.h"
#include "console/output/door_console.h"
#include "core/formatters.h"
#include "platform/files.h"
#include "platform/held_marker.h"
#include "platform/host.h"
#include "records/caller_info.h"
#include "records/session_info.h"

namespace session {

void ClaimNode(console::DoorConsole& door, platform::HeldMarker& held) {
  const std::string node = core::NumberText(records::callerInfo.node);
  const std::string path = door.host.files->ResolvePath(records::sessionInfo.homeDir.str() + "KALVOR" + node + ".RUN");
  // A directory the door cannot write into leaves the node unclaimed; the
  // logs say what is wrong there.
  if (held.Take(path) != platform::HeldMarker::Claim::kHeld) {
    // The release runs at program end through a reference, so the marker object must live until
    // then.
    if (held.Holding()) (void)door.host.end->Add([&held] { held.Release(); });
    return;
  }
  ReportSetupError(door, "Node " + node + " is in use",
                   "another door runs on node " + node + " (it holds " + path +
                       "); this one ends. Give each of the BBS's nodes its own number (/N or the drop file)");
  EndProgram(door.host, 0);
}

}  // namespace session
