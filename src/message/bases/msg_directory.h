#pragma once
// Fido *.MSG directories: one file N.msg per message, a 190-byte header and
// the NUL-ended text, the next number one above the highest present.
#include <memory>
#include <string>

#include "message/bases/message_draft.h"
#include "platform/files.h"

namespace message::bases {

constexpr std::size_t kMsgHeaderSize = 190;

namespace msg_attribute {
constexpr uint16_t kPrivate = 0x1, kCrash = 0x2, kLocal = 0x100;
}

class MsgDirectoryArea : public DraftMessage {
 public:
  static core::Result<std::unique_ptr<DraftMessage>> Open(const platform::Files& files, const std::string& directory);

 protected:
  core::Result<void> Store(const MessageDraft& draft) override;

 private:
  MsgDirectoryArea(const platform::Files& files, std::string directory) : files_(files), directory_(std::move(directory)) {}
  const platform::Files files_;
  std::string directory_;
  uint32_t stored_ = 0;  // temporaries this object named
};

// The messages of the directory in number order; names that are no message
// number are passed over.
AreaListing ReadMsgDirectory(const platform::Files& files, const std::string& directory);

}  // namespace message::bases
