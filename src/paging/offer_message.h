#pragma once

struct PageActions;

// Tells the caller the sysop is not there and offers a message.
void offerMessage(const PageActions& actions);
