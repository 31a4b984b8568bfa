#pragma once

namespace platform { class Files; }

namespace session {

// The caller's paging options from KALVOR.USR.
void ReadCallerSettings(const platform::Files& files);

}  // namespace session
