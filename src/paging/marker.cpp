#include "paging/marker.h"

#include <string>

#include "platform/files.h"
#include "platform/program_end.h"
#include "records/session_info.h"

namespace {
// The path of the marker this page created; empty while it owns none.
std::string ownedMarker;
}  // namespace

// O_CREAT|O_EXCL decides between two nodes that start a page at the same
// moment. The marker is also deleted when the door ends some other way while
// it is owned (a lost carrier, the sysop's hang-up): a marker left behind
// would keep every later page on every node silent.
MarkerClaim ClaimMarker() {
  const std::string path = sessionInfo.homeDir.str() + "KALVOR.USE";
  const int result = CreateExclusive(path);
  if (result == kDosFileExists) return MarkerClaim::otherNodePaging;
  if (result != kDosOk) return MarkerClaim::failed;
  ownedMarker = path;
  AtProgramEnd(ReleaseMarker);
  return MarkerClaim::created;
}

void ReleaseMarker() {
  if (ownedMarker.empty()) return;
  (void)DeleteFile(ownedMarker);
  ownedMarker.clear();
  ForgetAtProgramEnd(ReleaseMarker);
}
