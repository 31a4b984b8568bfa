#pragma once
// A message as the door hands it over, before a base stores it, and a stored
// message as the readers of the bases give it back.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "message/message_base.h"

namespace message::bases {

// The local date and time a message was written, to the minute.
struct LocalStamp {
  uint16_t year = 1980;
  uint8_t month = 1, day = 1, hour = 0, minute = 0;
};

struct MessageDraft {
  std::string sender, recipient, subject;
  LocalStamp written;
  uint32_t replyTo = 0;
  bool crash = false, isPrivate = false, local = false, localArea = false;
  std::string body;  // code page 437, every line ended by CR
};

struct StoredMessage {
  uint32_t number = 0;
  std::string sender, recipient, subject, written;
  std::string body;  // code page 437, lines ended by CR
};

struct AreaListing {
  std::string error;  // empty when the area could be read
  std::vector<StoredMessage> messages;
};

// "MM-DD-YY" and "HH:MM" into the stamp; fields that are not two digits
// leave the stamp's value. Years below 80 are 20YY.
void SetStampDate(LocalStamp& stamp, std::string_view text);
void SetStampTime(LocalStamp& stamp, std::string_view text);
// Seconds since 1970 of the local time read as if it were UTC.
int64_t StampSeconds(const LocalStamp& stamp);
LocalStamp StampFromSeconds(int64_t seconds);
// "YYYY-MM-DD HH:MM", as the readers show it.
std::string StampText(const LocalStamp& stamp);
uint8_t StampDayOfWeek(const LocalStamp& stamp);  // 0 = Sunday

// The message object the shipped bases share: it collects the draft, and the
// base behind it stores it.
class DraftMessage : public MessageObject {
 public:
  virtual ~DraftMessage() = default;
  void setSender(std::string_view name) override { draft_.sender = name; }
  void setRecipient(std::string_view name) override { draft_.recipient = name; }
  void setSubject(std::string_view subject) override { draft_.subject = subject; }
  void headerNumber(uint32_t replyTo) override { draft_.replyTo = replyTo; }
  void setDate(std::string_view monthDayYear) override { SetStampDate(draft_.written, monthDayYear); }
  void setTime(std::string_view hourMinute) override { SetStampTime(draft_.written, hourMinute); }
  void headerFlagC(bool localArea) override { draft_.localArea = localArea; }
  void headerFlagB(bool local) override { draft_.local = local; }
  void appendText(std::string_view text) override { draft_.body += text; }
  void appendLine(std::string_view text) override {
    draft_.body += text;
    draft_.body += '\r';
  }
  [[nodiscard]] bool storeMessage() override {
    const core::Result<void> stored = Store(draft_);
    failure_ = stored ? "" : stored.error();
    return stored.ok();
  }
  void startMessage() override { draft_ = MessageDraft{}; }
  void presetFlag(bool crash) override { draft_.crash = crash; }
  void headerFlagA(bool isPrivate) override { draft_.isPrivate = isPrivate; }
  std::string failureText() const override { return failure_; }

 protected:
  // Stores the draft; the reason when it could not and the base is left as
  // it was.
  virtual core::Result<void> Store(const MessageDraft& draft) = 0;

 private:
  MessageDraft draft_;
  std::string failure_;
};

// The body's lines without their CR.
std::vector<std::string_view> BodyLines(std::string_view body);
// Text cut to at most max bytes.
std::string_view CutTo(std::string_view text, std::size_t max);

}  // namespace message::bases
