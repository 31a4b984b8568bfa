#pragma once
// A render sink that draws on a TextScreen, keeps what would go to the caller
// and writes down the other actions ("line", "wait enter", "tone 500",
// "tone off", "delay 1").
#include <string>
#include <vector>

#include "console/output/local_render.h"
#include "console/output/screen_render_sink.h"

class RecordingRenderSink : public console::ScreenRenderSink {
 public:
  using ScreenRenderSink::ScreenRenderSink;

  std::string userName = "John Smith";
  std::string sysopName = "Ann Lee";
  std::string versionText = "2.1";
  std::string bannerLine = "Banner";
  std::string sent;
  std::vector<std::string> actions;

  console::MacroValues Macros() const override { return {userName, sysopName, versionText, bannerLine}; }
  void Send(std::string_view bytes) override { sent += bytes; }
  void LineSent() override { actions.push_back("line"); }
  void WaitForEnter() override { actions.push_back("wait enter"); }
  void Tone(unsigned hertz) override { actions.push_back(hertz ? "tone " + std::to_string(hertz) : "tone off"); }
  void Delay(unsigned seconds) override { actions.push_back("delay " + std::to_string(seconds)); }
};
