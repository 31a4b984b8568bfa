#pragma once
// The interface between the door and its message base library, the shared
// object kalvor.OVR beside the program. The door loads it with dlopen, checks
// kMessageBaseInterfaceVersion against the library's, and then drives one
// MessageObject per message.
//
// What the door passes and what the library we ship makes of it:
//   presetFlag(b)    crash priority for a message a tosser sends on (false)
//   headerFlagA(b)   private: only the recipient may read it (true)
//   headerNumber(n)  the number of the message this one replies to, 0 none
//   headerFlagB(b)   local: written on this system, not received (true)
//   headerFlagC(b)   a message of a local area, never exported (true)
#include <cstdint>
#include <string>
#include <string_view>

namespace message {

// Raised whenever the layout of the classes below changes.
constexpr uint32_t kMessageBaseInterfaceVersion = 1;

// One message being written. The virtual operations stand in this order on
// purpose: it is the order both sides of the library boundary are built with.
class MessageObject {
 public:
  virtual void setSender(std::string_view name) = 0;
  virtual void setRecipient(std::string_view name) = 0;
  virtual void setSubject(std::string_view subject) = 0;
  virtual void headerNumber(uint32_t replyTo) = 0;
  virtual void setDate(std::string_view monthDayYear) = 0;   // MM-DD-YY
  virtual void setTime(std::string_view hourMinute) = 0;     // HH:MM
  virtual void headerFlagC(bool localArea) = 0;
  virtual void headerFlagB(bool local) = 0;
  // Body text in code page 437: appendText runs on, appendLine ends the line.
  virtual void appendText(std::string_view text) = 0;
  virtual void appendLine(std::string_view text) = 0;
  // Writes the message into the area; false when it could not, and then
  // failureText() tells why and the area is as it was.
  [[nodiscard]] virtual bool storeMessage() = 0;
  virtual void startMessage() = 0;
  virtual void presetFlag(bool crash) = 0;
  virtual void headerFlagA(bool isPrivate) = 0;
  virtual std::string failureText() const = 0;

 protected:
  ~MessageObject() = default;  // closeArea releases it
};

class MessageBaseLibrary {
 public:
  // The area's message object, or null (with the reason in whyNot) when the
  // area cannot be opened. Forms of the area: "JAM:<base path without
  // extension>", "MSG:<directory>", "MAILDIR:<directory>"; without a prefix a
  // JAM base when <area>.jhr exists, else a *.MSG directory.
  virtual MessageObject* openArea(std::string_view area, std::string& whyNot) = 0;
  virtual void closeArea(MessageObject* message) = 0;

 protected:
  ~MessageBaseLibrary() = default;
};

// The library's two entry points, looked up by these names.
extern "C" {
using MessageBaseVersionEntry = uint32_t (*)();
using MessageBaseLibraryEntry = MessageBaseLibrary* (*)();
}
constexpr const char* kMessageBaseVersionSymbol = "kalvorMessageBaseVersion";
constexpr const char* kMessageBaseLibrarySymbol = "kalvorMessageBaseLibrary";

}  // namespace message
