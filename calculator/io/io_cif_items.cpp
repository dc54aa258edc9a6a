// CIF item readers: single items looked up by name, the columns of the atom
// loop, the experimental and refinement items of a structure CIF, the CIF
// import file of a diffractometer, and the SQUEEZE and SADABS remarks. These
// readers work line by line on a file open on a unit, by the plain rules of
// the files they meet (an item at the start of a line, its value after it),
// not by a CIF grammar: the structure itself is read by the library.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>
#include <type_traits>

#include "calc_cifout.h"
#include "calc_elements.h"
#include "calc_geometry.h"
#include "calc_io.h"
#include "io_list_items.h"
#include "calc_shell.h"
#include "latx_cif_values.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_io {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace lsf = latx_structure_files;
namespace rf = runtime_format;
namespace ru = runtime_units;
using calc_shell::flag;
using calc_shell::write_screen_and_log;

std::string& CIF_Parameter_Record::operator[](std::string_view name) {
  auto it = item.find(name);
  if (it == item.end()) it = item.emplace(std::string(name), "?").first;
  return it->second;
}

std::string CIF_Parameter_Record::get(std::string_view name) const {
  const auto it = item.find(name);
  return it == item.end() ? "?" : it->second;
}

namespace {

void trace(int level, const std::string& text) {
  if ((level == 2 && cs::debug_state.on) || (level == 3 && cs::debug_state.level_3))
    calc_shell::write_debug_trace(level, text);
}

// The next line of the unit, cut to width characters; false at the end or on an error.
bool next_line(int unit, std::string& line, std::size_t width = 256) {
  if (ru::read_line(unit, line) != 0) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A tab before an item or between its name and value is white space, as a blank is.
  std::replace(line.begin(), line.end(), '\t', ' ');
  if (line.size() > width) line.resize(width);
  return true;
}

// Every line of the unit from its start.
std::vector<std::string> all_lines(int unit) {
  ru::rewind(unit);
  std::vector<std::string> lines;
  for (std::string line; next_line(unit, line);) lines.push_back(line);
  return lines;
}

// The file read on the unit, as the messages of its items name it.
std::string file_of(int unit) { return ru::inquire_unit(unit).name; }

void between_blank_lines(const std::string& text) {
  write_screen_and_log("");
  write_screen_and_log(text);
  write_screen_and_log("");
}

// The values of a line without a comment after them: a "#" that begins a
// word outside quotes begins a comment, which is no part of a value. A line
// whose quote does not close stays as it is.
std::string without_comment(const std::string& line) {
  std::vector<latx_cif_values::Cif_Word> words;
  if (!latx_cif_values::cif_words(line, words)) return line;
  return words.empty() ? std::string() : line.substr(0, words.back().end);
}

bool starts_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// The first blank-separated token of a value; a quoted token without its quotes.
std::string first_token(std::string_view value) {
  const std::string v = lsu::trim(lsu::adjustl(value));
  if (v.empty()) return "";
  if (v[0] == '\'' || v[0] == '"') {
    const std::size_t end = v.find(v[0], 1);
    return v.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  }
  return v.substr(0, v.find(' '));
}

bool first_real(std::string_view text, float& x) {
  const std::string t = first_token(text);
  return !t.empty() && calc_shell::read_real(t, x);
}

bool first_int(std::string_view text, int& n) {
  const std::string t = first_token(text);
  return !t.empty() && calc_shell::read_int(t, n);
}

// The name of the CIF_parameter text of an item: no leading "_", "/" as "_".
std::string parameter_name(std::string_view item) {
  std::string name(item.substr(item.empty() || item[0] != '_' ? 0 : 1));
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

// A text value of a CIF item without its delimiters: the one-line forms of
// unquoted_CIF_text, a triple-quoted text over several lines, or a text field
// between ";" lines; the lines of a text are joined by blanks. The unit is read
// on from the line after the value's first line.
std::string CIF_text_value(int unit, std::string_view value) {
  const std::string v = lsu::trim(lsu::adjustl(value));
  const bool field = !v.empty() && v[0] == ';';
  const std::string triple = v.substr(0, 3);
  const bool open_triple = (triple == "\'\'\'" || triple == "\"\"\"") && v.find(triple, 3) == std::string::npos;
  if (!field && !open_triple) return unquoted_CIF_text(v);
  std::string text = v.substr(field ? 1 : 3), line;
  while (next_line(unit, line)) {
    if (field && line.compare(0, 1, ";") == 0) break;
    const std::size_t end = field ? std::string::npos : line.find(triple);
    text += " " + line.substr(0, end);
    if (end != std::string::npos) break;
  }
  return lsu::trim(lsu::adjustl(text));
}

// A formula of its species and counts, blank-separated ("V O2 H").
std::string formula_text(const std::vector<std::pair<std::string, float>>& species) {
  std::string text;
  for (const auto& [symbol, count] : species) {
    std::string digits = count == 1.0f ? std::string() : lsu::trim(rf::format_line("(F12.4)", count));
    if (digits.find('.') != std::string::npos) digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.ends_with('.')) digits.pop_back();
    text += (text.empty() ? "" : " ") + symbol + digits;
  }
  return text;
}

// The species and counts of a CIF formula into the current formula, each
// species once, as the structure reader reads the formula: symbols run
// together ("SiO2" is Si O2) and groups in parentheses ("V (O2 H)" is V O2 H)
// are written apart before they are decoded. False, with the current formula
// left as it was, for a formula that does not read or names no element.
bool decode_formula(const std::string& formula) {
  std::vector<std::pair<std::string, float>> species;
  calc_elements::fill_element_names_and_weights();
  const bool readable = lsf::CIF_Formula_Species(formula, species) &&
                        std::all_of(species.begin(), species.end(),
                                    [](const auto& s) { return calc_elements::match_symbol(s.first) != 0; });
  if (!readable) return false;
  std::string text = formula_text(species);
  int fields = 0;
  calc_shell::count_fields(text, fields);
  calc_shell::DECODE_CHEM_STRING(text, fields);
  return true;
}

// The number of formula units of a file that does not give it: the cell
// content of its atoms over the formula, when every species that the formula
// and the atoms have in common gives the same whole number of at least 1; 0
// when they do not, or have none in common. The species of the formula that no
// atom site holds (hydrogen atoms a file leaves out) are named in missing.
float formula_units_of_atoms(std::vector<std::string>& missing) {
  const cs::Formula_Record& f = cs::current_formula;
  missing.clear();
  if (cs::nb_atoms == 0 || f.formula_n_elements == 0) return 0.0f;
  float z = 0.0f;
  bool common = false;
  for (int j = 1; j <= f.formula_n_elements; ++j) {
    const std::string key = lsu::u_case(lsu::trim(f.formula_element(j)));
    float n = 0.0f;
    bool sited = false;
    for (int i = 1; i <= cs::nb_atoms; ++i)
      if (element_key(cs::current_atoms(i).type) == key) {
        sited = true;
        n += float(atom_extra(i).mult) * cs::current_atoms(i).occ;
      }
    if (!sited) {
      missing.push_back(lsu::trim(f.formula_element(j)));
      continue;
    }
    if (!(f.formula_count(j) > 0.0f)) return 0.0f;
    const float ratio = n / f.formula_count(j);
    if (!common) z = ratio;
    else if (std::fabs(ratio - z) > 0.02f * z) return 0.0f;
    common = true;
  }
  return common && z >= 0.99f && std::fabs(z - std::round(z)) < 0.02f ? std::round(z) : 0.0f;
}

// The species of the atom sites that the current formula does not name, each
// once, as the sites give them.
std::vector<std::string> site_species_not_in_formula() {
  const cs::Formula_Record& f = cs::current_formula;
  std::vector<std::string> unnamed;
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    const std::string key = element_key(cs::current_atoms(i).type);
    bool named = key.empty();
    for (int j = 1; j <= f.formula_n_elements && !named; ++j) named = lsu::u_case(lsu::trim(f.formula_element(j))) == key;
    const std::string species = lsu::trim(remove_ion_charge(cs::current_atoms(i).type));
    if (!named && std::find(unnamed.begin(), unnamed.end(), species) == unnamed.end()) unnamed.push_back(species);
  }
  return unnamed;
}

