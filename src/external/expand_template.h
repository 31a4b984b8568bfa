#pragma once
#include <string>
#include <string_view>

namespace external {

// A protocol program's command line from its template: %P the port number,
// %B the speed, %F the file list, in either case, each replaced once from
// left to right; cut to 255 characters.
std::string ExpandTemplate(std::string_view commandTemplate, std::string_view fileList);

}  // namespace external
