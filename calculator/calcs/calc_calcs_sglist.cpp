// The 230 space groups listed crystal system by crystal system under the
// LIST_SG filters, and the 14 Laue classes whose numbers the filters use.
#include "calc_calcs.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;
namespace lcs = latx_crystallographic_symmetry;
namespace rf = runtime_format;

namespace {

void out(std::string_view line) { sh::write_screen_and_log(lsu::trim(line)); }

// The polar mark, the section sign, in UTF-8 as the screen and the log are written.
const std::string section_sign = "\xC2\xA7";

}  // namespace

// Only the first character counts, so a caller must remove leading blanks. Its place in PABCIFR is
// also the index of the lattice filter: "C 2/c" gives 3 and tests lattice[3]. An empty symbol or
// another letter, lower case included, is rejected.
bool match_lattice_letter(std::string_view symbol) {
  if (symbol.empty()) return false;
  const std::size_t k = std::string_view("PABCIFR").find(symbol[0]);
  return k != std::string_view::npos && cs::sg_list_options.lattice[k];
}

// Sets nothing: it tells whether the class passes the Laue filter. The comparison is exact after
// trimming, so the names must keep the spelling of the library's Laue_Symb.
bool set_Laue_class_flag(std::string_view laue_class) {
  const std::string text = lsu::trim(laue_class);
  // The slot is the class number shown by list_Laue_classes minus one, so both tables must keep
  // the same order. A symbol may stand in several slots: "-31m" is accepted by flag 7 (class 8,
  // rhombohedral axes) or flag 8 (class 9, hexagonal axes).
  static const std::initializer_list<const char*> names[14] = {
      {"-1"}, {"2/m"}, {"mmm"}, {"4/m"}, {"4/mmm"}, {"-3"}, {"-3"}, {"-31m", "-3m1"}, {"-31m"}, {"-3m1"},
      {"6/m"}, {"6/mmm"}, {"m-3"}, {"m-3m"}};
  for (int k = 0; k < 14; ++k) {
    if (!cs::sg_list_options.laue[std::size_t(k)]) continue;
    for (const char* n : names[k])
      if (text == n) return true;
  }
  return false;
}

// The three counters are added to and not reset, so the caller can run through several number
// ranges and then decide which legends to print.
void write_space_group(int first, int last, int& n_enantio, int& n_chiral, int& n_polar) {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "write_space_group");
  const cs::Space_Group_List_Options& o = cs::sg_list_options;
  int rows = 0;
  // Each group is built in a record of its own: the current group stays the
  // one that later keywords (SITE_INFO, WRITE_SYM_OP, ...) work in.
  lcs::Space_Group_Type g;
  for (int number = first; number <= last; ++number) {
    g = {};
    // The group is requested by its number as three-character text, 2 becoming "  2". This also
    // changes lattice and symbol data shared inside the library, which list_space_groups puts back
    // at the end.
    lcs::Set_SpaceGroup(rf::format_line("(I3)", number), g);
    // Centre_Kind 1 is the value taken as acentric. Each option drops the opposite kind, so with
    // both set no group is left.
    if (o.centric && g.Centre_Kind == 1) continue;
    if (o.acentric && g.Centre_Kind != 1) continue;
    if (!match_lattice_letter(lsu::adjustl(g.HM_Symb))) continue;
    if (!set_Laue_class_flag(g.Laue_Symb)) continue;
    const bool enantio = check_enantiomorphic_space_group(number);
    // A group with the property is counted; one without it is dropped only when its filter is on.
    // The chiral and polar tests below follow the same pattern.
    if (enantio) ++n_enantio;
    else if (o.enantiomorphic) continue;
    const bool chiral = check_chiral_space_group(number);
    if (chiral) ++n_chiral;
    else if (o.chiral) continue;
    const bool polar = check_polar_point_group(g.PG_Symb);
    if (polar) ++n_polar;
    else if (o.polar) continue;
    // A mark is left blank when its own filter is on, since each listed row would then carry it.
    // The section sign takes two bytes but one column, so marks can be four bytes long and still
    // fill three columns.
    const std::string marks = std::string(chiral && !o.chiral ? "+" : " ") + (enantio && !o.enantiomorphic ? "*" : " ") +
                              (polar && !o.polar ? section_sign : " ");
    std::string line = std::string(10, ' ') + "IT# " + rf::format_line("(I3)", number) + "." + std::string(5, ' ') +
                       marks + lsu::fit_width(g.HM_Symb, 10) + std::string(10, ' ') +
                       lsu::fit_width("(" + lsu::trim(g.Laue_Symb) + ")", 12) + std::string(5, ' ') +
                       lsu::fit_width("[" + lsu::trim(g.PG_Symb) + "]", 8);
    if (o.multiplicity) line += "    mult.=" + rf::format_line("(I3)", g.Multiplicity);
    out(line);
    ++rows;
  }
  // rows belongs to this call, so the message appears once for each selected crystal system that
  // yields nothing.
  if (rows == 0) {
    out("  >> No space group founded with the required conditions.");
    out("");
  }
}

