/*
 * Holds the constant tables that tell the renderer what to do with a byte, and the look-ups that
 * read them. FindTransition gives the action and next state for a byte in a given state. When that
 * action needs more detail, the other look-ups translate the final character, the "m" parameter,
 * the code letter or the control code. Nothing here changes at run time; the state itself stays
 * with the renderer.
 */
#include "console/output/render_tables.h"

#include <array>
#include <span>

namespace console {

namespace {
using enum RenderAction;

// The first range that holds the byte wins, so "@" has to stand before the range that covers
// everything.
constexpr RenderTransition kText[] = {
    {'@', '@', kNothing, kAtState},
    {0x00, 0xFF, kDraw, kTextState},
};
// After ESC without "[", the character is ordinary text again, "@" included.
constexpr RenderTransition kEscape[] = {
    {'[', '[', kStartSequence, kSequenceState},
    {0x00, 0xFF, kDraw, kTextState},
};
// For ESC [1;31m, "1" starts a number, ";" leads to kAfterValueState, "3" and "1" make the second
// number, and "m" is the final character that returns to text.
constexpr RenderTransition kSequence[] = {
    {'=', '=', kNothing, kMarkState},
    {'?', '?', kNothing, kMarkState},
    {';', ';', kNextParameter, kMarkState},
    {'0', '9', kFirstDigit, kNumberState},
    {'"', '"', kOpenQuote, kQuotedState},
    {'\'', '\'', kOpenQuote, kQuotedState},
    {0x00, 0xFF, kFinal, kTextState},
};
// After a mark or a separator "=" and "?" are no marks any more.
constexpr RenderTransition kInSequence[] = {
    {';', ';', kNextParameter, kMarkState},
    {'0', '9', kFirstDigit, kNumberState},
    {'"', '"', kOpenQuote, kQuotedState},
    {'\'', '\'', kOpenQuote, kQuotedState},
    {0x00, 0xFF, kFinal, kTextState},
};
// Either kind of quote can open the string and this list does not know which one did, so every
// byte stays in the state; the action has to leave it at the closing quote.
constexpr RenderTransition kQuoted[] = {
    {0x00, 0xFF, kCollectQuoted, kQuotedState},
};
constexpr RenderTransition kNumber[] = {
    {'0', '9', kMoreDigit, kNumberState},
    {';', ';', kNextParameter, kAfterValueState},
    {0x00, 0xFF, kFinal, kTextState},
};
constexpr RenderTransition kDropNext[] = {
    {0x00, 0xFF, kNothing, kTextState},
};
constexpr RenderTransition kMacroName[] = {
    {0x00, 0xFF, kMacro, kTextState},
};
constexpr RenderTransition kAt[] = {
    {'@', '@', kNothing, kCodeRunState},
    {0x00, 0xFF, kLoneAt, kTextState},
};
// The list stays in the run for every byte; a letter that leads elsewhere, such as "F" to
// kDropFState, says so in its CodeLetter entry.
constexpr RenderTransition kCodeRun[] = {
    {0x00, 0xFF, kCodeLetter, kCodeRunState},
};

// The position in this array is the state's number, so the order must match RenderState. States 3
// and 4 share one list, as do 8 and 9.
constexpr std::array<std::span<const RenderTransition>, 13> kStates = {
    kText, kEscape, kSequence, kInSequence, kInSequence, kQuoted, kNumber,
    kText,  // 7 is never entered; it reads as text
    kDropNext, kDropNext, kMacroName, kAt, kCodeRun,
};

struct FinalEntry {
  uint8_t c;
  FinalAction action;
};
// The kNothing entries are needed: without them FindFinal would return none, which means that the
// character is drawn.
constexpr FinalEntry kFinals[] = {
    {'A', FinalAction::kCursorUp},     {'B', FinalAction::kCursorDown},
    {'C', FinalAction::kCursorRight},  {'D', FinalAction::kCursorLeft},
    {'H', FinalAction::kCursorPlace},  {'f', FinalAction::kCursorPlace},
    {'J', FinalAction::kClearWindow},  {'K', FinalAction::kClearLine},
    {'L', FinalAction::kInsertLines},  {'M', FinalAction::kDeleteLines},
    {'m', FinalAction::kAttributes},   {'h', FinalAction::kScreenMode},
    {'l', FinalAction::kScreenMode},   {'s', FinalAction::kSaveCursor},
    {'u', FinalAction::kRestoreCursor}, {'n', FinalAction::kNothing},
    {'R', FinalAction::kNothing},      {'P', FinalAction::kNothing},
    {'@', FinalAction::kNothing},
};

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// in PC colour numbers.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct SgrEntry {
  uint16_t first, last;
  SgrEffect effect;
  uint8_t colour;   // a fixed colour, or kAnsiOrder
};
// Outside the PC colours 0 to 7, so it cannot be mistaken for a fixed colour.
constexpr uint8_t kAnsiOrder = 0xFF;
constexpr SgrEntry kSgr[] = {
    {0, 0, SgrEffect::kReset, 0},
    {1, 1, SgrEffect::kBrightOn, 0},
    {2, 2, SgrEffect::kBrightOff, 0},
    {22, 22, SgrEffect::kBrightOff, 0},
    {4, 4, SgrEffect::kForeground, 1},
    {5, 5, SgrEffect::kBlinkOn, 0},
    {7, 7, SgrEffect::kReverseOn, 0},
    {24, 24, SgrEffect::kForeground, 4},
    {25, 25, SgrEffect::kBlinkOff, 0},
    {27, 27, SgrEffect::kReverseOff, 0},
    {30, 37, SgrEffect::kForeground, kAnsiOrder},
    {40, 47, SgrEffect::kBackground, kAnsiOrder},
};

struct CodeLetterEntry {
  uint8_t letter;
  CodeLetter code;
};
// A letter with a control code stands for its own value less 0x40, as "G" (0x47) for 0x07. "M" and
// "@" carry a character to echo instead. Small letters are not found.
constexpr CodeLetterEntry kCodeLetters[] = {
    {'A', {0x01, 0, kCodeRunState}}, {'F', {0x06, 0, kDropFState}},
    {'G', {0x07, 0, kCodeRunState}}, {'H', {0x08, 0, kCodeRunState}},
    {'I', {0x09, 0, kCodeRunState}}, {'K', {0x0B, 0, kDropKState}},
    {'M', {0, '\r', kCodeRunState}}, {'S', {0x13, 0, kMacroState}},
    {'@', {0, '@', kCodeRunState}},
};

struct ControlTableEntry {
  uint8_t c;
  ControlEntry entry;
};
constexpr ControlTableEntry kControls[] = {
    {0x01, {ControlAction::kWaitForEnter, 0}},
    {0x06, {ControlAction::kEnterState, kDropFState}},
    {0x07, {ControlAction::kTone, 0}},
    {0x08, {ControlAction::kBackspace, 0}},
    {0x09, {ControlAction::kTab, 0}},
    {0x0B, {ControlAction::kEnterState, kDropKState}},
    {0x13, {ControlAction::kEnterState, kMacroState}},
};

// For each state and byte, the index in the state's list of the first range
// that holds the byte: one look-up per byte instead of a search.
using TransitionIndex = std::array<std::array<uint8_t, 256>, kStates.size()>;
constexpr TransitionIndex MakeTransitionIndex() {
  TransitionIndex index{};
  // The counter c is wider than a byte because a uint8_t would wrap from 255 to 0 and the loop
  // would never end.
  for (std::size_t state = 0; state < kStates.size(); ++state)
    for (unsigned c = 0; c < 256; ++c) {
      // The search stops at the last range without testing it, which is right only while each list
      // ends in a range covering all bytes. In kText "@" gets index 0 and "A" index 1.
      std::size_t i = 0;
      while (i + 1 < kStates[state].size() && !(c >= kStates[state][i].first && c <= kStates[state][i].last)) ++i;
      index[state][c] = static_cast<uint8_t>(i);
    }
  return index;
}
constexpr TransitionIndex kTransitionIndex = MakeTransitionIndex();
}  // namespace

