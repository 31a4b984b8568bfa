#include "console/output/local_render.h"

#include <algorithm>

#include "core/byte_runs.h"
#include "core/key_codes.h"
#include "core/text.h"

namespace console {

namespace {
constexpr int kLastTabStart = 70;
constexpr unsigned kToneHertz = 500;

uint16_t AtLeastOne(uint16_t p) { return p == 0 ? 1 : p; }

// Characters that never reach the caller as they are: the code introducers
// and ESC (which is sent by its own step).
bool HeldBack(uint8_t c) {
  return c == 0x01 || c == 0x06 || c == 0x0B || c == core::kCtrlS || c == '@' || c == core::kEscape;
}

// The characters that text sends and draws as they are, leaving the state
// as it was: no code introducer, "@", ESC or Ctrl-Z, no CR (the pager counts
// it), no control code with an action of its own. Taken from the tables.
const std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (unsigned b = 0; b < 256; ++b) {
    const auto c = static_cast<uint8_t>(b);
    const RenderTransition& t = FindTransition(kTextState, c);
    plain[b] = !HeldBack(c) && c != core::kCtrlZ && c != '\r' && t.action == RenderAction::kDraw && t.next == kTextState &&
               (c > 0x20 || FindControl(c).action == ControlAction::kDraw);
  }
  return plain;
}();

bool IsPlain(uint8_t c) { return kPlain[c]; }
// Every byte from 20h on is plain but "@".
bool MayEndPlain(uint64_t word) { return core::byte_runs::AnyBelow(word, 0x20) || core::byte_runs::AnyEqual(word, '@'); }

std::string_view OneChar(const uint8_t& c) { return {reinterpret_cast<const char*>(&c), 1}; }

void SendAndDraw(std::string_view text, RenderSink& sink) {
  sink.Send(text);
  sink.Draw(text);
}

uint8_t SwapHalves(uint8_t attr) { return static_cast<uint8_t>(attr << 4 | attr >> 4); }

bool InsideWindow(const RenderView& view, int column, int row) {
  return column >= 1 && column <= view.width && row >= 1 && row <= view.height;
}

void MoveTo(int column, int row, RenderSink& sink) {
  if (InsideWindow(sink.View(), column, row)) sink.MoveCursor(column, row);
}

void MoveBy(int columns, int rows, RenderSink& sink) {
  const RenderView view = sink.View();
  sink.MoveCursor(std::clamp(view.column + columns, 1, view.width), std::clamp(view.row + rows, 1, view.height));
}

void Tab(RenderSink& sink) {
  const RenderView view = sink.View();
  if (view.column > kLastTabStart) return;
  int column = view.column;
  do {
    ++column;
  } while ((column - 1) % 8 != 0);
  sink.MoveCursor(std::min(column, view.width), view.row);
}

void LocalTone(RenderSink& sink) {
  sink.Tone(0);
  sink.Tone(kToneHertz);
  sink.Delay(1);
  sink.Tone(0);
}
}  // namespace

void LocalRenderer::Render(std::string_view text, RenderSink& sink) {
  std::size_t at = 0;
  while (at < text.size()) {
    // In text, a run of plain characters goes to both sides in one piece:
    // each of them alone would be sent, drawn and leave the state as it is.
    if (state_ == kTextState) {
      const std::size_t end = at + core::RunLength(text.substr(at), MayEndPlain, IsPlain);
      if (end > at) {
        SendAndDraw(text.substr(at, end - at), sink);
        at = end;
        continue;
      }
    }
    uint8_t c = static_cast<uint8_t>(text[at++]);
    if (c != core::kCtrlZ) Feed(c, sink);
  }
}

void LocalRenderer::ControlCode(uint8_t c, RenderSink& sink) {
  ControlEntry entry = FindControl(c);
  switch (entry.action) {
    case ControlAction::kWaitForEnter: sink.WaitForEnter(); break;
    case ControlAction::kEnterState: state_ = entry.state; break;
    case ControlAction::kTone: LocalTone(sink); break;
    case ControlAction::kBackspace:
      if (sink.View().column >= 2) sink.Draw("\x08 \x08");
      break;
    case ControlAction::kTab: Tab(sink); break;
    case ControlAction::kDraw: sink.Draw(OneChar(c)); break;
  }
}

// One character from the pass-through step on (a character that ends an "@"
// or "@@" run comes back here as a new one).
void LocalRenderer::Feed(uint8_t c, RenderSink& sink) {
  if (!HeldBack(c) && !IsCodeState(state_)) {
    sink.Send(OneChar(c));
    if (c == '\r') sink.LineSent();
  }
  if (c == core::kEscape) {
    sink.Send(OneChar(c));
    if (IsCodeState(state_)) {
      suspended_ = state_;
      saved_ = kTextState;
    }
    state_ = kEscapeState;
    return;
  }
  const RenderTransition& t = FindTransition(state_, c);
  state_ = t.next;
  Act(t.action, c, sink);
}

void LocalRenderer::DrawChar(uint8_t c, RenderSink& sink) {
  if (c <= 0x20)
    ControlCode(c, sink);
  else
    sink.Draw(OneChar(c));
}

