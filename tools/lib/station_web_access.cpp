/*
 * Decides who may open the station's page and where it listens. SetWebOption takes the options one
 * at a time and checks each value alone; CheckWebOptions has to run after the last of them,
 * because it judges how they combine. The token, made by NewWebToken or read by ReadWebToken, goes
 * into the address by PageLink and is looked for in a request's target by TargetHasToken.
 */
#include "lib/station_web_access.h"

#include <boost/asio/ip/address.hpp>
#include <charconv>
#include <random>

#include "platform/files.h"

namespace tools {

namespace {

constexpr size_t kShortestToken = 16;
constexpr size_t kLongestToken = 256;

// These characters stand in a URL's query without escaping. PageLink appends the token as it is
// and TargetHasToken decodes no percent escapes, so a wider set would need changes in both.
bool TokenCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' ||
         c == '.';
}

// Compares without stopping at the first difference.
bool SameSecret(std::string_view given, std::string_view token) {
  // The loop runs over the token's length whatever was given. Past the end of a short guess,
  // ~token[i] makes the byte differ for certain; a guess that is too long, "abcd" for "abc", fails
  // by this first value alone.
  unsigned char differ = given.size() == token.size() ? 0 : 1;
  for (size_t i = 0; i < token.size(); ++i)
    differ |= static_cast<unsigned char>(token[i] ^ (i < given.size() ? given[i] : ~token[i]));
  return differ == 0;
}

bool SplitAddress(std::string_view value, std::string& address, unsigned short& port) {
  // The last colon splits off the port, so "[::1]:8080" gives "::1" and 8080 once the brackets are
  // gone.
  const size_t colon = value.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view host = value.substr(0, colon), digits = value.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // make_address reads numeric addresses only, so the one name allowed is replaced first.
  if (host == "localhost") host = "127.0.0.1";
  boost::system::error_code ec;
  boost::asio::ip::make_address(std::string(host), ec);
  auto [end, result] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // from_chars reports an empty port or one above 65535, and stops early at "80x", which the
  // comparison with the end catches.
  if (ec || result != std::errc() || end != digits.data() + digits.size()) return false;
  address = std::string(host);
  return true;
}

}  // namespace

std::string NewWebToken() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device source;  // the kernel's random source
  std::string token;
  for (int i = 0; i < 8; ++i) {
    // Each word gives eight digits, lowest four bits first: 0x1234ABCD becomes "dcba4321". Eight
    // words make the 64 digits.
    uint32_t word = source();
    for (int k = 0; k < 8; ++k, word >>= 4) token.push_back(kHex[word & 15]);
  }
  return token;
}

std::optional<std::string> ReadWebToken(const std::string& path, std::string& error) {
  const platform::FileResult<std::string> file = platform::Files().ReadFileBytes(path);
  if (!file) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  std::string_view text(*file);
  // With no line end the whole file is the line. Blanks are trimmed at the end only; one in front
  // fails the character check below.
  text = text.substr(0, text.find_first_of("\r\n"));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool plain = true;
  for (char c : text) plain = plain && TokenCharacter(c);
  if (!plain || text.size() < kShortestToken || text.size() > kLongestToken) {
    error = path + ": the token must be 16 to 256 letters, digits, '-', '_' or '.'";
    return std::nullopt;
  }
  return std::string(text);
}

std::string_view TargetPath(std::string_view target) { return target.substr(0, target.find('?')); }

bool TargetHasToken(std::string_view target, std::string_view token) {
  const size_t question = target.find('?');
  // An empty token matches nothing, not even "token=".
  if (question == std::string_view::npos || token.empty()) return false;
  std::string_view query = target.substr(question + 1);
  bool found = false;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // SameSecret stands before "|| found" so that it runs for every token pair, also after a
    // match. One right pair among several is enough.
    if (pair.starts_with("token=")) found = SameSecret(pair.substr(6), token) || found;
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
  return found;
}

bool SetWebOption(std::string_view name, std::string_view value, WebOptions& o, std::string& error) {
  if (name == "web") {
    if (!SplitAddress(value, o.address, o.port)) {
      error = "--web wants ADDRESS:PORT, the address numeric or localhost";
      return false;
    }
    o.enabled = true;
  } else if (name == "web-url") {
    if (!value.starts_with("https://") && !value.starts_with("http://")) {
      error = "--web-url wants an http:// or https:// address";
      return false;
    }
    o.publicUrl = std::string(value);
  } else if (name == "web-token-file" || name == "web-log") {
    if (value.empty()) {
      error = "--" + std::string(name) + " wants a file";
      return false;
    }
    (name == "web-log" ? o.logFile : o.tokenFile) = std::string(value);
  } else if (name == "web-any-address") {
    o.anyAddress = true;
  } else if (name == "web-shell") {
    o.shellAllowed = true;
  } else {
    error = "unknown option --" + std::string(name);
    return false;
  }
  return true;
}

bool CheckWebOptions(const WebOptions& o, std::string& error) {
  if (!o.enabled) {
    // Refused rather than ignored, so that --web-shell without --web does not pass unnoticed.
    if (o.tokenFile.empty() && o.publicUrl.empty() && o.logFile.empty() && !o.anyAddress && !o.shellAllowed)
      return true;
    error = "the --web- options need --web=ADDRESS:PORT";
    return false;
  }
  // This make_address throws on a malformed address. SetWebOption sets enabled only after
  // SplitAddress has parsed it, which keeps that from happening here.
  if (!o.anyAddress && !boost::asio::ip::make_address(o.address).is_loopback()) {
    error = "--web=" + o.address + " is not a loopback address: add --web-any-address (and put TLS in front)";
    return false;
  }
  return true;
}

std::string PageLink(const WebOptions& o, unsigned short port, std::string_view token) {
  std::string base = o.publicUrl;
  if (base.empty()) {
    const bool v6 = o.address.find(':') != std::string::npos;
    base = "http://" + (v6 ? "[" + o.address + "]" : o.address) + ":" + std::to_string(port) + "/";
  }
  // A base that already has a query gets "&token="; otherwise "/bbs" becomes "/bbs/?token=" and
  // the token.
  if (base.find('?') != std::string::npos) return base + "&token=" + std::string(token);
  if (!base.ends_with("/")) base += "/";
  return base + "?token=" + std::string(token);
}

std::string WebOptionsUsage() {
  return "  --web=ADDRESS:PORT  serve the station's page and its WebSocket there\n"
         "                 (a loopback address unless --web-any-address is given)\n"
         "  --web-token-file=FILE  the page's token from the file's first line\n"
         "                 (default: a new token at every start, shown once)\n"
         "  --web-url=URL   the page's address for the link (a TLS proxy's https://...)\n"
         "  --web-log=FILE  log refused requests there (default: standard error)\n"
         "  --web-any-address  allow --web on an address beyond loopback\n"
         "  --web-shell     allow the sysop's shell (Alt-J) from the page\n";
}

}  // namespace tools
