// The menu loop of Momlist and its lists.

#include "momlist_menu.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "magnetic_group_data.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace momlist_menu {

namespace {

namespace mgd = magnetic_group_data;
namespace strings = latx_string_utilities;
using runtime_format::format_line;

constexpr int console_in = 5;
constexpr int console_out = 6;
// momlist_main opens this unit after the tables are loaded and closes it once the menu loop has
// ended, so every listing made from the menu finds it open.
constexpr int debug_unit = 33;

// The standard input ended while an answer was awaited.
struct Input_Ended {};

void say(std::string_view text) { runtime_units::write_line(console_out, text); }
void prompt(std::string_view text) { runtime_units::write_no_advance(console_out, text); }

// One answer line, cut to the width of the receiving text. A TAB is a blank, and the blanks that
// the user typed before the answer are passed over: no number, symbol, label or choice begins
// with one.
std::string answer(std::size_t width) {
  std::string text;
  // Any status other than ok counts as the end of the input. The exception leaves all the nested
  // question loops at once and is caught in momlist_main, so no caller has to test for it.
  if (runtime_units::read_line(console_in, text) != runtime_iostat::iostat_ok) throw Input_Ended{};
  std::replace(text.begin(), text.end(), '\t', ' ');
  // The shift to the left comes before the cut, so blanks typed ahead of the answer do not use up
  // its width.
  return strings::fit_width(strings::adjustl(text), width);
}

// A numbered choice of a menu: the answer without its trailing blanks, and without the sign of
// a number typed with one ("+5" is 5; "+03" stays 03, which is no choice).
std::string choice(std::size_t width) {
  // With width 4 the answer "1   x" is cut to "1   " and becomes "1". A lone "+" has no digit
  // after it and is kept as typed.
  std::string text = strings::trim(answer(width));
  if (text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9') text.erase(0, 1);
  return text;
}

// The console is cleared only when it is a terminal.
void clear_console() {
  // A unit 6 connected to a named file may coexist with a standard output that is still a
  // terminal, so both are tested; otherwise the escape sequence would land in the file.
  if (!runtime_units::inquire_unit(console_out).name.empty() || !isatty(STDOUT_FILENO)) return;
  // Cursor to the top left, then erase the display. It goes out without a line end, so the banner
  // starts on the first row.
  prompt("\033[H\033[2J");
}

// Waits for the user, as the pause of the command interpreter does.
void pause_console() {
  prompt("Press <enter> to continue . . . ");
  std::string ignored;
  // The status is ignored here: when the input has ended, the next question asked through answer()
  // throws Input_Ended.
  runtime_units::read_line(console_in, ignored);
}

// The first value of an answer read as an integer.
bool leading_integer(std::string_view text, int& n) {
  // A blank answer is turned away before the list read, so n keeps the value the caller gave it.
  if (strings::is_blank(text)) return false;
  return runtime_format::read_list(text, n) == runtime_iostat::iostat_ok;
}

// The shift is stored as three numerators over one denominator, which must not be zero. They are
// cast to float before the division, so 1 over 2 gives 0.5. Both callers ask for this text only
// for groups of type 4, and trim the padding that the fixed width may leave.
std::string transformation_text(const mgd::Magnetic_Group_Record& g, std::size_t width) {
  const float d = static_cast<float>(g.og_to_bns_shift_denom);
  const latx_math_3d::vec3<float> shift = {static_cast<float>(g.og_to_bns_shift[0]) / d,
                                           static_cast<float>(g.og_to_bns_shift[1]) / d,
                                           static_cast<float>(g.og_to_bns_shift[2]) / d};
  std::string text;
  latx_crystallographic_symmetry::get_trasfm_symbol(g.og_to_bns_matrix, shift, text);
  return strings::fit_width(text, width);
}

// The flag og selects which family number is compared in the listing. A typed symbol is looked up
// among the BNS symbols in both cases.
void family_list(bool og) {
  for (;;) {
    say("");
    prompt(" => Enter the symbol (or the number) of the crystallographic space group (eg: P2_12_12_1,P6_3/mmc,...): ");
    group_answer = answer(14);
    if (strings::is_blank(group_answer)) return;
    int n = 0;
    if (!leading_integer(group_answer, n)) {
      // n doubles as the stop condition of the search below, so it has to start from 0 whatever
      // the failed read left in it.
      n = 0;
      for (int g = 1; g <= mgd::n_magnetic_groups && n == 0; ++g)
        if (strings::trim(mgd::magnetic_groups(g).bns_symbol) == strings::trim(group_answer))
          n = mgd::magnetic_groups(g).bns_number_parts[0];
      // An unknown symbol gives no message; the question is simply asked again.
      if (n == 0) continue;
    }
    int counter = 0;
    for (int g = 1; g <= mgd::n_magnetic_groups; ++g) {
      const mgd::Magnetic_Group_Record& r = mgd::magnetic_groups(g);
      // The two numberings can put a group in different families, so the same n may give lists of
      // different length under options 6 and 7. A number that no group has, such as 231, lists
      // nothing and leads back to the question.
      if ((og ? r.og_number_parts[0] : r.bns_number_parts[0]) != n) continue;
      ++counter;
      // The fixed widths keep the OG column and the group type aligned from row to row.
      const std::string bns = " BNS: " + strings::fit_width(r.bns_number_text, 12) + " " + strings::fit_width(r.bns_symbol, 14);
      const std::string ogt = "  OG: " + strings::fit_width(r.og_number_text, 12) + " " + strings::fit_width(r.og_symbol, 14) +
                              "     Magnetic Group type:";
      // The values must follow the order of the descriptors: the running count within the family
      // and the group number take the two I4 fields, the type the I1.
      say(format_line("(A,I4,A,I4,A,A,I1)", "  #", counter, " -> Group Number: ", g, bns, ogt, r.group_type));
      if (r.group_type == 4) say("           OG-BNS transformation: " + strings::trim(transformation_text(r, 30)));
    }
  }
}

// Reads the answer of options 1 to 5 until a group is found (its number) or
// the answer is empty or unreadable (0).
int find_group(char option) {
  // Shared by the four lookups that compare text. The typed answer is trimmed, so text_of must
  // return trimmed text too. The comparison is exact, including upper and lower case, and the
  // lowest group number wins when several groups match.
  const auto by_text = [](std::string_view ask, auto text_of, std::string_view fail_head, std::string_view fail_tail) {
    for (;;) {
      say("");
      prompt(ask);
      const std::string given = strings::trim(answer(14));
      if (given.empty()) return 0;
      for (int g = 1; g <= mgd::n_magnetic_groups; ++g)
        if (text_of(mgd::magnetic_groups(g)) == given) return g;
      say(std::string(fail_head) + given + std::string(fail_tail));
    }
  };
  switch (option) {
    case '1':
      for (;;) {
        say("");
        prompt(" => Enter the number of the Shubnikov group (Litvin last number): ");
        int n = 0;
        // Blank and unreadable answers both give 0, which menu_loop reports as an error. A
        // readable number out of range is asked for again instead.
        if (!leading_integer(answer(14), n)) return 0;
        if (n < 1 || n > mgd::n_magnetic_groups) {
          say(" => The number of the Shubnikov group should be between 1 and 1651!");
          continue;
        }
        // The table is not ordered by the Litvin number, so the group is searched for in a window
        // of 180 places on each side of n, clipped to the table. For n = 444 the window is 264 to
        // 624, and the match is group 454.
        const int lo = std::max(1, n - 180), hi = std::min(mgd::n_magnetic_groups, n + 180);
        for (int g = lo; g <= hi; ++g)
          if (mgd::magnetic_groups(g).og_number_parts[2] == n) return g;
        say(format_line("(A,I4,A,2I5)", " => The Shubnikov group number n_OG=", n, "    is outside the range: ", lo, hi));
      }
    case '2':
      return by_text(" => Enter the symbol of the Shubnikov group (OG setting): ",
                     [](const mgd::Magnetic_Group_Record& r) { return strings::trim(r.og_symbol); },
                     " => The OG symbol: ", " is illegal! ");
    case '3':
      return by_text(" => Enter the full label number of the group (OG setting, eg: 55.4.444): ",
                     [](const mgd::Magnetic_Group_Record& r) {
                       // The fixed-width fields leave blanks inside the label, which pack_string
                       // takes out: " 55.  4. 444" becomes "55.4.444". The comparison is between
                       // texts, so "055.4.444" does not match.
                       return strings::trim(strings::pack_string(format_line("(I3,A,I3,A,I4)", r.og_number_parts[0], ".",
                                                               r.og_number_parts[1], ".", r.og_number_parts[2])));
                     },
                     " => The Litvin (OG) number: ", " is not correct! ");
    case '4':
      return by_text(" => Enter the symbol of the Shubnikov group (BNS setting): ",
                     [](const mgd::Magnetic_Group_Record& r) { return strings::trim(r.bns_symbol); },
                     " => The BNS symbol: ", " is illegal! ");
    // menu_loop passes only '1' to '5', so this branch is option 5.
    default:
      return by_text(" => Enter the full label number of the group (BNS setting, eg: 45.237): ",
                     [](const mgd::Magnetic_Group_Record& r) {
                       return strings::trim(strings::pack_string(
                           format_line("(I3,A,I3)", r.bns_number_parts[0], ".", r.bns_number_parts[1])));
                     },
                     " => The BNS number: ", " is not correct! ");
  }
}

// The setting matrix and origin keep their values from one listing to the next.
latx_math_3d::mat3<float> setting_matrix{};
latx_math_3d::vec3<float> origin_shift{};

void list_found_group(int g, char option) {
  const int family = mgd::magnetic_groups(g).og_number_parts[0];
  // The trigonal and hexagonal space groups are numbers 143 to 194. The flag must be set before
  // the first listing, because the operator names depend on it; menu_loop clears it before the
  // next option.
  if (family >= 143 && family <= 194) latx_crystallographic_symmetry::Hexa_Flag = true;
  mgd::write_magnetic_data(g);
  mgd::write_magnetic_data(g, debug_unit);
  say(" . . . ");
  // Option 1 searches by the Litvin number, yet its new setting is taken as a BNS one, like those
  // of options 4 and 5.
  const bool og = option == '2' || option == '3';
  prompt(og ? " => Enter a new OG setting (e.g.: -b,c,a;0,0,1/2) (<cr>=none): "
            : " => Enter a new BNS setting (e.g.: -b,c,a;0,0,1/2) (<cr>=none): ");
  std::string setting = answer(80);
  // The shortest complete setting, such as "b,c,a;0,0,0", has 11 characters. Anything shorter, an
  // empty answer included, counts as no new setting.
  if (strings::len_trim(setting) < 11) return;
  strings::get_transf(strings::trim(setting), setting_matrix, origin_shift);
  // get_transf reports a failure through this shared flag, so it is tested before the matrix and
  // the origin are used.
  if (strings::err_string) {
    say(" => The setting " + strings::trim(setting) + " cannot be read: " + strings::trim(strings::err_string_mess));
    return;
  }
  // Rounding absorbs the small errors of the float determinant. The axes b,c,a give 1 and pass;
  // -b,c,a gives -1 and is refused.
  if (std::lround(latx_math_3d::determ_a_r(setting_matrix)) != 1) {
    say(" => The transformation matrix should have a determinant equal to ONE!");
    return;
  }
  prompt(" => Is this a direct transform (d) or the inverse (i)?: ");
  setting = answer(80);
  // An empty answer means direct. Otherwise only a small d as the first character does; any other
  // answer selects the inverse.
  const bool direct = strings::is_blank(setting) || setting[0] == 'd';
  const std::string_view description = og ? "OG" : "BNS";
  // The empty unit argument sends this copy to the screen; the next call writes the same listing
  // to the debug file.
  mgd::write_magnetic_data(g, {}, &setting_matrix, &origin_shift, direct, description);
  mgd::write_magnetic_data(g, debug_unit, &setting_matrix, &origin_shift, direct, description);
}

void banner() {
  say(" --------------------------------------------");
  say(" ----  MAGNETIC SPACE GROUPS INFORMATION ----");
  say(" --------------------------------------------");
  say("  Program to get information about magnetic groups ");
  say("  The program uses following database:  ");
  say("  Magnetic Space Groups");
  say("  ISO-MAG tables of Harold T. Stokes and Branton J. Campbell");
  say("  Brigham Young University, Provo, Utah, USA");
  say("  Data base as converted in November 2022");
  say("  These data are based on data from:");
  say("  Daniel B. Litvin, Magnetic Group Tables");
  say("  (International Union of Crystallography, 2013)");
  say("  C. J. Bradley and A. P. Cracknell, The Mathematical Theory of");
  say("  Symmetry in Solids (Clarendon Press, Oxford, 1972)");
  say(" ");
  say("  Momlist, magnetic group information of the Quarvel suite, 2025");
  say(" ");
}

void menu() {
  for (const char* text : {" ", "     Main Menu ", " ======================", " ", " ", " [0] Exit", " ",
                           " [1] Get Full Information from the Litvin final number",
                           " [2] Get Full Information from the OG symbol",
                           " [3] Get Full Information from the OG full number label",
                           " [4] Get Full Information from the BNS symbol",
                           " [5] Get Full Information from the BNS full number label",
                           " [6] List of Shubnikov groups from the family of a Space Group (OG)",
                           " [7] List of Shubnikov groups from the family of a Space Group (BNS)",
                           " [8] List of OG-BNS transformations for Type 4 groups", " "})
    say(text);
}

void menu_loop() {
  bool first_pass = true;
  for (;;) {
    clear_console();
    banner();
    if (first_pass) {
      prompt(" => Please entre the option: (1) use uvw-like operators (2) use mxmymz operators: ");
      // Any answer but 2 leaves the flag as it is. Nothing here sets it back to false, so it lasts
      // for the rest of the process.
      if (choice(4) == "2") mgd::mxmymz_operators = true;
      first_pass = false;
    }
    menu();
    prompt(" OPTION: ");
    const std::string option = choice(4);
    if (option.empty()) return;
    // Cleared for each option, so that a hexagonal group listed earlier does not affect the
    // operator names of the next one.
    latx_crystallographic_symmetry::Hexa_Flag = false;
    int g = 0;
    if (option == "0") return;
    if (option == "6" || option == "7") {
      // No pause follows, because the list returns only on an empty answer from the user. Option 8
      // makes its own pause.
      family_list(option == "6");
      continue;
    }
    if (option == "8") {
      list_og_bns_transformations();
      continue;
    }
    // The test of the length keeps "03" and "3a" out, so they leave g at 0 and end in the error
    // message. So does a search that the user gave up with an empty answer.
    if (option.size() == 1 && option[0] >= '1' && option[0] <= '5') g = find_group(option[0]);
    if (g > 0)
      list_found_group(g, option[0]);
    else
      say(" => Error in the previous command ...");
    say(" ");
    pause_console();
  }
}

}  // namespace

void list_og_family() { family_list(true); }
void list_bns_family() { family_list(false); }

void list_og_bns_transformations() {
  for (int g = 1; g <= mgd::n_magnetic_groups; ++g) {
    const mgd::Magnetic_Group_Record& r = mgd::magnetic_groups(g);
    if (r.group_type != 4) continue;
    const std::string bns = strings::fit_width("  BNS:" + r.bns_number_text + " " + strings::trim(r.bns_symbol), 34);
    const std::string og = strings::fit_width(" OG:" + r.og_number_text + " " + strings::trim(r.og_symbol), 34);
    say(format_line("(I5,A)", g, bns + og + "  " + strings::trim(transformation_text(r, 50))));
  }
  say(" ");
  // Without this wait the menu would clear the list from a terminal as soon as it was written.
  pause_console();
}

int momlist_main() {
  say(" ... Reading database ....");
  bool ok = false;
  std::string message(140, ' ');
  mgd::load_magnetic_tables(ok, message);
  if (!ok) {
    say(" ... Error reading the database ....");
    say(strings::trim(message));
    prompt(" ... Press <cr> to finish");
    std::string ignored;
    // Read directly and not through answer(), whose exception would have no handler here, outside
    // the try block below.
    runtime_units::read_line(console_in, ignored);
    return 1;
  }
  say(" ... done ....");
  if (runtime_units::open(debug_unit, "momlist_debug.txt", {.status = "replace"}) != runtime_iostat::iostat_ok) {
    say(" => The listing file momlist_debug.txt cannot be created");
    return 1;
  }
  int status = 0;
  try {
    menu_loop();
  } catch (const Input_Ended&) {
    say("");
    say(" => The input ended before the program did: it stops here");
    status = 1;
  }
  // Reached after a normal exit and after an early end of the input, so the listings are closed in
  // both cases.
  runtime_units::close(debug_unit);
  return status;
}

}  // namespace momlist_menu
