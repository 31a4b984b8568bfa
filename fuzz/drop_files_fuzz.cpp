// libFuzzer target: any drop file and any EXITINFO.BBS are read without a
// fault, and the write-back changes nothing but the door's own fields. Built
// like local_render_fuzz.cpp (see there), with this file instead:
//
//   clang++ -std=c++20 -g -fsanitize=fuzzer,address,undefined -Isrc \
//     fuzz/drop_files_fuzz.cpp build-fuzz/libkalvor_core.a -lutil -ldl \
//     -o build-fuzz/drop_files_fuzz
//   build-fuzz/drop_files_fuzz -max_total_time=60
//
// The first byte chooses the layout (DORINFO1.DEF or DOOR.SYS); the rest is
// the drop file, and its last 2363 bytes, when there are that many, are also
// EXITINFO.BBS.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "session/drop_files.h"

namespace {

void Write(const char* name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool OnlyDoorFieldsChanged(std::string_view before, std::string_view after) {
  if (after.size() != before.size()) return false;
  for (std::size_t i = 0; i < before.size(); ++i) {
    bool field = i == 691 || i == 692 || i == 1303 || i == 1304 || i == 1317 || (i >= 2182 && i <= 2182 + 60);
    if (!field && before[i] != after[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    char pattern[] = "/tmp/kalvor-fuzz-XXXXXX";
    return mkdtemp(pattern) && chdir(pattern) == 0;
  }();
  if (!started || size < 1) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool doorSys = data[0] & 1;
  unlink("DORINFO1.DEF");
  unlink("DOOR.SYS");
  unlink("EXITINFO.BBS");
  Write(doorSys ? "DOOR.SYS" : "DORINFO1.DEF", bytes);
  std::string_view exitInfo = bytes.size() >= kExitInfoSize ? bytes.substr(bytes.size() - kExitInfoSize) : bytes;
  Write("EXITINFO.BBS", exitInfo);

  sessionInfo = SessionInfo{};
  callerInfo = CallerInfo{};
  ReadDropFile();
  ReadExitInfo();
  if (sessionInfo.exitInfoLoaded != (exitInfo.size() == kExitInfoSize)) std::abort();
  WriteExitInfo();
  std::string after = ReadFileBytes("EXITINFO.BBS").bytes;
  if (sessionInfo.exitInfoLoaded ? !OnlyDoorFieldsChanged(exitInfo, after) : after != exitInfo) std::abort();
  return 0;
}
