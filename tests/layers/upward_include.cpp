// A file of the keys floor that includes a header of the text floor above
// it: the layered build must refuse it (see layers.upward_include_refused).
#include "console/keys/input.h"
#include "console/text/pager.h"
