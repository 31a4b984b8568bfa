#include "external/sysop_actions.h"

// The DOS shell and the file transfers are not built yet; their hot-keys do nothing.
void DosShell() {}
void SendFiles() {}
void ReceiveFiles(bool) {}
