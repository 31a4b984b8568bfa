#pragma once
#include <cstdint>
#include <string_view>

namespace message::bases {

// The CRC JAM keeps for names and MSGIDs: reflected CRC-32 (EDB88320h,
// start FFFFFFFFh) without the final inversion, over the text with A-Z
// taken as lower case.
uint32_t JamCrc(std::string_view text);

}  // namespace message::bases
