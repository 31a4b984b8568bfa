#include "console/remote_link.h"

#include "console/activity_log.h"
#include "console/door_console.h"
#include "platform/host.h"
#include "records/session_info.h"

// The FOSSIL operations over the host's Link. In local mode nothing touches
// the line: sending does nothing and nothing is ever waiting.
namespace {
Link* ActiveLink() { return sessionInfo.remote ? TheHost().link : nullptr; }
}  // namespace

bool OpenLink() {
  Link* link = ActiveLink();
  if (!link) return false;
  return link->Open();
}

void CheckCarrier() {
  Link* link = ActiveLink();
  if (link && !link->Carrier()) CarrierLost();
}

void SendByte(uint8_t b) {
  Link* link = ActiveLink();
  if (!link) return;
  CheckCarrier();
  link->Send(b);
}

void SendBytes(std::string_view bytes) {
  Link* link = ActiveLink();
  if (!link || bytes.empty()) return;
  CheckCarrier();
  link->Send(bytes);
}

// One status poll: whether a byte waits, and the carrier in the same look; a
// lost carrier ends the door even when bytes are still waiting.
bool ByteWaiting() {
  Link* link = ActiveLink();
  if (!link) return false;
  bool waiting = link->ByteWaiting();
  if (!link->Carrier()) CarrierLost();
  return waiting;
}

void WatchLine() {
  FlushOutput();
  (void)ByteWaiting();
}

uint8_t ReceiveByte() {
  Link* link = ActiveLink();
  if (!link) return 0;
  CheckCarrier();
  return link->Receive();
}

void DropDtr() {
  if (Link* link = ActiveLink()) link->DropDtr();
}

bool CarrierPresent() {
  Link* link = ActiveLink();
  return link && link->Carrier();
}

void CarrierLost() {
  LocalWriteLine("Carrier lost, returning to board...");
  LogEvent(2, "Carrier lost, user offline");
  EndProgram(0);
}
