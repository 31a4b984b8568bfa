#pragma once
// JAM message bases: the four files <base>.jhr, .jdt, .jdx, .jlr, written
// field by field, little-endian, with byte 0 of the .jhr locked while a
// message is added so that several nodes can post at once.
#include <cstdint>
#include <memory>
#include <string>

#include "message/bases/message_draft.h"
#include "platform/files.h"

namespace message::bases {

constexpr std::size_t kJamBaseHeaderSize = 1024;
constexpr std::size_t kJamMessageHeaderSize = 76;
constexpr std::size_t kJamIndexRecordSize = 8;

namespace jam_attribute {
constexpr uint32_t kLocal = 0x1, kPrivate = 0x4, kCrash = 0x100, kTypeLocal = 0x00800000,
                   kDeleted = 0x80000000;
}

class JamArea : public DraftMessage {
 public:
  // The base at basePath (a host path without extension); a missing base is
  // created when its directory exists. The reason when the base cannot be
  // written.
  static core::Result<std::unique_ptr<DraftMessage>> Open(const platform::Files& files, const std::string& basePath);

 protected:
  core::Result<void> Store(const MessageDraft& draft) override;

 private:
  JamArea(const platform::Files& files, std::string basePath) : files_(files), basePath_(std::move(basePath)) {}
  const platform::Files files_;
  std::string basePath_;
};

// Every message the index points at that is not deleted, in number order.
AreaListing ReadJamBase(const platform::Files& files, const std::string& basePath);

}  // namespace message::bases
