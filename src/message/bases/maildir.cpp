/*
 * Turns a draft into a UTF-8 mail file and reads such files back as code page 437 messages. Store
 * picks a unique name, MailText builds the whole mail through the header helpers, and the file is
 * written in tmp/ and then linked into new/, so that a half-written mail does not show up there.
 * ReadMaildir goes the other way through ParseMail, where DecodedHeader undoes what HeaderText and
 * DisplayName did; a change to one side needs the matching change to the other.
 */
#include "message/bases/maildir.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/cp437.h"
#include "core/formatters.h"
#include "platform/file_moves.h"
#include "platform/files.h"
#include "platform/host_names.h"

namespace message::bases {

namespace {

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Bytes of text in one encoded word, so that it stays within 75 characters.
constexpr std::size_t kEncodedWordBytes = 45;
// Names tried before a store gives up: each taken one is passed over.
constexpr int kNameTries = 100;

// Control characters other than tab are left out of a mail.
std::string Utf8FromCp437(std::string_view text) { return Cp437TextToUtf8(text, core::Cp437Controls::kDroppedButTab); }

// Three bytes make four characters, and '=' stands in for the bytes a short last group lacks: "Ma"
// gives "TWE=".
std::string Base64(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
    out += kBase64[group >> 18 & 63];
    out += kBase64[group >> 12 & 63];
    out += i + 1 < bytes.size() ? kBase64[group >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[group & 63] : '=';
  }
  return out;
}

// Six bits come in per character and a byte goes out once eight are waiting. Padding and other
// characters outside the alphabet are passed over, and leftover bits are dropped: "TWE=" yields M
// with 4 bits left, then a with 2 left. Old bits shifted off the top of group were already
// written.
std::string FromBase64(std::string_view text) {
  std::string out;
  uint32_t group = 0;
  int bits = 0;
  for (char c : text) {
    const std::size_t value = kBase64.find(c);
    if (value == std::string_view::npos) continue;
    group = group << 6 | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>(group >> bits & 0xFF));
    }
  }
  return out;
}

// Tab falls outside the range too, so a subject with a tab is sent as encoded words.
bool PlainAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// A header text in UTF-8: as it is when plain ASCII, else RFC 2047 encoded
// words cut at character boundaries.
std::string HeaderText(std::string_view utf8) {
  if (PlainAscii(utf8)) return std::string(utf8);
  std::string out;
  while (!utf8.empty()) {
    // 45 bytes become 60 base64 characters, and the 12 of "=?UTF-8?B?" and "?=" bring the word to
    // 72. The step back below runs only when text remains after the cut.
    std::size_t take = std::min(utf8.size(), kEncodedWordBytes);
    while (take < utf8.size() && core::IsUtf8Continuation(static_cast<uint8_t>(utf8[take]))) --take;
    // Words are folded onto lines of their own; white space between two encoded words is not part
    // of the text, so the pieces join again without a gap.
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + Base64(utf8.substr(0, take)) + "?=";
    utf8.remove_prefix(take);
  }
  return out;
}

// The display name quoted where RFC 5322 needs it.
std::string DisplayName(std::string_view utf8) {
  // Encoded words may not stand inside a quoted string, so a name that needs them goes without
  // quotes.
  if (!PlainAscii(utf8)) return HeaderText(utf8);
  std::string quoted = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// A mailbox made from a name: letters and digits, dots between the words.
std::string Mailbox(std::string_view name, std::string_view machine) {
  // Each run of other characters becomes one dot, with none at either end, since an unquoted
  // mailbox allows no empty part: "J. R. Smith" gives "j.r.smith". A name with no letter or digit
  // leaves nothing and gets the fallback below.
  std::string local;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c))) local += core::LowerLetter(c);
    else if (!local.empty() && local.back() != '.') local += '.';
  }
  while (!local.empty() && local.back() == '.') local.pop_back();
  if (local.empty()) local = "caller";
  return DisplayName(Utf8FromCp437(name)) + " <" + local + "@" + std::string(machine) + ">";
}

