#pragma once
#include <functional>
// The caller's output on its way to the line, which never blocks the door:
// the descriptor is written without waiting, what the line does not take yet
// stays here, and only when kMaxPending bytes wait does a Send wait for
// room, serving the console, the signals and the carrier meanwhile. A line
// that takes nothing for the stall limit counts as a lost carrier.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class Idle;
class ProgramEnd;

class LinkOutput {
 public:
  static constexpr std::size_t kMaxPending = 64 * 1024;
  static constexpr unsigned kDefaultStallSeconds = 120;

  LinkOutput() = default;
  ~LinkOutput();
  LinkOutput(const LinkOutput&) = delete;
  LinkOutput& operator=(const LinkOutput&) = delete;

  // Starts writing to fd; a descriptor that is no socket is made
  // non-blocking until Detach.
  void Attach(int fd, bool socket);
  void Detach();
  // 0: no limit.
  void SetStallLimit(unsigned seconds) { stallMs_ = seconds * 1000ull; }
  unsigned StallLimit() const { return static_cast<unsigned>(stallMs_ / 1000); }
  // The wait for room is the door's one wait when there is one; a
  // termination signal ends the program through end.
  void SetServices(Idle* idle, ProgramEnd* end) {
    idle_ = idle;
    end_ = end;
  }
  // Runs while a Send waits for room, so the sysop's screen and keys go on.
  // It may drop the line or end the door.
  void SetWaitService(std::function<void()> serve) { serve_ = std::move(serve); }

  std::string& Bytes() { return bytes_; }  // appended to by the link
  std::size_t Pending() const { return bytes_.size() - head_; }
  bool Full() const { return Pending() >= kMaxPending; }
  void Clear();

  // Writes what the line takes now. False when the caller is gone: a write
  // error, or nothing taken for the stall limit.
  [[nodiscard]] bool Write();
  // Waits until fewer than kMaxPending bytes wait (or the service dropped
  // the line, which clears them). False when the caller is gone: as for
  // Write, or a hang-up signal. A termination signal ends the door here.
  [[nodiscard]] bool WaitForRoom();
  // At the end: gives the line a short time to take the rest.
  void Drain();

  uint64_t WriteCalls() const { return writeCalls_; }

 private:
  enum class Taken { kSome, kNone, kGone };
  Taken WriteOnce();
  bool Stalled() const;

  int fd_ = -1;
  bool socket_ = false;
  int savedFlags_ = -1;  // the flags of a descriptor made non-blocking
  std::string bytes_;
  std::size_t head_ = 0;  // bytes_ before head_ are written
  uint64_t lastProgressMs_ = 0;
  uint64_t stallMs_ = kDefaultStallSeconds * 1000ull;
  uint64_t writeCalls_ = 0;
  bool waiting_ = false;  // inside WaitForRoom: a service's output only queues
  Idle* idle_ = nullptr;
  ProgramEnd* end_ = nullptr;
  std::function<void()> serve_;
};

}  // namespace platform
