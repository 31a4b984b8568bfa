/*
 * Fills a command template in place, one code after another, from the session's port and speed and
 * the given file list, then cuts the result to length.
 */
#include "external/expand_template.h"

#include <cctype>
#include <string>

#include "records/session_info.h"

namespace external {

namespace {

constexpr std::size_t kMaxCommandLine = 255;

// Replaces every %<code> of the text; what a replacement inserts is not
// searched again.
void Replace(std::string& text, char code, std::string_view by) {
  std::size_t at = 0;
  while ((at = text.find('%', at)) != std::string::npos) {
    if (at + 1 < text.size() && std::toupper(static_cast<unsigned char>(text[at + 1])) == code) {
      text.replace(at, 2, by);
      at += by.size();
    } else {
      // Steps over one character only, so with port 2 "%%P" becomes "%2".
      ++at;
    }
  }
}

}  // namespace

std::string ExpandTemplate(std::string_view commandTemplate, std::string_view fileList) {
  std::string line(commandTemplate);
  Replace(line, 'P', std::to_string(records::sessionInfo.comPortIndex + 1));
  Replace(line, 'B', std::to_string(records::sessionInfo.baudRate));
  // Comes last, so a %P or %B inside a file name stays as it is.
  Replace(line, 'F', fileList);
  if (line.size() > kMaxCommandLine) line.resize(kMaxCommandLine);
  return line;
}

}  // namespace external
