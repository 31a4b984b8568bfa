/*
 * Checks how ParseLinkWhere turns a text naming a line into a LinkWhere or an error. The text is a
 * kind, mostly followed by a colon and an address, then option words after commas. One table pairs
 * accepted texts with the address and telnet fields they must give, a second does so for the
 * character set, and a last list must be refused. Only text is parsed here, so the hosts and
 * devices named need not exist.
 */
#include "platform/line/link_where.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = platform::LinkWhere::Kind;

TEST(LinkWhereTest, ReadsEveryKindWithItsTelnetDefault) {
  struct Case {
    const char* where;
    Kind kind;
    const char* host;
    const char* port;
    const char* device;
    int fd;
    bool telnet;
  };
  const std::vector<Case> cases = {
      {"stdio", Kind::kStdio, "", "", "", -1, false},
      {"stdio,telnet", Kind::kStdio, "", "", "", -1, true},
      {"fd:3", Kind::kFd, "", "", "", 3, false},
      {"fd:0,telnet", Kind::kFd, "", "", "", 0, true},
      {"listen:2323", Kind::kListen, "127.0.0.1", "2323", "", -1, true},
      {"listen:0", Kind::kListen, "127.0.0.1", "0", "", -1, true},
      {"listen:0.0.0.0:23,raw", Kind::kListen, "0.0.0.0", "23", "", -1, false},
      {"listen:[::1]:2323", Kind::kListen, "::1", "2323", "", -1, true},
      {"listen:localhost:65535", Kind::kListen, "localhost", "65535", "", -1, true},
      {"tcp:127.0.0.1:4000", Kind::kTcp, "127.0.0.1", "4000", "", -1, true},
      {"tcp:bbs.example:23,raw", Kind::kTcp, "bbs.example", "23", "", -1, false},
      {"serial:/dev/ttyS1", Kind::kSerial, "", "", "/dev/ttyS1", -1, false},
      {"serial:/dev/ttyUSB0,telnet", Kind::kSerial, "", "", "/dev/ttyUSB0", -1, true},
  };
  for (const Case& c : cases) {
    const core::Result<platform::LinkWhere> w = platform::ParseLinkWhere(c.where);
    ASSERT_TRUE(w) << c.where << ": " << w.error();
    EXPECT_EQ(w->kind, c.kind) << c.where;
    EXPECT_EQ(w->host, c.host) << c.where;
    EXPECT_EQ(w->port, c.port) << c.where;
    EXPECT_EQ(w->device, c.device) << c.where;
    EXPECT_EQ(w->fd, c.fd) << c.where;
    EXPECT_EQ(w->telnet, c.telnet) << c.where;
  }
}

// Without a charset word the default follows telnet, not the kind: "fd:5,telnet" gives kAuto,
// plain "stdio" kCp437.
TEST(LinkWhereTest, CharsetWordsAndTheirDefault) {
  struct Case {
    const char* where;
    bool telnet;
    platform::LinkCharset charset;
  };
  const std::vector<Case> cases = {
      {"listen:2323", true, platform::LinkCharset::kAuto},
      {"listen:2323,utf8", true, platform::LinkCharset::kUtf8},
      {"listen:2323,cp437", true, platform::LinkCharset::kCp437},
      {"tcp:h:23,raw,utf8", false, platform::LinkCharset::kUtf8},
      {"fd:5,utf8,telnet", true, platform::LinkCharset::kUtf8},
      {"fd:5,telnet", true, platform::LinkCharset::kAuto},
      {"stdio", false, platform::LinkCharset::kCp437},
      {"stdio,utf8", false, platform::LinkCharset::kUtf8},
  };
  for (const Case& c : cases) {
    const core::Result<platform::LinkWhere> w = platform::ParseLinkWhere(c.where);
    ASSERT_TRUE(w) << c.where << ": " << w.error();
    EXPECT_EQ(w->telnet, c.telnet) << c.where;
    EXPECT_EQ(w->charset, c.charset) << c.where;
  }
}

// Among these, a port above 65535, an empty host, a tcp without a host, an empty option word, and
// a charset word given twice.
TEST(LinkWhereTest, RejectsWhatItDoesNotUnderstand) {
  for (const char* where : {"", "stdin", "fd:", "fd:x", "fd:-1", "fd:3,ssh", "listen:", "listen:x",
                            "listen:70000", "listen:host:", "listen::23", "tcp:4000", "tcp:host:",
                            "tcp:host:port", "serial:", "serial:,raw", "udp:1:2", "stdio,",
                            "stdio,utf8,utf8", "stdio,utf8,cp437", "stdio,raw,telnet"}) {
    const core::Result<platform::LinkWhere> w = platform::ParseLinkWhere(where);
    ASSERT_FALSE(w) << where;
    EXPECT_NE(w.error(), "") << where;
  }
}

}  // namespace
