/*
 * Reads the text of a link choice into its parts without opening anything. Known suffixes are
 * taken off the end first, then the prefix of what is left picks the kind and its own checks.
 * Defaults for telnet and charset depend on the kind, so the suffixes are held aside and applied
 * last.
 */
#include "platform/line/link_where.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

bool AllDigits(std::string_view s) {
  // Empty text is refused, since all_of alone would accept it.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ValidPort(std::string_view s) {
  // The length is checked before stoul, so a long run of digits cannot make it throw. "65535"
  // passes, "65536" does not, and "0" does.
  return AllDigits(s) && s.size() <= 5 && std::stoul(std::string(s)) <= 65535;
}

// "HOST:PORT" split at the last colon; "[v6]:PORT" loses its brackets.
bool SplitHostPort(std::string_view text, std::string& host, std::string& port) {
  // The last colon is used because an IPv6 host has colons of its own: "[::1]:23" gives host "::1"
  // and port "23".
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view h = text.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  host = std::string(h);
  port = std::string(text.substr(colon + 1));
  return !host.empty() && ValidPort(port);
}

}  // namespace

core::Result<LinkWhere> ParseLinkWhere(std::string_view where) {
  LinkWhere link;
  // Empty means not given, which differs from an explicit ",raw".
  std::optional<bool> telnet;
  std::optional<LinkCharset> charset;
  std::string_view body = where;
  // Known words after the last commas, each kind at most once.
  for (std::size_t comma; (comma = body.rfind(',')) != std::string_view::npos;) {
    // "tcp:h:23,telnet,utf8" loses "utf8", then "telnet". An unknown or repeated word stops the
    // loop and stays in the body, where it spoils a port but counts as part of a serial device
    // name.
    std::string_view suffix = body.substr(comma + 1);
    if (!telnet && (suffix == "telnet" || suffix == "raw")) telnet = suffix == "telnet";
    else if (!charset && (suffix == "utf8" || suffix == "cp437"))
      charset = suffix == "utf8" ? LinkCharset::kUtf8 : LinkCharset::kCp437;
    else break;
    body = body.substr(0, comma);
  }
  auto startsWith = [&](std::string_view prefix) { return body.substr(0, prefix.size()) == prefix; };
  auto rest = [&](std::string_view prefix) { return body.substr(prefix.size()); };

  bool ok = true;
  if (body == "stdio") {
    link.kind = LinkWhere::Kind::kStdio;
  } else if (startsWith("fd:")) {
    link.kind = LinkWhere::Kind::kFd;
    std::string_view number = rest("fd:");
    ok = AllDigits(number);
    // Ten digits fit a long long, so the size test keeps stoll from throwing; 2147483647 passes
    // where int has 32 bits, 2147483648 does not.
    if (ok && (number.size() > 10 || std::stoll(std::string(number)) > std::numeric_limits<int>::max()))
      return core::Fail("fd:" + std::string(number) + ": no descriptor has that number");
    if (ok) link.fd = std::stoi(std::string(number));
  } else if (startsWith("listen:")) {
    link.kind = LinkWhere::Kind::kListen;
    std::string_view address = rest("listen:");
    if (ValidPort(address)) {
      // A port alone listens on loopback, so only this machine can reach it.
      link.host = "127.0.0.1";
      link.port = std::string(address);
    } else {
      ok = SplitHostPort(address, link.host, link.port);
    }
    link.telnet = true;
  } else if (startsWith("tcp:")) {
    link.kind = LinkWhere::Kind::kTcp;
    ok = SplitHostPort(rest("tcp:"), link.host, link.port);
    link.telnet = true;
  } else if (startsWith("serial:")) {
    link.kind = LinkWhere::Kind::kSerial;
    link.device = std::string(rest("serial:"));
    ok = !link.device.empty();
  } else {
    ok = false;
  }
  if (!ok)
    return core::Fail("unknown link '" + std::string(where) +
                      "' (stdio, fd:N, listen:[HOST:]PORT, tcp:HOST:PORT, serial:DEVICE, then ,telnet or ,raw"
                      " and ,utf8 or ,cp437)");
  // Must come before the charset default, which reads link.telnet: "tcp:h:23,raw" ends as code
  // page 437.
  if (telnet) link.telnet = *telnet;
  // Only a telnet caller is asked; other lines are code page 437 unless told.
  link.charset = charset.value_or(link.telnet ? LinkCharset::kAuto : LinkCharset::kCp437);
  return link;
}

}  // namespace platform
