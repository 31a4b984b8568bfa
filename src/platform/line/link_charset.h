#pragma once
// The character set layer over a caller's line.
#include <memory>

#include "platform/link.h"

namespace platform {

enum class LinkCharset { kAuto, kCp437, kUtf8 };

// The line itself for kCp437; for kUtf8 the line with its bytes turned
// between code page 437 and UTF-8; for kAuto the same layer, which asks an
// ANSI caller's terminal once it is told of it (SetCallerTerminal, see
// Utf8ProbeText) and stays code page 437 when no answer comes within a
// second (CharsetAnswerWait, waited in the door's one wait).
std::unique_ptr<Link> WithCharset(std::unique_ptr<Link> line, LinkCharset charset);

}  // namespace platform
