/*
 * Checks little-endian numbers and length-prefixed strings read from and written to byte records,
 * above all where a field runs past the end.
 */
#include "core/byte_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

TEST(ByteFieldsTest, NumbersAreLowByteFirstAndStopAtTheEnd) {
  std::string record("\x34\x12\xFF\x7F\x01", 5);
  EXPECT_EQ(core::Read16(record, 0), 0x1234);
  EXPECT_EQ(core::ReadLittleEndian(record, 0, 4), 0x7FFF1234u);
  EXPECT_EQ(core::ReadLittleEndian(record, 3, 4), 0x017Fu);   // the bytes past the end count as 0
  EXPECT_EQ(core::ReadLittleEndian(record, 9, 2), 0u);

  std::array<uint8_t, 4> image{};
  core::Write16(image, 1, 0xBEEF);
  EXPECT_EQ(image, (std::array<uint8_t, 4>{0, 0xEF, 0xBE, 0}));
  EXPECT_EQ(core::Read16(image, 1), 0xBEEF);
}

TEST(ByteFieldsTest, PascalStringsAreHeldToTheirWidthAndTheBytes) {
  std::string record(8, 'x');
  core::PutPascalString(record, 1, 4, "abcdef");
  // The literal is split because the "a" would otherwise be read as another hex digit of \x04.
  EXPECT_EQ(record, std::string("x\x04" "abcdxx", 8));   // the rest of the field keeps its bytes
  EXPECT_EQ(core::PascalStringAt(record, 1, 4), "abcd");
  EXPECT_EQ(core::PascalStringAt(record, 1, 2), "ab");

  // 0xC8 claims 200 characters but two bytes follow, so two come back. At 7 the length is the last
  // byte, and 8 is past the end.
  record[5] = '\xC8';                                     // a length beyond the end
  EXPECT_EQ(core::PascalStringAt(record, 5, 255), "xx");
  EXPECT_EQ(core::PascalStringAt(record, 7, 255), "");
  EXPECT_EQ(core::PascalStringAt(record, 8, 255), "");
}

}  // namespace
