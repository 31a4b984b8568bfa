// The sysop's tool for screen sets: turns the readable text of a layout into
// the door's KALVOR<n>.SCR and back.
#include <iostream>
#include <optional>
#include <string>

#include "lib/screen_set_format.h"
#include "lib/tool_io.h"

namespace {

constexpr std::string_view kTool = "kvscreen";

constexpr std::string_view kUsage =
    "usage: kvscreen text2scr IN.txt OUT.SCR   make a layout file\n"
    "       kvscreen scr2text IN.SCR [OUT.txt] write a layout file as text\n"
    "       kvscreen --help | --version\n"
    "Text goes to standard output when OUT.txt is not given. A bad line is\n"
    "reported as IN.txt:LINE: message, and then nothing is written.\n";

std::optional<std::string> TextToScreen(const std::string& in, const std::string& text) {
  tools::ScreenTextResult parsed = tools::ParseScreenSetText(text);
  // A missing layout is the sign of failure, and parsedinfo about it comes as one error, not a
  // list as in the other tools.
  if (!parsed.layout) {
    std::cerr << kTool << ": " << in;
    // The line number is left out when it is not positive, for an error that belongs to no single
    // line: "IN.txt:12: message" against "IN.txt: message".
    if (parsed.errorLine > 0) std::cerr << ":" << parsed.errorLine;
    std::cerr << ": " << parsed.error << "\n";
    return std::nullopt;
  }
  return EncodeScreenLayout(*parsed.layout);
}

std::optional<std::string> ScreenToText(const std::string& in, const std::string& file) {
  // The decoder refuses a file by returning nothing, and the message gives the actual and the
  // expected size.
  auto layout = chat::DecodeScreenLayout(file);
  if (!layout) {
    std::cerr << kTool << ": " << in << " is no layout file (" << file.size() << " bytes, "
              << chat::kScreenLayoutSize << " expected)\n";
    return std::nullopt;
  }
  // This is only a warning. The text is still returned and the run does not fail, so the windows
  // can be corrected in the text and the file made again.
  if (!GeometryWithinLimits(layout->sysopWindow) || !GeometryWithinLimits(layout->callerWindow))
    std::cerr << kTool << ": " << in << ": a window breaks the screen's limits; the door will not use this file\n";
  return tools::FormatScreenSetText(*layout);
}

// As the usage text shows, text2scr must be given an output name, while scr2text falls back to
// standard output.
const tools::ToolCommand kCommands[] = {
    {"text2scr", true, true, TextToScreen},
    {"scr2text", true, false, ScreenToText},
};

}  // namespace

int main(int argc, char** argv) { return RunTool(kTool, kUsage, kCommands, argc, argv); }