void list_space_groups() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "list_space_groups");
  const cs::Space_Group_List_Options& o = cs::sg_list_options;
  int n_enantio = 0, n_chiral = 0, n_polar = 0;
  out("");
  out("  >> LIST OF SPACE GROUPS:");
  out(" -------------------------");
  out("");
  // The ranges follow one another without gap or overlap from 1 to 230, and their order is that of
  // the system flags: system[3] selects 75 to 142.
  static const struct {
    const char* heading;
    int first, last;
  } systems[7] = {{"  . triclinic:", 1, 2},      {"  . monoclinic:", 3, 15}, {"  . orthorhombic:", 16, 74},
                  {"  . tetragonal:", 75, 142},  {"  . trigonal:", 143, 167}, {"  . hexagonal:", 168, 194},
                  {"  . cubic:", 195, 230}};
  for (int s = 0; s < 7; ++s) {
    if (!o.system[std::size_t(s)]) continue;
    out(systems[s].heading);
    out("");
    write_space_group(systems[s].first, systems[s].last, n_enantio, n_chiral, n_polar);
    out("");
  }
  // A legend is needed only if its mark could appear: some group was counted and the filter that
  // blanks the mark is off.
  if (n_enantio != 0 && !o.enantiomorphic) {
    out("");
    out("     (* enantiomorphic space group)");
  }
  if (n_chiral != 0 && !o.chiral) out("     (+ chiral space group)");
  if (n_polar != 0 && !o.polar) {
    out("     (" + section_sign + " polar space group)");
    out("");
  }
  // The library's lattice and table of operator symbols are again those of
  // the current group.
  const lcs::Space_Group_Type& current = cs::current_space_group;
  // Without a defined current group, Multiplicity is not positive and there is nothing to restore.
  // latsym is called only for a lattice letter from the known set.
  if (current.Multiplicity > 0) lcs::Hexa_Flag = current.Hexa_Axes;
  if (current.Multiplicity > 0 && std::string_view("PABCIFR").find(current.Latt_Symb.substr(0, 1)) != std::string_view::npos)
    lcs::latsym(current.Latt_Symb);
}

void list_Laue_classes() {
  static const char* rows[14] = {
      "triclinic                -1",
      "monoclinic                2/m",
      "orthorhombic              mmm",
      "tetragonal                4/m",
      "tetragonal                4/mmm",
      "trigonal                  -3 (rhomb. axes)",
      "trigonal                  -3 (hex. axes)",
      "trigonal                  -3m (rhomb. axes)",
      "trigonal                  -31m (hex. axes)",
      "trigonal                  -3m1 (hex. axes)",
      "hexagonal                 6/m (hex. axes)",
      "hexagonal                 6/mmm (hex. axes)",
      "cubic                     m3",
      "cubic                     m3m",
  };
  // The shared table is filled again on each call, before the loop below reads it. Class number n
  // is kept at index n - 1, as in the Laue filter, so [14] is the cubic m3m row and flag 13.
  for (int n = 0; n < 14; ++n) laue_class_table[std::size_t(n)] = lsu::fit_width(rows[n], 48);
  out("          Crystal system           Laue class");
  out("");
  for (int n = 1; n <= 14; ++n)
    out("   [" + rf::format_line("(I2)", n) + "]   " + lsu::trim(laue_class_table[std::size_t(n - 1)]));
}

}  // namespace calc_calcs
