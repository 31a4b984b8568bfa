#pragma once
// KALVOR.USE in the program directory: while a door holds it a page is
// ringing on some node, and every other page stays silent. One left by a
// door that is gone (killed, a power cut) counts as absent.
#include "platform/held_marker.h"

namespace platform { class Files; }
namespace platform { class ProgramEnd; }

namespace paging {

enum class MarkerClaim {
  created,          // this page made it and owns it
  takenOver,        // a stale one, left by a door that is gone; owned now
  otherNodePaging,  // another door holds it
  failed,           // it could be neither found nor made: the page goes on
};

// The marker a page owns, if any.
struct PageMarker {
  platform::HeldMarker held;
  platform::ProgramEnd* end = nullptr;  // holds the clean-up that deletes it
  int cleanup = 0;
};

// Claims the marker, so two nodes can never both own it; every way out
// through end deletes it while it is owned.
[[nodiscard]] MarkerClaim ClaimMarker(PageMarker& marker, const platform::Files& files, platform::ProgramEnd& end);
// Deletes the marker when this page owns it; nothing otherwise.
void ReleaseMarker(PageMarker& marker);

}  // namespace paging