const RenderTransition& FindTransition(uint8_t state, uint8_t c) {
  // A number past the last state is read as text, which keeps both array accesses in range.
  const std::size_t s = state < kStates.size() ? state : std::size_t{kTextState};
  return kStates[s][kTransitionIndex[s][c]];
}

std::optional<FinalAction> FindFinal(uint8_t c) {
  for (const FinalEntry& f : kFinals)
    if (f.c == c) return f.action;
  return std::nullopt;
}

std::optional<SgrChange> FindSgr(uint16_t parameter) {
  for (const SgrEntry& s : kSgr) {
    if (parameter < s.first || parameter > s.last) continue;
    // Parameter 44 lies in the range from 40, so it takes kAnsiToPc[4], which is 1.
    uint8_t colour = s.colour == kAnsiOrder ? kAnsiToPc[parameter - s.first] : s.colour;
    return SgrChange{s.effect, colour};
  }
  return std::nullopt;
}

std::optional<CodeLetter> FindCodeLetter(uint8_t c) {
  for (const CodeLetterEntry& e : kCodeLetters)
    if (e.letter == c) return e.code;
  return std::nullopt;
}

ControlEntry FindControl(uint8_t c) {
  for (const ControlTableEntry& e : kControls)
    if (e.c == c) return e.entry;
  // Unlike the other look-ups this one always has an answer: a code without an entry, such as CR,
  // is drawn.
  return {ControlAction::kDraw, 0};
}

}  // namespace console
