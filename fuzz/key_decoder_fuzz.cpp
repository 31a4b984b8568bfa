// libFuzzer target: the sysop's terminal bytes through the key decoder, cut
// and timed as the input says: keys come out as the BIOS gives them (a 0 is
// always followed by a scan code), the typed-ahead keys stay bounded, and a
// waiting sequence always resolves once its time is up. Built and run like
// every target (scripts/fuzz; see local_render_fuzz.cpp).
//
// The input is chunks: one byte of length (low 5 bits) and time step (high
// 3 bits, in units of 20 ms), then that many bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/local_console/key_decoder.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Takes every key, checking that each 0 has its scan code with it.
void TakeKeys(platform::KeyDecoder& decoder) {
  while (decoder.HasKey()) {
    if (decoder.TakeKey() == 0) Check(decoder.HasKey() && (decoder.TakeKey(), true));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::KeyDecoder decoder;
  uint64_t now = 1000;
  std::size_t at = 0;
  bool takeKeys = true;
  while (at < size) {
    const uint8_t head = data[at++];
    const std::size_t length = std::min<std::size_t>(head & 0x1F, size - at);
    now += (head >> 5) * 20u;
    decoder.Expire(now);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data) + at, length), now);
    at += length;
    const int left = decoder.MillisecondsToDeadline(now);
    Check(left >= -1 && left <= static_cast<int>(platform::KeyDecoder::kSequenceTimeoutMs));
    // Keys are sometimes left waiting, so the bound on typed-ahead keys is met.
    takeKeys = !takeKeys || (head & 1);
    if (takeKeys) TakeKeys(decoder);
  }
  decoder.Expire(now + platform::KeyDecoder::kSequenceTimeoutMs);
  Check(decoder.MillisecondsToDeadline(now + platform::KeyDecoder::kSequenceTimeoutMs) == -1);
  TakeKeys(decoder);
  return 0;
}
