#pragma once
// Fields of binary records at their byte offsets: little-endian numbers and
// strings with a length byte in front. Works on any byte container (std::string,
// std::string_view, std::array<uint8_t, N>); reads stop at its end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace core {

template <class Bytes>
uint8_t ByteAt(const Bytes& bytes, std::size_t offset) {
  return static_cast<uint8_t>(bytes[offset]);
}

// `width` bytes from offset, lowest first; bytes beyond the end count as 0.
template <class Bytes>
uint32_t ReadLittleEndian(const Bytes& bytes, std::size_t offset, std::size_t width) {
  uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;)
    if (offset + i < bytes.size()) value = value << 8 | ByteAt(bytes, offset + i);
  return value;
}

template <class Bytes>
uint16_t Read16(const Bytes& bytes, std::size_t offset) {
  return static_cast<uint16_t>(ReadLittleEndian(bytes, offset, 2));
}

template <class Bytes>
void Write16(Bytes& bytes, std::size_t offset, uint16_t value) {
  using Byte = typename Bytes::value_type;
  bytes[offset] = static_cast<Byte>(value & 0xFF);
  bytes[offset + 1] = static_cast<Byte>(value >> 8);
}

template <class Bytes>
uint32_t Read32(const Bytes& bytes, std::size_t offset) {
  return ReadLittleEndian(bytes, offset, 4);
}

template <class Bytes>
void Write32(Bytes& bytes, std::size_t offset, uint32_t value) {
  Write16(bytes, offset, static_cast<uint16_t>(value & 0xFFFF));
  Write16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

// The string at offset: its length byte, held to `width` and to the end of
// the bytes, then the characters.
template <class Bytes>
std::string_view PascalStringAt(const Bytes& bytes, std::size_t offset, std::size_t width) {
  if (offset >= bytes.size()) return {};
  const std::size_t length = std::min<std::size_t>({ByteAt(bytes, offset), width, bytes.size() - offset - 1});
  return std::string_view(reinterpret_cast<const char*>(bytes.data()) + offset + 1, length);
}

// Writes at most `width` characters after their length byte; the rest of
// the field keeps its bytes.
template <class Bytes>
void PutPascalString(Bytes& bytes, std::size_t offset, std::size_t width, std::string_view text) {
  const std::size_t length = std::min(text.size(), width);
  bytes[offset] = static_cast<typename Bytes::value_type>(length);
  std::copy_n(text.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

}  // namespace core
