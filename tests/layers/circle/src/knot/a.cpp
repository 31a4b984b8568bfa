/*
 * Defines A by calling B, which needs the other header.
 */
#include "knot/a.h"
#include "knot/b.h"

void A() { B(); }
