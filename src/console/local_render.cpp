#include "console/local_render.h"

#include <algorithm>
#include <array>

#include "console/display_file.h"
#include "console/door_console.h"
#include "console/input.h"
#include "console/render_tables.h"
#include "platform/host.h"
#include "platform/text.h"
#include "records/caller_info.h"
#include "records/session_info.h"

// The local screen follows the caller's ANSI terminal: every byte of a text
// is passed on to the caller (the callers set remoteOnly) and interpreted
// here for the sysop's screen. The state lives on between calls, so a
// sequence cut at the end of one text goes on in the next.
namespace {
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kCtrlS = 0x13;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr std::size_t kMaxParameters = 10;

struct RenderMachine {
  uint8_t state = kTextState;
  uint8_t suspended = kTextState;   // the code state an ESC interrupted
  uint8_t saved = kTextState;       // the suspended state taken along by "s"
  uint16_t count = 1;               // number of the parameter being read
  std::array<uint16_t, kMaxParameters> parameters{};
  uint8_t quote = 0;
  Text<255> quoted;                 // collected, never used
  int savedColumn = 0, savedRow = 0;
  bool reverse = false;
};
RenderMachine machine;

TextScreen& Screen() { return LocalScreen(); }

uint16_t& CurrentParameter() { return machine.parameters[machine.count - 1]; }
uint16_t AtLeastOne(uint16_t p) { return p == 0 ? 1 : p; }

// Characters that never reach the caller as they are: the code introducers
// and ESC (which is sent by its own step).
bool HeldBack(uint8_t c) {
  return c == 0x01 || c == 0x06 || c == 0x0B || c == kCtrlS || c == '@' || c == kEscape;
}

void SendAndDraw(std::string_view text) {
  PutText(text);
  Screen().Write(text);
}

void Draw(uint8_t c) {
  if (c <= 0x20)
    ControlCode(c);
  else
    Screen().Write(c);
}

uint8_t SwapHalves(uint8_t attr) { return static_cast<uint8_t>(attr << 4 | attr >> 4); }

void ApplySgr(uint16_t parameter) {
  std::optional<SgrChange> change = FindSgr(parameter);
  if (!change) return;
  uint8_t attr = Screen().Attribute();
  if (machine.reverse) attr = SwapHalves(attr);
  switch (change->effect) {
    case SgrEffect::kReset: machine.reverse = false; attr = 0x07; break;
    case SgrEffect::kBrightOn: attr |= 0x08; break;
    case SgrEffect::kBrightOff: attr &= ~0x08; break;
    case SgrEffect::kBlinkOn: attr |= 0x80; break;
    case SgrEffect::kBlinkOff: attr &= ~0x80; break;
    case SgrEffect::kReverseOn: machine.reverse = true; break;
    case SgrEffect::kReverseOff: machine.reverse = false; break;
    case SgrEffect::kForeground: attr = static_cast<uint8_t>((attr & 0xF8) | change->colour); break;
    case SgrEffect::kBackground: attr = static_cast<uint8_t>((attr & 0x8F) | change->colour << 4); break;
  }
  if (machine.reverse) attr = SwapHalves(attr);
  Screen().SetAttribute(attr);
}

void MoveBy(int columns, int rows) {
  TextScreen& s = Screen();
  s.GotoXY(std::clamp(s.CursorX() + columns, 1, s.WindowWidth()),
           std::clamp(s.CursorY() + rows, 1, s.WindowHeight()));
}

void RunFinal(uint8_t c) {
  std::optional<FinalAction> action = FindFinal(c);
  if (!action) return Draw(c);
  TextScreen& s = Screen();
  const uint16_t p1 = machine.parameters[0], p2 = machine.parameters[1];
  // Line counts beyond the window act as the whole window.
  const int lines = std::min<int>(p1, s.WindowHeight());
  switch (*action) {
    case FinalAction::kCursorUp: MoveBy(0, -AtLeastOne(p1)); break;
    case FinalAction::kCursorDown: MoveBy(0, AtLeastOne(p1)); break;
    case FinalAction::kCursorRight: MoveBy(AtLeastOne(p1), 0); break;
    case FinalAction::kCursorLeft: MoveBy(-AtLeastOne(p1), 0); break;
    case FinalAction::kCursorPlace: s.GotoXY(AtLeastOne(p2), AtLeastOne(p1)); break;
    case FinalAction::kClearWindow: if (p1 == 2) s.ClearWindow(); break;
    case FinalAction::kClearLine: if (p1 == 0) s.ClearToLineEnd(); break;
    case FinalAction::kInsertLines: for (int i = 0; i < lines; ++i) s.InsertLine(); break;
    case FinalAction::kDeleteLines: for (int i = 0; i < lines; ++i) s.DeleteLine(); break;
    case FinalAction::kAttributes:
      for (std::size_t i = 0; i < machine.count; ++i) ApplySgr(machine.parameters[i]);
      break;
    case FinalAction::kSaveCursor:
      machine.savedColumn = s.CursorX();
      machine.savedRow = s.CursorY();
      machine.saved = machine.suspended;
      machine.suspended = kTextState;
      break;
    case FinalAction::kRestoreCursor:
      s.GotoXY(machine.savedColumn, machine.savedRow);
      machine.state = machine.saved;
      machine.saved = kTextState;
      break;
    // The sysop's screen is a terminal that keeps its size, so the PC text
    // mode switches have nothing to change.
    case FinalAction::kScreenMode:
    case FinalAction::kNothing:
      break;
  }
}

void Feed(uint8_t c);

void Act(RenderAction action, uint8_t c) {
  switch (action) {
    case RenderAction::kNothing: break;
    case RenderAction::kDraw: Draw(c); break;
    case RenderAction::kStartSequence:
      machine.quoted.clear();
      machine.count = 1;
      machine.parameters.fill(0);
      break;
    case RenderAction::kNextParameter:
      if (machine.count < kMaxParameters) ++machine.count;
      break;
    case RenderAction::kFirstDigit: CurrentParameter() = static_cast<uint16_t>(c - '0'); break;
    case RenderAction::kMoreDigit:
      CurrentParameter() = static_cast<uint16_t>(CurrentParameter() * 10 + (c - '0'));
      break;
    case RenderAction::kOpenQuote:
      machine.quote = c;
      machine.quoted += static_cast<char>(c);
      break;
    case RenderAction::kCollectQuoted:
      machine.quoted += static_cast<char>(c);
      if (c == machine.quote) machine.state = kAfterValueState;
      break;
    case RenderAction::kFinal: RunFinal(c); break;
    case RenderAction::kMacro: {
      const char code[] = {static_cast<char>(kCtrlS), static_cast<char>(c)};
      SendAndDraw(ExpandMacros(std::string_view(code, 2)));
      break;
    }
    case RenderAction::kLoneAt:
      SendAndDraw("@");
      Feed(c);
      break;
    case RenderAction::kCodeLetter:
      if (std::optional<CodeLetter> letter = FindCodeLetter(c)) {
        if (letter->control)
          ControlCode(letter->control);
        else
          SendAndDraw(std::string_view(reinterpret_cast<const char*>(&letter->echo), 1));
        machine.state = letter->next;
      } else {
        machine.state = kTextState;
        SendAndDraw("@@");
        Feed(c);
      }
      break;
  }
}

// One character from the pass-through step on (a character that ends an "@"
// or "@@" run comes back here as a new one).
void Feed(uint8_t c) {
  if (!HeldBack(c) && !IsCodeState(machine.state)) {
    PutChar(c);
    if (c == '\r' && console.paging) CountLine();
  }
  if (c == kEscape) {
    PutChar(c);
    if (IsCodeState(machine.state)) {
      machine.suspended = machine.state;
      machine.saved = kTextState;
    }
    machine.state = kEscapeState;
    return;
  }
  const RenderTransition& t = FindTransition(machine.state, c);
  machine.state = t.next;
  Act(t.action, c);
}

void Tab() {
  TextScreen& s = Screen();
  if (s.CursorX() > 70) return;
  int column = s.CursorX();
  do {
    ++column;
  } while ((column - 1) % 8 != 0);
  s.GotoXY(std::min(column, s.WindowWidth()), s.CursorY());
}

void Tone() {
  Speaker* speaker = TheHost().speaker;
  if (speaker) {
    speaker->Off();
    speaker->Tone(500);
  }
  WaitSeconds(1);
  if (speaker) speaker->Off();
}
}  // namespace

