/*
 * Hands out the built-in page as a view of static storage.
 */
#include "lib/station_web_page.h"

namespace tools {

std::string_view StationWebPage() {
  static constexpr std::string_view kPage =
#include "station_web_page.inc"
      ;
  return kPage;
}

}  // namespace tools