// The words of a list, one blank apart.
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

}  // namespace

// ------------------------------------------------------- item lookup

void GET_CHAMP_VALUE(int unit, std::string_view item, std::string& value, bool& found) {
  const std::string name = lsu::l_case(lsu::trim(item));
  trace(3, "GET_CHAMP_VALUE (" + lsu::trim(item) + ")");
  ru::rewind(unit);
  found = false;
  for (std::string line; next_line(unit, line);) {
    line = lsu::adjustl(line);
    // The item is its whole name: _refine_ls_shift/su_max_lt is another.
    if (lsu::is_blank(line) || lsu::l_case(line.substr(0, name.size())) != name ||
        (line.size() > name.size() && line[name.size()] != ' '))
      continue;
    std::string rest = without_comment(line.substr(std::min(name.size(), line.size())));
    if (lsu::is_blank(rest) && !next_line(unit, rest)) return;
    value = lsu::fit_width(lsu::adjustl(without_comment(rest)), 256);
    // An item followed by another item's name has no value.
    found = !lsu::is_blank(value) && value[0] != '?' && value[0] != '_';
    return;
  }
}

// ------------------------------------------------------- loop columns

void GET_CIF_CHAMP_NUMOR(int unit, std::string_view item, int& column) {
  const std::string name = lsu::trim(item);
  trace(3, "GET_CIF_CHAMP_NUMOR (" + name + ")");
  column = 0;
  const std::vector<std::string> lines = all_lines(unit);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].find(name) == std::string::npos) ++at;
  if (at >= lines.size()) return;
  std::size_t loop = at;
  while (loop > 0 && !starts_with(lsu::adjustl(lines[loop - 1]), "loop_")) --loop;
  if (loop == 0) return;  // the item is not in a loop
  for (std::size_t i = loop; i < lines.size(); ++i) {
    ++column;
    if (lines[i].find(name) != std::string::npos) return;
  }
}

void GET_CIF_CHAMP_NB(int unit, std::string_view item, int& count, int& loop_line) {
  const std::string name = lsu::trim(item);
  trace(3, "GET_CIF_CHAMP_NB (" + name + ")");
  count = loop_line = 0;
  const std::vector<std::string> lines = all_lines(unit);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].find(name) == std::string::npos) ++at;
  if (at >= lines.size()) {
    loop_line = static_cast<int>(lines.size());
    return;
  }
  std::size_t loop = at + 1;  // 1-based number of the line being looked at
  while (loop > 1 && !starts_with(lsu::adjustl(lines[loop - 1]), "loop_")) --loop;
  if (!starts_with(lsu::adjustl(lines[loop - 1]), "loop_")) return;
  loop_line = static_cast<int>(loop);
  for (std::size_t i = loop; i < lines.size() && starts_with(lsu::adjustl(lines[i]), "_atom_site_"); ++i) ++count;
}

void get_atom_site_field_numbers(int unit) {
  Atom_Site_Fields& f = atom_site_field;
  const std::pair<const char*, int*> table[] = {
      {"_atom_site_type_symbol", &f.type_symbol},
      {"_atom_site_fract_x", &f.fract_x},
      {"_atom_site_fract_y", &f.fract_y},
      {"_atom_site_fract_z", &f.fract_z},
      {"_atom_site_U_iso_or_equiv", &f.U_iso_or_equiv},
      {"_atom_site_adp_type", &f.adp_type},
      {"_atom_site_calc_flag", &f.calc_flag},
      {"_atom_site_refinement_flags", &f.refinement_flags},
      {"_atom_site_refinement_flags_posn", &f.refinement_flags_posn},
      {"_atom_site_refinement_flags_adp", &f.refinement_flags_adp},
      {"_atom_site_refinement_flags_occupancy", &f.refinement_flags_occupancy},
      {"_atom_site_occupancy", &f.occupancy},
      {"_atom_site_symmetry_multiplicity", &f.symmetry_multiplicity},
      {"_atom_site_disorder_assembly", &f.disorder_assembly},
      {"_atom_site_disorder_group", &f.disorder_group},
  };
  for (const auto& [item, column] : table) {
    GET_CIF_CHAMP_NUMOR(unit, item, *column);
    if (column == &f.symmetry_multiplicity && *column == 0)
      GET_CIF_CHAMP_NUMOR(unit, "_atom_site_site_symmetry_order", *column);
  }
}

