/*
 * Checks the rules that decide who may open the station's web page and what a page may send, and
 * the texts sent back to it. The tests call free functions directly with no server running, and
 * most walk a table of inputs and expected results. They follow a page's path: the token and the
 * options that govern access, the link that carries the token, the command lines a page sends, and
 * the messages it receives. Nothing is shared between tests, so a new case can be added to a table
 * alone.
 */
#include <gtest/gtest.h>

#include "lib/station_web_access.h"
#include "lib/station_web_commands.h"
#include "lib/station_web_messages.h"
#include "support/scratch_directory.h"

namespace {

TEST(StationWebAccessTest, ATargetCarriesTheTokenOnlyInFull) {
  const std::string token = "0123456789abcdef0123";
  struct Case {
    std::string target;
    bool accepted;
  };
  // The token must match a whole parameter called token: one character less, one more, or a longer
  // parameter name fails. A wrong value does not spoil a right one after it, and without a
  // question mark the text is part of the path.
  const Case cases[] = {
      {"/?token=" + token, true},
      {"/ws?a=1&token=" + token + "&b=2", true},
      {"/?token=wrong&token=" + token, true},
      {"/", false},
      {"/?token=", false},
      {"/?token=" + token.substr(1), false},
      {"/?token=" + token + "x", false},
      {"/?xtoken=" + token, false},
      {"/token=" + token, false},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::TargetHasToken(c.target, token), c.accepted) << c.target;
  EXPECT_FALSE(tools::TargetHasToken("/?token=", ""));
  EXPECT_EQ(tools::TargetPath("/ws?token=x"), "/ws");
}

TEST(StationWebAccessTest, NewTokensAreLongAndDiffer) {
  const std::string a = tools::NewWebToken(), b = tools::NewWebToken();
  // 64 hex digits at 4 bits each hold 256 bits.
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST(StationWebAccessTest, ReadsATokenFileAndRefusesWeakOnes) {
  ScratchDirectory dir;
  struct Case {
    std::string content;
    std::optional<std::string> token;
  };
  // The first line counts, without its trailing blanks and carriage return. The lines with a blank
  // inside or a quote are longer than the accepted ones or as long, so it is the character that
  // has them refused.
  const Case cases[] = {
      {"abcdefghijklmnop-_.9\n", "abcdefghijklmnop-_.9"},
      {"abcdefghijklmnopq  \r\nsecond line\n", "abcdefghijklmnopq"},
      {"short\n", std::nullopt},
      {"has a blank in it, sixteen+\n", std::nullopt},
      {"quote\"abcdefghijklmnop\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    dir.Write("token", c.content);
    // A fresh string for each case, so that a message from an earlier refusal cannot make an
    // accepted token look failed.
    std::string error;
    EXPECT_EQ(tools::ReadWebToken(dir.Path() + "/token", error), c.token) << c.content;
    // Exactly one of the two is given: a token or an error text.
    EXPECT_EQ(error.empty(), c.token.has_value()) << c.content;
  }
  std::string error;
  EXPECT_FALSE(tools::ReadWebToken(dir.Path() + "/missing", error));
  // The message must name the file, so that the user can see which path was tried.
  EXPECT_NE(error.find("missing"), std::string::npos);
}

TEST(StationWebAccessTest, WebOptionsListenOnLoopbackUnlessToldOtherwise) {
  using Option = std::pair<std::string, std::string>;
  // The address and port are compared for valid cases alone; in the others they are fillers.
  struct Case {
    std::vector<Option> options;
    bool valid;
    std::string address;
    unsigned short port;
  };
  const Case cases[] = {
      {{{"web", "127.0.0.1:8080"}}, true, "127.0.0.1", 8080},
      {{{"web", "localhost:0"}}, true, "127.0.0.1", 0},
      {{{"web", "[::1]:9000"}}, true, "::1", 9000},
      {{{"web", "0.0.0.0:8080"}}, false, "", 0},
      {{{"web", "192.168.1.5:8080"}, {"web-any-address", ""}}, true, "192.168.1.5", 8080},
      {{{"web", "bbs.example:8080"}}, false, "", 0},
      {{{"web", "127.0.0.1"}}, false, "", 0},
      {{{"web", "127.0.0.1:99999"}}, false, "", 0},
      {{{"web-shell", ""}}, false, "", 0},
      {{{"web-token-file", "/x"}}, false, "", 0},
      {{{"web", "127.0.0.1:1"}, {"web-token-file", ""}}, false, "", 0},
      {{{"web", "127.0.0.1:1"}, {"web-url", "ftp://x/"}}, false, "", 0},
      {{{"web-url", "https://bbs.example/station/"}}, false, "", 0},
      {{{"web", "127.0.0.1:1"}, {"web-url", "https://bbs.example/station/"}, {"web-log", "/tmp/l"}}, true,
       "127.0.0.1", 1},
  };
  for (const Case& c : cases) {
    tools::WebOptions options;
    std::string error;
    bool ok = true;
    // After the first failure no further option is read, so the error text stays that of the
    // option at fault.
    for (const auto& [name, value] : c.options) ok = ok && SetWebOption(name, value, options, error);
    // Rules that join several options can be checked only once all of them are in.
    ok = ok && CheckWebOptions(options, error);
    EXPECT_EQ(ok, c.valid) << c.options[0].second << ": " << error;
    EXPECT_EQ(error.empty(), c.valid) << c.options[0].second;
    if (c.valid) {
      EXPECT_EQ(options.address, c.address);
      EXPECT_EQ(options.port, c.port);
    }
  }
}

TEST(StationWebAccessTest, TheLinkCarriesTheToken) {
  tools::WebOptions options;
  EXPECT_EQ(PageLink(options, 8080, "T0K"), "http://127.0.0.1:8080/?token=T0K");
  options.address = "::1";
  // An IPv6 address needs brackets, or its colons could not be told from the one before the port.
  EXPECT_EQ(PageLink(options, 8080, "T0K"), "http://[::1]:8080/?token=T0K");
  options.publicUrl = "https://bbs.example/station";
  // The public URL takes the place of the address and port altogether; the slash it lacks is added
  // before the query.
  EXPECT_EQ(PageLink(options, 8080, "T0K"), "https://bbs.example/station/?token=T0K");
  options.publicUrl = "https://bbs.example/station/?site=1";
  // The URL already has a query, so the token is joined with & and the site parameter is kept.
  EXPECT_EQ(PageLink(options, 8080, "T0K"), "https://bbs.example/station/?site=1&token=T0K");
}

TEST(StationWebCommandsTest, PassesKeysAndRefusesTheShellUnlessAllowed) {
  struct Case {
    std::string line;
    bool shellAllowed;
    tools::WebCommandKind kind;
    // The line as it goes on to the node's console, ended by one newline whatever the page sent.
    // It stays empty for commands that are not passed on.
    std::string consoleLine;
    std::string node;
  };
  // A key must lie in 0 to 255, and zero is dropped even where the shell is allowed. The shell
  // key, ext 36, is refused under a kind of its own, so the page can be told, while raw input with
  // in is dropped silently unless the shell is allowed. It also needs whole pairs of hex digits:
  // 6c7 has three and is dropped. Console commands a page has no business with, such as shift and
  // screen, are dropped too.
  const Case cases[] = {
      {"key 13", false, tools::WebCommandKind::kForNode, "key 13\n", ""},
      {"key 27\r", false, tools::WebCommandKind::kForNode, "key 27\n", ""},
      {"ext 46", false, tools::WebCommandKind::kForNode, "ext 46\n", ""},
      {"text h\xC3\xA9", false, tools::WebCommandKind::kForNode, "text h\xC3\xA9\n", ""},
      {"ext 36", false, tools::WebCommandKind::kRefusedShell, "", ""},
      {"ext 36", true, tools::WebCommandKind::kForNode, "ext 36\n", ""},
      {"key 0", true, tools::WebCommandKind::kDropped, "", ""},  // would make any key a scan code
      {"in 6c730d", false, tools::WebCommandKind::kDropped, "", ""},
      {"in 6c730d", true, tools::WebCommandKind::kForNode, "in 6c730d\n", ""},
      {"in 6c7", true, tools::WebCommandKind::kDropped, "", ""},
      {"attach 2", false, tools::WebCommandKind::kAttach, "", "2"},
      {"answer 16", false, tools::WebCommandKind::kAnswer, "", "16"},
      {"detach", false, tools::WebCommandKind::kDetach, "", ""},
      {"attach 2x", false, tools::WebCommandKind::kDropped, "", ""},
      {"attach B12", false, tools::WebCommandKind::kAttach, "", "B12"},
      {"attach 123456789", false, tools::WebCommandKind::kDropped, "", ""},
      {"key 256", false, tools::WebCommandKind::kDropped, "", ""},
      {"key -1", false, tools::WebCommandKind::kDropped, "", ""},
      {"ext", false, tools::WebCommandKind::kDropped, "", ""},
      {"text", false, tools::WebCommandKind::kDropped, "", ""},
      {"shift 1 0 0", false, tools::WebCommandKind::kDropped, "", ""},
      {"screen 80 25 1 1", false, tools::WebCommandKind::kDropped, "", ""},
      {"", false, tools::WebCommandKind::kDropped, "", ""},
  };
  for (const Case& c : cases) {
    tools::WebCommand command = tools::ParseWebCommand(c.line, c.shellAllowed);
    EXPECT_EQ(command.kind, c.kind) << c.line;
    EXPECT_EQ(command.consoleLine, c.consoleLine) << c.line;
    EXPECT_EQ(command.node, c.node) << c.line;
  }
}

TEST(StationWebMessagesTest, NodeListIsJsonInValidUtf8) {
  tools::WebNode node{"2", "/run/kalvor/node2.sock", true,
               {{"caller", "J\xC3\xBCrgen \"Q\" \\ x"}, {"reason", std::string("bad \xFF\x01 byte\xC3")}}};
  EXPECT_EQ(tools::NodesMessage({node, tools::WebNode{"B3", "", false, {}}}),
            "nodes [{\"node\":\"2\",\"ringing\":true,\"fields\":[[\"caller\",\"J\xC3\xBCrgen \\\"Q\\\" \\\\ x\"],"
            "[\"reason\",\"bad \xEF\xBF\xBD\\u0001 byte\xEF\xBF\xBD\"]]},{\"node\":\"B3\",\"ringing\":false,\"fields\":[]}]");
  EXPECT_EQ(tools::NodesMessage({}), "nodes []");
  // An overlong zero of two bytes and a surrogate of three are both invalid UTF-8. Every byte of
  // them is replaced singly, which makes five replacement characters before ok.
  EXPECT_EQ(tools::ValidUtf8("\xC0\x80\xED\xA0\x80ok"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDok");
  const std::string glyphs = tools::GlyphsMessage();
  // Code points in hex, in the order of the code page: byte 0 is shown as a blank (20), then come
  // the two faces and the heart. The last two, for 0xFE and 0xFF, are the square and the no-break
  // space.
  EXPECT_TRUE(glyphs.starts_with("glyphs 20 263A 263B 2665"));
  EXPECT_TRUE(glyphs.ends_with(" 25A0 A0"));
}

}  // namespace
