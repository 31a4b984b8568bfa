// libFuzzer target: the readers of the sysop's files take any bytes without a
// fault. Built and run like every target (scripts/fuzz; see
// local_render_fuzz.cpp).
//
// The same bytes are read as a configuration text, a language text, a
// KALVOR.CFG record and a language file. Whatever a text parse accepts, and
// whatever a binary record holds, is written back and read again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/config_format.h"
#include "lib/language_format.h"
#include "session/config_record.h"
#include "session/language_file.h"

namespace {

void CheckConfigText(std::string_view bytes) {
  tools::ConfigText parsed = tools::ParseConfigText(bytes);
  if (!parsed.errors.empty()) return;
  tools::FormattedConfig text = tools::FormatConfigText(parsed.config);
  if (!text.error.empty()) std::abort();  // the parser let a control character in
  tools::ConfigText again = tools::ParseConfigText(text.text);
  if (!again.errors.empty() ||
      session::EncodeConfigRecord(again.config, "") != session::EncodeConfigRecord(parsed.config, "")) std::abort();
}

void CheckLanguageText(std::string_view bytes) {
  tools::LanguageText parsed = tools::ParseLanguageText(bytes);
  if (!parsed.errors.empty()) return;
  tools::LanguageText again = tools::ParseLanguageText(tools::FormatLanguageText(parsed.table));
  if (!again.errors.empty() || session::EncodeLanguageFile(again.table) != session::EncodeLanguageFile(parsed.table)) std::abort();
}

void CheckConfigRecord(std::string_view bytes) {
  std::string record(bytes.substr(0, records::kConfigSize));
  record.resize(records::kConfigSize, '\0');
  records::ChatConfig config;
  session::DecodeConfigRecord(record, config);
  // The door takes a yes-or-no byte above 1 as no, and the text form says
  // no: the same setting, though not the same byte.
  if (config.scrollLockIgnored > 1) config.scrollLockIgnored = 0;
  tools::FormattedConfig text = tools::FormatConfigText(config);
  if (!text.error.empty()) return;
  tools::ConfigText back = tools::ParseConfigText(text.text);
  if (!back.errors.empty()) {
    // Only a log style above 4 is refused on the way back.
    if (config.logStyle <= 4) std::abort();
    return;
  }
  if (session::EncodeConfigRecord(back.config, "") != session::EncodeConfigRecord(config, "")) std::abort();
}

void CheckLanguageFile(std::string_view bytes) {
  std::string file(bytes.substr(0, session::kLanguageFileSize));
  file.resize(session::kLanguageFileSize, '\0');
  records::LanguageTable table;
  session::DecodeLanguageTexts(std::string_view(file).substr(0, session::kLanguageTextBytes), table);
  session::DecodeLanguageKeys(std::string_view(file).substr(session::kLanguageKeysOffset), table);
  tools::LanguageText back = tools::ParseLanguageText(tools::FormatLanguageText(table));
  if (!back.errors.empty() || session::EncodeLanguageFile(back.table) != session::EncodeLanguageFile(table)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckConfigText(bytes);
  CheckLanguageText(bytes);
  CheckConfigRecord(bytes);
  CheckLanguageFile(bytes);
  return 0;
}