std::string format_CIF_value_esd(const std::vector<std::string>& fields, int mode) {
  std::string specs;
  for (const std::string& field : fields) {
    float x = 0.0f;  // a field that holds no number counts as 0
    calc_shell::read_real(lsu::trim(field.substr(0, field.find('('))), x);
    const bool negative = !field.empty() && field[0] == '-';
    int blanks = -1;
    if (mode == 0) blanks = negative ? 0 : 1;
    else if (mode == 100) blanks = x > 99.99f ? 0 : 1;
    else if (mode == -100)
      blanks = x < -99.99f ? 0 : x < -9.99f ? 1 : negative ? 2 : x < 9.99f ? 3 : x < 99.99f ? 2 : 1;
    if (blanks < 0) continue;
    if (!specs.empty()) specs += ",";
    specs += (blanks > 0 ? std::to_string(blanks) + "x," : "") + "a" + std::to_string(13 - blanks);
  }
  return specs;
}

std::vector<std::string> split_CIF_row(std::string_view line, std::size_t width, std::size_t max_items) {
  // A slash is a character of a CIF value like any other.
  std::vector<std::string> items = list_items(line, "'\"", false);
  if (items.size() > max_items) items.resize(max_items);
  for (std::string& it : items)
    if (it.size() > width) it.resize(width);
  return items;
}

// ------------------------------------------------ experimental items

namespace {

// The lookups of READ_CIF_INPUT_FILE_ZEK on one file, with its report lines.
struct Item_Reader {
  int unit;
  std::string file;
  std::string value;

  // The value of the item; a text field is its text, its lines joined by blanks.
  bool take(std::string_view item) {
    if (!take_opening(item)) return false;
    if (value.starts_with(';')) value = lsu::fit_width(CIF_text_value(unit, value), 256);
    say_taken(item);
    return true;
  }
  // The value of the item as its first line holds it: ";" and the text on
  // that line for a text field, whose lines the unit reads next.
  bool take_opening(std::string_view item) {
    bool found = false;
    GET_CHAMP_VALUE(unit, item, value, found);
    return found;
  }
  // The value of the item in the first row of its loop (the first of the
  // wavelengths of a loop of them).
  bool take_first_of_loop(std::string_view item) {
    const calc_cifout::Cif_Loop loop = calc_cifout::scan_archive_loop(all_lines(unit), item);
    const int k = loop.column(lsu::l_case(item));
    if (loop.rows.empty() || k < 0 || loop.rows[0][std::size_t(k)][0] == '?') return false;
    value = loop.rows[0][std::size_t(k)];
    say_taken(item);
    return true;
  }
  void say_taken(std::string_view item) const {
    if (CIF_extract_messages)
      write_screen_and_log("  > " + lsu::fit_width(item, 48) + "extracted from " + lsu::trim(file) + " [" +
                           lsu::trim(value) + "]");
  }
  std::string text(std::size_t width) const { return lsu::trim(value.substr(0, width)); }
  // A text target that takes the value while it is unset.
  void text_if_unset(std::string_view item, std::string& target, std::size_t width = 256) {
    if (lsu::trim(target) == "?" && take(item)) target = text(width);
  }
  void number_if_unset(std::string_view item, float& target) {
    float x = 0.0f;
    if (target < 0.0f && take(item) && first_real(value, x)) target = x;
  }
};

// The hydrogen treatment from the atom loop, and the place of the loop's
// items; a file without an atom loop leaves the treatment as it was.
void hydrogen_treatment_from_atom_loop(int unit) {
  int count = 0, loop_line = 0;
  GET_CIF_CHAMP_NB(unit, "_atom_site_label", count, loop_line);
  nb_atom_site_fields = count, atom_loop_start_line = loop_line;
  if (count <= 0) return;
  GET_CIF_CHAMP_NUMOR(unit, "_atom_site_type_symbol", atom_site_field.type_symbol);
  GET_CIF_CHAMP_NUMOR(unit, "_atom_site_calc_flag", atom_site_field.calc_flag);
  const std::string treatment = calc_cifout::hydrogen_treatment_of_atoms(all_lines(unit));
  CIF_parameter.refine_ls_hydrogen_treatment = treatment.empty() ? "constr" : treatment;
}

// The absolute-structure details: one value, or the lines of a text field
// (its two ";" lines included). Of a longer text the first three lines of
// text are kept and the closing ";" stays the last line.
void abs_structure_details(Item_Reader& r) {
  auto& d = CIF_parameter.refine_ls_abs_structure_details;
  if (d[0] != "?" || !r.take_opening("_refine_ls_abs_structure_details")) return;
  r.say_taken("_refine_ls_abs_structure_details");
  CIF_parameter.nb_abs_structure_details = 1;
  d[0] = lsu::trim(r.value);
  if (d[0][0] != ';') return;
  d[0] = ";";
  int& n = CIF_parameter.nb_abs_structure_details;
  for (std::string line; next_line(r.unit, line);) {
    line = lsu::trim(lsu::adjustl(line));
    const bool closing = !line.empty() && line[0] == ';';
    if (closing && n == static_cast<int>(d.size())) n = static_cast<int>(d.size()) - 1;
    if (n < static_cast<int>(d.size()) - 1 || closing) d[std::size_t(n++)] = line;
    if (closing) break;
  }
}

// The line (from 1) of an item's value as GET_CHAMP_VALUE finds it, on the
// item's line or the line after, or of the first row of the loop it heads;
// 0 when the file has no such line. The unit is left at its end.
int line_of_value(int unit, std::string_view item) {
  const std::string name = lsu::l_case(item);
  const std::vector<std::string> lines = all_lines(unit);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string text = lsu::adjustl(lines[i]);
    if (lsu::l_case(text.substr(0, name.size())) != name || (text.size() > name.size() && text[name.size()] != ' '))
      continue;
    if (!lsu::is_blank(without_comment(text.substr(name.size())))) return int(i + 1);
    std::size_t j = i + 1;
    while (j < lines.size() && lsu::adjustl(lines[j]).starts_with('_')) ++j;
    return j < lines.size() ? int(j + 1) : 0;
  }
  return 0;
}

