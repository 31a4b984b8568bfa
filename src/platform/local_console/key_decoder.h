#pragma once
// Turns the bytes a terminal sends for the sysop's keys into PC keys as the
// BIOS gives them: an ASCII byte, or 0 followed by a scan code. Sequences of
// xterm, tmux/screen and the Linux console are a table matched longest-first;
// an unfinished sequence (a lone ESC above all) gives what it has once no byte
// followed for kSequenceTimeoutMs. Bytes and time come from outside.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace platform {

class KeyDecoder {
 public:
  static constexpr uint64_t kSequenceTimeoutMs = 50;
  static constexpr size_t kMaxSequence = 32;  // longer unknown sequences are dropped
  static constexpr size_t kMaxKeys = 4096;    // typed ahead; more is dropped

  void Feed(std::string_view bytes, uint64_t nowMs);
  // Resolves a waiting sequence once its time is up.
  void Expire(uint64_t nowMs);
  // Time left before Expire would resolve the waiting bytes; -1 when none wait.
  int MillisecondsToDeadline(uint64_t nowMs) const;

  bool HasKey() const { return !keys_.empty(); }
  uint8_t TakeKey();  // only when HasKey()

 private:
  void Resolve(bool timedOut);
  bool TakeCharacter(bool timedOut);
  void Emit(std::string_view keys);
  void EmitMeta(uint8_t byte);

  std::string pending_;
  bool skipping_ = false;  // inside an over-long control sequence
  uint64_t deadline_ = 0;
  std::deque<uint8_t> keys_;
};

}  // namespace platform
