#include "console/output/remote_link.h"

#include "console/output/door_console.h"
#include "platform/host.h"
#include "records/caller_info.h"
#include "records/session_info.h"

namespace console {

// The FOSSIL operations over the host's Link. In local mode nothing touches
// the line: sending does nothing and nothing is ever waiting.
namespace {
platform::Link* ActiveLink(DoorConsole& door) { return records::sessionInfo.remote ? door.host.link : nullptr; }
}  // namespace

// The line's question to the caller's terminal is answered in the door's
// one wait, which serves the console and the signals meanwhile.
bool OpenLink(DoorConsole& door) {
  platform::Link* link = ActiveLink(door);
  if (!link || !link->Open()) return false;
  link->SetCallerTerminal(records::callerInfo.ansi);
  for (int left; (left = link->CharsetAnswerWait()) > 0;) {
    CheckCarrier(door);
    door.host.idle->Wait(left);
  }
  return link->Carrier();
}

void CheckCarrier(DoorConsole& door) {
  platform::Link* link = ActiveLink(door);
  if (link && !link->Carrier()) CarrierLost(door);
}

void SendByte(DoorConsole& door, uint8_t b) {
  platform::Link* link = ActiveLink(door);
  if (!link) return;
  CheckCarrier(door);
  link->Send(b);
}

void SendBytes(DoorConsole& door, std::string_view bytes) {
  platform::Link* link = ActiveLink(door);
  if (!link || bytes.empty()) return;
  CheckCarrier(door);
  link->Send(bytes);
}

// One status poll: whether a byte waits, and the carrier in the same look; a
// lost carrier ends the door even when bytes are still waiting.
bool ByteWaiting(DoorConsole& door) {
  platform::Link* link = ActiveLink(door);
  if (!link) return false;
  bool waiting = link->ByteWaiting();
  if (!link->Carrier()) CarrierLost(door);
  return waiting;
}

bool CallerInputBuffered(DoorConsole& door) {
  platform::Link* link = ActiveLink(door);
  return link && link->InputBuffered();
}

void WatchLine(DoorConsole& door) {
  FlushOutput(door.host);
  (void)ByteWaiting(door);
}

uint8_t ReceiveByte(DoorConsole& door) {
  platform::Link* link = ActiveLink(door);
  if (!link) return 0;
  CheckCarrier(door);
  return link->Receive();
}

void DropDtr(DoorConsole& door) {
  if (platform::Link* link = ActiveLink(door)) link->DropDtr();
}

bool CarrierPresent(DoorConsole& door) {
  platform::Link* link = ActiveLink(door);
  return link && link->Carrier();
}

// The floors above tell the sysop and the log first.
void CarrierLost(DoorConsole& door) {
  if (door.hooks.carrierLost) door.hooks.carrierLost(door);
  EndProgram(door.host, 0);
}

}  // namespace console