// Takes the experiment and refinement items of one CIF, in their order.
void read_experiment_items(int unit, std::string_view file_name) {
  if (!ru::unit_opened(unit)) ru::open(unit, lsu::trim(file_name), {.status = "old", .action = "read"});
  calc_cifout::get_sample_ID(unit);
  Item_Reader r{unit, std::string(file_name), std::string(256, ' ')};
  float x = 0.0f;

  // A value that is not above 0 is no wavelength nor dimension: said, and not taken.
  const auto positive = [&](std::string_view item, const char* why) {
    if (x > 0.0f) return true;
    const std::string value = r.text(64);
    const int n = line_of_value(unit, item);
    write_screen_and_log("  > " + lsu::trim(file_name) + (n > 0 ? " line " + std::to_string(n) : std::string()) + ": " +
                         std::string(item) + " " + value + " " + why + ": it is not taken");
    calc_shell::count_refused_request();
    return false;
  };
  if ((r.take("_diffrn_radiation_wavelength") || r.take_first_of_loop("_diffrn_radiation_wavelength")) &&
      first_real(r.value, x) &&
      positive("_diffrn_radiation_wavelength", calc_shell::not_a_wavelength)) {
    // Taken as a WAVE line takes it: locked to an anode line for an X-ray
    // beam, and given as read in the CIF results.
    cell_measurement_wavelength = x;
    if (const std::string lock = calc_shell::take_wavelength(x); !lock.empty()) calc_shell::write_screen_and_log("  > " + lock);
  }

  r.text_if_unset("_exptl_crystal_description", crystal_description);
  r.text_if_unset("_exptl_crystal_colour", crystal_colour);
  auto& size = cs::current_crystal_size;
  const auto dimension = [&](std::string_view item) {
    return r.take(item) && first_real(r.value, x) && positive(item, calc_shell::not_a_dimension);
  };
  if (dimension("_exptl_crystal_size_max")) {
    size[0] = crystal_size_max = x;
    if (dimension("_exptl_crystal_size_mid")) {
      size[1] = crystal_size_mid = x;
      if (dimension("_exptl_crystal_size_min")) {
        size[2] = crystal_size_min = x;
        flag("SIZE") = true;
      }
    }
    if (flag("SIZE")) calc_geometry::crystal_volume_calculation("no_out");
  }
  if (size[0] < 1e-6f && size[1] < 1e-6f && size[2] < 1e-6f) flag("SIZE") = false;

  // The Z of an archive is its main CIF's, the first file that gives one: a
  // data-collection CIF read after it does not replace it.
  const bool z_of_earlier_file =
      calc_cifout::create_archive_mode && lsu::trim(CIF_parameter["cell_formula_units_Z"]) != "?";
  bool z_given = !z_of_earlier_file && r.take("_cell_formula_units_Z") && first_real(r.value, x);
  if (z_given && !(x > 0.0f && x < 100000.0f)) {
    // A number of formula units is above 0 and below 100000; another is not taken.
    write_screen_and_log(" > _cell_formula_units_Z of " + lsu::trim(file_name) + ": \"" + lsu::trim(r.text(256)) +
                         "\" is no number of formula units (above 0, below 100000): it is not taken");
    z_given = false;
  }
  if (z_given) {
    flag("ZUNIT") = true;
    cs::z_unit_assumed = false;
    cs::current_z_unit = x;
    cs::z_unit_of_structure_held = true;
    CIF_parameter["cell_formula_units_Z"] = r.text(256);
  } else if (!calc_cifout::create_archive_mode && drop_z_of_previous_file()) {
    // The Z of an archive's first file stays for the files after it.
    CIF_parameter["cell_formula_units_Z"] = "?";
  }
  cs::z_unit_integer = static_cast<int>(cs::current_z_unit);

  if (r.take("_chemical_formula_sum")) {
    const std::string f = CIF_text_value(unit, r.value);
    // The formula only describes the structure: one that does not read, or
    // names a species that is no element, is passed over (the structure
    // reader said so) and the content stays that of the atoms.
    // Without a Z (of this file, or typed), the atoms give it.
    const bool z_known = z_given || flag("ZUNIT");
    if (!f.empty() && f[0] != '?' && decode_formula(f)) {
      chem_formula = f.substr(0, 64);
      // A formula that does not name a species of the sites does not describe
      // them: no Z is taken from the two, and a Z given keeps the formula's
      // density, said to be that of the formula.
      const std::vector<std::string> unnamed = site_species_not_in_formula();
      if (!unnamed.empty())
        write_screen_and_log("  > The atom sites of " + lsu::trim(file_name) + " hold " + joined(unnamed) +
                             ", which its _chemical_formula_sum does not name: " +
                             (z_known ? "the weight and density are those of the formula"
                                      : "no Z is taken from a formula that does not describe them"));
      std::vector<std::string> missing;
      if (const float z = unnamed.empty() ? formula_units_of_atoms(missing) : 0.0f; !z_known && z > 0.0f) {
        if (!missing.empty())
          write_screen_and_log("  > The atom sites of " + lsu::trim(file_name) + " hold no " + joined(missing) +
                               " of its _chemical_formula_sum: Z = " + std::to_string(int(z)) +
                               " is taken from the species that the two have in common");
        cs::current_z_unit = z;
        cs::z_unit_integer = int(z);
        cs::z_unit_of_structure_held = true;
        cs::z_unit_assumed = false;
        flag("ZUNIT") = true;
        CIF_parameter["cell_formula_units_Z"] = std::to_string(int(z));
        for (int j = 1; j <= cs::current_formula.formula_n_elements; ++j)
          cs::current_formula.cell_content(j) = z * cs::current_formula.formula_count(j);
      } else if (!z_known) {
        // The formula's decoding takes Z as 1 for its content; no Z is known.
        flag("ZUNIT") = false;
      }
    }
  }
  r.text_if_unset("_chemical_formula_weight", CIF_parameter["chemical_formula_weight"]);
  if (r.take("_cell_measurement_wavelength") && first_real(r.value, x)) cell_measurement_wavelength = x;
  for (const std::string_view item : CIF_cell_items) r.text_if_unset(item, CIF_parameter[parameter_name(item)]);
  const std::string volume = CIF_parameter["cell_volume"];
  const std::size_t i = volume.find('('), j = volume.find(')');
  float v = 0.0f, e = 0.0f;
  if (volume != "?" && i != std::string::npos && j != std::string::npos && i < j &&
      calc_shell::read_real(volume.substr(0, i), v) && calc_shell::read_real(volume.substr(i + 1, j - i - 1), e))
    cell_volume = v, cell_volume_esd = e;

  if (!calc_cifout::create_archive_mode) return;
  r.text_if_unset("_exptl_crystal_density_meas", crystal_density_meas, 32);
  r.text_if_unset("_exptl_crystal_density_diffrn", crystal_density_diffrn, 32);
  r.text_if_unset("_exptl_crystal_density_method", crystal_density_method);
  r.text_if_unset("_exptl_crystal_F_000", crystal_F000, 32);
  int n = 0;
  if (cell_measurement_reflns_used < 0 && r.take("_cell_measurement_reflns_used") && first_int(r.value, n))
    cell_measurement_reflns_used = n;
  r.number_if_unset("_cell_measurement_theta_min", cell_measurement_theta_min);
  r.number_if_unset("_cell_measurement_theta_max", cell_measurement_theta_max);
  r.number_if_unset("_diffrn_reflns_theta_min", diffrn_theta_min);
  r.number_if_unset("_diffrn_reflns_theta_max", diffrn_theta_max);
  r.text_if_unset("_cell_measurement_temperature", cell_measurement_temperature, 64);
  if (absorption_mu_text == "?" && r.take("_exptl_absorpt_coefficient_mu"))
    absorption_mu_text = CIF_parameter["exptl_absorpt_coefficient_mu"] = r.text(256);

  // Kinds of step: text if unset, token if unset, text whenever found.
  enum Kind { text, token, always };
  auto take = [&](Kind kind, std::string_view item, std::string_view target = {}) {
    std::string& t = CIF_parameter[parameter_name(target.empty() ? item : target)];
    if (kind != always && t != "?") return;
    if (r.take(item)) t = kind == token ? first_token(r.value) : r.text(256);
  };
  take(text, "_diffrn_reflns_av_R_equivalents");
  take(text, "_diffrn_reflns_av_sigmai/neti");
  take(text, "_diffrn_reflns_av_uneti/neti", "_diffrn_reflns_av_sigmai/neti");
  take(text, "_diffrn_reflns_number");
  for (const char* item : {"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
                           "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
                           "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max", "_diffrn_reflns_theta_full"})
    take(token, item);
  take(always, "_diffrn_measured_fraction_theta_full");
  take(always, "_diffrn_measured_fraction_theta_max");
  for (const char* item : {"_reflns_number_total", "_reflns_number_gt", "_refine_ls_weighting_details"})
    take(text, item);
  take(always, "_computing_structure_refinement");
  for (const char* item :
       {"_atom_sites_solution_primary", "_atom_sites_solution_secondary", "_atom_sites_solution_hydrogens"})
    take(text, item);

  hydrogen_treatment_from_atom_loop(unit);

  for (const char* item :
       {"_refine_ls_extinction_method", "_refine_ls_extinction_coef", "_refine_ls_number_reflns",
        "_refine_ls_number_parameters", "_refine_ls_number_restraints", "_refine_ls_R_factor_all",
        "_refine_ls_R_factor_gt", "_refine_ls_wR_factor_ref", "_refine_ls_wR_factor_gt",
        "_refine_ls_goodness_of_fit_ref", "_refine_ls_restrained_S_all", "_refine_ls_shift/su_max",
        "_refine_ls_shift/su_mean", "_refine_ls_abs_structure_flack"})
    take(text, item);
  abs_structure_details(r);
  for (const char* item : {"_refine_diff_density_max", "_refine_diff_density_min", "_refine_diff_density_rms",
                           "_shelx_res_checksum", "_shelx_hkl_checksum"})
    take(text, item);
}

