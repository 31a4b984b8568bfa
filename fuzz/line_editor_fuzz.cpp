// libFuzzer target: the line editor with its menu fed a caller's keys
// (typing, Continue, Edit, Insert, List, Delete, Save, Abort): whatever
// comes, a saved message holds at most 80 lines of at most 70 characters
// (Edit's field may hold more) with the soft return only at a line's end,
// and no control character. Built and run like every target (scripts/fuzz;
// see local_render_fuzz.cpp). The input is the caller's keys (the first one
// also says whether the caller has ANSI); the run ends when they are used up.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/output/door_console.h"
#include "console/text/console_start.h"
#include "message/line_editor.h"
#include "message/message_posting.h"
#include "records/caller_info.h"
#include "records/session_info.h"
#include "support/fake_devices.h"

namespace {

struct KeysEnded {};

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckLines(const std::vector<std::string>& lines) {
  Check(lines.size() <= static_cast<std::size_t>(message::kMessageLines));
  for (const std::string& line : lines) {
    const std::size_t soft = line.find(message::softReturn);
    Check(soft == std::string::npos || soft + 1 == line.size());
    Check(line.size() <= 255);
    for (char c : line) Check(static_cast<uint8_t>(c) >= 32);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakeDevices devices;
  platform::Host host = FakeHost(devices);
  console::DoorConsole door(host);
  console::InstallConsoleHooks(door);
  StartFakeDoor();
  records::sessionInfo.remote = true;
  records::sessionInfo.baudRate = 38400;
  records::callerInfo.ansi = size > 0 && (data[0] & 1);
  devices.link.Type(std::string_view(reinterpret_cast<const char*>(data), size));
  // The editor waits for keys only when none are left.
  devices.idle.onWait = [&] {
    if (devices.link.incoming.empty()) throw KeysEnded{};
  };
  try {
    if (const auto lines = message::RunLineEditor(door)) CheckLines(*lines);
  } catch (const KeysEnded&) {
  } catch (const DoorExit&) {
  }
  return 0;
}
