#pragma once
#include <cstdint>

// The caller's line. Output is buffered; the back end flushes it at every
// poll, before every wait, when 4 KiB are held and at exit. A write error,
// EOF, hang-up or DCD low makes Carrier() false from then on.
class Link {
 public:
  virtual ~Link() = default;
  virtual bool Open() = 0;              // listen: accepts the caller first
  virtual void Send(uint8_t b) = 0;
  virtual void Flush() = 0;
  virtual bool ByteWaiting() = 0;       // polls the line (non-blocking)
  virtual uint8_t Receive() = 0;        // only after ByteWaiting() was true
  virtual bool Carrier() = 0;
  virtual void DropDtr() = 0;
  virtual int PollFd() const = 0;       // descriptor to wait on, -1 for none
};
