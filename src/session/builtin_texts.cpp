/*
 * Supplies the language table that is compiled into the program, with its texts and answer keys.
 * The table is put together once, on the first request, and later requests get the same constant
 * object, so a caller that wants to change a text needs its own copy.
 */
#include <string>

#include "session/language.h"

namespace session {

namespace {

// A colour code of the markup: 03h, the foreground digit, the background digit.
std::string Colour(const char* code) { return std::string("\x03") + code; }

records::LanguageTable MakeBuiltInTable() {
  records::LanguageTable table;
  auto& t = table.texts;
  t[0] = "C:\\KALVOR\\TEXT\\";
  t[1] = "WAKE UP!";
  t[2] = "Hello ?? Are you still there ??";
  // Colour adds the 03h at run time because a hex escape in a literal takes in all hex digits that
  // follow: "\x03F0" would be read as one character code.
  t[3] = "SysOp is jumping to DOS, please wait...";
  t[4] = "SysOp has returned, thank you for waiting.";
  t[5] = " Press Ctrl + R to redraw screen or Ctrl + W to clear your screen";
  t[6] = Colour("F0") + "||SysOp entering chat mode...|";
  t[7] = Colour("F0") + "Chat mode ended.||";
  t[8] = "The SysOp is going to send you a file, please hold on...";
  t[9] = "The SysOp is waiting for you to send a file...";
  t[10] = "The SysOp wants to show you something, please hold on...";
  t[11] = "More (Y/N)";
  t[12] = Colour("E0") + "||Starting full-screen editor...|";
  t[13] = Colour("F0") + "Storing message...|";
  t[14] = Colour("C0") + "Message aborted.|";
  t[15] = Colour("E0") + std::string(16, ' ') + "Enter message now (80 lines / 70 columns max.)|";
  t[16] = std::string(20, ' ') + "Enter blank line to edit/save message|";
  t[17] = Colour("30") + "|[C]ontinue, [E]dit, [I]nsert, [L]ist, [D]elete, [S]ave, [A]bort||";
  t[18] = Colour("30") + "Enter line number to edit : ";
  t[19] = Colour("C0") + "Invalid line number.|";
  t[20] = Colour("30") + "Enter line number to insert before : ";
  t[21] = Colour("30") + "Enter line number to start delete : ";
  t[22] = Colour("30") + "Enter line number to end delete   : ";
  t[23] = Colour("30") + "Abort message, are you sure ? (y/N)";
  t[24] = Colour("30") + "|The system operator is currently not available.||";
  t[25] = "Do you want to leave a message to the system operator (y/N) ?";
  t[26] = Colour("30") + "Press [" + Colour("E0") + "Enter" + Colour("30") + "] to continue...|";
  t[27] = Colour("30") + "|Please enter your full name : ";
  t[28] = Colour("30") + "|Page reason : ";
  // 5 blanks, 70 dashes, two brackets and the bar make 78 characters, within the 80 an entry
  // holds. The dashes match the 70 columns named in entry 15.
  t[29] = Colour("30") + "|Paging the system operator...";
  t[30] = Colour("C0") + "|Page reason is too short!|";
  t[31] = Colour("30") + "|";
  t[32] = std::string(5, ' ') + "(" + std::string(70, '-') + ")|";
  t[33] = "";
  t[34] = "Default";
  // From the third key on, these are the bracketed letters of entry 17 in the same order, so a
  // change to one needs the same change in the other.
  table.answerKeys = {'Y', 'N', 'C', 'E', 'I', 'L', 'D', 'S', 'A'};
  return table;
}

}  // namespace

const records::LanguageTable& BuiltInLanguageTable() {
  static const records::LanguageTable table = MakeBuiltInTable();
  return table;
}

}  // namespace session
