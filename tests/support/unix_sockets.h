#pragma once
// Unix socket files as tests need them.
#include <string>

// A socket file nobody listens on, as a program that died leaves it; false
// when it could not be made.
[[nodiscard]] bool LeaveStaleSocket(const std::string& path);
// Whether something listens at the path.
[[nodiscard]] bool SomethingListens(const std::string& path);
