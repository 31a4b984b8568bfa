#pragma once
#include <array>
#include <string_view>

namespace session {

// The three rows of the logo (CP437 box-drawing characters, 13, 11 and 13
// wide) that draw the program name on the banner.
extern const std::array<std::string_view, 3> kLogoRows;

// bannerLine, versionText and programTitle of sessionInfo; the banner line
// and the program name are kept scrambled in the program file.
void BuildIdentityTextsIntoSessionInfo();

}  // namespace session
