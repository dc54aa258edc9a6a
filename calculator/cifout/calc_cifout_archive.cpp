// The archive CIF of a structure determination: the space group of the main
// CIF, the SHELXL result and reflection files embedded as text fields, the
// atom and geometry loops in fixed columns, and the builder that assembles it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "calc_cifout.h"
#include "calc_geometry.h"

#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_cif_values.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace calc_cifout {

namespace cs = calc_state;
namespace st = calc_settings;
namespace lsu = latx_string_utilities;
namespace ru = runtime_units;
namespace rf = runtime_format;
namespace sym = latx_crystallographic_symmetry;

namespace {

void line(std::string_view text) { write_line_to_unit(CIF_unit, text); }
void say(std::string_view text) { calc_shell::write_screen_and_log(text); }
std::string frame_line() { return "#" + std::string(76, '-') + "#"; }

std::vector<std::string> file_lines(std::string_view file) {
  std::vector<std::string> lines;
  if (ru::open(input_unit, file, {.status = "old", .action = "read"}) != 0) return lines;
  for (std::string l; ru::read_line(input_unit, l) == 0;) lines.push_back(l.substr(0, std::min<std::size_t>(256, l.size())));
  ru::close(input_unit);
  return lines;
}

// The "#"-closed line: the text padded so that "#" stands in column 78.
std::string closed_line(std::string_view text_given) {
  const std::string text = CIF_ascii_text(text_given);
  return text + std::string(std::size_t(std::max<int>(1, 77 - int(text.size()))), ' ') + "#";
}

}  // namespace

// ------------------------------------------------------------ space group

void get_space_group_from_CIF(std::string_view file) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "get_space_group_from_CIF");
  namespace sf = latx_structure_files;
  const std::vector<std::string> lines = file_lines(lsu::trim(file));
  if (lines.empty()) {
    say(" > No lines could be read. Program will be stopped");
    return;
  }
  // The group of the file as its structure is read: its operators decide,
  // unless they all belong to the group of its symbol (a symbol that names
  // another setting, origin or axes than its operators gives way to them).
  int first = 1;
  std::string symbol;
  sf::Read_CIF_HM(lines, first, int(lines.size()), symbol);
  if (lsu::is_blank(symbol)) {
    first = 1;
    sf::Read_CIF_Hall(lines, first, int(lines.size()), symbol);
  }
  sf::init_err_strfiles();
  cs::current_space_group = {};
  const bool read = sf::Read_CIF_Space_Group(lines, 1, int(lines.size()), cs::current_space_group);
  std::vector<std::string> notes = sf::CIF_Group_Notes;
  sf::init_err_strfiles();
  if (!read) cs::current_space_group = {};
  if (read && !lsu::is_blank(symbol)) return;
  // Without a symbol, or with operators that give no group, the symbol alone.
  if (!read && !lsu::is_blank(symbol)) {
    symbol = lsu::trim(symbol);
    if (const std::size_t p = symbol.find("::R"); p != std::string::npos) symbol.replace(p, 3, ":R");
    if (const std::size_t p = symbol.find(":H"); p != std::string::npos) symbol = lsu::trim(symbol.substr(0, p));
    sym::Set_SpaceGroup(symbol, cs::current_space_group);
    return;
  }
  if (cs::results_output) {
    say("");
    say(cs::current_space_group.SG_Num != 0 ? "     >> Space group deduced from symmetry operators list !!"
                                            : "     >> Space group can not be deduced from symmetry operators list !!");
    for (const std::string& note : notes) say(note);
  }
}

// ------------------------------------------------------- SHELXL files

void embed_SHELX_files(std::string_view main_cif, bool include_hkl) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "embed_SHELX_files");
  const std::string name = lsu::trim(main_cif);
  // The first dot of the file's own name: a folder such as ../ is no extension.
  const std::size_t dot = calc_shell::name_dot(name);
  if (dot == std::string::npos) return;
  std::string res = name.substr(0, dot + 1) + "res", hkl = name.substr(0, dot + 1) + "hkl";
  bool exists = false;
  // A missing SHELXL file leaves out its block: its absence is told but fails nothing.
  const int errors = cs::input_errors;
  calc_shell::check_file_exist(res, exists, "out");
  cs::input_errors = errors;
  if (!exists) return;
  say("");
  say("   ... Include " + res + " SHELXL file.");
  say("");
  const std::string dots = "#" + std::string(79, '.');
  if (include_hkl) {
    line(dots);
    line("# .RES SHELXL file: " + res);
    line("# .HKL SHELXL file: " + hkl);
    line(dots);
    ru::write_line(CIF_unit, "");
  }
  line("_shelx_res_file");
  line(";");
  if (!include_hkl) {
    line(" .res SHELXL file: " + res);
    line("#" + std::string(68, '-'));
  }
  for (const std::string& l : file_lines(res)) line(l);
  line(";");
  if (const std::string sum = CIF_item("_shelx_res_checksum"); sum[0] != '?') {
    ru::write_line(CIF_unit, "");
    line(lsu::fit_width("_shelx_res_checksum", 33) + sum);
    ru::write_line(CIF_unit, "");
  }
  line("# ............... End of .RES file " + std::string(45, '.'));
  calc_shell::check_file_exist(hkl, exists, "out");
  cs::input_errors = errors;
  if (!exists) return;
  if (!include_hkl) {
    ru::write_line(CIF_unit, "");
    line("#");
    line("# .HKL SHELXL file: " + hkl);
    line("#");
    return;
  }
  say("");
  say("   ... Include " + hkl + " SHELXL file.");
  say("");
  ru::write_line(CIF_unit, "");
  line("_shelx_hkl_file");
  line(";");
  for (const std::string& l : file_lines(hkl)) line(l);
  line(";");
  if (const std::string sum = CIF_item("_shelx_hkl_checksum"); sum[0] != '?') {
    ru::write_line(CIF_unit, "");
    line(lsu::fit_width("_shelx_hkl_checksum", 33) + sum);
    ru::write_line(CIF_unit, "");
  }
  line("# ............... End of .HKL file " + std::string(45, '.'));
}

// ------------------------------------------------------------ the loops

