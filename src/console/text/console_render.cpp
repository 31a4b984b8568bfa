/*
 * Renders text for the caller and the local screen and keeps the two in step. Bytes for the caller
 * collect in the sink, and its hooks flush them before a pause or a sound, so nothing the caller
 * should already see is held back.
 */
#include "console/text/console_render.h"

#include "console/keys/key_waits.h"
#include "console/keys/wait_seconds.h"
#include "console/output/door_console.h"
#include "console/output/local_render.h"
#include "console/output/output.h"
#include "console/output/screen_render_sink.h"
#include "console/text/pager.h"
#include "platform/host.h"
#include "records/caller_info.h"
#include "records/session_info.h"

namespace console {

ConsoleRenderSink::ConsoleRenderSink(DoorConsole& door) : ScreenRenderSink(LocalScreen(door)), door_(door) {}

MacroValues ConsoleRenderSink::Macros() const { return SessionMacros(); }

void ConsoleRenderSink::SendGathered() {
  if (gathered_.empty()) return;
  PutText(door_, gathered_);
  gathered_.clear();
}

void ConsoleRenderSink::LineSent() {
  // Without paging no line is counted, so the bytes stay gathered for a larger send.
  if (!door_.console.paging) return;
  // CountLine may put up the More prompt, which has to follow the text before it.
  SendGathered();
  CountLine(door_);
}

void ConsoleRenderSink::WaitForEnter() {
  SendGathered();
  WaitForKeyIn(door_, "\r");
}

void ConsoleRenderSink::Tone(unsigned hertz) {
  SendGathered();
  platform::Speaker* speaker = door_.host.speaker;
  if (!speaker) return;
  if (hertz)
    speaker->Tone(hertz);
  else
    speaker->Off();
}

void ConsoleRenderSink::Delay(unsigned seconds) {
  SendGathered();
  WaitSeconds(door_, static_cast<uint8_t>(seconds));
}

MacroValues SessionMacros() {
  return {records::callerInfo.userName.view(), records::sessionInfo.sysopName.view(), records::sessionInfo.versionText.view(),
          records::sessionInfo.bannerLine.view()};
}

void LocalRender(DoorConsole& door, std::string_view text) {
  ConsoleRenderSink sink(door);
  door.renderer.Render(text, sink);
  // Sends what came after the last flush; the sink does not do so when it is destroyed.
  sink.SendGathered();
}

}  // namespace console
