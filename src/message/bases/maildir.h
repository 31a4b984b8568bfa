#pragma once
// The sysop's Maildir: each message one RFC 5322 file in UTF-8, written into
// tmp/ and renamed into new/, where any mail reader finds it.
#include <memory>
#include <string>

#include "message/bases/message_draft.h"

namespace platform { class Files; }

namespace message::bases {

class MaildirArea : public DraftMessage {
 public:
  // The directory must exist; tmp/, new/ and cur/ are made when missing.
  static core::Result<std::unique_ptr<DraftMessage>> Open(const platform::Files& files, const std::string& directory);

 protected:
  core::Result<void> Store(const MessageDraft& draft) override;

 private:
  explicit MaildirArea(std::string directory) : directory_(std::move(directory)) {}
  std::string directory_;
  uint32_t stored_ = 0;  // deliveries this object named
};

// The messages in new/ and cur/, oldest first, turned back into code page 437.
AreaListing ReadMaildir(const platform::Files& files, const std::string& directory);

}  // namespace message::bases
