/*
 * Fills the banner line, version text and program title of sessionInfo and holds the logo rows.
 * RunSession builds the texts after ResetRecords and before DrawBanner, which prints and logs
 * them.
 */
#include "session/identity.h"

#include <string>

#include "core/formatters.h"
#include "identity_texts.h"
#include "machine/scrambler.h"
#include "records/session_info.h"

namespace session {

// │┌┌┐│ ┐┌┌┐┌┐
// ├┤├┤│ ││││├
// │└││└─└┘└┘│└
const std::array<std::string_view, 3> kLogoRows = {
    "\xB3\xDA\xDA\xBF\xB3 \xBF\xDA\xDA\xBF\xDA\xBF ",
    "\xC3\xB4\xC3\xB4\xB3 \xB3\xB3\xB3\xB3\xC3",
    "\xB3\xC0\xB3\xB3\xC0\xC4\xC0\xD9\xC0\xD9\xB3\xC0 ",
};

namespace {

constexpr int kMajorVersion = 1;
constexpr int kMinorVersion = 0;
constexpr char kRevisionLetter = 'e';

template <std::size_t N>
std::string Stored(const unsigned char (&bytes)[N]) {
  // The length comes from the array, so a zero byte inside the scrambled text does not end it
  // early.
  return std::string(reinterpret_cast<const char*>(bytes), N);
}

}  // namespace

void BuildIdentityTextsIntoSessionInfo() {
  records::sessionInfo.bannerLine = platform::Unscramble(Stored(kStoredBannerText), kBannerTextKey) + ".";
  records::sessionInfo.versionText = "v" + std::to_string(kMajorVersion) + "." + core::TwoDigits(kMinorVersion) + kRevisionLetter;
  // Needs versionText, so it has to follow the line that sets it.
  records::sessionInfo.programTitle =
      platform::Unscramble(Stored(kStoredProgramName), kProgramNameKey) + " " + records::sessionInfo.versionText.str();
}

}  // namespace session
