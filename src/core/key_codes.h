#pragma once
#include <cstdint>

namespace core {

// The control codes the door's readers act on, as the caller and the local
// keyboard send them.
inline constexpr uint8_t kCtrlC = 0x03;
inline constexpr uint8_t kBackspace = 0x08;
inline constexpr uint8_t kEnter = 0x0D;
inline constexpr uint8_t kCtrlR = 0x12;
inline constexpr uint8_t kCtrlS = 0x13;
inline constexpr uint8_t kCtrlW = 0x17;
inline constexpr uint8_t kCtrlY = 0x19;
inline constexpr uint8_t kCtrlZ = 0x1A;  // the end of a DOS text file
inline constexpr uint8_t kEscape = 0x1B;
inline constexpr uint8_t kDelete = 0x7F;  // today's terminals send it for Backspace

// The scan code of the sysop's hang-up key, which every key reader serves.
inline constexpr uint8_t kAltHScanCode = 0x23;

}  // namespace core