namespace {

// Field i in a column of the width, whole (quoted again when it needs it).
std::string column(const std::vector<std::string>& f, std::size_t i, std::size_t width) {
  return i < f.size() ? calc_shell::cif_column(f[i], width) : std::string(width, ' ');
}

// A number column of 13 characters laid out by the mode (0, 100 or -100);
// a longer number is written whole, followed by a blank.
std::string number_column(const std::string& text, int mode) {
  const double v = std::strtod(text.substr(0, text.find('(')).c_str(), nullptr);
  auto take = [&](int blanks) {
    const std::string t = std::string(std::size_t(blanks), ' ') + text;
    return t.size() < 13 ? lsu::fit_width(t, 13) : t + " ";
  };
  if (mode == 0) return text.starts_with('-') ? take(0) : take(1);
  if (mode == 100) return v > 99.99 ? take(0) : take(1);
  if (v < -99.99) return take(0);
  if (v < -9.99) return take(1);
  if (text.starts_with('-')) return take(2);
  if (v < 9.99) return take(3);
  if (v < 99.99) return take(2);
  return take(1);
}

std::string numbers(const std::vector<std::string>& f, std::size_t from, std::size_t n, int mode) {
  std::string out;
  for (std::size_t i = from; i < from + n; ++i) out += number_column(i < f.size() ? f[i] : std::string("?"), mode);
  return out;
}

// The seven loops that the archive copies: the item names that mark a loop
// of each (its category's prefix), its message, and the archive's header,
// the SHELXL layout of its items.
struct Archive_Loop {
  const char* prefix;
  const char* message;
  std::vector<const char*> names;
};

const Archive_Loop Archive_Loops[] = {
    {"_atom_type_", "  > _atom_type_                            features extracted from ",
     {"_atom_type_symbol", "_atom_type_description", "_atom_type_scat_dispersion_real",
      "_atom_type_scat_dispersion_imag", "_atom_type_scat_source"}},
    {"_atom_site_", "  > _atom_site_                            features extracted from ",
     {"_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
      "_atom_site_U_iso_or_equiv", "_atom_site_adp_type", "_atom_site_occupancy", "_atom_site_symmetry_multiplicity",
      "_atom_site_calc_flag", "_atom_site_refinement_flags", "_atom_site_disorder_assembly",
      "_atom_site_disorder_group"}},
    {"_atom_site_aniso_", "  > _atom_site_aniso_                      features extracted from ",
     {"_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
      "_atom_site_aniso_U_23", "_atom_site_aniso_U_13", "_atom_site_aniso_U_12"}},
    {"_geom_bond_", "  > _geom_bond_                            features extracted from ",
     {"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_distance",
      "_geom_bond_site_symmetry_2", "_geom_bond_publ_flag"}},
    {"_geom_angle", "  > _geom_angle_                           features extracted from ",
     {"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2", "_geom_angle_atom_site_label_3", "_geom_angle",
      "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_3", "_geom_angle_publ_flag"}},
    {"_geom_torsion", "  > _geom_torsion_                         features extracted from ",
     {"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2", "_geom_torsion_atom_site_label_3",
      "_geom_torsion_atom_site_label_4", "_geom_torsion", "_geom_torsion_site_symmetry_1",
      "_geom_torsion_site_symmetry_2", "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4",
      "_geom_torsion_publ_flag"}},
    {"_geom_hbond_", "  > _geom_hbond_                           features extracted from ",
     {"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H", "_geom_hbond_atom_site_label_A",
      "_geom_hbond_distance_DH", "_geom_hbond_distance_HA", "_geom_hbond_distance_DA", "_geom_hbond_angle_DHA",
      "_geom_hbond_site_symmetry_A"}},
};

// The atom-site header of a loop of the refinement flags of each kind.
const std::vector<const char*> Atom_Site_Names_15 = {
    "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
    "_atom_site_U_iso_or_equiv", "_atom_site_adp_type", "_atom_site_occupancy", "_atom_site_site_symmetry_order",
    "_atom_site_calc_flag", "_atom_site_refinement_flags_posn", "_atom_site_refinement_flags_adp",
    "_atom_site_refinement_flags_occupancy", "_atom_site_disorder_assembly", "_atom_site_disorder_group"};

// One loop of a CIF as its header names it: the item names as written, the
// values in file order (a text field whole, lines joined by new lines) and
// the line each value stands on.
struct Input_Loop {
  std::size_t line = 0;   // of its "loop_", from 1
  std::string block;      // the name of its data block ("data_I"), empty before any
  std::vector<std::string> names;
  std::vector<std::string> values;
  std::vector<std::size_t> value_lines;
};

// The loops of the CIF lines. A loop's values run from its last item name to
// the next item name, "loop_", data block or save frame, whatever lines they
// stand on.
std::vector<Input_Loop> input_loops(const std::vector<std::string>& lines) {
  std::vector<Input_Loop> loops;
  enum { outside, header, values } state = outside;
  std::string block;
  auto add = [&](std::string value, std::size_t at) {
    if (state == outside) return;
    state = values;
    loops.back().values.push_back(std::move(value));
    loops.back().value_lines.push_back(at);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(';')) {
      const std::size_t first = i + 1;
      std::string text = lines[i].substr(1);
      while (++i < lines.size() && !lines[i].starts_with(';')) text += "\n" + lines[i];
      add(text, first);
      continue;
    }
    std::vector<latx_cif_values::Cif_Word> words;
    latx_cif_values::cif_words(lines[i], words);
    for (auto& w : words) {
      const std::string low = lsu::l_case(w.text);
      if (!w.quoted && low == "loop_") {
        loops.emplace_back();
        loops.back().line = i + 1;
        loops.back().block = block;
        state = header;
      } else if (!w.quoted && (low.starts_with("data_") || low.starts_with("save_") || low == "global_" ||
                               low == "stop_")) {
        if (low.starts_with("data_")) block = w.text;
        state = outside;
      } else if (!w.quoted && low.starts_with('_')) {
        if (state == header) loops.back().names.push_back(w.text);
        else state = outside;
      } else {
        add(std::move(w.text), i + 1);
      }
    }
  }
  return loops;
}

// Which of the archive's loops a loop of the input is, by its first item
// name; -1 for none.
int archive_loop_of(const Input_Loop& loop) {
  if (loop.names.empty()) return -1;
  const std::string first = lsu::l_case(loop.names.front());
  if (first.starts_with("_atom_site_aniso_")) return 2;
  for (int k = 0; k < 7; ++k)
    if (k != 2 && first.starts_with(lsu::l_case(Archive_Loops[k].prefix))) return k;
  return -1;
}

