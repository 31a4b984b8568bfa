#pragma once
// Which base an area identifier names, and opening or reading it.
#include <memory>
#include <string>
#include <string_view>

#include "message/bases/message_draft.h"
#include "platform/files.h"

namespace message::bases {

enum class AreaForm { kJam, kMsgDirectory, kMaildir, kUnknown };

struct AreaName {
  AreaForm form = AreaForm::kUnknown;
  std::string path;  // host path: the JAM base without extension, or the directory
};

// "JAM:", "MSG:" and "MAILDIR:" in any letter case name the form; without a
// prefix a JAM base when <area>.jhr exists, a *.MSG directory when the area
// is a directory.
AreaName ParseArea(const platform::Files& files, std::string_view area);
core::Result<std::unique_ptr<DraftMessage>> OpenMessageArea(const platform::Files& files, std::string_view area);
AreaListing ReadMessageArea(const platform::Files& files, std::string_view area);

}  // namespace message::bases
