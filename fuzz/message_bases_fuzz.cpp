// libFuzzer target: message bases as a sysop's disk may hold them, read by
// the readers of kvmsg and posted into by the library, take any bytes
// without a fault. A base the library opens takes the message and reads back
// with it as its last; a base it refuses is left as it was. Built and run
// like every target (scripts/fuzz; see local_render_fuzz.cpp).
//
// The first byte chooses the base; the rest is its content:
//   0 a JAM base: two 16-bit lengths, then the .jhr, the .jdx and the .jdt
//   1 a *.MSG directory with the bytes as 5.msg
//   2 a Maildir with the bytes as a mail in new/
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "message/bases/message_areas.h"
#include "core/byte_fields.h"
#include "platform/files.h"
#include "support/scratch_directory.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Snapshot(const std::string& dir) {
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    all += entry.path().string() + "\n" + (entry.is_regular_file() ? platform::Files().ReadFileBytes(entry.path().string()).value_or("") : "");
  return all;
}

void PostAndCheck(const std::string& area, const std::string& dir) {
  const platform::Files files;
  const message::bases::AreaListing before = message::bases::ReadMessageArea(files, area);
  const std::string untouched = Snapshot(dir);
  auto opened = message::bases::OpenMessageArea(files, area);
  if (!opened) {
    Check(!opened.error().empty() && Snapshot(dir) == untouched);
    return;
  }
  const std::unique_ptr<message::bases::DraftMessage> message = std::move(opened).value();
  message->startMessage();
  message->setSender("Fuzz Caller");
  message->setRecipient("Sysop");
  message->setSubject("checked");
  message->setDate("12-24-26");
  message->setTime("10:00");
  message->appendLine("the posted text");
  if (!message->storeMessage()) {
    Check(!message->failureText().empty() && Snapshot(dir) == untouched);
    return;
  }
  const message::bases::AreaListing after = message::bases::ReadMessageArea(files, area);
  if (!before.error.empty()) return;
  // One more, or two when the base held a JAM post that died before its
  // index record, which the store finishes first.
  Check(after.messages.size() == before.messages.size() + 1 || after.messages.size() == before.messages.size() + 2);
  Check(after.messages.back().subject == "checked" && after.messages.back().body == "the posted text\r");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const ScratchDirectory scratch;
  scratch.Empty();
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string dir = scratch.Path() + "/area";
  std::filesystem::create_directory(dir);
  switch (data[0] % 3) {
    case 0: {
      const std::size_t jhr = core::Read16(bytes, 0), jdx = core::Read16(bytes, 2);
      const std::string_view rest = bytes.substr(std::min<std::size_t>(4, bytes.size()));
      Check(platform::Files().ReplaceFile(dir + "/base.jhr", rest.substr(0, jhr)).ok());
      Check(platform::Files().ReplaceFile(dir + "/base.jdx", rest.substr(std::min(jhr, rest.size()), jdx)).ok());
      Check(platform::Files().ReplaceFile(dir + "/base.jdt", rest.substr(std::min(jhr + jdx, rest.size()))).ok());
      PostAndCheck("JAM:" + dir + "/base", dir);
      break;
    }
    case 1:
      Check(platform::Files().ReplaceFile(dir + "/5.msg", bytes).ok());
      PostAndCheck("MSG:" + dir, dir);
      break;
    default:
      for (const char* sub : {"/tmp", "/new", "/cur"}) std::filesystem::create_directory(dir + sub);
      Check(platform::Files().ReplaceFile(dir + "/new/1.mail", bytes).ok());
      PostAndCheck("MAILDIR:" + dir, dir);
      break;
  }
  return 0;
}
