#pragma once
// Raw mode for a terminal that is the caller's line (a pseudo-terminal from
// the BBS, a serial device), with its settings given back at exit.

// Raw mode on fd when it is a terminal; the first setting of each terminal
// is remembered. A serial port keeps its character size, parity and flow
// control (keepPortSettings). False when fd is no terminal.
bool MakeRawTerminal(int fd, bool keepPortSettings = false);
// Puts every remembered terminal back; async-signal-safe, idempotent. The
// door's exit handler calls it after the last output went out.
void RestoreTerminalModes();
// Puts the terminal of fd back now and forgets it (the line is closing).
void RestoreTerminalMode(int fd);