// Whether the items of the name hold numbers: those the archive's loops
// carry as numbers.
bool number_item(const std::string& name) {
  static const std::set<std::string, std::less<>> items = {
      "_atom_type_scat_dispersion_real", "_atom_type_scat_dispersion_imag", "_atom_type_number_in_cell",
      "_atom_type_scat_length_neutron", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
      "_atom_site_u_iso_or_equiv", "_atom_site_b_iso_or_equiv", "_atom_site_occupancy",
      "_atom_site_symmetry_multiplicity", "_atom_site_site_symmetry_order", "_atom_site_aniso_u_11",
      "_atom_site_aniso_u_22", "_atom_site_aniso_u_33", "_atom_site_aniso_u_12", "_atom_site_aniso_u_13",
      "_atom_site_aniso_u_23", "_atom_site_aniso_b_11", "_atom_site_aniso_b_22", "_atom_site_aniso_b_33",
      "_atom_site_aniso_b_12", "_atom_site_aniso_b_13", "_atom_site_aniso_b_23", "_geom_bond_distance", "_geom_angle",
      "_geom_torsion", "_geom_hbond_distance_dh", "_geom_hbond_distance_ha", "_geom_hbond_distance_da",
      "_geom_hbond_angle_dha"};
  return items.contains(lsu::l_case(name));
}

// A value in a column of the width; a text field (a value of several lines)
// stands on lines of its own.
std::string value_column(const std::string& value, std::size_t width) {
  if (value.find('\n') != std::string::npos) return "\n;" + value + "\n;\n";
  return calc_shell::cif_column(value, width);
}

// The columns of the atom-site header that the fixed layout needs (from 1, 0
// for none): a name counts at the first header item that holds it.
struct Atom_Site_Columns {
  int count = 0, flags = 0, flags_occupancy = 0, occupancy = 0, symmetry = 0;
};

Atom_Site_Columns atom_site_columns(const std::vector<std::string>& names) {
  Atom_Site_Columns c;
  int symmetry_order = 0;
  for (const std::string& item : names) {
    const std::string name = lsu::l_case(item);
    const int k = ++c.count;
    if (!c.flags && name.find("_atom_site_refinement_flags") != std::string::npos) c.flags = k;
    if (!c.flags_occupancy && name.find("_atom_site_refinement_flags_occupancy") != std::string::npos) c.flags_occupancy = k;
    if (!c.occupancy && name.find("_atom_site_occupancy") != std::string::npos) c.occupancy = k;
    if (!c.symmetry && name.find("_atom_site_symmetry_multiplicity") != std::string::npos) c.symmetry = k;
    if (!symmetry_order && name.find("_atom_site_site_symmetry_order") != std::string::npos) symmetry_order = k;
  }
  if (!c.symmetry) c.symmetry = symmetry_order;
  return c;
}

std::string field_at(const std::vector<std::string>& f, int k) { return k > 0 && std::size_t(k) <= f.size() ? f[std::size_t(k - 1)] : ""; }

std::string atom_site_row(const std::vector<std::string>& f, const Atom_Site_Columns& c) {
  std::string out = column(f, 0, 5) + column(f, 1, 3) + numbers(f, 2, 4, 0);
  const bool partial = field_at(f, c.flags).find('P') != std::string::npos ||
                       (field_at(f, c.flags_occupancy).find('P') != std::string::npos && field_at(f, c.occupancy).size() != 1);
  const bool short_symmetry = c.symmetry > 0 && field_at(f, c.symmetry).size() == 1;
  std::vector<int> widths;
  if (partial && short_symmetry) widths = {5, 10, -1, 2, 5, 3, 2, 4, 2, 2};
  else if (partial) widths = {5, 12, -1, 3, 5, 3, 2, 4, 2, 2};
  else if (short_symmetry) widths = {5, 2, -1, 2, 5, 3, 2, 3, 2, 2};
  else if (c.symmetry > 0) widths = {5, 12, -1, 3, 5, 3, 2, 3, 2, 2};
  else widths = {5, 2, -1, 3, 5, 3, 2, 3, 2, 2};
  std::size_t i = 6;
  for (int w : widths) {
    if (w < 0) {
      out += ' ';
      continue;
    }
    if (i >= f.size()) break;
    out += column(f, i++, std::size_t(w));
  }
  return out;
}

}  // namespace

