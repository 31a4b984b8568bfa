/*
 * Declares text rendering whose state lasts between calls until reset.
 */
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

void LocalRender(std::string_view text);
void ControlCode(uint8_t c);
std::string ExpandMacros(std::string_view text);
void ResetLocalRender();      // start state (for tests)
