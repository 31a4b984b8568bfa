#pragma once

// The caller's paging options from KALVOR.USR.
void ReadCallerSettings();
