#pragma once
// The other half: b.cpp includes a.h.
void B();