// The CIF tag of a CIF_parameter name: the leading "_" back, and the "/" of
// the items whose tags hold one.
std::string CIF_tag_of(std::string_view name) {
  static const std::pair<std::string_view, std::string_view> slashed[] = {
      {"refine_ls_shift_su_max", "_refine_ls_shift/su_max"},
      {"refine_ls_shift_su_mean", "_refine_ls_shift/su_mean"},
      {"diffrn_reflns_av_sigmai_neti", "_diffrn_reflns_av_sigmai/neti"}};
  for (const auto& [n, tag] : slashed)
    if (lsu::l_case(name) == n) return std::string(tag);
  return "_" + std::string(name);
}

// The absolute-structure details as the writer holds a value: one line as it
// stands, a semicolon text field as "\n" and its lines.
std::string abs_structure_details_value() {
  const auto& d = CIF_parameter.refine_ls_abs_structure_details;
  const int n = std::min<int>(CIF_parameter.nb_abs_structure_details, int(d.size()));
  if (n <= 1 || lsu::trim(d[0]) != ";") return lsu::trim(d[0]);
  // A text field's value: the rest of its opening ";" line (nothing), then its lines.
  std::string text = "\n";
  const bool closed = d[std::size_t(n - 1)].starts_with(";");
  for (int k = 1; k < (closed ? n - 1 : n); ++k) text += "\n" + lsu::trim(d[std::size_t(k)]);
  return text;
}

}  // namespace

void READ_CIF_INPUT_FILE_ZEK(int unit, std::string_view file_name) {
  trace(2, "READ_CIF_INPUT_FILE_ZEK");
  read_experiment_items(unit, file_name);
  publish_CIF_values();
}

