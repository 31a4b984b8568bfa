#include "paging/marker.h"

#include <string>

#include "platform/files.h"
#include "platform/program_end.h"
#include "records/session_info.h"

// O_CREAT|O_EXCL decides between two nodes that start a page at the same
// moment. The marker is also deleted when the door ends some other way while
// it is owned (a lost carrier, the sysop's hang-up): a marker left behind
// would keep every later page on every node silent.
MarkerClaim ClaimMarker(PageMarker& marker, const Files& files, ProgramEnd& end) {
  const std::string path = sessionInfo.homeDir.str() + "KALVOR.USE";
  const int result = files.CreateExclusive(path);
  if (result == kDosFileExists) return MarkerClaim::otherNodePaging;
  if (result != kDosOk) return MarkerClaim::failed;
  marker.path = path;
  marker.files = &files;
  marker.end = &end;
  marker.cleanup = end.Add([path, &files] { (void)files.DeleteFile(path); });
  return MarkerClaim::created;
}

void ReleaseMarker(PageMarker& marker) {
  if (marker.path.empty()) return;
  (void)marker.files->DeleteFile(marker.path);
  marker.path.clear();
  marker.end->Forget(marker.cleanup);
}
