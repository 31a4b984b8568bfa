#include "session/driver.h"

int RunSession(const std::string&, const std::vector<std::string>&) { return 0; }
