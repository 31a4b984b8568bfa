#pragma once
// The door console's side of the local renderer: what it sends goes to the
// caller, what it draws goes to the local screen, and the waits and tones
// are the door's own.
#include <string>
#include <string_view>

#include "console/output/local_render.h"
#include "console/output/screen_render_sink.h"

namespace console {

struct DoorConsole;

// What goes to the caller is gathered and sent in one piece: by
// SendGathered at the end of a text, and before anything that waits, sounds
// or counts a line.
class ConsoleRenderSink : public ScreenRenderSink {
 public:
  explicit ConsoleRenderSink(DoorConsole& door);
  MacroValues Macros() const override;
  void Send(std::string_view bytes) override { gathered_ += bytes; }
  void LineSent() override;
  void WaitForEnter() override;
  void Tone(unsigned hertz) override;
  void Delay(unsigned seconds) override;
  void SendGathered();
  std::size_t GatheredSize() const { return gathered_.size(); }

 private:
  DoorConsole& door_;
  std::string gathered_;
};

// The values of the session's records.
[[nodiscard]] MacroValues SessionMacros();

// Passes a text on to the caller and draws it locally with the door
// console's renderer. The callers hold a RemoteOnly scope around it.
void LocalRender(DoorConsole& door, std::string_view text);

}  // namespace console
