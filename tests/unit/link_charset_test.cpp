// The character set layer over a line: input that decodes to nothing never
// leaves the rest of a read unseen.
#include "platform/line/link_charset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/fake_devices.h"

namespace {

TEST(LinkCharsetTest, InputThatDecodesToNothingDoesNotHideTheRest) {
  std::string emoji;
  for (int i = 0; i < 64; ++i) emoji += "\xF0\x9F\x98\x80";
  const struct {
    const char* what;
    std::string before;
  } cases[] = {
      {"64 emoji", emoji},
      {"3000 stray lead bytes", std::string(3000, '\xC3')},
      {"a long run of continuations", std::string(9000, '\x80')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto owned = std::make_unique<FakeLink>();
    FakeLink& line = *owned;
    std::unique_ptr<platform::Link> link = WithCharset(std::move(owned), platform::LinkCharset::kUtf8);
    line.Type(c.before + "a");
    ASSERT_TRUE(link->ByteWaiting());
    EXPECT_EQ(link->Receive(), 'a');
    EXPECT_FALSE(link->ByteWaiting());
    EXPECT_TRUE(line.incoming.empty());
  }
}

// What a read brings is taken at once, not a byte per look of the line.
TEST(LinkCharsetTest, OneLookTakesAWholeRead) {
  auto owned = std::make_unique<FakeLink>();
  FakeLink& line = *owned;
  std::unique_ptr<platform::Link> link = WithCharset(std::move(owned), platform::LinkCharset::kUtf8);
  line.Type(std::string(1000, 'x') + "\xC3\xA9");
  ASSERT_TRUE(link->ByteWaiting());
  EXPECT_TRUE(line.incoming.empty());
  std::string got;
  while (link->ByteWaiting()) got.push_back(static_cast<char>(link->Receive()));
  EXPECT_EQ(got, std::string(1000, 'x') + "\x82");
}

}  // namespace
