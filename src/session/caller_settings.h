#pragma once
class Files;

// The caller's paging options from KALVOR.USR.
void ReadCallerSettings(const Files& files);
