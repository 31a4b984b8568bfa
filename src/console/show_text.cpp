#include "console/show_text.h"

#include <string>

#include "console/display_file.h"
#include "console/door_console.h"
#include "console/status_line.h"
#include "records/language_table.h"

bool textShownFromFile = false;

namespace {
constexpr uint8_t kNoStatusArea = 10;

void ShowTextFile(std::string_view fileName) {
  std::string path = languageTable.texts[0].str() + std::string(fileName);
  uint8_t savedPage = status.statusPage;
  status.statusPage = kNoStatusArea;
  LocalScreen().SetWindow(1, 1, console.screenColumns, console.screenRows);
  if (ShowDisplayFile(path, "", "")) textShownFromFile = true;
  status.statusPage = savedPage;
  DrawStatusLine();
}
}  // namespace

void showText(uint16_t n, bool withLineEnd) {
  if (n >= languageTable.texts.size()) return;
  std::string_view text = languageTable.texts[n].view();
  if (!text.empty() && text.front() == '@') {
    ShowTextFile(text.substr(1));
    return;
  }
  textShownFromFile = false;
  if (withLineEnd)
    PutMarkedLine(text);
  else
    PutMarked(text);
}