void publish_CIF_values() {
  auto& items = calc_cifout::CIF_item_texts;
  auto put = [&](std::string_view tag, std::string_view text) {
    const std::string value = lsu::trim(text);
    if (!value.empty() && value != "?") items[lsu::l_case(tag)] = value;
  };
  for (const auto& [name, text] : CIF_parameter.item) put(CIF_tag_of(name), text);
  put("_refine_ls_hydrogen_treatment", CIF_parameter.refine_ls_hydrogen_treatment);
  if (CIF_parameter.nb_abs_structure_details > 0)
    put("_refine_ls_abs_structure_details", abs_structure_details_value());
  put("_exptl_crystal_description", crystal_description);
  put("_exptl_crystal_colour", crystal_colour);
  put("_exptl_crystal_density_meas", crystal_density_meas);
  put("_exptl_crystal_density_diffrn", crystal_density_diffrn);
  put("_exptl_crystal_density_method", crystal_density_method);
  put("_exptl_crystal_F_000", crystal_F000);
  put("_cell_measurement_temperature", cell_measurement_temperature);
  put("_exptl_absorpt_coefficient_mu", absorption_mu_text);
  put("_chemical_name_common", chemical_name_common);
  auto number = [&](std::string_view tag, float x, const char* format) {
    if (x >= 0.0f) put(tag, rf::format_line(format, x));
  };
  if (cell_measurement_reflns_used >= 0)
    put("_cell_measurement_reflns_used", std::to_string(cell_measurement_reflns_used));
  number("_cell_measurement_theta_min", cell_measurement_theta_min, "(F6.2)");
  number("_cell_measurement_theta_max", cell_measurement_theta_max, "(F6.2)");
  number("_cell_measurement_wavelength", cell_measurement_wavelength, "(F10.5)");
}

// ------------------------------------------- SQUEEZE and SADABS remarks

void READ_SQUEEZE_FILE(std::string_view name) {
  const std::string candidates[] = {lsu::trim(squeeze_file_name), "platon_sqr.sqf", lsu::trim(name) + ".sqz"};
  trace(2, "READ_SQUEEZE_FILE");
  SQUEEZE_read = false;
  std::string found;
  for (std::string c : candidates) {
    bool exists = false;
    calc_shell::check_file_exist(c, exists, "no_out");
    if (exists) {
      found = c;
      break;
    }
  }
  if (found.empty() || !calc_cifout::include_squeeze) return;
  squeeze_file_name = found;
  ru::close(squeeze_unit);
  if (ru::open(squeeze_unit, found, {.status = "old", .action = "read"}) != 0) return;
  bool cut = false;
  for (std::string line; next_line(squeeze_unit, line);) {
    if (squeeze_lines.size() >= 500) {
      cut = true;
      continue;
    }
    squeeze_lines.push_back(line);
    ++nb_squeeze_lines;
  }
  ru::close(squeeze_unit);
  if (cut) between_blank_lines("  > Only the first 500 lines of " + found + " are kept.");
  SQUEEZE_read = true;
  calc_cifout::SQUEEZE_lines.assign(squeeze_lines.begin(), squeeze_lines.end());
  calc_cifout::SQUEEZE_results_read = true;
  if (!ru::unit_opened(calc_cifout::CIF_unit)) return;
  calc_cifout::write_CIF_file("SQUEEZE");
}

void GET_SADABS_RATIO() {
  trace(2, "GET_SADABS_RATIO");
  constexpr int unit = 43;
  std::string name = "import.cif";
  bool exists = false;
  // The import file is optional here: its absence is said once, not counted
  // as a failure of the run; an archive being built has said it already, and
  // a calculation that follows a new cell or wavelength unlisted says nothing.
  const int errors = cs::input_errors;
  calc_shell::check_file_exist(name, exists, calc_cifout::create_archive_mode || !cs::results_output ? "no_out" : "out");
  cs::input_errors = errors;
  if (!exists) return;
  auto scan = [&](std::string_view phrase, auto take) {
    ru::close(unit);
    if (ru::open(unit, name, {.status = "old", .action = "read"}) != 0) return;
    for (std::string line; next_line(unit, line);) {
      line = lsu::adjustl(line);
      if (line.find(phrase) != std::string::npos) take(line.substr(line.find(':') + 1));
    }
    ru::close(unit);
  };
  scan("# Ratio of minimum to maximum apparent transmission:", [](const std::string& rest) {
    float r = 0.0f;
    if (first_real(rest, r)) sadabs_ratio = r < 0.0f || r > 1.0f ? -999.0f : r;
  });
  if (sadabs_ratio >= 0.0f) return;
  scan("# Estimated minimum and maximum transmission:", [](const std::string& rest) {
    const std::vector<std::string> items = list_items(rest);
    float tmin = 0.0f, tmax = 0.0f;
    if (items.size() < 2 || !calc_shell::read_real(items[0], tmin) || !calc_shell::read_real(items[1], tmax)) return;
    sadabs_Tmin_estimated = tmin, sadabs_Tmax_estimated = tmax;
    if (tmax > 0.0f) sadabs_ratio = tmin / tmax;  // no ratio of a zero maximum
  });
}

void READ_LINES_BEFORE_HKL(int unit, bool& direction_cosines) {
  trace(2, "READ_LINES_BEFORE_HKL");
  ru::rewind(unit);
  direction_cosines = false;
  int count = 0;
  std::string line;
  bool header = false;
  while (next_line(unit, line, 128)) {
    ++count;
    if (starts_with(line, "_refln_F_squared_sigma")) {
      header = true;
      break;
    }
  }
  while (header && next_line(unit, line, 128) && starts_with(line, "_")) {
    ++count;
    const std::string item = lsu::trim(line);
    if (item == "_refln_nonius_diffracted_cos_cstar" || item == "_nonius_refln_diffracted_cos_cstar")
      direction_cosines = true;
  }
  ru::rewind(unit);
  for (int i = 0; i < count; ++i) next_line(unit, line, 128);
}

// ----------------------------------------------- the CIF import file