void LocalRender(std::string_view text) {
  for (char ch : text) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (c != kCtrlZ) Feed(c);
  }
}

void ControlCode(uint8_t c) {
  ControlEntry entry = FindControl(c);
  switch (entry.action) {
    case ControlAction::kWaitForEnter: WaitForKeyIn("\r"); break;
    case ControlAction::kEnterState: machine.state = entry.state; break;
    case ControlAction::kTone: Tone(); break;
    case ControlAction::kBackspace:
      if (Screen().CursorX() >= 2) Screen().Write("\x08 \x08");
      break;
    case ControlAction::kTab: Tab(); break;
    case ControlAction::kDraw: Screen().Write(c); break;
  }
}

std::string ExpandMacros(std::string_view text) {
  const std::string firstName(callerInfo.userName.view().substr(0, callerInfo.userName.view().find(' ')));
  const struct {
    char code;
    std::string_view value;
  } macros[] = {
      {'2', callerInfo.userName.view()},
      {'1', sessionInfo.sysopName.view()},
      {'3', firstName},
      {'V', sessionInfo.versionText.view()},
      {'C', sessionInfo.bannerLine.view()},
  };
  Text<255> result = text;
  // Each pass replaces one code. A value that holds its own code (a name in
  // a drop file can hold anything) would expand for ever, so the passes stop
  // at the most codes a 255-character text can hold.
  for (int pass = 0; pass < 128; ++pass) {
    bool replaced = false;
    for (const auto& m : macros) {
      const char code[] = {static_cast<char>(kCtrlS), m.code};
      std::size_t at = result.view().find(std::string_view(code, 2));
      if (at == std::string_view::npos) continue;
      std::string next(result.view());
      next.replace(at, 2, m.value);
      result = next;
      replaced = true;
      break;
    }
    if (!replaced) break;
  }
  return result.str();
}

void ResetLocalRender() { machine = RenderMachine{}; }
