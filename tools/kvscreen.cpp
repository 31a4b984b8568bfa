// kvscreen: a screen set's layout file (KALVOR<n>.SCR) from its text form and back.
//   kvscreen text2scr IN.txt OUT.SCR
//   kvscreen scr2text IN.SCR [OUT.txt]
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "chat/screen_set_format.h"

namespace {

int Usage() {
  std::cerr << "usage: kvscreen text2scr IN.txt OUT.SCR\n"
               "       kvscreen scr2text IN.SCR [OUT.txt]\n";
  return 2;
}

std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  return static_cast<bool>(out);
}

int Fail(const std::string& message) {
  std::cerr << "kvscreen: " << message << "\n";
  return 1;
}

int TextToScreen(const std::string& in, const std::string& out) {
  auto text = ReadWhole(in);
  if (!text) return Fail("cannot read " + in);
  ScreenTextResult result = ParseScreenSetText(*text);
  if (!result.layout) {
    std::string where = result.errorLine > 0 ? in + " line " + std::to_string(result.errorLine) : in;
    return Fail(where + ": " + result.error + "; nothing written");
  }
  if (!WriteWhole(out, EncodeScreenLayout(*result.layout))) return Fail("cannot write " + out);
  return 0;
}

int ScreenToText(const std::string& in, const std::string* out) {
  auto bytes = ReadWhole(in);
  if (!bytes) return Fail("cannot read " + in);
  auto layout = DecodeScreenLayout(*bytes);
  if (!layout)
    return Fail(in + ": " + std::to_string(bytes->size()) + " bytes; a layout file has " +
                std::to_string(kScreenLayoutSize));
  if (!GeometryWithinLimits(layout->sysopWindow) || !GeometryWithinLimits(layout->callerWindow))
    std::cerr << "kvscreen: " << in << ": a window breaks the screen's limits; the door does not use this file\n";
  std::string text = FormatScreenSetText(*layout);
  if (!out) {
    std::cout << text;
    return 0;
  }
  if (!WriteWhole(*out, text)) return Fail("cannot write " + *out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  if (command == "text2scr" && argc == 4) return TextToScreen(argv[2], argv[3]);
  if (command == "scr2text" && (argc == 3 || argc == 4)) {
    const std::string out = argc == 4 ? argv[3] : "";
    return ScreenToText(argv[2], argc == 4 ? &out : nullptr);
  }
  return Usage();
}