namespace {

[[noreturn]] void stop_with(const std::string& text) {
  between_blank_lines(text);
  calc_shell::stop_program(1);
}

// A number of an item of the import file; the program stops on a value that is none.
template <class T>
void number(const std::string& value, std::string_view item, T& target) {
  bool ok = false;
  if constexpr (std::is_same_v<T, int>) {
    int n = 0;
    if ((ok = first_int(value, n))) target = n;
  } else {
    float x = 0.0f;
    if ((ok = first_real(value, x))) target = x;
  }
  if (ok) return;
  write_screen_and_log(" Error reading '" + std::string(item) + "' string value !");
  calc_shell::stop_program(1);
}

}  // namespace

void GET_CELL_PARAM(std::string_view text64, float& value, float& esd, std::string_view label) {
  trace(2, "GET_CELL_PARAM (" + std::string(label) + ")");
  const std::string text(text64.substr(0, 64));
  const std::size_t dot = text.find('.'), open = text.find('('), close = text.find(')');
  float x = 0.0f;
  if (open == std::string::npos) {
    if (first_real(text, x)) value = x;
    return;
  }
  if (calc_shell::read_real(lsu::trim(text.substr(0, open)), x)) value = x;
  const std::size_t end = close == std::string::npos || close < open ? text.size() : close;
  float s = 0.0f;
  if (!calc_shell::read_real(lsu::trim(text.substr(open + 1, end - open - 1)), s)) return;
  if (dot != std::string::npos && dot < open)
    s *= std::pow(10.0f, static_cast<float>(static_cast<int>(dot) - static_cast<int>(open) + 1));
  esd = s;
}

void GET_CELL_PARAMETERS_FROM_CIF_FILE(int unit, std::array<float, 6>& cell, std::array<float, 6>& cell_esd) {
  trace(2, "GET_CELL_PARAMETERS_FROM_CIF_FILE");
  static const char* const items[6] = {"_cell_length_a",   "_cell_length_b",  "_cell_length_c",
                                       "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  static const char* const labels[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
  std::array<bool, 6> cell_item_found{};
  ru::rewind(unit);
  std::string line;
  while (!(cell_item_found[0] && cell_item_found[1] && cell_item_found[2] && cell_item_found[3] &&
           cell_item_found[4] && cell_item_found[5])) {
    if (!next_line(unit, line)) stop_with(" ... No cell parameters in the " + file_of(unit) + " file !!");
    for (std::size_t i = 0; i < 6; ++i) {
      const std::string_view item = items[i];
      if (!starts_with(line, item)) continue;
      const std::string value = lsu::adjustl(line.size() > item.size() + 1 ? line.substr(item.size() + 1, 64) : "");
      GET_CELL_PARAM(value, cell[i], cell_esd[i], labels[i]);
      CIF_parameter[parameter_name(item)] = lsu::trim(value);
      cell_item_found[i] = true;
      break;
    }
  }
}

namespace {

// The wavelength of an import file is that of its reflections: one given
// before is replaced, as said, and the anode line that it took is no longer
// the beam's.
void take_import_wavelength(int unit, float& wavelength, float x) {
  if (flag("WAVE") && wavelength > 0.0f && x != wavelength) {
    const auto angstrom = [](float v) { return lsu::trim(lsu::adjustl(rf::format_line("(F10.5)", v))) + " A"; };
    between_blank_lines("  > The wavelength of the " + file_of(unit) + " file, " + angstrom(x) +
                        ", is taken for its reflections: it replaces the " + angstrom(wavelength) + " given before");
    cs::anode_known = false;
    for (cs::Anode& a : cs::anode_table) a.selected = false;
  }
  wavelength = x;
}

}  // namespace

std::string take_file_wavelength(float x) {
  // As a WAVE line takes it: an X-ray wavelength within the lock of an anode
  // line takes that line for the thetas and the cross sections, and stays
  // the file's, as given, for the files written from the structure (a later
  // lock by BEAM XRAYS too).
  return calc_shell::take_wavelength(x);
}

void GET_WAVELENGTH_FROM_CIF_FILE(int unit, float& wavelength) {
  trace(2, "GET_WAVELENGTH_FROM_CIF_FILE");
  for (std::string line; next_line(unit, line);) {
    line = lsu::adjustl(line);
    if (!starts_with(line, "_diffrn_radiation_wavelength") && !starts_with(line, "_cell_measurement_wavelength"))
      continue;
    const std::vector<std::string> items = list_items(line);
    float x = 0.0f;
    if (items.size() >= 2 && calc_shell::read_real(items[1], x)) {
      if (x > 0.01f) return take_import_wavelength(unit, wavelength, x);
      continue;
    }
    // The item heads a loop: the wavelength is the first value of the first row.
    if (!next_line(unit, line)) stop_with(" ... Problem reading wavelength !!");
    if (starts_with(line, "_diffrn_radiation_wavelength_id") && !next_line(unit, line))
      stop_with(" ... Problem reading " + file_of(unit) + " file !!");
    if (first_real(line, x)) take_import_wavelength(unit, wavelength, x);
    else between_blank_lines(" ... Problem reading wavelength !!");
    return;
  }
  between_blank_lines("  ... No wavelength in the " + file_of(unit) + " file !!");
}

void GET_UB_MATRIX_FROM_CIF_FILE(int unit, calc_state::mat3<float>& UB) {
  trace(2, "GET_UB_MATRIX_FROM_CIF_FILE");
  cs::ub_matrix_known = false;
  ru::rewind(unit);
  for (std::string line; next_line(unit, line);) {
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) {
        const std::string item = "_diffrn_orient_matrix_UB_" + std::to_string(i) + std::to_string(j);
        if (!starts_with(line, item)) continue;
        float x = 0.0f;
        if (!first_real(line.substr(item.size()), x)) return;
        UB(i, j) = x;
        if (i == 3 && j == 3) {
          cs::ub_matrix_known = true;
          return;
        }
      }
  }
}

