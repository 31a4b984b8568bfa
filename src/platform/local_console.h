#pragma once
#include <cstdint>

class TextScreen;

struct ShiftFlags {
  bool rightShift = false;
  bool leftShift = false;
  bool scrollLock = false;
};

// The sysop's side: shows the TextScreen and gives keys as the BIOS does
// (an ASCII byte, or 0 and then the scan code on the next ReadKey).
class LocalConsole {
 public:
  virtual ~LocalConsole() = default;
  virtual void Show(const TextScreen& screen) = 0;  // draw what changed
  virtual bool KeyAvailable() = 0;                  // non-blocking, reads input
  virtual uint8_t ReadKey() = 0;                    // blocks until a key
  virtual ShiftFlags Shift() = 0;
  virtual int PollFd() const = 0;                   // -1 for none
  virtual void Suspend() {}                         // hand the terminal to a child
  virtual void Resume() {}                          // take it back and redraw all
  virtual void Restore() {}                         // at every exit
};
