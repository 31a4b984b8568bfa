#pragma once
// How the session joins the layers: the actions the features call back and
// the service the console's key reader hands its hot-keys to.
#include <optional>

#include "external/page_notifier.h"
#include "message/message_library.h"
#include "paging/page.h"

namespace chat { struct ChatActions; }
namespace console { struct DoorConsole; }

namespace session {

// The session's own services behind a page's actions, kept for the run: the
// message library, loaded at the first message, and the notification
// command, a program of which still running when the door ends is hung up
// then.
class SessionWiring {
 public:
  SessionWiring();
  SessionWiring(const SessionWiring&) = delete;
  SessionWiring& operator=(const SessionWiring&) = delete;

  const paging::PageActions& Page() const { return page_; }

 private:
  message::MessageLibrary library_;
  std::optional<external::PageNotifier> notifier_;  // made at the first ring
  paging::PageActions page_;
};

}  // namespace session
