/*
 * Connects the text renderer to the console. Text gathers in the sink, and whatever waits, sounds
 * or counts a line sends it first, so that output keeps its order.
 */
#include "console/console_render.h"

#include "console/display_file.h"
#include "console/door_console.h"
#include "console/input.h"
#include "platform/host.h"
#include "records/caller_info.h"
#include "records/session_info.h"

MacroValues ConsoleRenderSink::Macros() const { return SessionMacros(); }

void ConsoleRenderSink::SendGathered() {
  if (gathered_.empty()) return;
  PutText(gathered_);
  gathered_.clear();
}

void ConsoleRenderSink::LineSent() {
  // Without paging no line is counted, so the text goes on gathering across line ends.
  if (!console.paging) return;
  SendGathered();
  CountLine();
}

void ConsoleRenderSink::WaitForEnter() {
  SendGathered();
  WaitForKeyIn("\r");
}

void ConsoleRenderSink::Tone(unsigned hertz) {
  SendGathered();
  Speaker* speaker = TheHost().speaker;
  // A host may have no speaker: the tone is then dropped, but the gathered text has already gone
  // out.
  if (!speaker) return;
  // A frequency of 0 ends the tone.
  if (hertz)
    speaker->Tone(hertz);
  else
    speaker->Off();
}

void ConsoleRenderSink::Delay(unsigned seconds) {
  SendGathered();
  WaitSeconds(static_cast<uint8_t>(seconds));
}

MacroValues SessionMacros() {
  return {callerInfo.userName.view(), sessionInfo.sysopName.view(), sessionInfo.versionText.view(),
          sessionInfo.bannerLine.view()};
}

void LocalRender(std::string_view text) {
  ConsoleRenderSink sink(LocalScreen());
  console.renderer.Render(text, sink);
}
