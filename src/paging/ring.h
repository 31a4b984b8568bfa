#pragma once

struct PageActions;
struct PageState;
struct DoorConsole;

// Rings the sysop with a tune or the beep pattern and a countdown until the
// sysop answers (Enter: chat) or refuses (Esc: the message offer), the time
// is up (the offer too) or the caller gives up with Ctrl-C. A page that found
// another node paging rings without sound.
void RingSysop(DoorConsole& door, PageState& page, bool otherNodePaging, const PageActions& actions);
