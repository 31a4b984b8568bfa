// Posts messages through a message base library as the door does: for the
// tests of several nodes posting into one base at once.
//   post_messages LIBRARY AREA SENDER COUNT
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "message/message_base.h"

// Loads the library, finds its entry by symbol name and stores COUNT messages one after another.
// Exit code 2 means wrong usage, 1 a failed load, open or store, and 0 that the loop ran to its
// end. A COUNT that is not a number reads as 0, so nothing is posted.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: post_messages LIBRARY AREA SENDER COUNT\n");
    return 2;
  }
  void* handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  auto entry = handle ? reinterpret_cast<message::MessageBaseLibraryEntry>(dlsym(handle, message::kMessageBaseLibrarySymbol)) : nullptr;
  if (!entry) {
    std::fprintf(stderr, "post_messages: %s\n", dlerror());
    return 1;
  }
  message::MessageBaseLibrary* library = entry();
  const int count = std::atoi(argv[4]);
  for (int i = 1; i <= count; ++i) {
    std::string why;
    // The area is opened and closed anew for each message, so one run does not keep it open
    // between posts.
    message::MessageObject* message = library->openArea(argv[2], why);
    if (!message) {
      std::fprintf(stderr, "post_messages: %s\n", why.c_str());
      return 1;
    }
    message->presetFlag(false);
    message->startMessage();
    message->setSender(argv[3]);
    message->setRecipient("Sysop");
    // Sender ann with COUNT 2 gives the subjects "ann 1" and "ann 2", which keeps the messages of
    // several senders apart.
    message->setSubject(std::string(argv[3]) + " " + std::to_string(i));
    message->setDate("12-24-26");
    message->setTime("10:00");
    message->headerFlagA(true);
    message->headerNumber(0);
    message->headerFlagB(true);
    message->headerFlagC(true);
    message->appendLine("message " + std::to_string(i) + " from " + argv[3]);
    message->appendLine("");
    message->appendLine("--- post_messages");
    const bool stored = message->storeMessage();
    // The failure text is read before closeArea, which takes the message object back.
    if (!stored) std::fprintf(stderr, "post_messages: %s\n", message->failureText().c_str());
    library->closeArea(message);
    if (!stored) return 1;
  }
  return 0;
}
