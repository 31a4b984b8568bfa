#pragma once
// The interpreter of outgoing text: it reads the bytes on their way to the
// caller and tells a sink what to send and what to draw on the local screen,
// so that the local screen shows what the caller's ANSI terminal shows. It
// never sends, waits or sounds itself; the sink does.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/output/render_tables.h"

namespace console {

// The values the Ctrl-S codes insert.
struct MacroValues {
  std::string_view userName;
  std::string_view sysopName;
  std::string_view versionText;
  std::string_view bannerLine;
};

// What the renderer reads of the local screen: the cursor relative to the
// text window, the window's size and the current attribute.
struct RenderView {
  int column = 1, row = 1;
  int width = 80, height = 25;
  uint8_t attribute = 0x07;
};

class RenderSink {
 public:
  virtual ~RenderSink() = default;
  [[nodiscard]] virtual RenderView View() const = 0;
  [[nodiscard]] virtual MacroValues Macros() const = 0;

  virtual void Send(std::string_view bytes) = 0;       // to the caller
  virtual void LineSent() = 0;                         // a CR went to the caller as it is
  virtual void Draw(std::string_view text) = 0;        // local screen; CR, LF and BS act
  virtual void MoveCursor(int column, int row) = 0;    // inside the window
  virtual void ClearWindow() = 0;
  virtual void ClearToLineEnd() = 0;
  virtual void InsertLines(int count) = 0;
  virtual void DeleteLines(int count) = 0;
  virtual void SetAttribute(uint8_t attribute) = 0;
  virtual void WaitForEnter() = 0;                     // from either side
  virtual void Tone(unsigned hertz) = 0;               // 0: speaker off
  virtual void Delay(unsigned seconds) = 0;
};

// Each code replaced by its value, first code kind first, within 255 characters.
[[nodiscard]] std::string ExpandMacros(std::string_view text, const MacroValues& values);

// The state lives on between calls, so a sequence cut at the end of one text
// goes on in the next.
class LocalRenderer {
 public:
  static constexpr std::size_t kMaxParameters = 10;

  void Render(std::string_view text, RenderSink& sink);
  void ControlCode(uint8_t c, RenderSink& sink);

 private:
  void Feed(uint8_t c, RenderSink& sink);
  void Act(RenderAction action, uint8_t c, RenderSink& sink);
  void RunFinal(uint8_t c, RenderSink& sink);
  void ApplySgr(uint16_t parameter, RenderSink& sink);
  void DrawChar(uint8_t c, RenderSink& sink);
  uint16_t& CurrentParameter() { return parameters_[count_ - 1]; }

  uint8_t state_ = kTextState;
  uint8_t suspended_ = kTextState;   // the code state an ESC interrupted
  uint8_t saved_ = kTextState;       // the suspended state taken along by "s"
  uint16_t count_ = 1;               // number of the parameter being read
  std::array<uint16_t, kMaxParameters> parameters_{};
  uint8_t quote_ = 0;
  int savedColumn_ = 0, savedRow_ = 0;
  bool reverse_ = false;
};

}  // namespace console
