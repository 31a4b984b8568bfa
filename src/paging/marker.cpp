#include "paging/marker.h"

#include <string>

#include "platform/files.h"
#include "platform/program_end.h"
#include "records/session_info.h"

namespace paging {

// The marker is also deleted when the door ends some other way while it is
// owned (a lost carrier, the sysop's hang-up); one that a killed door left
// is no longer held and is taken over.
MarkerClaim ClaimMarker(PageMarker& marker, const platform::Files& files, platform::ProgramEnd& end) {
  const std::string path = files.ResolvePath(records::sessionInfo.homeDir.str() + "KALVOR.USE");
  MarkerClaim claim = MarkerClaim::failed;
  switch (marker.held.Take(path)) {
    case platform::HeldMarker::Claim::kMade: claim = MarkerClaim::created; break;
    case platform::HeldMarker::Claim::kTakenOver: claim = MarkerClaim::takenOver; break;
    case platform::HeldMarker::Claim::kHeld: return MarkerClaim::otherNodePaging;
    case platform::HeldMarker::Claim::kFailed: return MarkerClaim::failed;
  }
  marker.end = &end;
  marker.cleanup = end.Add([&marker] { marker.held.Release(); });
  return claim;
}

void ReleaseMarker(PageMarker& marker) {
  if (!marker.held.Holding()) return;
  marker.held.Release();
  marker.end->Forget(marker.cleanup);
}

}  // namespace paging