// The seven loops of the main CIF, each under the archive's header: the
// values are mapped by their item names, whatever the order and number of
// the input's columns. The items of the archive's header that the input
// holds come first, in the archive's order, then the input's other items of
// the loop, in its order; an item the input lacks is not written. A loop
// whose items are those of the archive's header, all of them, is laid out in
// the archive's fixed columns; any other in columns as wide as its values. A
// loop whose values do not fill whole rows cannot be mapped: it is named, it
// fails the run and is not written.
void copy_archive_loops(std::string_view main_cif, bool format80) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "copy_archive_loops");
  const std::string file = lsu::trim(main_cif);
  const std::vector<std::string> lines = file_lines(file);
  const std::vector<Input_Loop> loops = input_loops(lines);
  // The archive is of one structure, one data block: the first that has an
  // atom loop (else the first with a loop of the archive's). The loops of the
  // file's other blocks are not its own, and two atom loops in one block
  // are no CIF.
  const auto archived = [&](bool atoms) {
    return std::find_if(loops.begin(), loops.end(),
                        [&](const Input_Loop& l) { return atoms ? archive_loop_of(l) == 1 : archive_loop_of(l) >= 0; });
  };
  auto first = archived(true);
  if (first == loops.end()) first = archived(false);
  const std::string block = first == loops.end() ? std::string() : first->block;
  std::vector<std::string> left_out;
  for (const Input_Loop& loop : loops)
    if (archive_loop_of(loop) >= 0 && loop.block != block &&
        std::find(left_out.begin(), left_out.end(), loop.block) == left_out.end())
      left_out.push_back(loop.block);
  for (const std::string& other : left_out)
    say("  > " + file + ": the loops of " + (other.empty() ? std::string("the lines before its first data block") : other) +
        " are not archived: the archive holds the structure of " + (block.empty() ? std::string("its first lines") : block));
  for (const Input_Loop& loop : loops) {
    const int kind = archive_loop_of(loop);
    if (kind < 0 || loop.block != block) continue;
    const std::size_t n = loop.names.size();
    if (archive_messages) say(Archive_Loops[kind].message + file);
    if (loop.values.size() % n != 0) {
      say("  > " + file + " line " + std::to_string(loop.line) + ": the loop of " + loop.names.front() + " holds " +
          std::to_string(loop.values.size()) + " values, which do not make rows of its " + std::to_string(n) +
          " items: it is not copied");
      calc_shell::count_refused_request();
      continue;
    }
    // The input's column of each archive item, then the input's other items.
    std::vector<std::string> lower;
    for (const std::string& name : loop.names) lower.push_back(lsu::l_case(name));
    const auto column_of = [&](const char* name) {
      const auto at = std::find(lower.begin(), lower.end(), lsu::l_case(name));
      return at == lower.end() ? -1 : int(at - lower.begin());
    };
    std::vector<const char*> standard = Archive_Loops[kind].names;
    if (kind == 1) {
      const auto held = [&](const std::vector<const char*>& names) {
        return std::count_if(names.begin(), names.end(), [&](const char* name) { return column_of(name) >= 0; });
      };
      if (held(Atom_Site_Names_15) > held(standard)) standard = Atom_Site_Names_15;
    }
    std::vector<std::string> names;
    std::vector<std::size_t> order;
    std::vector<bool> used(n, false);
    for (const char* name : standard)
      if (const int c = column_of(name); c >= 0 && !used[std::size_t(c)]) {
        names.push_back(name);
        order.push_back(std::size_t(c));
        used[std::size_t(c)] = true;
      }
    const bool fixed_layout = names.size() == standard.size() && n == standard.size();
    for (std::size_t c = 0; c < n; ++c)
      if (!used[c]) {
        names.push_back(loop.names[c]);
        order.push_back(c);
      }
    if (kind == 3) write_CIF_file("MOLECULAR_GEOMETRY");
    line("loop_");
    for (const std::string& name : names) line("    " + name);
    const std::size_t rows = loop.values.size() / n;
    std::vector<std::vector<std::string>> table(rows);
    for (std::size_t r = 0; r < rows; ++r)
      for (std::size_t c : order) table[r].push_back(loop.values[r * n + c]);
    // The numbers of the loop are numbers read whole, or unknown: one that
    // is not is an input error of the run.
    for (std::size_t c = 0; c < names.size(); ++c) {
      if (!number_item(names[c])) continue;
      for (std::size_t r = 0; r < rows; ++r) {
        float value = 0.0f, sigma = 0.0f;
        if (latx_cif_values::cif_number({table[r][c]}, value, sigma) != latx_cif_values::Cif_Number::bad) continue;
        say("  > " + file + " line " + std::to_string(loop.value_lines[r * n + order[c]]) + ": " + names[c] + " '" +
            table[r][c] + "' is no number");
        calc_shell::count_refused_request();
      }
    }
    // The widths of the columns of a loop that has not the archive's layout.
    std::vector<std::size_t> widths(names.size(), 0);
    for (const auto& f : table)
      for (std::size_t c = 0; c < f.size(); ++c)
        widths[c] = std::max(widths[c], calc_shell::cif_column(f[c], 0).size() + 1);
    // Without the fixed columns, atom-site and aniso rows in the archive's
    // order, each alone on its line, are copied as read.
    bool as_read = !format80 && (kind == 1 || kind == 2);
    for (std::size_t c = 0; as_read && c < n; ++c) as_read = order[c] == c;
    for (std::size_t r = 0; as_read && r < rows; ++r)
      as_read = loop.value_lines[r * n] == loop.value_lines[r * n + n - 1] &&
                (r == 0 || loop.value_lines[r * n] != loop.value_lines[r * n - 1]) &&
                (r + 1 == rows || loop.value_lines[r * n + n] != loop.value_lines[r * n + n - 1]);
    if (as_read) {
      for (std::size_t r = 0; r < rows; ++r) line(lsu::trim(lines[loop.value_lines[r * n] - 1]));
      ru::write_line(CIF_unit, "");
      continue;
    }
    for (const std::vector<std::string>& f : table) {
      if (!fixed_layout || (!format80 && (kind == 1 || kind == 2))) {
        std::string out;
        for (std::size_t c = 0; c < f.size(); ++c) out += value_column(f[c], widths[c]);
        line(lsu::trim(out));
        continue;
      }
      switch (kind) {
        case 0: {
          const std::string& real = f[2];
          // A correction wider than its column is written whole, a blank after it.
          std::string out = column(f, 0, 4) + column(f, 1, 4);
          out += real.starts_with('-') ? calc_shell::cif_column(real, 8) + " " + column(f, 3, 8)
                                       : " " + calc_shell::cif_column(real, 8) + column(f, 3, 8);
          line(out + value_column(f[4], 0));
          break;
        }
        case 1: line(atom_site_row(f, atom_site_columns(names))); break;
        case 2: line(column(f, 0, 4) + numbers(f, 1, 6, 0)); break;
        case 3: line(column(f, 0, 5) + column(f, 1, 5) + column(f, 2, 12) + column(f, 3, 12) + column(f, 4, 12)); break;
        case 4:
          line(column(f, 0, 5) + column(f, 1, 5) + column(f, 2, 5) + numbers(f, 3, 1, 100) + column(f, 4, 8) +
               column(f, 5, 8) + column(f, 6, 8));
          break;
        case 5:
          line(column(f, 0, 5) + column(f, 1, 5) + column(f, 2, 5) + column(f, 3, 5) + numbers(f, 4, 1, -100) + " " +
               column(f, 5, 8) + column(f, 6, 8) + column(f, 7, 8) + column(f, 8, 8) + column(f, 9, 8));
          break;
        default:
          line(column(f, 0, 5) + column(f, 1, 5) + column(f, 2, 5) + column(f, 3, 12) + column(f, 4, 12) +
               column(f, 5, 12) + column(f, 6, 12) + column(f, 7, 6));
      }
    }
    ru::write_line(CIF_unit, "");
  }
}

// ------------------------------------------------------------ the archive

