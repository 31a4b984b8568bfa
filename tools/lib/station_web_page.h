#pragma once
// The station's one web page (tools/station_web/page.html), built into the
// program: HTML, style and script in one file, nothing fetched elsewhere.
#include <string_view>

namespace tools {

[[nodiscard]] std::string_view StationWebPage();

}  // namespace tools
