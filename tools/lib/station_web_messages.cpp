/*
 * Builds the text messages for the station's page, each a word followed by its data. Node labels
 * and fields come from outside, so AppendJsonString passes them through ValidUtf8 before escaping:
 * one bad byte in a field cannot spoil the whole list.
 */
#include "lib/station_web_messages.h"

#include <cstdio>

#include "core/cp437.h"

namespace tools {

namespace {

void AppendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (char c : ValidUtf8(text)) {
    // Where char is signed, bytes from 0x80 up would be negative and be taken for control
    // characters below.
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (b < 0x20 || b == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", b);
      out += escape;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const int length = core::Utf8Length(static_cast<uint8_t>(text.front()));
    // A sequence cut off by the end of the text fails the size test. A failure replaces one byte
    // and moves on by one, so 41 FF 42 keeps both letters around the replacement character.
    if (length > 0 && static_cast<size_t>(length) <= text.size() && core::DecodeUtf8(text.substr(0, length))) {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    } else {
      out += "\xEF\xBF\xBD";
      text.remove_prefix(1);
    }
  }
  return out;
}

std::string HelloMessage(bool shellAllowed) { return std::string("hello shell=") + (shellAllowed ? "1" : "0"); }

std::string GlyphsMessage() {
  std::string out = "glyphs";
  char code[12];
  for (int c = 0; c < 256; ++c) {
    std::snprintf(code, sizeof code, " %X", static_cast<unsigned>(core::Cp437ToUnicode(static_cast<uint8_t>(c))));
    out += code;
  }
  return out;
}

std::string NodesMessage(const std::vector<WebNode>& nodes) {
  std::string out = "nodes [";
  for (const WebNode& node : nodes) {
    // A finished element ends in "}" or "]", so a "[" at the end means the list is still empty and
    // needs no comma.
    if (out.back() != '[') out.push_back(',');
    out += "{\"node\":";
    AppendJsonString(out, node.label);
    out += std::string(",\"ringing\":") + (node.ringing ? "true" : "false") + ",\"fields\":[";
    for (const auto& [name, value] : node.fields) {
      if (out.back() != '[') out.push_back(',');
      out.push_back('[');
      AppendJsonString(out, name);
      out.push_back(',');
      AppendJsonString(out, value);
      out.push_back(']');
    }
    out += "]}";
  }
  return out + "]";
}

}  // namespace tools
