// libFuzzer target: any drop file and any EXITINFO.BBS are read without a
// fault, and the write-back changes nothing but the door's own fields. Built
// and run like every target (scripts/fuzz; see local_render_fuzz.cpp).
//
// The first byte chooses the layout (DORINFO1.DEF, DOOR.SYS or DOOR32.SYS);
// the rest is the drop file, and its last 2363 bytes, when there are that
// many, are also EXITINFO.BBS.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "session/drop_files.h"
#include "support/scratch_directory.h"

namespace {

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
  static const ScratchDirectory node;
  if (size < 1) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  static const char* const kNames[] = {"DORINFO1.DEF", "DOOR.SYS", "DOOR32.SYS"};
  node.Empty();
  node.Write(kNames[data[0] % 3], bytes);
  std::string_view exitInfo = bytes.size() >= records::kExitInfoSize ? bytes.substr(bytes.size() - records::kExitInfoSize) : bytes;
  node.Write("EXITINFO.BBS", exitInfo);
  const auto inside = node.Enter();

  records::sessionInfo = records::SessionInfo{};
  records::callerInfo = records::CallerInfo{};
  const platform::Files files;
  session::ReadDropFileIntoRecords(files);
  session::ReadExitInfoIntoSessionInfo(files);
  if (records::sessionInfo.exitInfoLoaded != (exitInfo.size() == records::kExitInfoSize)) std::abort();
  if (!session::WriteExitInfo(files)) std::abort();
  std::string after = files.ReadFileBytes("EXITINFO.BBS").value_or("");
  if (records::sessionInfo.exitInfoLoaded ? !OnlyDoorFieldsChanged(exitInfo, after) : after != exitInfo) std::abort();
  return 0;
}
