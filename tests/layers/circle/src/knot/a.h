#pragma once
// Half of a knot for the include-circle check: a.cpp includes b.h.
void A();
