#pragma once

namespace console { struct DoorConsole; }

namespace paging {

struct PageActions;
struct PageState;

// Rings the sysop with a tune or the beep pattern and a countdown until the
// sysop answers (Enter: chat) or refuses (Esc: the message offer), the time
// is up (the offer too) or the caller gives up with Ctrl-C. A page that found
// another node paging rings without sound.
void RingSysop(console::DoorConsole& door, PageState& page, bool otherNodePaging, const PageActions& actions);

}  // namespace paging
