#pragma once

// The availability file, else the weekly map and Scroll Lock.
[[nodiscard]] bool sysopAvailable();
