#pragma once
// KALVOR.USE in the program directory: while it exists a page is ringing on
// some node, and every other page stays silent.

enum class MarkerClaim {
  created,          // this page made it and owns it
  otherNodePaging,  // it was there already
  failed,           // it could be neither found nor made: the page goes on
};

// Creates the marker exclusively, so two nodes can never both own it.
MarkerClaim ClaimMarker();
// Deletes the marker when this page created it; nothing otherwise.
void ReleaseMarker();
