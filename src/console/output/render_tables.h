#pragma once
// The tables that drive LocalRender: per state a list of byte ranges and the
// action each range takes, the final characters of an escape sequence, the
// parameters of "m", the letters of an "@@" code run and the control codes.
#include <cstdint>
#include <optional>

namespace console {

// The renderer's states. The numbers are fixed: the save-cursor sequence
// stores a state and the restore sequence puts it back.
enum RenderState : uint8_t {
  kTextState = 0,
  kEscapeState = 1,       // after ESC
  kSequenceState = 2,     // after ESC "["
  kMarkState = 3,         // after a private-mode mark or a ";"
  kAfterValueState = 4,   // after a quoted string or a ";" that followed a number
  kQuotedState = 5,       // inside a quoted string
  kNumberState = 6,       // inside a number
  kDropFState = 8,        // after Ctrl-F: the next character is dropped
  kDropKState = 9,        // after Ctrl-K: the next character is dropped
  kMacroState = 10,       // after Ctrl-S: the next character names a macro
  kAtState = 11,          // after "@"
  kCodeRunState = 12,     // after "@@": code letters follow
};

// A code state is one whose characters are held back from the caller and that
// an ESC suspends.
constexpr bool IsCodeState(uint8_t state) { return state >= kDropFState && state <= kCodeRunState; }

enum class RenderAction : uint8_t {
  kNothing,
  kDraw,           // draw the character (a control character goes to ControlCode)
  kStartSequence,  // "[" after ESC: clear the parameters
  kNextParameter,  // ";"
  kFirstDigit,     // a digit that starts a parameter
  kMoreDigit,      // a further digit of a parameter
  kOpenQuote,      // a quote that opens a quoted parameter
  kCollectQuoted,  // a character inside the quotes (the closing quote ends them)
  kFinal,          // the final character of a sequence
  kMacro,          // the character after Ctrl-S
  kLoneAt,         // "@" followed by something else than "@"
  kCodeLetter,     // a character after "@@"
};

struct RenderTransition {
  uint8_t first, last;   // byte range, inclusive
  RenderAction action;
  uint8_t next;          // state set before the action runs
};

// The transition for byte c in a state; every state's list ends in a range
// that covers all bytes, so there always is one.
const RenderTransition& FindTransition(uint8_t state, uint8_t c);

enum class FinalAction : uint8_t {
  kCursorUp, kCursorDown, kCursorRight, kCursorLeft, kCursorPlace,
  kClearWindow, kClearLine, kInsertLines, kDeleteLines, kAttributes,
  kScreenMode, kSaveCursor, kRestoreCursor, kNothing,
};
// The action of a final character; none for a character that is drawn.
std::optional<FinalAction> FindFinal(uint8_t c);

enum class SgrEffect : uint8_t {
  kReset, kBrightOn, kBrightOff, kBlinkOn, kBlinkOff, kReverseOn, kReverseOff,
  kForeground, kBackground,
};
struct SgrChange {
  SgrEffect effect;
  uint8_t colour;   // PC colour 0..7 for kForeground and kBackground
};
// The change a parameter of "m" makes; none for a parameter without effect.
std::optional<SgrChange> FindSgr(uint16_t parameter);

struct CodeLetter {
  uint8_t control;   // the control code it stands for, or 0
  uint8_t echo;      // else the character sent and drawn
  uint8_t next;      // state after the letter
};
std::optional<CodeLetter> FindCodeLetter(uint8_t c);

enum class ControlAction : uint8_t { kWaitForEnter, kEnterState, kTone, kBackspace, kTab, kDraw };
struct ControlEntry {
  ControlAction action;
  uint8_t state;     // for kEnterState
};
ControlEntry FindControl(uint8_t c);

}  // namespace console
