// A message base library of another interface version, which the door must
// refuse with "Overlay error.".
#include "message/message_base.h"

extern "C" uint32_t kalvorMessageBaseVersion() { return message::kMessageBaseInterfaceVersion + 1; }
extern "C" message::MessageBaseLibrary* kalvorMessageBaseLibrary() { return nullptr; }
