/*
 * Asks the system about the process, the machine and the clock, and gives plain integers and
 * strings back.
 */
#include "platform/host_names.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform {

uint32_t ProcessId() { return static_cast<uint32_t>(getpid()); }

bool ProcessRuns(uint32_t pid) {
  // kill takes 0 and negative numbers as process groups, and a larger value would turn negative in
  // the cast.
  if (pid == 0 || pid > 0x7FFFFFFF) return false;
  // Signal 0 sends nothing and only checks; EPERM means the process exists but belongs to another
  // user.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string MachineName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

int32_t UtcOffsetMinutes(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // Lets mktime work out whether summer time applies on that date.
  local.tm_isdst = -1;
  if (mktime(&local) == -1) return 0;
  return static_cast<int32_t>(local.tm_gmtoff / 60);
}

int64_t UnixSecondsNow() { return static_cast<int64_t>(std::time(nullptr)); }

int64_t UnixMicrosecondsNow() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

}  // namespace platform
