#pragma once
#include <string_view>

void messageToSysop(std::string_view from, std::string_view to, std::string_view subject,
                    std::string_view area);