namespace {

// The name of an input: up to the first "." of its file name followed by ".cif".
std::string cif_name(std::string_view name) {
  const std::string n = lsu::trim(name);
  const std::size_t dot = calc_shell::name_dot(n);
  return (dot == std::string::npos ? n : n.substr(0, dot)) + ".cif";
}

// An item line of the archive: a value of several words that its input CIF
// wrote without quotes (Mo K\a) is quoted, so that it stays one value.
void item40(std::string_view tag, std::string_view value) {
  std::string v = lsu::trim(value);
  const bool bare = !v.empty() && v.front() != '\'' && v.front() != '"' && v.front() != '\n';
  if (bare && v.find(' ') != std::string::npos) v = (v.find("' ") == std::string::npos ? "'" + v + "'" : "\"" + v + "\"");
  write_CIF_item(tag, 40, v);
}

// The operator lines of the main CIF's operator loop (of either name), each
// row as written, or, in a loop of several columns, its operator as written;
// kept in CIF_symop_line when they are the operators of the current group,
// each once (a list that repeats one, or lacks some, gives way to the group's).
void take_operator_lines(const std::vector<std::string>& lines) {
  CIF_symop_line.clear();
  // A line without the blanks or tabs that indent it or follow its text.
  const auto text_of = [](const std::string& l) {
    const std::size_t first = l.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : l.substr(first, l.find_last_not_of(" \t") + 1 - first);
  };
  std::vector<std::string> rows, operators;
  for (std::size_t i = 0; i < lines.size() && rows.empty(); ++i) {
    const std::string tag = lsu::l_case(text_of(lines[i]));
    if (tag != "_space_group_symop_operation_xyz" && tag != "_symmetry_equiv_pos_as_xyz") continue;
    std::size_t head = i;
    while (head > 0 && text_of(lines[head - 1]).starts_with("_")) --head;
    std::size_t next = i + 1;
    while (next < lines.size() && text_of(lines[next]).starts_with("_")) ++next;
    const std::size_t columns = next - head, column = i - head;
    for (; next < lines.size(); ++next) {
      const std::string row = text_of(lines[next]);
      if (row.starts_with("#")) continue;
      if (row.empty() || row.starts_with("_") || lsu::l_case(row).starts_with("loop_")) break;
      std::vector<latx_cif_values::Cif_Word> words;
      latx_cif_values::cif_words(row, words);
      if (column >= words.size()) return;
      rows.push_back(columns == 1 ? row : as_written(words[column]));
      operators.push_back(words[column].text);
    }
  }
  const auto& g = cs::current_space_group;
  if (rows.empty() || int(rows.size()) != g.Multiplicity) return;
  // The rows are the group's when they form a group of as many operators.
  sym::Space_Group_Type listed;
  std::vector<std::string> notes;
  namespace sf = latx_structure_files;
  const bool group = sf::CIF_Operators_Group(operators, listed, notes) && listed.Multiplicity == g.Multiplicity;
  sf::init_err_strfiles();
  if (group && notes.empty()) CIF_symop_line = rows;
}

}  // namespace

std::string CIF_formula_sum(std::string_view formula) {
  // A formula that the structure readers read is written as they read it,
  // each symbol begun by its capital ("PbSO4" as Pb S O4, "CH4" as C H4); one
  // they do not read is written as the file gives it.
  std::vector<std::pair<std::string, float>> species;
  if (!latx_structure_files::CIF_Formula_Species(formula, species) || species.empty())
    return lsu::trim(lsu::adjustl(formula));
  std::string out;
  for (const auto& [symbol, count] : species) out += " " + calc_geometry::formula_piece(symbol, count);
  return lsu::trim(lsu::adjustl(out));
}

bool archive_numbers_readable(const std::string& file) {
  namespace cv = latx_cif_values;
  static const std::set<std::string, std::less<>> items = {
      "_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha", "_cell_angle_beta",
      "_cell_angle_gamma", "_cell_volume", "_cell_formula_units_z", "_cell_measurement_temperature",
      "_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max",
      "_chemical_formula_weight", "_exptl_crystal_density_diffrn", "_exptl_crystal_f_000",
      "_exptl_crystal_size_max", "_exptl_crystal_size_mid", "_exptl_crystal_size_min",
      "_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_t_min", "_exptl_absorpt_correction_t_max",
      "_diffrn_ambient_temperature", "_diffrn_radiation_wavelength", "_diffrn_reflns_av_r_equivalents",
      "_diffrn_reflns_av_uneti/neti", "_diffrn_reflns_av_sigmai/neti", "_diffrn_reflns_number",
      "_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
      "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
      "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max", "_diffrn_reflns_theta_full",
      "_diffrn_measured_fraction_theta_full", "_diffrn_measured_fraction_theta_max", "_reflns_number_total",
      "_reflns_number_gt", "_refine_ls_extinction_coef", "_refine_ls_number_reflns", "_refine_ls_number_parameters",
      "_refine_ls_number_restraints", "_refine_ls_r_factor_all", "_refine_ls_r_factor_gt", "_refine_ls_wr_factor_ref",
      "_refine_ls_wr_factor_gt", "_refine_ls_goodness_of_fit_ref", "_refine_ls_restrained_s_all",
      "_refine_ls_shift/su_max", "_refine_ls_shift/su_mean", "_refine_diff_density_max", "_refine_diff_density_min",
      "_refine_diff_density_rms", "_refine_ls_abs_structure_flack"};
  static const std::set<std::string, std::less<>> columns = {
      "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_u_iso_or_equiv",
      "_atom_site_b_iso_or_equiv", "_atom_site_occupancy", "_atom_site_aniso_u_11", "_atom_site_aniso_u_22",
      "_atom_site_aniso_u_33", "_atom_site_aniso_u_23", "_atom_site_aniso_u_13", "_atom_site_aniso_u_12",
      "_atom_type_scat_dispersion_real", "_atom_type_scat_dispersion_imag", "_geom_bond_distance", "_geom_angle",
      "_geom_torsion", "_geom_hbond_distance_dh", "_geom_hbond_distance_ha", "_geom_hbond_distance_da",
      "_geom_hbond_angle_dha"};
  const std::vector<std::string> lines = file_lines(file);
  bool readable = true;
  auto check = [&](std::size_t i, const std::string& tag, const cv::Cif_Word& word) {
    float value = 0.0f, sigma = 0.0f;
    if (cv::cif_number(word, value, sigma) != cv::Cif_Number::bad) return;
    say("  > " + lsu::trim(file) + " line " + std::to_string(i + 1) + ": " + tag + " '" + word.text + "' is no number");
    calc_shell::count_refused_request();
    readable = false;
  };
  std::vector<std::string> loop_tags;  // the columns of the loop being read
  bool loop_header = false;
  std::size_t next_value = 0;  // the place of the next value in the loop's rows
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(';')) {
      // A text field is one value, never a number that is checked.
      while (++i < lines.size() && !lines[i].starts_with(';')) {
      }
      if (!loop_tags.empty()) ++next_value;
      loop_header = false;
      continue;
    }
    std::vector<cv::Cif_Word> words;
    if (!cv::cif_words(lines[i], words) || words.empty()) continue;
    const std::string first = lsu::l_case(words[0].text);
    if (!words[0].quoted && (first == "loop_" || first.starts_with("data_"))) {
      loop_tags.clear();
      loop_header = first == "loop_";
      next_value = 0;
      continue;
    }
    if (!words[0].quoted && first.starts_with('_')) {
      if (loop_header) {
        // A header line may hold several names.
        for (const cv::Cif_Word& w : words) loop_tags.push_back(lsu::l_case(w.text));
        continue;
      }
      loop_tags.clear();
      if (!items.contains(first)) continue;
      if (words.size() > 1) {
        check(i, first, words[1]);
      } else if (std::vector<cv::Cif_Word> next; i + 1 < lines.size() && !lines[i + 1].starts_with(';') &&
                                                 cv::cif_words(lines[i + 1], next) && !next.empty() &&
                                                 !next[0].text.starts_with('_')) {
        check(++i, first, next[0]);
      }
      continue;
    }
    loop_header = false;
    if (loop_tags.empty()) continue;
    for (const cv::Cif_Word& word : words) {
      const std::string& tag = loop_tags[next_value++ % loop_tags.size()];
      if (columns.contains(tag)) check(i, tag, word);
    }
  }
  return readable;
}

