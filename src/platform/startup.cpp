#include "platform/startup.h"

#include "platform/host.h"

bool StartHost(const std::string&, const std::vector<std::string>&) { return true; }
std::string ProgramPath(const std::string& argument0) { return argument0; }