void GET_CRYSTAL_SYSTEM_FROM_CIF_FILE(int unit, std::string& system) {
  trace(2, "GET_CRYSTAL_SYSTEM_FROM_CIF_FILE");
  static const std::pair<const char*, const char*> table[] = {
      {"triclinic", "TRIC"},  {"monoclinic", "MONO"}, {"orthorhombic", "ORTHO"}, {"tetragonal", "TETRA"},
      {"trigonal", "TRIG"},   {"hexagonal", "HEXA"},  {"cubic", "CUB"}};
  ru::rewind(unit);
  for (std::string line; next_line(unit, line);) {
    line = lsu::adjustl(line);
    if (!starts_with(line, "_symmetry_cell_setting")) continue;
    const std::vector<std::string> items = list_items(line);
    if (items.size() < 2) return between_blank_lines(" ... Problem reading crystal_system !!");
    const std::string value = lsu::l_case(items[1]);
    for (const auto& [name, code] : table)
      if (starts_with(value, name)) {
        system = lsu::fit_width(code, 16);
        return;
      }
    return;
  }
  between_blank_lines(" ... No crystal system in the " + file_of(unit) + " file !!");
}

void GET_H_M_FROM_CIF_FILE(int unit, std::string& symbol) {
  trace(2, "GET_H_M_FROM_CIF_FILE");
  symbol = lsu::fit_width("?", 32);
  ru::rewind(unit);
  for (std::string line; next_line(unit, line);) {
    line = lsu::adjustl(line);
    if (!starts_with(line, "_symmetry_space_group_name_H-M")) continue;
    const std::vector<std::string> items = list_items(line);
    if (items.size() < 2) return between_blank_lines(" ... Problem reading " + file_of(unit) + " file !!");
    symbol = lsu::fit_width(lsu::adjustl(items[1]), 32);
    return;
  }
  between_blank_lines(" ... No Hermann Mauguin space group in the " + file_of(unit) + " file !!");
}

void GET_CIF_PARAMETERS_FROM_CIF_FILE(int unit) {
  trace(2, "GET_CIF_PARAMETERS_FROM_CIF_FILE");
  auto& size = cs::current_crystal_size;
  ru::rewind(unit);
  for (std::string line; next_line(unit, line);) {
    auto value_of = [&](std::string_view item, std::size_t width) {
      return line.size() > item.size() ? lsu::trim(lsu::adjustl(line.substr(item.size(), width))) : std::string();
    };
    auto is = [&](std::string_view item) { return starts_with(line, item); };
    if (is("_chemical_formula_sum")) {
      std::string f = value_of("_chemical_formula_sum", 256);
      if (f.empty() && next_line(unit, f)) f = lsu::trim(lsu::adjustl(f));
      // The whole formula is decoded: a cut one would lose species or counts.
      f = CIF_text_value(unit, f);
      if (f.empty() || f[0] == '?') continue;
      // The formula only describes the crystal: one that does not read is said and passed over.
      if (!decode_formula(f)) {
        write_screen_and_log("  > _chemical_formula_sum of the import file, '" + f +
                             "', does not read or names no element: it is passed over");
        continue;
      }
      chem_formula = f.substr(0, 64);
      calc_geometry::atomic_identification();
      calc_geometry::molecular_weight();
      cs::Formula_Record& fr = cs::current_formula;
      for (int i = 1; i <= fr.formula_n_elements; ++i) fr.cell_content(i) = fr.formula_count(i) * cs::current_z_unit;
    } else if (is("_cell_measurement_temperature")) {
      cell_measurement_temperature = value_of("_cell_measurement_temperature", 64);
      // The temperature that the CIF results give.
      calc_cifout::cell_measurement_temperature = cell_measurement_temperature;
    } else if (is("_cell_measurement_reflns_used")) {
      const std::string v = value_of("_cell_measurement_reflns_used", 256);
      if (v.empty() || v[0] != '?') number(v, "_cell_measurement_reflns_used", cell_measurement_reflns_used);
    } else if (is("_cell_measurement_theta_min") || is("_cell_measurement_theta_max")) {
      const bool min = is("_cell_measurement_theta_min");
      const char* item = min ? "_cell_measurement_theta_min" : "_cell_measurement_theta_max";
      const std::string v = value_of(item, 256);
      if (v.empty() || v[0] != '?') number(v, item, min ? cell_measurement_theta_min : cell_measurement_theta_max);
    } else if (is("_diffrn_radiation_probe")) {
      RADIATION_probe = value_of("_diffrn_radiation_probe", 256);
    } else if (is("_diffrn_radiation_monochromator")) {
      CIF_parameter["diffrn_radiation_monochromator"] = value_of("_diffrn_radiation_monochromator", 256);
    } else if (is("_diffrn_radiation_source")) {
      CIF_parameter["diffrn_radiation_source"] = value_of("_diffrn_radiation_source", 256);
    } else if (is("_exptl_crystal_description")) {
      crystal_description = value_of("_exptl_crystal_description", 32);
    } else if (is("_exptl_crystal_colour")) {
      crystal_colour = value_of("_exptl_crystal_colour", 32);
    } else if (is("_exptl_crystal_size_max") || is("_exptl_crystal_size_mid") || is("_exptl_crystal_size_min")) {
      const std::string item = line.substr(0, 23);
      const std::size_t k = item == "_exptl_crystal_size_max" ? 2 : item == "_exptl_crystal_size_mid" ? 1 : 0;
      const std::string v = value_of(item, 256);
      const bool unknown = !v.empty() && v[0] == '?';
      if (!unknown) number(v, item, size[k]);
      if (k == 2 && !unknown) crystal_size_max = size[2];
      if (k == 1 && !unknown) crystal_size_mid = size[1];
      if (k == 0) {
        crystal_size_min = size[0];
        flag("SIZE") = true;
      }
    }
  }
  // The crystal's description and colour of the import file are those the CIF writers give.
  for (const auto& [tag, text] : {std::pair<const char*, const std::string*>{"_exptl_crystal_description", &crystal_description},
                                  {"_exptl_crystal_colour", &crystal_colour}}) {
    const std::string value = lsu::trim(*text);
    if (!value.empty() && value != "?") calc_cifout::CIF_item_texts[tag] = value;
  }
}

}  // namespace calc_io
