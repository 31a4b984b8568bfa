#pragma once

namespace platform { class Files; }

namespace session {

// The caller's paging options from KALVOR.USR.
void ReadCallerSettingsIntoCallerInfo(const platform::Files& files);

}  // namespace session
