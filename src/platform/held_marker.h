#pragma once
// A marker file that counts only while the process that made it runs: its
// maker holds an flock on it, which the kernel lets go of however the
// process ends (a SIGKILL, a power cut). A marker nobody holds is stale and
// is taken over; the file stays in place all along, for doors that only
// look whether it exists.
#include <string>

namespace platform {

class HeldMarker {
 public:
  enum class Claim {
    kMade,       // it was not there; made and held
    kTakenOver,  // it was there, left by a process that is gone; held now
    kHeld,       // another process holds it
    kFailed,     // it could be neither found nor made
  };

  HeldMarker() = default;
  ~HeldMarker();
  HeldMarker(const HeldMarker&) = delete;
  HeldMarker& operator=(const HeldMarker&) = delete;

  // Claims the file at the host path; never waits, never follows a link.
  [[nodiscard]] Claim Take(const std::string& path);
  // Deletes the file while it is still the one held, and lets go of it.
  void Release();
  [[nodiscard]] bool Holding() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace platform