void LocalRenderer::Act(RenderAction action, uint8_t c, RenderSink& sink) {
  switch (action) {
    case RenderAction::kNothing: break;
    case RenderAction::kDraw: DrawChar(c, sink); break;
    case RenderAction::kStartSequence:
      count_ = 1;
      parameters_.fill(0);
      break;
    case RenderAction::kNextParameter:
      if (count_ < kMaxParameters) ++count_;
      break;
    case RenderAction::kFirstDigit: CurrentParameter() = static_cast<uint16_t>(c - '0'); break;
    case RenderAction::kMoreDigit:
      CurrentParameter() = static_cast<uint16_t>(CurrentParameter() * 10 + (c - '0'));
      break;
    case RenderAction::kOpenQuote:
      quote_ = c;
      break;
    case RenderAction::kCollectQuoted:
      if (c == quote_) state_ = kAfterValueState;
      break;
    case RenderAction::kFinal: RunFinal(c, sink); break;
    case RenderAction::kMacro: {
      const char code[] = {static_cast<char>(core::kCtrlS), static_cast<char>(c)};
      SendAndDraw(ExpandMacros(std::string_view(code, 2), sink.Macros()), sink);
      break;
    }
    case RenderAction::kLoneAt:
      SendAndDraw("@", sink);
      Feed(c, sink);
      break;
    case RenderAction::kCodeLetter:
      if (std::optional<CodeLetter> letter = FindCodeLetter(c)) {
        if (letter->control)
          ControlCode(letter->control, sink);
        else
          SendAndDraw(OneChar(letter->echo), sink);
        state_ = letter->next;
      } else {
        state_ = kTextState;
        SendAndDraw("@@", sink);
        Feed(c, sink);
      }
      break;
  }
}

void LocalRenderer::ApplySgr(uint16_t parameter, RenderSink& sink) {
  std::optional<SgrChange> change = FindSgr(parameter);
  if (!change) return;
  uint8_t attr = sink.View().attribute;
  if (reverse_) attr = SwapHalves(attr);
  switch (change->effect) {
    case SgrEffect::kReset: reverse_ = false; attr = 0x07; break;
    case SgrEffect::kBrightOn: attr |= 0x08; break;
    case SgrEffect::kBrightOff: attr &= ~0x08; break;
    case SgrEffect::kBlinkOn: attr |= 0x80; break;
    case SgrEffect::kBlinkOff: attr &= ~0x80; break;
    case SgrEffect::kReverseOn: reverse_ = true; break;
    case SgrEffect::kReverseOff: reverse_ = false; break;
    case SgrEffect::kForeground: attr = static_cast<uint8_t>((attr & 0xF8) | change->colour); break;
    case SgrEffect::kBackground: attr = static_cast<uint8_t>((attr & 0x8F) | change->colour << 4); break;
  }
  if (reverse_) attr = SwapHalves(attr);
  sink.SetAttribute(attr);
}

void LocalRenderer::RunFinal(uint8_t c, RenderSink& sink) {
  std::optional<FinalAction> action = FindFinal(c);
  if (!action) return DrawChar(c, sink);
  const RenderView view = sink.View();
  const uint16_t p1 = parameters_[0], p2 = parameters_[1];
  // Line counts beyond the window act as the whole window.
  const int lines = std::min<int>(p1, view.height);
  switch (*action) {
    case FinalAction::kCursorUp: MoveBy(0, -AtLeastOne(p1), sink); break;
    case FinalAction::kCursorDown: MoveBy(0, AtLeastOne(p1), sink); break;
    case FinalAction::kCursorRight: MoveBy(AtLeastOne(p1), 0, sink); break;
    case FinalAction::kCursorLeft: MoveBy(-AtLeastOne(p1), 0, sink); break;
    case FinalAction::kCursorPlace: MoveTo(AtLeastOne(p2), AtLeastOne(p1), sink); break;
    case FinalAction::kClearWindow: if (p1 == 2) sink.ClearWindow(); break;
    case FinalAction::kClearLine: if (p1 == 0) sink.ClearToLineEnd(); break;
    case FinalAction::kInsertLines: if (lines > 0) sink.InsertLines(lines); break;
    case FinalAction::kDeleteLines: if (lines > 0) sink.DeleteLines(lines); break;
    case FinalAction::kAttributes:
      for (std::size_t i = 0; i < count_; ++i) ApplySgr(parameters_[i], sink);
      break;
    case FinalAction::kSaveCursor:
      savedColumn_ = view.column;
      savedRow_ = view.row;
      saved_ = suspended_;
      suspended_ = kTextState;
      break;
    case FinalAction::kRestoreCursor:
      MoveTo(savedColumn_, savedRow_, sink);
      state_ = saved_;
      saved_ = kTextState;
      break;
    // The sysop's screen is a terminal that keeps its size, so the PC text
    // mode switches have nothing to change.
    case FinalAction::kScreenMode:
    case FinalAction::kNothing:
      break;
  }
}

std::string ExpandMacros(std::string_view text, const MacroValues& values) {
  const std::string_view firstName = values.userName.substr(0, values.userName.find(' '));
  const struct {
    char code;
    std::string_view value;
  } macros[] = {
      {'2', values.userName},
      {'1', values.sysopName},
      {'3', firstName},
      {'V', values.versionText},
      {'C', values.bannerLine},
  };
  core::Text<255> result = text;
  // Each pass replaces one code. A value that holds its own code (a name in
  // a drop file can hold anything) would expand for ever, so the passes stop
  // at the most codes a 255-character text can hold.
  for (int pass = 0; pass < 128; ++pass) {
    bool replaced = false;
    for (const auto& m : macros) {
      const char code[] = {static_cast<char>(core::kCtrlS), m.code};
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

}  // namespace console
