#pragma once
// The KALVOR.CFG record: 8192 bytes, fields at fixed offsets, strings as a
// length byte and the field's full width of characters.
#include <string>
#include <string_view>

#include "records/chat_config.h"

namespace session {

constexpr std::size_t kConfigHeaderSize = 40;
constexpr std::size_t kConfigUsedEnd = 1095;   // bytes from here on stay zero

// The widths of the string fields in the file (characters, without the
// length byte), for tools that must not cut silently.
constexpr std::size_t kConfigShortString = 100;
constexpr std::size_t kConfigLongString = 255;

// Copies the fields of a whole record image (at least kConfigUsedEnd bytes;
// the header is not looked at). A length byte beyond its field's width is cut
// to the width.
void DecodeConfigRecord(std::string_view record, records::ChatConfig& config);
// The whole 8192-byte record; the header holds `header`, cut to 40 bytes.
std::string EncodeConfigRecord(const records::ChatConfig& config, std::string_view header);

}  // namespace session