bool archive_cell_usable(const std::string& file) {
  namespace cv = latx_cif_values;
  static const char* const items[6] = {"_cell_length_a",   "_cell_length_b",  "_cell_length_c",
                                       "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  const std::vector<std::string> lines = file_lines(file);
  std::array<float, 6> cell{1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
  std::array<std::size_t, 6> at{};  // the lines of the items given, 0 for none
  const auto refuse = [&](const std::string& place, const std::string& why) {
    say("  > " + lsu::trim(file) + " " + place + ": " + why);
    calc_shell::count_refused_request();
    return false;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::vector<cv::Cif_Word> words;
    if (!cv::cif_words(lines[i], words) || words.empty() || words[0].quoted) continue;
    const std::string tag = lsu::l_case(words[0].text);
    const std::size_t k = std::size_t(std::find(items, items + 6, tag) - items);
    if (k == 6 || at[k] != 0) continue;
    std::size_t n = i;
    cv::Cif_Word word;
    if (words.size() > 1) word = words[1];
    else if (std::vector<cv::Cif_Word> next; i + 1 < lines.size() && cv::cif_words(lines[i + 1], next) &&
                                             !next.empty() && !next[0].text.starts_with('_'))
      word = next[0], n = i + 1;
    else continue;
    float value = 0.0f, sigma = 0.0f;
    // A value that is no number is said by archive_numbers_readable; an unknown one gives no cell to check.
    if (cv::cif_number(word, value, sigma) != cv::Cif_Number::ok) continue;
    const std::string place = "line " + std::to_string(n + 1);
    if (k < 3 && !(value > 0.0f)) return refuse(place, std::string(items[k]) + " " + word.text + " is not a length above 0");
    if (k >= 3 && !(value > 0.0f && value < 180.0f))
      return refuse(place, std::string(items[k]) + " " + word.text + " is not an angle between 0 and 180 degrees");
    cell[k] = value;
    at[k] = n + 1;
  }
  // Angles that close no cell, one at or above the sum of the others or a sum
  // at or above 360 degrees, are refused with the lines that give them.
  const std::string fault =
      latx_crystal_metrics::cell_fault({1.0f, 1.0f, 1.0f}, {cell[3], cell[4], cell[5]});
  if (fault.empty()) return true;
  std::string place, values;
  for (std::size_t k = 3; k < 6; ++k) {
    if (at[k] != 0) place += std::string(place.empty() ? "" : ", ") + "line " + std::to_string(at[k]);
    values += std::string(k > 3 ? ", " : "") + items[k] + " " + lsu::trim(rf::free_form(cell[k]));
  }
  return refuse(place, fault + ": " + values);
}

namespace {

// The wavelength of the settings that the archive gives where its CIF gives
// none: the one the settings' [DEVICE] wave gave, as given, or that of the
// anode their radiation names when it is not the diffractometer's usual one
// (X_Cu on an APEX), else the diffractometer's text: one wavelength, which
// the radiation type written after it follows.
std::string settings_wavelength_text(const std::string& diffractometer_text) {
  const std::string run = run_wavelength_text();
  if (run.empty()) return diffractometer_text;
  const auto anode_of = [](const std::string& text) {
    float lambda = 0.0f;
    if (!calc_shell::read_real(text.substr(0, text.find('(')), lambda)) return -1;
    for (std::size_t i = 0; i < cs::anode_table.size(); ++i)
      if (std::abs(cs::anode_table[i].ka1 - lambda) < cs::LOCK_wave_value || cs::anode_table[i].ka1 == lambda) return int(i);
    return -1;
  };
  return cs::wavelength_as_given > 0.0f || anode_of(run) != anode_of(diffractometer_text) ? run : diffractometer_text;
}

}  // namespace

std::string create_archive_CIF(std::vector<std::string> inputs) {
  if (cs::debug_state.level_2) calc_shell::write_debug_trace(2, "create_archive_CIF");
  // The data-collection CIF is added when at most one name is given; the
  // archive is made without it, so its absence is told but fails nothing.
  const bool import_added = inputs.size() <= 1;
  if (inputs.empty()) inputs = {"job.cif", "import.cif"};
  else if (inputs.size() == 1) inputs = {cif_name(inputs[0]), "import.cif"};
  else
    for (std::string& n : inputs) n = cif_name(n);
  std::vector<bool> exists(inputs.size(), false);
  bool any = false;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    bool e = false;
    const int errors = cs::input_errors;
    calc_shell::check_file_exist(inputs[i], e, "out");
    if (import_added && i == 1) cs::input_errors = errors;
    exists[i] = e;
    any = any || e;
  }
  if (!any) {
    say("");
    say("CIF files does not exist. Program will be stopped !");
    say("");
    return "";
  }
  if (!exists[0]) {
    say("");
    say(" >>> The main CIF file " + inputs[0] + " is missing: its loops and space group cannot be archived !");
    say("");
    return "";
  }
  // An input whose numbers cannot all be read makes no archive.
  bool readable = true;
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (exists[i]) readable = archive_numbers_readable(inputs[i]) && readable;
  // A cell that is none is refused here, with the file and the line that give it.
  for (std::size_t i = 0; i < inputs.size() && readable; ++i)
    if (exists[i]) readable = archive_cell_usable(inputs[i]);
  if (!readable) return "";
  const bool include_hkl = st::options.include_hkl_file;
  const std::string archive = include_hkl ? "tabulon_archive_hkl.cif" : "tabulon_archive.cif";
  const int errors_before = cs::input_errors;
  // The folder of the determination: "<job>_<date>" in the conventions of the laboratory.
  std::string folder = runtime_system::current_directory();
  for (char& c : folder)
    if (c == '/') c = '\\';
  std::string job;
  calc_shell::get_job_from_folder_name(folder, job);
  // The SQUEEZE results of the determination, when a result file is there
  // (platon.sqf, platon_sqr.sqf or the job's own .sqz file), are read before
  // the archive is written, whose text block tells of them; their block is
  // written in its place below.
  suspend_results_CIF();
  SQUEEZE_results_read = false;
  if (Squeeze_File_Reader) Squeeze_File_Reader(job);
  if (!calc_shell::open_output(CIF_unit, archive, {.status = "replace"})) return "";
  create_archive_mode = true;
  line("#");
  line("#");
  line(frame_line());
  write_CIF_box_centred_line("CIF file created and formatted by TABULON (" + lsu::trim(st::identity.version) + ")");
  line(frame_line());
  write_CIF_box_line("Input CIF files:");
  say("   Input CIF files:");
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (!exists[i]) continue;
    const std::string text = rf::format_line("(I2)", int(i + 1)) + ". " + inputs[i];
    write_CIF_box_line(text);
    say("     " + text);
  }
  if (archive_messages) say("");
  if (const std::size_t u = folder.rfind('_'); u != std::string::npos) {
    std::string date = folder.substr(u + 1);
    date = date.substr(0, date.find('\\'));
    if (!date.empty()) write_CIF_box_line("Date of diffraction experiment : " + date);
  }
  const st::Experimenter& e = st::experimenter;
  if (st::options.include_experimenter && e.first_name[0] != '?' && e.name[0] != '?' && e.team[0] != '?')
    line(closed_line("# Experimenter : " + lsu::trim(e.first_name) + " " + lsu::trim(e.name) + " [" + lsu::trim(e.team) + "]"));
  line(frame_line());
  line("#");
  ru::write_line(CIF_unit, "");
  if (CIFDEP) {
    write_CIF_author(CIF_unit);
    // The text block names the compound as the input CIFs give it, and the
    // treatment of its hydrogen atoms as the archive writes it: that of the
    // atoms of the last input that has an atom loop.
    CIF_item_texts.clear();
    std::string treatment;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      if (!exists[i]) continue;
      read_CIF_items(inputs[i]);
      if (std::string t = hydrogen_treatment_of_atoms(file_lines(inputs[i])); !t.empty()) treatment = t;
    }
    if (!treatment.empty()) CIF_item_texts["_refine_ls_hydrogen_treatment"] = treatment;
    write_CIF_text(CIF_unit, SQUEEZE_results_read);
  }
  line("data_" + lsu::u_case(job));
  ru::write_line(CIF_unit, "");
  write_CIF_file("CHEMICAL_INFORMATION");
  ru::write_line(CIF_unit, "");
  for (const char* l : {"_chemical_name_systematic", ";", " ?", ";"}) line(l);
  CIF_item_texts.clear();
  if (Input_CIF_Reader)
    for (std::size_t i = 0; i < inputs.size(); ++i)
      if (exists[i]) Input_CIF_Reader(inputs[i]);
  // The structure archived is the main CIF's: the cell of a data-collection
  // CIF read after it (none, or the diffractometer's) is not its cell.
  if (Input_CIF_Structure_Reader && inputs.size() > 1) Input_CIF_Structure_Reader(inputs[0]);
  // The items the import module does not take, first file first.
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (exists[i]) read_CIF_items(inputs[i]);
  const std::string formula = CIF_formula_sum(CIF_plain("_chemical_formula_sum"));
  // The moiety of the input CIFs, the main one's first, lists the compound's
  // separate components (a hydrate's water apart): the sum stands for none.
  std::string moiety = CIF_plain("_chemical_formula_moiety");
  std::replace(moiety.begin(), moiety.end(), '\n', ' ');
  moiety = lsu::trim(lsu::adjustl(moiety));
  if (moiety.empty() || moiety[0] == '?') moiety = formula;
  write_CIF_item("_chemical_formula_moiety", 38, moiety.find("' ") == std::string::npos ? "'" + moiety + "'" : moiety);
  line("_chemical_formula_sum                 '" + formula + "'");
  line("_chemical_formula_weight               " + lsu::trim(CIF_item("_chemical_formula_weight")));
  line("_chemical_compound_source             'synthesis as described'");
  const std::string flack = CIF_item("_refine_ls_abs_structure_Flack");
  if (flack[0] != '?') line("_chemical_absolute_configuration      'rm/ad/rmad/syn/unk/.'");
  write_CIF_file("UNIT_CELL_INFO");
  get_space_group_from_CIF(inputs[0]);
  // The operator lines of the main CIF as written there.
  take_operator_lines(file_lines(inputs[0]));
  write_CIF_file("SPACE_GROUP");
  write_CIF_file("CELL_PARAM_ESD");
  write_CIF_file("CIF_THMIN,THMAX");
  {
    // The wavelength of the input CIFs in F10.5.
    const std::string text = CIF_plain("_diffrn_radiation_wavelength");
    float lambda = 0.0f;
    const bool known = calc_shell::read_real(text.substr(0, text.find('(')), lambda) && lambda > 0.0f;
    line(lsu::fit_width("_cell_measurement_wavelength", 36) + (known ? rf::format_line("(F10.5)", lambda) : text));
  }
  write_CIF_file("CRYSTAL_INFORMATION");
  write_CIF_file("CRYSTAL_DENSITY");
  write_CIF_file("ABSORPTION");
  // The coefficient of the input CIFs (mm-1, its esd dropped) becomes the
  // calculator's mu (cm-1), whose expected transmissions TMIN and TMAX write.
  const std::string mu_text = CIF_plain("_exptl_absorpt_coefficient_mu");
  float mu_mm = 0.0f;
  if (Absorption_Report && calc_shell::read_real(mu_text.substr(0, mu_text.find('(')), mu_mm) && mu_mm >= 0.0f)
    Absorption_Report(10.0f * mu_mm);
  write_CIF_file("SADABS");
  write_CIF_file("TMIN");
  write_CIF_file("TMAX");
  if (SQUEEZE_results_read) write_CIF_file("SQUEEZE");
  write_CIF_file("DATACOL");
  const char* table_A[] = {"_diffrn_ambient_temperature", "_diffrn_radiation_wavelength", "_diffrn_radiation_type",
                           "_diffrn_radiation_probe", "_diffrn_radiation_source", "_diffrn_radiation_monochromator",
                           "_diffrn_reflns_av_r_equivalents", "_diffrn_reflns_av_uneti/neti", "_diffrn_reflns_number",
                           "_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
                           "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
                           "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max", "_diffrn_reflns_theta_full",
                           "_diffrn_measured_fraction_theta_full", "_diffrn_measured_fraction_theta_max",
                           "_reflns_number_total", "_reflns_number_gt"};
  // The radiation of the data-collection CIF, else that of the diffractometer of the settings.
  const std::map<std::string_view, int> radiation_texts = {
      {"_diffrn_radiation_wavelength", 9}, {"_diffrn_radiation_type", 10}, {"_diffrn_radiation_probe", 13},
      {"_diffrn_radiation_source", 11},    {"_diffrn_radiation_monochromator", 12}};
  // A radiation type of the settings goes with the wavelength written before it.
  std::string wavelength;
  for (const char* tag : table_A) {
    std::string value = CIF_item(tag);
    if (std::string_view(tag) == "_diffrn_ambient_temperature" && value[0] == '?') value = CIF_item("_cell_measurement_temperature");
    if (std::string_view(tag) == "_diffrn_reflns_av_uneti/neti" && value[0] == '?') value = CIF_item("_diffrn_reflns_av_sigmaI/netI");
    if (const auto device = radiation_texts.find(tag); device != radiation_texts.end() && value[0] == '?') {
      std::string text = lsu::trim(st::current_CIF_texts[std::size_t(device->second)]);
      if (std::string_view(tag) == "_diffrn_radiation_wavelength") text = settings_wavelength_text(text);
      if (!text.empty()) value = beam_radiation_text(device->second, text, wavelength);
    }
    if (std::string_view(tag) == "_diffrn_radiation_wavelength") wavelength = value;
    item40(tag, value);
  }
  item40("_reflns_threshold_expression", ">2sigma(I)");
  write_CIF_file("COMPUTER_PROGRAMS");
  write_CIF_file("REFINEMENT_INFO");
  // The weighting scheme on the line after its tag, indented by 8 (a text field as read).
  if (const std::string w = CIF_item("_refine_ls_weighting_details"); w.starts_with('\n')) {
    item40("_refine_ls_weighting_details", w);
  } else {
    line("_refine_ls_weighting_details");
    line(std::string(8, ' ') + lsu::trim(w));
  }
  for (const char* tag : {"_atom_sites_solution_primary", "_atom_sites_solution_secondary", "_atom_sites_solution_hydrogens",
                          "_refine_ls_hydrogen_treatment", "_refine_ls_extinction_method", "_refine_ls_extinction_coef",
                          "_refine_ls_number_reflns", "_refine_ls_number_parameters", "_refine_ls_number_restraints",
                          "_refine_ls_R_factor_all", "_refine_ls_R_factor_gt", "_refine_ls_wR_factor_ref",
                          "_refine_ls_wR_factor_gt", "_refine_ls_goodness_of_fit_ref", "_refine_ls_restrained_S_all",
                          "_refine_ls_shift/su_max", "_refine_ls_shift/su_mean", "_refine_diff_density_max",
                          "_refine_diff_density_min", "_refine_diff_density_rms"}) {
    std::string value = CIF_item(tag);
    if (std::string_view(tag) == "_refine_ls_hydrogen_treatment" && value[0] == '?') value = "constr";
    item40(tag, value);
  }
  // The details of the absolute structure stand without a Flack parameter
  // too (a structure of a known chiral compound, or one of no anomalous signal).
  const std::string details = CIF_item("_refine_ls_abs_structure_details");
  if (flack[0] != '?' || details[0] != '?') item40("_refine_ls_abs_structure_details", details);
  if (flack[0] != '?') item40("_refine_ls_abs_structure_Flack", flack);
  if (st::options.include_res_file) {
    ru::write_line(CIF_unit, "");
    embed_SHELX_files(inputs[0], include_hkl);
    line(frame_line());
  }
  if (archive_messages) {
    say("  > _chemical_formula_sum                           extracted from " + inputs[0] + " [" + formula + "]");
    say("  > _space group                           features extracted from " + inputs[0] + " [" +
        lsu::trim(cs::current_space_group.HM_Symb) + "]");
  }
  write_CIF_file("ATOMS_HEADER");
  copy_archive_loops(inputs[0], st::options.cif_format80);
  line(frame_line());
  line(closed_line("#===END OF CIF FILE FOR " + lsu::u_case(job)));
  line(frame_line());
  create_archive_mode = false;
  // An archive of CIF files a value or a loop of which was refused (said
  // above) is no archive of them: it is not written.
  if (cs::input_errors > errors_before) {
    runtime_units::abandon_unit(CIF_unit);
    say("");
    say("   >>> " + archive + " is not written: the CIF files hold what could not be archived, as said above.");
    say("");
    return "";
  }
  if (!calc_shell::close_output(CIF_unit, archive)) return "";
  if (archive_messages) say("");
  say(include_hkl ? "   >>> TABULON_ARCHIVE_hkl.cif file has been created."
                  : "   >>> TABULON_ARCHIVE.cif file has been created.");
  say("");
  if (flack[0] != '?') {
    say("");
    say("  !!! Please adjust the _chemical_absolute_configuration      'rm/ad/rmad/syn/unk/.' line.");
    say("");
  }
  return archive;
}

}  // namespace calc_cifout
