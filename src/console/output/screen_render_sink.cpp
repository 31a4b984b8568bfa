/*
 * Reports the local screen's cursor, window and attribute, and inserts or deletes lines one at a
 * time; a count of zero does nothing.
 */
#include "console/output/screen_render_sink.h"

namespace console {

RenderView ScreenRenderSink::View() const {
  return {screen_.CursorX(), screen_.CursorY(), screen_.WindowWidth(), screen_.WindowHeight(), screen_.Attribute()};
}

void ScreenRenderSink::InsertLines(int count) {
  for (int i = 0; i < count; ++i) screen_.InsertLine();
}

void ScreenRenderSink::DeleteLines(int count) {
  for (int i = 0; i < count; ++i) screen_.DeleteLine();
}

}  // namespace console
