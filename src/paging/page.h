/*
 * Runs a caller's page, from the reason to its outcome.
 */
#pragma once
#include "paging/page_actions.h"

namespace console { struct DoorConsole; }

namespace paging {

void pageSysop(console::DoorConsole& door, const PageActions& actions);

}  // namespace paging
