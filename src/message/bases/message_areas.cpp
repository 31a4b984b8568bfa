/*
 * Decides from an area identifier which kind of base is meant and hands the call to that base.
 * OpenMessageArea and ReadMessageArea both go through ParseArea, so posting and reading agree on
 * form and path; a new form needs a prefix here and a case in both switches.
 */
#include "message/bases/message_areas.h"

#include <array>

#include "core/formatters.h"
#include "message/bases/jam_base.h"
#include "message/bases/maildir.h"
#include "message/bases/msg_directory.h"
#include "platform/files.h"

namespace message::bases {

namespace {

struct Prefix {
  std::string_view text;
  AreaForm form;
};
constexpr std::array<Prefix, 3> kPrefixes = {{
    {"JAM:", AreaForm::kJam},
    {"MSG:", AreaForm::kMsgDirectory},
    {"MAILDIR:", AreaForm::kMaildir},
}};

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  // Only the text is raised to upper case, so the prefixes in the table must be upper case
  // already. A text shorter than the prefix cannot match.
  return core::UpperText(text.substr(0, prefix.size())) == prefix;
}

}  // namespace

AreaName ParseArea(const platform::Files& files, std::string_view area) {
  for (const Prefix& prefix : kPrefixes)
    if (StartsWithIgnoringCase(area, prefix.text))
      return {prefix.form, files.ResolvePath(area.substr(prefix.text.size()))};
  // Without a prefix the disk decides, and a JAM base wins over a directory of the same name. A
  // Maildir is reached only by its prefix, as a plain directory counts as *.MSG.
  const std::string path = files.ResolvePath(area);
  if (area.empty()) return {AreaForm::kUnknown, path};
  if (files.FileExists(path + ".jhr")) return {AreaForm::kJam, path};
  if (files.DirectoryExists(path)) return {AreaForm::kMsgDirectory, path};
  return {AreaForm::kUnknown, path};
}

core::Result<std::unique_ptr<DraftMessage>> OpenMessageArea(const platform::Files& files, std::string_view area) {
  const AreaName name = ParseArea(files, area);
  switch (name.form) {
    case AreaForm::kJam: return JamArea::Open(files, name.path);
    case AreaForm::kMsgDirectory: return MsgDirectoryArea::Open(files, name.path);
    case AreaForm::kMaildir: return MaildirArea::Open(files, name.path);
    case AreaForm::kUnknown: break;
  }
  return core::Fail("no JAM base " + name.path + ".jhr and no message directory " + name.path);
}

AreaListing ReadMessageArea(const platform::Files& files, std::string_view area) {
  const AreaName name = ParseArea(files, area);
  switch (name.form) {
    case AreaForm::kJam: return ReadJamBase(files, name.path);
    case AreaForm::kMsgDirectory: return ReadMsgDirectory(files, name.path);
    case AreaForm::kMaildir: return ReadMaildir(files, name.path);
    case AreaForm::kUnknown: break;
  }
  return {"no JAM base " + name.path + ".jhr and no message directory " + name.path, {}};
}

}  // namespace message::bases
