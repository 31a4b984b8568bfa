/*
 * Checks the small conversions between values and text, and the case changing and trimming of
 * texts. Each test compares results with literal values and shares no state with the others, so
 * they can run in any order. The functions under test report no errors: text that is not an
 * acceptable number parses as 0, and a month or day outside its table gives an empty name.
 */
#include "core/formatters.h"

#include <gtest/gtest.h>

namespace {

TEST(Formatters, Numbers) {
  struct Case {
    int32_t n;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{{0, "0"}, {42, "42"}, {-7, "-7"}, {2147483647, "2147483647"}})
    EXPECT_EQ(core::NumberText(c.n), c.text) << c.n;
  EXPECT_EQ(core::TwoDigits(5), "05");
  EXPECT_EQ(core::TwoDigits(0), "00");
  EXPECT_EQ(core::TwoDigits(12), "12");
  // Two digits are a least width, not a cut, so 123 keeps its third digit.
  EXPECT_EQ(core::TwoDigits(123), "123");
  EXPECT_EQ(core::TwoDigitYear(1997), "97");
  EXPECT_EQ(core::TwoDigitYear(2003), "03");
  EXPECT_EQ(core::TwoDigitYear(2000), "00");
  // The full year is needed: 99 gives an empty text, not "99".
  EXPECT_EQ(core::TwoDigitYear(99), "");
}

TEST(Formatters, NamesOfMonthsAndDays) {
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(core::MonthName(static_cast<uint8_t>(m)), months[m - 1]);
  const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  // Days count from 0 with Sunday first, while months count from 1; hence the index d here and m -
  // 1 above.
  for (int d = 0; d <= 6; ++d) EXPECT_EQ(core::DayName(static_cast<uint8_t>(d)), days[d]);
  // Out of range gives an empty name, never a read past the table.
  EXPECT_EQ(core::MonthName(0), "");
  EXPECT_EQ(core::MonthName(13), "");
  EXPECT_EQ(core::DayName(7), "");
}

TEST(Formatters, Texts) {
  EXPECT_EQ(core::RepeatChar('-', 3), "---");
  EXPECT_EQ(core::RepeatChar('x', 0), "");
  EXPECT_EQ(core::RepeatChar('=', 255).size(), 255u);
  // Only a..z and A..Z change; code-page bytes stay.
  EXPECT_EQ(core::UpperText("John smith 3\x81z"), "JOHN SMITH 3\x81Z");
  EXPECT_EQ(core::LowerText("JOHN Smith [\x9A]"), "john smith [\x9A]");

  struct Case {
    std::string in, out;
  };
  // Spaces and NULs go from both ends, while inner spaces and tabs stay. The explicit length 4 is
  // needed, since a std::string built from the bare literal would end at its leading NUL.
  for (const Case& c : std::vector<Case>{{"  a b  ", "a b"},
                                          {std::string("\0 x\0", 4), "x"},
                                          {"   ", ""},
                                          {"", ""},
                                          {"\tx\t", "\tx\t"}}) {
    std::string text = c.in;
    core::TrimText(text);
    EXPECT_EQ(text, c.out);
  }
}

TEST(Formatters, ParseNumber) {
  struct Case {
    std::string text;
    int16_t value;
  };
  // Leading spaces are skipped, but a trailing space or letter spoils the whole text: "4x" gives
  // 0, not 4. One past the largest int16_t, 32768, gives 0 instead of wrapping to -32768. A caller
  // cannot tell a real 0 from a refused text.
  for (const Case& c : std::vector<Case>{{"42", 42},
                                          {"  42", 42},
                                          {"4x", 0},
                                          {"42 ", 0},
                                          {"", 0},
                                          {"   ", 0},
                                          {"-12", -12},
                                          {"+7", 7},
                                          {"-", 0},
                                          {"32767", 32767},
                                          {"-32768", -32768},
                                          {"32768", 0},
                                          {"99999999999", 0}})
    EXPECT_EQ(core::ParseNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(Formatters, ParseWord) {
  struct Case {
    std::string text;
    uint16_t value;
  };
  // The range is that of uint16_t, so 32768, which ParseNumber refuses, is accepted here. A minus
  // sign is refused: -1 gives 0, not 65535.
  for (const Case& c : std::vector<Case>{{"42", 42},
                                          {" +42", 42},
                                          {"32768", 32768},
                                          {"65535", 65535},
                                          {"65536", 0},
                                          {"-1", 0},
                                          {"4x", 0},
                                          {"", 0}})
    EXPECT_EQ(core::ParseWord(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
