#pragma once
// KALVOR.USE in the program directory: while it exists a page is ringing on
// some node, and every other page stays silent.
#include <string>

enum class MarkerClaim {
  created,          // this page made it and owns it
  otherNodePaging,  // it was there already
  failed,           // it could be neither found nor made: the page goes on
};

// The marker a page created; empty while it owns none.
class Files;
class ProgramEnd;
struct PageMarker {
  std::string path;
  const Files* files = nullptr;
  ProgramEnd* end = nullptr;  // holds the clean-up that deletes it
  int cleanup = 0;
};

// Creates the marker exclusively, so two nodes can never both own it; every
// way out through end deletes it while it is owned.
[[nodiscard]] MarkerClaim ClaimMarker(PageMarker& marker, const Files& files, ProgramEnd& end);
// Deletes the marker when this page created it; nothing otherwise.
void ReleaseMarker(PageMarker& marker);
