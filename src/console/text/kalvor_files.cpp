/*
 * Builds and takes apart the names of numbered files, and finds the highest number in use by
 * parsing each name of a directory search.
 */
#include "console/text/kalvor_files.h"

#include <algorithm>
#include <string>

#include "core/formatters.h"
#include "platform/files.h"
#include "records/session_info.h"

namespace console {

std::string KalvorFileBase(int number) { return records::sessionInfo.homeDir.str() + "KALVOR" + core::NumberText(number); }

int KalvorFileNumber(std::string_view name) {
  // KALVOR fills indexes 0 to 5. In KALVOR12.SNG the dot is at 8, so two characters from index 6
  // are parsed.
  const std::size_t dot = name.find('.', 6);
  if (dot == std::string_view::npos || dot <= 6) return 0;
  return core::ParseNumber(name.substr(6, dot - 6));
}

int HighestKalvorFileNumber(const platform::Files& files, std::string_view extension) {
  int highest = 0;
  for (const std::string& name : files.SearchDirectory(records::sessionInfo.homeDir, "KALVOR*." + std::string(extension)))
    highest = std::max(highest, KalvorFileNumber(name));
  return highest;
}

}  // namespace console
