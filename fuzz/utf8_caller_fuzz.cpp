// libFuzzer target: any bytes from a UTF-8 caller through the code page
// layer, and the cursor report scan. The code page text is never longer than
// the input, and a split anywhere changes nothing. Built with -DKALVOR_FUZZ=ON.
//
// The first byte chooses the split point.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/line/utf8_caller.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t split = data[0] % (input.size() + 1);

  platform::Utf8CallerCodec whole, parts;
  std::string once, twice;
  whole.Decode(input, once);
  parts.Decode(input.substr(0, split), twice);
  parts.Decode(input.substr(split), twice);
  Check(once.size() <= input.size());
  Check(once == twice);

  std::string bytes(input);
  std::size_t before = bytes.size();
  if (platform::TakeCursorColumn(bytes)) Check(bytes.size() < before);
  else Check(bytes.size() == before);
  return 0;
}
