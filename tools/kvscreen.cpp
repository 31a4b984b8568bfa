// The sysop's tool for screen sets: turns the readable text of a layout into
// the door's KALVOR<n>.SCR and back.
#include <iostream>
#include <string>
#include <vector>

#include "chat/screen_set_format.h"
#include "tool_io.h"

namespace {

constexpr std::string_view kTool = "kvscreen";

constexpr std::string_view kUsage =
    "usage: kvscreen text2scr IN.txt OUT.SCR   make a layout file\n"
    "       kvscreen scr2text IN.SCR [OUT.txt] write a layout file as text\n"
    "       kvscreen --help\n"
    "Text goes to standard output when OUT.txt is not given. A bad line is\n"
    "reported as IN.txt:LINE: message, and then nothing is written.\n";

int TextToScreen(const std::string& in, const std::string& out) {
  auto text = ReadToolInput(kTool, in);
  if (!text) return 1;
  ScreenTextResult parsed = ParseScreenSetText(*text);
  if (!parsed.layout) {
    std::cerr << kTool << ": " << in;
    if (parsed.errorLine > 0) std::cerr << ":" << parsed.errorLine;
    std::cerr << ": " << parsed.error << "\n";
    return 1;
  }
  return WriteToolOutput(kTool, out, EncodeScreenLayout(*parsed.layout)) ? 0 : 1;
}

int ScreenToText(const std::string& in, const std::string& out) {
  auto file = ReadToolInput(kTool, in);
  if (!file) return 1;
  auto layout = DecodeScreenLayout(*file);
  if (!layout) {
    std::cerr << kTool << ": " << in << " is no layout file (" << file->size() << " bytes, "
              << kScreenLayoutSize << " expected)\n";
    return 1;
  }
  if (!GeometryWithinLimits(layout->sysopWindow) || !GeometryWithinLimits(layout->callerWindow))
    std::cerr << kTool << ": " << in << ": a window breaks the screen's limits; the door will not use this file\n";
  return WriteToolOutput(kTool, out, FormatScreenSetText(*layout)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() == 3 && args[0] == "text2scr") return TextToScreen(args[1], args[2]);
  if ((args.size() == 2 || args.size() == 3) && args[0] == "scr2text")
    return ScreenToText(args[1], args.size() == 3 ? args[2] : "");
  std::cerr << kUsage;
  return 2;
}
