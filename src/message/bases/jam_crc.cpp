/*
 * Works through the text one bit at a time, without a table; an empty text gives the start value
 * FFFFFFFFh.
 */
#include "message/bases/jam_crc.h"

#include "core/formatters.h"

namespace message::bases {

uint32_t JamCrc(std::string_view text) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : text) {
    crc ^= static_cast<uint8_t>(core::LowerLetter(ch));
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return crc;
}

}  // namespace message::bases
