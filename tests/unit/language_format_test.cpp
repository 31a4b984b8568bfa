/*
 * Pins down both forms of a language table: the editable text with its escapes, and the fixed-size
 * binary file. Texts first go through EncodeTextEscapes and DecodeTextEscapes on their own, then
 * through ParseLanguageText as whole lines, with errors reported by line number. The last two
 * tests tie the forms together: the built-in table is formatted, parsed back and compared through
 * its encoded file, and that file's offsets are checked before it is decoded again.
 */
#include "lib/language_format.h"

#include <gtest/gtest.h>

#include "session/language_file.h"

namespace {

TEST(LanguageFormat, Escapes) {
  struct Case {
    std::string bytes, text;
  };
  // The literals are split after a hex escape because C++ would take the hex digits that follow
  // into it: "\x03F0" would be one escape, not Ctrl-C and two characters. A "{" in plain text is
  // doubled so that decoding cannot mistake it for an escape, while a lone "}" stays as it is.
  const std::vector<Case> cases = {
      {"plain | text", "plain | text"},
      {"\x03" "F0||SysOp|", "{F0}||SysOp|"},
      {"\x03" "e7x", "{e7}x"},
      {"Hi \x13" "3!", "Hi {first}!"},
      {"\x13" "1\x13" "2\x13" "V\x13" "C", "{sysop}{user}{version}{banner}"},
      {"\x13" "9", "{^S}9"},            // no macro letter: a plain Ctrl-S
      {"\x03" "F8", "{^C}F8"},          // background 8 is no colour code
      {"\x03" "F", "{^C}F"},            // cut short at the end
      {"\x07\x1B[1m", "{^G}{^[}[1m"},
      {"\xCD\x81\x7F", "{$CD}{$81}{$7F}"},
      {std::string(1, '\0'), "{$00}"},
      {"{F0} }", "{{F0} }"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tools::EncodeTextEscapes(c.bytes), c.text);
    tools::DecodedText decoded = tools::DecodeTextEscapes(c.text);
    EXPECT_EQ(decoded.error, "") << c.text;
    EXPECT_EQ(decoded.bytes, c.bytes) << c.text;
  }
  // Other spellings that are read.
  EXPECT_EQ(tools::DecodeTextEscapes("{^s}3{SYSOP}{$cd}").bytes, "\x13" "3\x13" "1\xCD");

  struct Bad {
    std::string text, error;
  };
  for (const Bad& b : std::vector<Bad>{{"{F8}", "unknown escape {F8}"},
                                       {"{G0}", "unknown escape {G0}"},
                                       {"{name", "\"{\" without \"}\" (write {{ for a \"{\")"},
                                       {"{}", "unknown escape {}"},
                                       {"{^1}", "unknown escape {^1}"},
                                       {"{$G0}", "unknown escape {$G0}"}})
    EXPECT_EQ(tools::DecodeTextEscapes(b.text).error, b.error) << b.text;
}

TEST(LanguageFormat, ParsesTextsAndKeys) {
  // Text numbers may have a leading zero or not. Quotes keep the blanks at the start of text 32,
  // and the backslash that ends text 0 is plain text, not a line continuation.
  tools::LanguageText parsed = tools::ParseLanguageText(
      "# German\n"
      "0 = C:\\KALVOR\\DE\\\n"
      "06 = {F0}||Der SysOp kommt...|\n"
      "32 = \"     (" + std::string(70, '-') + ")|\"\n"
      "33 = @PAGE\n"
      "34 = Deutsch\n"
      "keys = jnwbelspa\n");
  ASSERT_EQ(LineErrorsText(parsed.errors), "");
  const records::LanguageTable& t = parsed.table;
  EXPECT_EQ(t.texts[0], "C:\\KALVOR\\DE\\");
  EXPECT_EQ(t.texts[6], "\x03" "F0||Der SysOp kommt...|");
  EXPECT_EQ(t.texts[32], "     (" + std::string(70, '-') + ")|");
  EXPECT_EQ(t.texts[33], "@PAGE");
  EXPECT_EQ(t.texts[34], "Deutsch");
  EXPECT_EQ(t.texts[1], "");  // left out
  EXPECT_EQ(std::string(t.answerKeys.data(), 9), "JNWBELSPA");
  // Without a keys line the table gets the default keys, whereas a text left out stays empty.
  EXPECT_EQ(std::string(tools::ParseLanguageText("").table.answerKeys.data(), 9), "YNCEILDSA");
}

TEST(LanguageFormat, BadLines) {
  struct Case {
    std::string text, errors;
  };
  // The limit counts decoded bytes: 78 x and {F0} make 78 + 3 = 81, one too many. Duplicates are
  // found by number, so 3 and 03 collide, and the last case shows that parsing goes on after a bad
  // line.
  const std::vector<Case> cases = {
      {"35 = x\n", "1: expected a text number 0 to 34 or \"keys\", not \"35\"\n"},
      {"text = x\n", "1: expected a text number 0 to 34 or \"keys\", not \"text\"\n"},
      {"-1 = x\n", "1: expected a text number 0 to 34 or \"keys\", not \"-1\"\n"},
      {"hello\n", "1: expected \"name = value\"\n"},
      {"1 = " + std::string(81, 'x') + "\n", "1: text 1 is 81 characters long, at most 80 fit\n"},
      {"1 = " + std::string(78, 'x') + "{F0}\n", "1: text 1 is 81 characters long, at most 80 fit\n"},
      {"2 = {oops}\n", "1: unknown escape {oops}\n"},
      {"3 = a\n03 = b\n", "2: text 3 is already set on line 1\n"},
      {"keys = YNCEILDS\n", "1: keys must be nine letters: yes, no, C, E, I, L, D, S, A\n"},
      {"keys = YNCEILDSA\nkeys = YNCEILDSA\n", "2: keys are already set on line 1\n"},
      {"x\n1 = {\n", "1: expected \"name = value\"\n2: \"{\" without \"}\" (write {{ for a \"{\")\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(LineErrorsText(tools::ParseLanguageText(c.text).errors), c.errors) << c.text;
  // 80 characters fit, escapes counted as their bytes.
  EXPECT_TRUE(tools::ParseLanguageText("1 = " + std::string(77, 'x') + "{F0}\n").errors.empty());
}

TEST(LanguageFormat, BuiltInTableRoundTrip) {
  const records::LanguageTable& builtIn = session::BuiltInLanguageTable();
  std::string text = tools::FormatLanguageText(builtIn);
  EXPECT_NE(text.find("\n06 = {F0}||SysOp entering chat mode...|\n"), std::string::npos);
  EXPECT_NE(text.find("\n26 = {30}Press [{E0}Enter{30}] to continue...|\n"), std::string::npos);
  EXPECT_NE(text.find("\n16 = \"                    Enter blank"), std::string::npos);
  EXPECT_NE(text.find("\n33 =\n"), std::string::npos);
  EXPECT_NE(text.find("\nkeys = YNCEILDSA\n"), std::string::npos);
  tools::LanguageText back = tools::ParseLanguageText(text);
  ASSERT_EQ(LineErrorsText(back.errors), "");
  // Comparing the encoded files covers texts and keys in one step.
  EXPECT_EQ(session::EncodeLanguageFile(back.table), session::EncodeLanguageFile(builtIn));
}

TEST(LanguageFormat, FileLayout) {
  records::LanguageTable table = session::BuiltInLanguageTable();
  table.texts[34] = std::string(80, 'z');
  std::string file = session::EncodeLanguageFile(table);
  // Each of the 35 texts takes 81 bytes, a length byte and 80 characters, so text n starts at n *
  // 81 and the texts end at 2835. The nine keys start at 8100, which gives 8109.
  ASSERT_EQ(file.size(), 8109u);
  EXPECT_EQ(file.substr(0, 16), "\x0F" "C:\\KALVOR\\TEXT\\");
  // Length 33 (21h) is Ctrl-C, F0 and the 30 characters after them.
  EXPECT_EQ(file.substr(6 * 81, 4), "\x21\x03" "F0");
  EXPECT_EQ(file.substr(34 * 81, 81), "\x50" + std::string(80, 'z'));
  EXPECT_EQ(file.substr(33 * 81, 1), std::string(1, '\0'));
  EXPECT_EQ(file.find_first_not_of('\0', 2835), 8100u);
  EXPECT_EQ(file.substr(8100), "YNCEILDSA");
  // Bytes after a text's length are zero.
  EXPECT_EQ(file.substr(1 * 81 + 9, 72), std::string(72, '\0'));

  records::LanguageTable decoded;
  session::DecodeLanguageTexts(std::string_view(file).substr(0, 2835), decoded);
  session::DecodeLanguageKeys(std::string_view(file).substr(8100), decoded);
  EXPECT_EQ(session::EncodeLanguageFile(decoded), file);
}

}  // namespace
