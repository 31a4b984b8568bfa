#pragma once
// The local-screen half of a render sink: draws on a TextScreen. What goes to
// the caller, the waits and the tones are left to the sink that derives.
#include "console/output/local_render.h"
#include "core/text_screen.h"

namespace console {

class ScreenRenderSink : public RenderSink {
 public:
  explicit ScreenRenderSink(core::TextScreen& screen) : screen_(screen) {}
  RenderView View() const override;
  void Draw(std::string_view text) override { screen_.Write(text); }
  void MoveCursor(int column, int row) override { screen_.GotoXY(column, row); }
  void ClearWindow() override { screen_.ClearWindow(); }
  void ClearToLineEnd() override { screen_.ClearToLineEnd(); }
  void InsertLines(int count) override;
  void DeleteLines(int count) override;
  void SetAttribute(uint8_t attribute) override { screen_.SetAttribute(attribute); }

 private:
  core::TextScreen& screen_;
};

}  // namespace console
