/*
 * Posts messages into JAM, numbered .msg and Maildir areas under a temporary directory, then
 * checks the result twice: byte by byte in the files, and through the listing that ReadMessageArea
 * gives back. The posting tests mostly go through one helper that opens an area, fills a draft and
 * stores it, so the expected texts share its fixed opening, tear line and date. Other tests damage
 * a base, leave stale files behind or name areas that do not exist, and check what the next post
 * changes or leaves alone. The checksum and the date conversion are tested on their own, without a
 * directory.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "core/formatters.h"
#include "message/bases/jam_base.h"
#include "message/bases/jam_crc.h"
#include "message/bases/message_areas.h"
#include "core/byte_fields.h"
#include "platform/files.h"
#include "platform/host_names.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory of its own and removes it afterwards with everything in it,
// so file names and message numbers never carry over from one test to another.
class MessageBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/kalvor-bases-XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir); }

  platform::Files files;

  // A file that is missing reads as "", the same as an empty one; where the difference matters a
  // test has to ask fs::exists.
  std::string Read(const std::string& name) const { return files.ReadFileBytes(dir + "/" + name).value_or(""); }
  // ASSERT_TRUE leaves only this function when it fails: the test is marked as failed, but the
  // caller carries on with its next line.
  void Write(const std::string& name, const std::string& bytes) const {
    ASSERT_TRUE(files.ReplaceFile(dir + "/" + name, bytes));
  }
  // Everything in the directory, for "left as it was".
  std::map<std::string, std::string> Snapshot() const {
    // Directories are entered with an empty text, so a new empty directory makes two snapshots
    // differ just as a new or changed file does.
    std::map<std::string, std::string> snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      snapshot[entry.path().string()] = entry.is_regular_file() ? files.ReadFileBytes(entry.path().string()).value_or("") : "";
    return snapshot;
  }

  // Posts as the door does; "" when stored, else the reason.
  std::string Post(const std::string& area, const std::string& from, const std::string& body) {
    // The area is opened anew for each post and the draft is destroyed on return, so a second post
    // has to find its place from what the first left on disk.
    auto opened = message::bases::OpenMessageArea(files, area);
    if (!opened) return "open: " + opened.error();
    const std::unique_ptr<message::bases::DraftMessage> message = std::move(opened).value();
    message->presetFlag(false);
    message->startMessage();
    message->setSender(from);
    message->setRecipient("Sysop");
    message->setSubject("need help");
    message->setDate("12-24-26");
    message->setTime("09:47");
    message->headerFlagA(true);
    message->headerNumber(0);
    message->headerFlagB(true);
    message->headerFlagC(true);
    // Text without a line end is joined by the line that follows: a body of "line" is stored as
    // "first line\r", then an empty line "\r", then "--- KALVOR\r", 23 bytes in all.
    message->appendText("first ");
    message->appendLine(body);
    message->appendLine("");
    message->appendLine("--- KALVOR");
    if (!message->storeMessage()) return "store: " + message->failureText();
    return "";
  }

  std::string dir;
};

TEST(JamCrcTest, NamesHashWithOnlyAToZLowered) {
  const struct {
    std::string text;
    uint32_t crc;
  } cases[] = {{"Sysop", 0x754FADB6}, {"sysop", 0x754FADB6}, {"ALL", 0xC4E78E22}, {"", 0xFFFFFFFF}};
  // The empty text shows the start value coming out unchanged, as JAM's CRC-32 has no final
  // inversion. 0x8E and 0x84 below are the capital and small a umlaut of code page 437, which a
  // locale-aware lowering could wrongly make equal.
  for (const auto& c : cases) EXPECT_EQ(message::bases::JamCrc(c.text), c.crc) << c.text;
  EXPECT_NE(message::bases::JamCrc("\x8E"), message::bases::JamCrc("\x84"));  // only A-Z change case
}

TEST(MessageStampTest, DateAndTimeTextsBecomeJamSeconds) {
  // The seconds count from 1970 with the stamp taken as it stands, without a time zone. 12-31-79
  // is read as 2079 and gives 3471292740, too large for a signed 32-bit number but not for an
  // unsigned one. One-digit fields such as "1-1-26" and "9:47" are refused like impossible values,
  // and a refused text leaves the stamp's starting value in place.
  const struct {
    const char* date;
    const char* time;
    int64_t seconds;
  } cases[] = {
      {"01-01-80", "00:00", 315532800},
      {"12-31-79", "23:59", 3471292740},  // two-digit years below 80 are 20YY
      {"12-24-26", "09:47", 1798105620},
      {"02-29-96", "23:59", 825638340},
      {"13-01-26", "25:00", 315532800},  // not a date: 1980-01-01 00:00 stays
      {"1-1-26", "9:47", 315532800},
  };
  for (const auto& c : cases) {
    message::bases::LocalStamp stamp;
    SetStampDate(stamp, c.date);
    SetStampTime(stamp, c.time);
    EXPECT_EQ(StampSeconds(stamp), c.seconds) << c.date << " " << c.time;
    // Converting to seconds and back must give the same text, also for the leap day and for the
    // year 2079.
    const message::bases::LocalStamp back = message::bases::StampFromSeconds(StampSeconds(stamp));
    EXPECT_EQ(StampText(back), StampText(stamp));
  }
  message::bases::LocalStamp christmas;
  SetStampDate(christmas, "12-24-26");
  EXPECT_EQ(core::DayName(message::bases::StampDayOfWeek(christmas)), "Thu");
}

TEST_F(MessageBaseTest, JamMessagesAreWrittenFieldByFieldAndCounted) {
  const std::string area = "JAM:" + dir + "/sysop";
  ASSERT_EQ(Post(area, "Mary Jones", "line"), "");
  ASSERT_EQ(Post(area, "Ann Lee", "second"), "");

  // Read only after both posts, so the counters, the texts and the index are checked as the second
  // post left them.
  const std::string jhr = Read("sysop.jhr"), jdt = Read("sysop.jdt"), jdx = Read("sysop.jdx");
  EXPECT_TRUE(fs::exists(dir + "/sysop.jlr"));
  EXPECT_EQ(jhr.substr(0, 4), std::string("JAM\0", 4));
  EXPECT_EQ(core::Read32(jhr, 8), 2u);            // modification counter
  EXPECT_EQ(core::Read32(jhr, 12), 2u);           // active messages
  EXPECT_EQ(core::Read32(jhr, 16), 0xFFFFFFFFu);  // no password
  EXPECT_EQ(core::Read32(jhr, 20), 1u);           // base number
  const std::string body = "first line\r\r--- KALVOR\r";
  EXPECT_EQ(jdt, body + "first second\r\r--- KALVOR\r");
  // An index record takes 8 bytes: the checksum of the recipient's name, then the offset of the
  // header in the .jhr file. Both messages go to "Sysop", hence the same checksum twice.
  ASSERT_EQ(jdx.size(), 16u);
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(core::Read32(jdx, i * 8), 0x754FADB6u);
    const uint32_t at = core::Read32(jdx, i * 8 + 4);
    EXPECT_EQ(jhr.substr(at, 4), std::string("JAM\0", 4));
    EXPECT_EQ(core::Read16(jhr, at + 4), 1u);                 // revision
    EXPECT_EQ(core::Read32(jhr, at + 36), 1798105620u);       // written
    EXPECT_EQ(core::Read32(jhr, at + 48), i + 1);             // number
    EXPECT_EQ(core::Read32(jhr, at + 52), 0x00800005u);       // local, private, type local
    // The texts lie end to end in the .jdt file: the first at offset 0 with 23 bytes, the second
    // at 23 with 25, as "second" is two letters longer than "line".
    EXPECT_EQ(core::Read32(jhr, at + 60), i * body.size());   // text offset
    EXPECT_EQ(core::Read32(jhr, at + 64), i == 0 ? body.size() : body.size() + 2);
    // The subfields: id, 0, length, bytes; every one within its header.
    const uint32_t length = core::Read32(jhr, at + 8);
    std::map<uint16_t, std::string> subfields;
    // The subfields start after the 76 fixed bytes of the header and fill the length read from
    // offset 8. A step is 8 bytes plus the data, so "Mary Jones" moves on by 18.
    for (std::size_t s = at + 76; s < at + 76 + length;) {
      const uint32_t n = core::Read32(jhr, s + 4);
      subfields[core::Read16(jhr, s)] = jhr.substr(s + 8, n);
      s += 8 + n;
    }
    EXPECT_EQ(subfields[2], i == 0 ? "Mary Jones" : "Ann Lee");
    EXPECT_EQ(subfields[3], "Sysop");
    EXPECT_EQ(subfields[6], "need help");
    EXPECT_EQ(subfields[2000], "CHRS: CP437 2");
    // Subfield 4 is the message id in JAM, and the fixed header holds its checksum at offset 16,
    // so the two must be made from the same text.
    EXPECT_EQ(core::Read32(jhr, at + 16), message::bases::JamCrc(subfields[4]));
    EXPECT_FALSE(subfields[7].empty());
  }

  const message::bases::AreaListing listing = message::bases::ReadMessageArea(files, dir + "/sysop");  // found by its .jhr
  EXPECT_EQ(listing.error, "");
  ASSERT_EQ(listing.messages.size(), 2u);
  EXPECT_EQ(listing.messages[1].sender, "Ann Lee");
  EXPECT_EQ(listing.messages[1].written, "2026-12-24 09:47");
}

TEST_F(MessageBaseTest, BrokenJamBasesAreRefusedAndLeftAsTheyWere) {
  const std::string area = "JAM:" + dir + "/sysop";
  ASSERT_EQ(Post(area, "Mary Jones", "line"), "");
  const std::string jhr = Read("sysop.jhr"), jdx = Read("sysop.jdx");
  // Each case spoils one file and leaves the other whole. A header file that exists but is empty
  // counts as broken, not as a base still to be created, and 5 index bytes are no whole number of
  // 8-byte records.
  const struct {
    const char* what;
    std::string file, bytes, reason;
  } cases[] = {
      {"signature", "sysop.jhr", "JAX" + jhr.substr(3), "broken header"},
      {"short header", "sysop.jhr", jhr.substr(0, 500), "broken header"},
      {"empty header file", "sysop.jhr", "", "broken header"},
      {"cut index", "sysop.jdx", jdx.substr(0, 5), "cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are put back before one is spoiled, so the damage of the case before cannot cause
    // the refusal.
    Write("sysop.jhr", jhr);
    Write("sysop.jdx", jdx);
    Write(c.file, c.bytes);
    // Taken after the damage, so the comparison covers only what the refused post does, leftover
    // files included.
    const auto before = Snapshot();
    const std::string result = Post(area, "Ann Lee", "second");
    EXPECT_NE(result.find(c.reason), std::string::npos) << result;
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(MessageBaseTest, AreasThatCannotBeOpened) {
  // A file of exactly the given name does not make an area: without a prefix, a JAM base is known
  // by its .jhr file.
  Write("plain.txt", "x");
  const struct {
    std::string area, reason;
  } cases[] = {
      {"JAM:" + dir + "/missing/sysop", "no directory"},
      {"MSG:" + dir + "/missing", "no message directory"},
      {"MAILDIR:" + dir + "/missing", "no mail directory"},
      {dir + "/nothing", "no JAM base"},
      {dir + "/plain.txt", "no JAM base"},
      {"", "no JAM base"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area);
    const std::string result = Post(c.area, "Ann Lee", "x");
    // rfind with position 0 matches only at the start, so the refusal must come from opening and
    // not from storing.
    EXPECT_EQ(result.rfind("open: ", 0), 0u) << result;
    EXPECT_NE(result.find(c.reason), std::string::npos) << result;
  }
  // A refused open must not create the missing directory on its way.
  EXPECT_FALSE(fs::exists(dir + "/missing"));
}

TEST_F(MessageBaseTest, MsgFilesTakeTheNumberAboveTheHighestAndPassOverJunk) {
  fs::create_directory(dir + "/mail");
  // Only 1.msg and 7.MSG should count, which makes 8 the next number. Passing over the upper-case
  // ending would give 2, and taking 20.txt or 12a.msg for a number would give 21 or 13. The
  // eleven-digit name does not fit 32 bits.
  for (const char* junk : {"1.msg", "7.MSG", "abc.msg", "12a.msg", "0.msg", "99999999999.msg", "20.txt", ".9.msg",
                           "8.msgs", "-3.msg"})
    Write(std::string("mail/") + junk, junk);
  ASSERT_EQ(Post("msg:" + dir + "/mail", "Mary Jones", "line"), "");
  ASSERT_EQ(Post(dir + "/mail", "Ann Lee", "two"), "");  // a directory without prefix

  const std::string file = Read("mail/8.msg");
  // A .msg file is a header of 190 bytes, the text and a closing NUL: 190 + 23 + 1 = 214 bytes.
  ASSERT_EQ(file.size(), 190 + std::string("first line\r\r--- KALVOR\r").size() + 1);
  // The lengths are given because a string made from the bare literal would end before its NUL,
  // and the NUL that closes a field is part of the check.
  EXPECT_EQ(file.substr(0, 11), std::string("Mary Jones\0", 11));
  EXPECT_EQ(file.substr(36, 6), std::string("Sysop\0", 6));
  EXPECT_EQ(file.substr(72, 10), std::string("need help\0", 10));
  EXPECT_EQ(file.substr(144, 20), std::string("24 Dec 26  09:47:00\0", 20));
  EXPECT_EQ(core::Read16(file, 186), 0x101u);  // private, local
  EXPECT_EQ(file.substr(190), std::string("first line\r\r--- KALVOR\r\0", 24));
  EXPECT_NE(Read("mail/9.msg").find("Ann Lee"), std::string::npos);
  EXPECT_EQ(Read("mail/abc.msg"), "abc.msg");

  const message::bases::AreaListing listing = message::bases::ReadMessageArea(files, "MSG:" + dir + "/mail");
  ASSERT_EQ(listing.messages.size(), 2u);  // 1 and 7 are too short for a header
  EXPECT_EQ(listing.messages[0].number, 8u);
  EXPECT_EQ(listing.messages[0].body, "first line\r\r--- KALVOR\r");
}

TEST_F(MessageBaseTest, MaildirMessagesAreRenamedIntoNewInUtf8) {
  // Only the top directory is made here; tmp and new have to come from opening or storing.
  fs::create_directory(dir + "/Maildir");
  auto opened = message::bases::OpenMessageArea(files, "MAILDIR:" + dir + "/Maildir");
  ASSERT_TRUE(opened);
  const std::unique_ptr<message::bases::DraftMessage> message = std::move(opened).value();
  message->startMessage();
  // Bytes above 127 may not stand in a mail header as they are, so this name has to appear as a
  // base64 encoded word, while plain "Sysop" stays a quoted name.
  message->setSender("J\x94rg M\x81ller");  // code page 437 umlauts
  message->setRecipient("Sysop");
  message->setSubject("caf\x82 \"noise\"");
  message->setDate("12-24-26");
  message->setTime("09:47");
  message->appendLine("\xC9\xCD\xBB box");
  ASSERT_TRUE(message->storeMessage());

  EXPECT_TRUE(fs::is_empty(dir + "/Maildir/tmp"));
  ASSERT_EQ(std::distance(fs::directory_iterator(dir + "/Maildir/new"), fs::directory_iterator()), 1);
  const std::string mail = files.ReadFileBytes(fs::directory_iterator(dir + "/Maildir/new")->path().string()).value_or("");
  EXPECT_NE(mail.find("From: =?UTF-8?B?"), std::string::npos);
  EXPECT_NE(mail.find("To: \"Sysop\" <sysop@"), std::string::npos);
  EXPECT_NE(mail.find("Date: Thu, 24 Dec 2026 09:47:00 "), std::string::npos);
  EXPECT_NE(mail.find("Content-Type: text/plain; charset=UTF-8"), std::string::npos);
  // The empty line ends the mail headers, so the match also proves that the body starts with the
  // box characters, now three UTF-8 bytes each.
  EXPECT_NE(mail.find("\n\n\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 box\n"), std::string::npos);

  // Reading turns the mail back into code page 437 with "\r" line ends, so a caller sees the text
  // as it was posted.
  const message::bases::AreaListing listing = message::bases::ReadMessageArea(files, "maildir:" + dir + "/Maildir");
  ASSERT_EQ(listing.messages.size(), 1u);
  EXPECT_EQ(listing.messages[0].sender, "J\x94rg M\x81ller");
  EXPECT_EQ(listing.messages[0].subject, "caf\x82 \"noise\"");
  EXPECT_EQ(listing.messages[0].body, "\xC9\xCD\xBB box\r");
}

}  // namespace

// Two stores within one second, one process, one object address: names that
// never meet, and a taken name is never replaced.
TEST_F(MessageBaseTest, MaildirNamesAreUniqueAndNeverReplaceAMail) {
  fs::create_directory(dir + "/Maildir");
  constexpr int kPosts = 300;
  // The number goes into the body so that a mail replaced by a later one shows up as a missing
  // text in the set.
  for (int i = 0; i < kPosts; ++i) ASSERT_EQ(Post("MAILDIR:" + dir + "/Maildir", "Mary Jones", std::to_string(i)), "");
  EXPECT_TRUE(fs::is_empty(dir + "/Maildir/tmp"));
  std::set<std::string> bodies;
  // The pattern follows the Maildir naming convention: seconds, microseconds, process id and a
  // delivery count, then the host name. The count keeps names apart even when the clock reads the
  // same twice.
  const std::regex unique(R"(\d+\.M\d{1,6}P\d+Q\d+\..+)");
  for (const auto& entry : fs::directory_iterator(dir + "/Maildir/new")) {
    EXPECT_TRUE(std::regex_match(entry.path().filename().string(), unique)) << entry.path();
    // The headers are cut off, so only the number can make two texts differ. A mail without this
    // opening makes substr throw, which fails the test.
    bodies.insert(files.ReadFileBytes(entry.path().string()).value_or("").substr(files.ReadFileBytes(entry.path().string()).value_or("").find("\n\nfirst ")));
  }
  EXPECT_EQ(bodies.size(), static_cast<std::size_t>(kPosts));
}

// A dead poster's temporary (a process of this machine that is gone) goes
// at the next post; a living one's, another machine's and other names stay.
TEST_F(MessageBaseTest, MsgTemporariesOfDeadPostersAreCleaned) {
  fs::create_directory(dir + "/mail");
  const pid_t child = fork();
  // _exit ends the child at once, without running the exit handlers and buffered output it shares
  // with the test program.
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // Until it is waited for, an ended child still holds its process id and would look alive to a
  // check by id.
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string machine = platform::MachineName(), dead = std::to_string(child), alive = std::to_string(getpid());
  const std::string stale = ".kalvor." + dead + ".1." + machine + ".tmp";
  // The names kept are, in order, one of this running process, one of another machine, where the
  // local process table says nothing, one whose id is not a number, and an unrelated file.
  const std::vector<std::string> kept = {".kalvor." + alive + ".7." + machine + ".tmp",
                                         ".kalvor." + dead + ".1.other-" + machine + ".tmp",
                                         ".kalvor.x" + dead + ".1." + machine + ".tmp", "notes.txt"};
  Write("mail/" + stale, "cut short");
  for (const std::string& name : kept) Write("mail/" + name, "kept");
  ASSERT_EQ(Post("MSG:" + dir + "/mail", "Mary Jones", "line"), "");
  EXPECT_FALSE(fs::exists(dir + "/mail/" + stale));
  for (const std::string& name : kept) EXPECT_EQ(Read("mail/" + name), "kept") << name;
  EXPECT_TRUE(fs::exists(dir + "/mail/1.msg"));
  // The four kept files and 1.msg make five, so the post has removed its own temporary too.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/mail"), fs::directory_iterator()), 5);
}

// Headers past the last indexed one: a post that died after its header
// (the next number) is indexed and counted by the next post; a header
// another program moved to the end (an older number) is left alone.
TEST_F(MessageBaseTest, TheNextJamPostFinishesOneThatDiedAndLeavesMovedHeadersAlone) {
  const std::string area = "JAM:" + dir + "/sysop";
  ASSERT_EQ(Post(area, "Mary Jones", "one"), "");
  ASSERT_EQ(Post(area, "Ann Lee", "two"), "");
  const std::string jhr = Read("sysop.jhr"), jdx = Read("sysop.jdx");
  // Offset 12 is the second index record's header offset: 8 bytes for the first record, then 4 for
  // the checksum.
  const uint32_t second = core::Read32(jdx, 12);
  std::string died = jhr.substr(second);  // the second message's header again, numbered 3
  core::Write32(died, 48, 3);
  std::string moved = jhr.substr(core::Read32(jdx, 4), second - core::Read32(jdx, 4));  // the first one, rewritten at the end
  // The stored counter says 2 in both cases. A finished message 3 and the new message 4 bring it
  // to 4; with the moved header, whose number is still 1, only the new message 3 is added.
  const struct {
    const char* what;
    std::string appended;
    uint32_t records, active;
  } cases[] = {
      {"a post that died before its index record", died, 4, 4},
      {"a header moved by another program", moved, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("sysop.jhr", jhr + c.appended);
    Write("sysop.jdx", jdx);
    ASSERT_EQ(Post(area, "Joe Bloggs", "three"), "");
    const std::string after = Read("sysop.jhr"), index = Read("sysop.jdx");
    ASSERT_EQ(index.size(), c.records * 8);
    EXPECT_EQ(core::Read32(after, 12), c.active);
    // Follows each index record to its header, where the number must be the record's position plus
    // one, without a gap or a repeat.
    for (uint32_t i = 0; i < c.records; ++i) EXPECT_EQ(core::Read32(after, core::Read32(index, i * 8 + 4) + 48), i + 1) << i;
    const message::bases::AreaListing listing = message::bases::ReadMessageArea(files, area);
    ASSERT_EQ(listing.messages.size(), c.records);
    EXPECT_EQ(listing.messages.back().sender, "Joe Bloggs");
  }
}
