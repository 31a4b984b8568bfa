/*
 * Defines B by calling A, which closes the include circle.
 */
#include "knot/b.h"
#include "knot/a.h"

void B() { A(); }