std::string DateHeader(const LocalStamp& s) {
  const int32_t offset = platform::UtcOffsetMinutes(s.year, s.month, s.day, s.hour, s.minute);
  // The sign is printed apart from the digits, because dividing a negative offset would put a
  // minus into both parts: -210 becomes "-0330".
  const int32_t minutes = offset < 0 ? -offset : offset;
  char text[64];
  std::snprintf(text, sizeof text, "%.3s, %u %.3s %04u %02u:%02u:00 %c%02d%02d",
                core::DayName(StampDayOfWeek(s)).c_str(), s.day, core::MonthName(s.month).c_str(), s.year,
                s.hour, s.minute, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text;
}

// The decoded text of a header line, for the readers.
std::string DecodedHeader(std::string_view value) {
  std::string out;
  while (!value.empty()) {
    const std::size_t start = value.find("=?UTF-8?B?");
    if (start == std::string_view::npos) {
      out += value;
      break;
    }
    const std::size_t end = value.find("?=", start + 10);
    if (end == std::string_view::npos) {
      out += value;
      break;
    }
    std::string_view before = value.substr(0, start);
    // White space between two encoded words is only folding and is dropped; any other text before
    // a word is kept with its spaces.
    if (out.empty() || before.find_first_not_of(" \t\r\n") != std::string_view::npos) out += before;
    out += FromBase64(value.substr(start + 10, end - start - 10));
    value.remove_prefix(end + 2);
  }
  if (out.size() >= 2 && out.front() == '"' && out.find('"', 1) != std::string::npos) {
    std::string unquoted;
    // A backslash hands over the character after it, and the first bare quote ends the name, which
    // also drops an address behind it.
    for (std::size_t i = 1; i < out.size() && out[i] != '"'; ++i) unquoted += out[i] == '\\' ? out[++i] : out[i];
    return unquoted;
  }
  return out;
}

// A mail file back as a stored message; the From and To without addresses.
StoredMessage ParseMail(std::string_view mail) {
  StoredMessage message;
  std::string name, value;
  // A header can run on over continuation lines, so it is stored only when the next header starts
  // or the header block ends. A repeated header replaces the earlier one.
  auto keep = [&] {
    if (name.empty()) return;
    std::string text = DecodedHeader(value);
    // This cuts the address after an encoded or unquoted name; without " <" rfind gives npos and
    // the whole text stays.
    if (name == "from" || name == "to") text = text.substr(0, text.rfind(" <"));
    const std::string cp437 = core::Utf8ToCp437(text);
    if (name == "from") message.sender = cp437;
    if (name == "to") message.recipient = cp437;
    if (name == "subject") message.subject = cp437;
    if (name == "date") message.written = cp437;
    name.clear();
  };
  while (!mail.empty()) {
    std::size_t end = mail.find('\n');
    std::string_view line = mail.substr(0, end);
    mail.remove_prefix(end == std::string_view::npos ? mail.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The first empty line ends the headers; what is left in mail is the body.
    if (line.empty()) break;
    if (line[0] == ' ' || line[0] == '\t') {
      value += line;
      continue;
    }
    keep();
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    name += core::LowerText(line.substr(0, colon));
    value = std::string(line.substr(colon + 1));
    value.erase(0, value.find_first_not_of(' '));
  }
  keep();
  std::string body(mail);
  // CRs go first, so that CRLF and bare LF both end up as a single CR.
  body.erase(std::remove(body.begin(), body.end(), '\r'), body.end());
  std::replace(body.begin(), body.end(), '\n', '\r');
  message.body = core::Utf8ToCp437(body);
  return message;
}

// The Maildir convention's unique name: seconds, M and microseconds, P and
// the process id, Q and the delivery, then the host name with "/" and ":"
// written as \057 and \072.
std::string UniqueName(uint32_t delivery, std::string_view machine) {
  const int64_t micros = platform::UnixMicrosecondsNow();
  std::string host;
  for (char c : machine) host += c == '/' ? "\\057" : c == ':' ? "\\072" : std::string(1, c);
  return std::to_string(micros / 1000000) + ".M" + std::to_string(micros % 1000000) + "P" +
         std::to_string(platform::ProcessId()) + "Q" + std::to_string(delivery) + "." + host;
}

// The mail file of a draft; uniqueName goes into its Message-ID.
std::string MailText(const MessageDraft& draft, std::string_view uniqueName, std::string_view machine) {
  std::string mail;
  mail += "From: " + Mailbox(draft.sender, machine) + "\n";
  mail += "To: " + Mailbox(draft.recipient, machine) + "\n";
  mail += "Subject: " + HeaderText(Utf8FromCp437(draft.subject)) + "\n";
  mail += "Date: " + DateHeader(draft.written) + "\n";
  mail += "Message-ID: <" + std::string(uniqueName) + "@" + std::string(machine) + ">\n";
  mail += "MIME-Version: 1.0\n";
  mail += "Content-Type: text/plain; charset=UTF-8\n";
  mail += "Content-Transfer-Encoding: 8bit\n";
  // Of the draft's flags only this one reaches the mail; replyTo, crash, local and localArea are
  // not written.
  if (draft.isPrivate) mail += "Sensitivity: Private\n";
  mail += "\n";
  for (std::string_view line : BodyLines(draft.body)) mail += Utf8FromCp437(line) + "\n";
  return mail;
}

}  // namespace

core::Result<std::unique_ptr<DraftMessage>> MaildirArea::Open(const platform::Files& files, const std::string& directory) {
  if (!files.DirectoryExists(directory)) return core::Fail("there is no mail directory " + directory);
  for (const char* sub : {"/tmp", "/new", "/cur"})
    if (!platform::MakeDirectory(directory + sub).done())
      return core::Fail("the mail directory " + directory + " cannot be written");
  return std::unique_ptr<DraftMessage>(new MaildirArea(directory));
}

core::Result<void> MaildirArea::Store(const MessageDraft& draft) {
  const std::string machine = platform::MachineName();
  // Starting as "name taken" lets the loop run its first try. After that only another taken name
  // brings a new try, with a new counter value and the mail built again, as its Message-ID holds
  // the name; any other failure ends the loop.
  platform::MoveResult result{EEXIST};
  for (int tries = 0; tries < kNameTries && result.nameTaken(); ++tries) {
    const std::string unique = UniqueName(++stored_, machine);
    const std::string temp = directory_ + "/tmp/" + unique;
    result = platform::WriteNewFile(temp, MailText(draft, unique, machine));
    if (!result.done()) continue;
    // A link, unlike a rename, never replaces a mail that has the name.
    result = platform::LinkFile(temp, directory_ + "/new/" + unique);
    (void)platform::RemoveFile(temp);
  }
  if (result.done()) return {};
  return core::Fail("the mail directory " + directory_ + " cannot be written: " + result.Text());
}

AreaListing ReadMaildir(const platform::Files& files, const std::string& directory) {
  AreaListing listing;
  if (!files.DirectoryExists(directory)) {
    listing.error = "there is no mail directory " + directory;
    return listing;
  }
  std::vector<std::string> names;
  for (const char* sub : {"new", "cur"})
    for (const std::string& name : files.SearchDirectory(directory + "/" + sub, "*"))
      if (name[0] != '.') names.push_back(std::string(sub) + "/" + name);
  // Both folder prefixes are four characters long, so leaving them out mixes new/ and cur/ by the
  // file name alone, which starts with the seconds of delivery in the names Store gives.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return a.substr(4) < b.substr(4);
  });
  uint32_t number = 0;
  for (const std::string& name : names) {
    const platform::FileResult<std::string> file = files.ReadFileBytes(directory + "/" + name);
    // A file that cannot be read, perhaps moved by a mail reader since the search, uses up no
    // number. Numbers are places in this listing and can shift when a mail is removed.
    if (!file) continue;
    StoredMessage message = ParseMail(*file);
    message.number = ++number;
    listing.messages.push_back(std::move(message));
  }
  return listing;
}

}  // namespace message::bases
