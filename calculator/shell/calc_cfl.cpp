// The reader of .cfl files and the parser of the structure and experiment
// keywords: cell, size, wavelength, beam, space group, Z, content, atoms,
// reflections, vectors, supercell and symmetry operators.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "calc_shell.h"
#include "latx_atoms.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_shell {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;

namespace {

std::string carg(int i) { return lsu::trim(cs::cfl_arg_string(i)); }

// The blank-separated words of a text.
std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Refuses a line that its list has no room for, naming the list's limit.
void refuse_beyond_limit(const char* keyword, const std::string& limit) {
  std::string given;
  for (int i = 1; i <= cs::cfl_nb_arg; ++i) given += (i > 1 ? " " : "") + lsu::trim(cs::cfl_typed_arg_string(i));
  write_read_error_line(keyword, "", given, "is beyond the limit of the list, which holds " + limit);
}

// SYMM lines read with no space group given, whose group is settled at the
// first other line (or at the end of the input).
bool symm_lines_pending = false;

// The atoms of the file being read whose lines gave their site occupation
// factor, with the multiplicity of their site and the general one of the
// group they were read in; whether their scale has been set by their
// fullest site since the last of them was read; the note of the factor last said.
struct Site_Factor_Atom {
  int atom = 0, mult = 0, general = 0;
};
std::vector<Site_Factor_Atom> site_factor_atoms;
bool site_factors_settled = true;
std::string site_factor_note;
// How far the fullest site of the calculator's own file may be from a full
// one, within the noise of a refinement, for its sites full within the
// precision of their factors to be taken as full.
constexpr float refinement_noise = 0.01f;

// The chemical occupancy of atom n, whose line gave the site occupation
// factor: the factor times M/m in the space group given so far (the writers
// put the group ahead of the atoms); without a group it is kept as it is.
// The fullest site of the file's atoms sets their scale once their lines
// are read (settle_site_factor_atoms).
void take_site_occupation_factor(cs::Atom_Entry& atom, int n) {
  namespace lcs = latx_crystallographic_symmetry;
  atom.atom_occ_file = atom.occ;
  if (!flag("SPGR")) return;
  static std::string symbol;
  static lcs::Space_Group_Type group;
  const lcs::Space_Group_Type& held = cs::current_space_group;
  const std::string s = lsu::trim(cs::current_space_group_symbol);
  // A group of no table (built from SYMM lines) is the one held.
  const bool built = held.SG_Num == 0 && held.Multiplicity > 0 && s == lsu::trim(held.HM_Symb);
  if (!built && s != symbol) {
    symbol = s;
    group = {};
    lcs::Set_SpaceGroup(symbol, group);
    if (lcs::err_symm) group.Multiplicity = 0;
  }
  const lcs::Space_Group_Type& g = built ? held : group;
  const int m = g.Multiplicity > 0 ? lcs::get_multip_pos(atom.x, g) : 0;
  if (m <= 0) return;
  atom.occ = atom.atom_occ_file * float(g.Multiplicity) / float(m);
  // An atom refused after its occupancy was read leaves its number to the next.
  std::erase_if(site_factor_atoms, [n](const Site_Factor_Atom& a) { return a.atom >= n; });
  site_factor_atoms.push_back({n, m, g.Multiplicity});
  site_factors_settled = false;
}

// Whether a word that ends in a standard deviation in parentheses gives it
// as a number that is not negative: "(12)", never "(1.2.3)", "(1/0)" or "(NaN)".
bool esd_readable(const std::string& word) {
  const std::size_t open = word.find('(');
  if (open == std::string::npos) return true;
  const std::size_t close = word.find(')', open);
  float sigma = 0.0f;
  return close + 1 == word.size() && read_real(word.substr(open + 1, close - open - 1), sigma) && sigma >= 0.0f;
}

// A word as a number; a standard deviation in parentheses, which must be a
// number too, goes to sigma ("5.4321(5)" gives 0.0005; 0 without one), and
// the value as typed, in double precision, to typed.
bool number(const std::string& word, float& value, float* sigma = nullptr, double* typed = nullptr) {
  if (sigma) *sigma = 0.0f;
  const std::size_t open = word.find('(');
  if (open != std::string::npos && !esd_readable(word)) return false;
  if (open != std::string::npos && sigma) {
    std::array<float, 1> values{}, sigmas{};
    int n = 0;
    lsu::getnum_std(word, values, sigmas, n);
    *sigma = sigmas[0];
  }
  double v = 0.0;
  if (!read_real(word.substr(0, open), v)) return false;
  value = static_cast<float>(v);
  if (typed) *typed = v;
  return true;
}

// The name of a field of a keyword line, counted from 1 after the keyword.
std::string field_name(int i, std::initializer_list<const char*> names) {
  const std::string n = std::to_string(i);
  return i >= 1 && i <= int(names.size()) ? n + " (" + names.begin()[i - 1] + ")" : n;
}

// A value of the atom echo in its ten columns, (1X,F9.6): a value too wide
// for them takes fewer decimals, and past none its exponent form.
std::string echo_field(float value) {
  for (int d = 6; d >= 0; --d)
    if (std::string text = rf::format_line("(1X,F9." + std::to_string(d) + ")", value); text.find('*') == std::string::npos)
      return text;
  return rf::format_line("(1X,ES9.2)", value);
}

bool minimum(int n, const char* count, const char* name) {
  if (cs::cfl_nb_arg >= n) return true;
  warn_keyword_arguments(count, name);
  return false;
}

// The cell known at the end of a CELL line: echoed, and the thetas of reflections
// read before it.
void cell_taken() {
  write_screen_and_log("");
  const auto& p = cs::current_cell.par;
  const auto& e = cs::current_cell.esd;
  std::string values = "  > CELL PARAMETERS: ", esds(21, ' ');
  // A value too wide for its twelve columns is echoed in its exponent form there.
  const auto echo = [](float v) {
    const std::string text = rf::format_line("(F12.5)", v);
    return text.find('*') == std::string::npos ? text : rf::format_line("(ES12.4)", v);
  };
  for (std::size_t i = 0; i < 6; ++i) values += echo(p[i]), esds += echo(e[i]);
  write_screen_and_log(values);
  write_screen_and_log(esds);
  cs::cell_place = cs::reading_line > 0 ? lsu::trim(cs::reading_file) + ", line " + std::to_string(cs::reading_line) : "";
  flag("CELL") = true;
  if (flag("FILE")) run_if_registered("calcul_theta_if_needed");
}

// The decimals of a value typed with its deviation (5 for 3.00000(25)); 0
// without a deviation.
int typed_esd_places(const std::string& word) {
  const std::size_t open = word.find('('), dot = word.find('.');
  if (open == std::string::npos || dot == std::string::npos || dot > open) return 0;
  return int(open - dot - 1);
}

// A cell line is taken whole or not at all: a refused one leaves the cell,
// its deviations and its source as they were.
void cell_keyword() {
  std::array<std::string, 7> a;
  for (int i = 0; i < 7; ++i) a[std::size_t(i)] = carg(i + 1);
  // A first word with a known extension names the file the cell is read
  // from: its kind and name are recorded for the reader, which takes the kind.
  if (const int kind = cs::cfl_nb_arg >= 1 ? cell_file_kind(a[0]) : -1; kind >= 0) {
    // The deviations and the lattice of an earlier cell are not the file's:
    // its reader gives those it has. A file that gives no cell leaves the
    // cell held before, with its deviations and source.
    const cs::Cell_Record cell = cs::current_cell;
    const bool esd_known = cs::cell_esd_known, ub_known = cs::ub_matrix_known;
    const std::string lattice = cs::P4P_lattice_letter;
    const cs::Cell_Source source = cs::cell_source;
    const auto source_files = cs::cell_source_file;
    cs::cell_esd_known = cs::ub_matrix_known = false;
    cs::current_cell.esd = {};
    cs::current_cell.esd_places = {};
    cs::P4P_lattice_letter = "?";
    cs::cell_source = {};
    cs::cell_source.kind[std::size_t(kind)] = cs::cell_source.from_file = true;
    cs::cell_source_file[std::size_t(kind)] = lsu::trim(cs::cfl_typed_arg_string(1));
    run_handler("reading the cell from a file");
    if (cs::cell_source.reader_went_on) return cell_taken();
    cs::current_cell = cell;
    cs::cell_esd_known = esd_known, cs::ub_matrix_known = ub_known;
    cs::P4P_lattice_letter = lattice;
    cs::cell_source = source;
    cs::cell_source_file = source_files;
    return;
  }
  switch (cs::cfl_nb_arg) {
    case 1: a[1] = a[2] = a[0], a[3] = a[4] = a[5] = "90.0"; break;
    case 2: a[2] = a[1], a[1] = a[0], a[3] = a[4] = a[5] = "90.0"; break;
    case 3: a[3] = a[4] = a[5] = "90.0"; break;
    case 4: a[4] = a[3], a[3] = a[5] = "90.0"; break;
    case 0:
    case 5: return warn_keyword_arguments("6", "CELL");
    default: break;
  }
  std::array<float, 7> v{}, sigma{};
  std::array<double, 7> typed{};
  const int count = cs::cfl_nb_arg == 7 ? 7 : 6;
  for (int i = 0; i < count; ++i)
    if (!number(a[std::size_t(i)], v[std::size_t(i)], &sigma[std::size_t(i)], &typed[std::size_t(i)])) {
      // The field of the line that gave the value: a short line stands for several.
      static const int given_by[4][6] = {{1, 1, 1, 0, 0, 0}, {1, 1, 2, 0, 0, 0}, {1, 2, 3, 0, 0, 0}, {1, 2, 3, 0, 4, 0}};
      const int field = cs::cfl_nb_arg <= 4 ? given_by[cs::cfl_nb_arg - 1][i] : i + 1;
      static const char* const names[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
      const std::string name = count == 7 ? (i == 0 ? "wavelength" : names[i - 1]) : names[i];
      return write_read_error_line("CELL", std::to_string(field) + " (" + name + ")", cs::cfl_typed_arg_string(field));
    }
  if (count == 7 && !(v[0] > 0.0f))
    return write_read_error_line("CELL", "1 (wavelength)", cs::cfl_typed_arg_string(1), not_a_wavelength);
  cs::cell_esd_known = cs::ub_matrix_known = false;
  cs::cell_source = {};
  cs::P4P_lattice_letter = "?";
  int first = 0;
  if (count == 7) {
    // The wavelength of the line is taken as a WAVE line takes it.
    write_screen_and_log(" ");
    write_screen_and_log(rf::format_line("(A,F10.5)", "  > WAVELENGTH (A):", v[0]));
    if (const std::string lock = take_wavelength(v[0]); !lock.empty()) write_screen_and_log("  > " + lock);
    first = 1;
  }
  // The deviations typed with the values are the cell's own; none typed, it has none.
  for (int i = 0; i < 6; ++i) {
    cs::current_cell.par[std::size_t(i)] = v[std::size_t(i + first)];
    cs::current_cell.typed[std::size_t(i)] = typed[std::size_t(i + first)];
    cs::current_cell.esd[std::size_t(i)] = sigma[std::size_t(i + first)];
    cs::current_cell.esd_places[std::size_t(i)] = typed_esd_places(a[std::size_t(i + first)]);
    cs::cell_esd_known = cs::cell_esd_known || sigma[std::size_t(i + first)] > 0.0f;
  }
  cell_taken();
}

// Whether the text names an anode of the table: XCU or X_CU.
bool names_anode(const std::string& text, const cs::Anode& a) {
  const std::string s = lsu::u_case(a.symbol);
  return text == "X" + s || text == "X_" + s;
}

}  // namespace

bool beam_of_word(std::string_view word, cs::Beam_Record& beam) {
  if (word.starts_with('X')) beam = {};
  else if (word.starts_with("NEUT")) beam = {.beam_type = "neutrons", .beam_xrays = false, .beam_neutrons = true};
  else if (word.starts_with("ELEC")) beam = {.beam_type = "electrons", .beam_xrays = false, .beam_electrons = true};
  else return false;
  return true;
}

void set_anode_wavelength(const std::string& text) {
  const std::string code = lsu::trim(text);
  for (cs::Anode& a : cs::anode_table) {
    if (names_anode(code, a)) {
      for (cs::Anode& b : cs::anode_table) b.selected = false;
      a.selected = true;
      cs::current_wavelength = a.ka1;
      flag("WAVE") = cs::anode_known = true;
      return;
    }
  }
  for (cs::Anode& b : cs::anode_table) b.selected = false;
  flag("WAVE") = cs::anode_known = false;
}

namespace {

// A wavelength line of a keyword file read whole, before or after its
// structure file line.
void note_wavelength_line_read_whole() {
  if (!cs::keyword_file_read_whole || !cs::keyword_file_in_fixed_order) return;
  cs::wavelength_line_read_whole = cs::reading_file.empty() ? "the keyword file"
                                                              : cs::reading_file + ", line " + std::to_string(cs::reading_line);
}

void wave_keyword() {
  if (!minimum(1, "0", "WAVE")) return;
  // A word that is neither an anode (for X-rays) nor a number changes nothing.
  const std::string w = carg(1);
  const bool xrays = lsu::trim(cs::current_beam.beam_type) == "x-rays";
  const bool anode = xrays && std::any_of(cs::anode_table.begin(), cs::anode_table.end(),
                                          [&](const cs::Anode& a) { return names_anode(w, a); });
  float wavelength = 0.0f;
  if (!anode && !number(w, wavelength)) return write_read_error_line("WAVE", "1", cs::cfl_typed_arg_string(1));
  if (!anode && !(wavelength > 0.0f))
    return write_read_error_line("WAVE", "1", cs::cfl_typed_arg_string(1), not_a_wavelength);
  if (anode) {
    set_anode_wavelength(w);
    cs::wavelength_as_given = cs::wavelength_after_given = cs::current_wavelength;
  } else {
    cs::current_wavelength = wavelength;
    flag("WAVE") = true;
  }
  note_wavelength_line_read_whole();
  // The wavelength as given is echoed; then a value within the lock of an
  // anode line takes that line, as the settings' wavelength does.
  if (!run_if_registered("write_wave_features"))
    write_screen_and_log(rf::format_line("(A,F10.5)", "  > WAVELENGTH (A):", cs::current_wavelength));
  if (const std::string lock = anode ? "" : take_wavelength(wavelength); !lock.empty()) write_screen_and_log("  > " + lock);
  // Reflections read before the cell and wavelength were both known get their theta now.
  if (flag("FILE")) run_if_registered("calcul_theta_if_needed");
}

// Whether the wavelength is the one WAVE gave, locked or not.
bool wavelength_given() {
  return cs::wavelength_as_given > 0.0f && cs::current_wavelength == cs::wavelength_after_given;
}

void beam_keyword(bool jobtype) {
  if (!minimum(1, "0", "BEAM")) return;
  std::string w = carg(1);
  // JOBTYPE names the beam by its first letter, as the other programs of the
  // suite read the keyword in the files they share: N (N, NEUT, NEUTRONS)
  // neutrons, X X-rays.
  if (jobtype && w[0] == 'N') w = "NEUTRONS";
  cs::Beam_Record& b = cs::current_beam;
  cs::Beam_Record named;
  // The wavelength after a neutron or electron beam is one above 0, or the line changes nothing.
  float v = 0.0f;
  const bool wavelength_on_line = cs::cfl_nb_arg == 2 && number(carg(2), v);
  if (beam_of_word(w, named) && !named.beam_xrays && wavelength_on_line && !(v > 0.0f))
    return write_read_error_line("BEAM", "2 (wavelength)", cs::cfl_typed_arg_string(2), not_a_wavelength);
  if (!beam_of_word(w, named)) {
    write_screen_and_log("  > The beam '" + cs::cfl_typed_arg_string(1) +
                         "' is none of X (X-rays), NEUT (neutrons) or ELEC (electrons): the beam is not changed");
    count_refused_request();
  } else if (named.beam_xrays) {
    b = {};
    // Named without its anode (X, XRAYS), the beam keeps the wavelength given
    // before, locked to its anode line as WAVE locks it: the anode, and the
    // cross sections of the absorption, do not depend on which line comes first.
    const bool anode = std::any_of(cs::anode_table.begin(), cs::anode_table.end(),
                                   [&](const cs::Anode& a) { return names_anode(w, a); });
    if (anode || !(cs::current_wavelength > 0.0f)) {
      set_anode_wavelength(w);
      if (anode) note_wavelength_line_read_whole();
    } else {
      const bool given = wavelength_given();
      INCIDENT_BEAM();
      if (given) cs::wavelength_after_given = cs::current_wavelength;
    }
    flag("WAVE") = true;
  } else {
    b = named;
    // The lock on an anode line is for X-rays: a wavelength that WAVE gave
    // before is taken back as given, as WAVE after this line takes it.
    if (wavelength_given()) {
      cs::current_wavelength = cs::wavelength_after_given = cs::wavelength_as_given;
      cs::anode_known = false;
      for (cs::Anode& a : cs::anode_table) a.selected = false;
    }
    if (wavelength_on_line) {
      // Given with the beam, as WAVE gives it: an X-ray beam declared after
      // it locks the thetas to an anode line and keeps it for the files.
      cs::current_wavelength = cs::wavelength_as_given = cs::wavelength_after_given = v;
      flag("WAVE") = true;
      note_wavelength_line_read_whole();
    }
  }
  flag("BEAM") = true;
  write_screen_and_log("    . beam_type: " + lsu::trim(b.beam_type));
  // A wavelength given with the beam is one the reflections read take as WAVE's.
  if (flag("FILE")) run_if_registered("calcul_theta_if_needed");
}

// The words of an ATOM line before the "#" that begins the information
// text of a structure file's atom, which holds no value.
void atom_values_before_information() {
  const std::size_t hash = cs::cfl_arg_line.find('#');
  if (hash == std::string::npos) return;
  cs::cfl_arg_line = lsu::trim(cs::cfl_arg_line.substr(0, hash));
  count_fields(cs::cfl_arg_line, cs::cfl_nb_arg);
  cs::cfl_nb_arg = std::min(cs::cfl_nb_arg, 24);
  if (cs::cfl_nb_arg == 0) return;
  for (std::string* word : {&cs::cfl_arg_string(cs::cfl_nb_arg), &cs::cfl_typed_arg_string(cs::cfl_nb_arg)})
    *word = word->substr(0, word->find('#'));
}

void atom_keyword() {
  atom_values_before_information();
  if (!minimum(5, "5", "ATOM")) return;
  // Atoms beyond the list are refused.
  if (cs::nb_atoms >= 1000) return refuse_beyond_limit("ATOM", "1000 atoms");
  const int n = ++cs::nb_atoms;
  cs::Atom_Entry& atom = cs::current_atoms(n);
  atom = {};
  std::istringstream in(cs::cfl_arg_line);
  std::string label, type, rest;
  in >> label >> type;
  std::getline(in, rest);
  atom.label = lsu::fit_width(carg(1), 8);
  atom.type = lsu::fit_width(carg(2), 4);
  // A line with a number that cannot be read adds no atom.
  auto refuse = [](int field) {
    --cs::nb_atoms;
    write_read_error_line("ATOM", field_name(field, {"label", "type", "x", "y", "z", "Biso", "Occ", "spin", "charge"}),
                          cs::cfl_typed_arg_string(field));
  };
  for (int i = 3; i <= cs::cfl_nb_arg && i <= 24; ++i) {
    std::string w = carg(i);
    if (w.find('(') == std::string::npos) continue;
    if (!esd_readable(w)) return refuse(i);
    cs::cfl_arg_string(i) = w.substr(0, w.find('('));
  }
  int f = 0;
  count_fields(rest, f);
  const int given = f;
  if (rest.find('/') != std::string::npos) {
    const int errors = cs::input_errors;
    GET_ATOM_COORD(rest);
    if (cs::input_errors != errors) return void(--cs::nb_atoms);
    f = 5;
  } else {
    for (int i = 0; i < 3; ++i)
      if (!read_real(carg(3 + i), atom.x[std::size_t(i)])) return refuse(3 + i);
    if (f > 3 && !read_real(carg(6), atom.biso)) return refuse(6);
    if (f > 4 && !read_real(carg(7), atom.occ)) return refuse(7);
    if (f > 4 && cfl_occupancy_is_site_factor) take_site_occupation_factor(atom, n);
  }
  // The spin and the charge that the structure files give after the
  // occupancy are not taken here, but they are numbers: a word there begins
  // no note.
  float unused = 0.0f;
  for (const int field : {8, 9})
    if (given > field - 3 && !read_real(carg(field), unused)) return refuse(field);
  // A B or an occupancy of -10 or less is none of an atom; a large one is
  // taken (the structure files widen their columns for it) and said below.
  for (const int field : {6, 7}) {
    const float v = field == 6 ? atom.biso : atom.occ;
    if (f > field - 3 && !(v > -10.0f)) {
      --cs::nb_atoms;
      return write_read_error_line("ATOM", field_name(field, {"label", "type", "x", "y", "z", "Biso", "Occ"}),
                                   cs::cfl_typed_arg_string(field), "is -10 or less, no value of an atom");
    }
  }
  for (int i = 0; i < 3; ++i)
    if (std::abs(atom.x[std::size_t(i)]) > latx_math_general::max_fractional_coordinate) {
      --cs::nb_atoms;
      return write_read_error_line(
          "ATOM", field_name(3 + i, {"label", "type", "x", "y", "z"}), cs::cfl_typed_arg_string(3 + i),
          "is no fractional coordinate of atom " + lsu::trim(atom.label) + " in a cell: its size is above " +
              std::to_string(int(latx_math_general::max_fractional_coordinate)));
    }
  atom.label = held_label(carg(1), n);
  atom.given_label = carg(1);
  std::string echo = "  > ATOM: " + lsu::fit_width(carg(1), 6) + "  " + atom.type;
  const float values[5] = {atom.x[0], atom.x[1], atom.x[2], atom.biso, atom.occ};
  for (int i = 0; i < std::min(f, 5); ++i) echo += echo_field(values[i]);
  write_screen_and_log(" ");
  write_screen_and_log(echo);
  if (f > 3 && atom.biso >= large_biso) write_screen_and_log("  " + latx_structure_files::Large_Biso_Note(atom.label, atom.biso));
}

void hkl_keyword(bool structure_factor) {
  const char* name = structure_factor ? "SFAC_HKL" : "HKL";
  if (!minimum(3, "3", name)) return;
  int& count = structure_factor ? cs::nb_sf_hkl : cs::nb_hkl;
  if (!cs::keyboard_input && count >= 500) return refuse_beyond_limit(name, "500 reflections");
  // A reflection is taken whole or not at all: a refused line adds none.
  calc_state::vec3<float> h{};
  for (int i = 0; i < 3; ++i) {
    const std::string field = std::to_string(i + 1) + " (" + "hkl"[i] + ")";
    if (!read_real(carg(i + 1), h[std::size_t(i)])) return write_read_error_line(name, field, cs::cfl_typed_arg_string(i + 1));
    // The listings give an index in six columns with two decimals (F6.2).
    if (rf::format_line("(F6.2)", h[std::size_t(i)]).find('*') != std::string::npos)
      return write_read_error_line(name, field, cs::cfl_typed_arg_string(i + 1),
                                   "is no index of a reflection that the listings hold: a number from -99.99 to 999.99");
  }
  count = cs::keyboard_input ? 1 : count + 1;
  (structure_factor ? cs::sf_hkl_list : cs::hkl_list)(count) = h;
  if (cs::cfl_nb_arg > 3) {
    // One reflection a line: what follows its indices is not taken.
    write_screen_and_log("");
    std::string rest;
    for (int i = 4; i <= cs::cfl_nb_arg; ++i) rest += (i > 4 ? " " : "") + carg(i);
    write_screen_and_log("  Warning: one reflection is read from each " + std::string(name) + " line: \"" + rest +
                         "\" is not taken ...");
    write_screen_and_log("");
    calc_shell::count_refused_request();
  }
  write_screen_and_log(rf::format_line("(A,3F6.2)", structure_factor ? "  > Structure factor calculation for : " : "  > HKL: ",
                                       h[0], h[1], h[2]));
  // Run line by line, the line asks for its calculation now; a keyword file
  // read whole runs it once the file has given its cell, or says then that
  // it has none.
  if (!flag("CELL") && !cs::keyword_file_read_whole)
    refuse_request(structure_factor ? "   CELL parameters have to be known for structure factor calculation ..."
                                    : "   CELL parameters have to be known for d_hkl calculation ...");
  if (structure_factor) flag("SF_HKL") = true;
}

void sfac_keyword() {
  if (!minimum(1, "0", "SFAC")) return;
  // The elements and their UNIT numbers are taken together or not at all,
  // every element of the line.
  const std::vector<std::string> elements = words_of(cs::cfl_arg_line);
  const int n = int(elements.size());
  if (n > 1000) return refuse_beyond_limit("SFAC", "1000 elements");
  write_screen_and_log("");
  write_screen_and_log("  > " + lsu::trim(cs::input_line));
  std::string unit_line;
  if (cs::keyboard_input) {
    write_screen_and_log("");
    write_screen_and_log("  > Enter UNIT values:  ");
    if (!read_answer_line(unit_line)) stop_program(1);
    unit_line = "UNIT " + unit_line;
  } else if (cs::cfl_reading_unit == 0 || ru::read_line(cs::cfl_reading_unit, unit_line) != 0 ||
             lsu::u_case(lsu::adjustl(unit_line)).compare(0, 4, "UNIT") != 0) {
    write_screen_and_log("  ! UNIT string is missing ! ");
    stop_program(1);
  } else {
    ++cs::reading_line;  // the UNIT line is a line of the file
  }
  std::istringstream in(lsu::adjustl(unit_line).substr(4));
  std::vector<float> content(std::size_t(n), 0.0f);
  for (int i = 1; i <= n; ++i) {
    std::string w;
    if (!(in >> w))
      return write_read_error_line("SFAC", "UNIT " + std::to_string(i), "",
                                   "missing, where the UNIT line gives a count of atoms in the cell for each of the " +
                                       std::to_string(n) + " elements of the SFAC line");
    if (!read_count_of_atoms("SFAC", "UNIT " + std::to_string(i), w, content[std::size_t(i - 1)], "in the cell")) return;
  }
  cs::Formula_Record& f = cs::current_formula;
  f.formula_n_elements = n;
  for (int i = 1; i <= n; ++i) {
    f.formula_element(i) = elements[std::size_t(i - 1)].substr(0, 6);
    f.cell_content(i) = content[std::size_t(i - 1)];
  }
  if (!cs::keyboard_input) write_screen_and_log("  > " + lsu::trim(unit_line));
  write_screen_and_log("");
  flag("SFAC") = true;
  flag("CHEM") = flag("CONT") = false;
  build_formula_string();
}

// Whether some power of an integer rotation up to the sixth is the identity:
// the rotation of a space-group operator has the order 1, 2, 3, 4 or 6, where
// a shear such as x+y, y, z has none. The powers are taken in reals, which
// hold those of any small rotation exactly and cannot overflow.
bool finite_order(const cs::mat3<int>& rot) {
  using Rows = std::array<std::array<double, 3>, 3>;
  const auto at = [&rot](std::size_t r, std::size_t c) { return double(rot(int(r) + 1, int(c) + 1)); };
  Rows power{};
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 3; ++c) power[r][c] = at(r, c);
  for (int n = 1; n <= 6; ++n) {
    bool identity = true;
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c) identity = identity && power[r][c] == (r == c ? 1.0 : 0.0);
    if (identity) return true;
    Rows next{};
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t k = 0; k < 3; ++k) next[r][c] += power[r][k] * at(k, c);
    power = next;
  }
  return false;
}

const char* const no_finite_order =
    "is no operator of a space group: no power of its rotation part up to the sixth is the identity, where the "
    "rotation of an operator has the order 1, 2, 3, 4 or 6";

// The operator of the list that maps every point as rot, transl does (the
// translations to 0.00001, the rounding of a fraction in a real), 0 when the
// list holds none.
int operator_in_list(const cs::mat3<int>& rot, const cs::vec3<float>& transl) {
  for (int k = 1; k <= cs::nb_symm_op; ++k) {
    const cs::Symm_Op_Entry& op = cs::symm_op_list(k);
    bool same = op.rot == rot;
    for (std::size_t i = 0; i < 3 && same; ++i) same = std::fabs(op.transl[i] - transl[i]) <= 1.0e-5f;
    if (same) return k;
  }
  return 0;
}

// An operator is taken whole or not at all: a line that is no operator of a
// space group (an integer rotation of determinant +1 or -1 and of finite
// order, and a translation) is refused and adds none. The list is one in
// every mode, the operators of a space group given and those of the SYMM
// lines: one it holds already is not added twice, and the 200 operators of
// its limit count what it holds.
bool symm_keyword() {
  if (!minimum(1, "0", "SYMM")) return false;
  std::string text = lsu::adjustl(lsu::l_case(cs::cfl_arg_line));
  const std::string given = lsu::trim(text);
  auto refuse = [&](const std::string& field, const std::string& value, const std::string& why) {
    write_read_error_line("SYMM", field, value, why);
    return false;
  };
  cs::Symm_Op_Entry op;
  const bool as_matrix = text.find('x') == std::string::npos;
  if (as_matrix) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() != 12)
      return refuse("", given, "gives " + std::to_string(words.size()) +
                                   " numbers, where an operator written in numbers gives 12 (three rows of a rotation and a translation)");
    float v[3][4] = {};
    for (std::size_t k = 0; k < 12; ++k) {
      float& x = v[k / 4][k % 4];
      const std::string field = std::to_string(k + 1), typed = cs::cfl_typed_arg_string(int(k) + 1);
      if (!read_real(words[k], x)) return refuse(field, typed, "");
      if (k % 4 != 3 && x != std::trunc(x))
        return refuse(field, typed, "is no whole number, where the rotation of an operator is integral");
    }
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) op.rot(r, c) = static_cast<int>(v[r - 1][c - 1]);
    const cs::mat3<int>& rot = op.rot;
    const int det = rot(1, 1) * (rot(2, 2) * rot(3, 3) - rot(2, 3) * rot(3, 2)) -
                    rot(1, 2) * (rot(2, 1) * rot(3, 3) - rot(2, 3) * rot(3, 1)) +
                    rot(1, 3) * (rot(2, 1) * rot(3, 2) - rot(2, 2) * rot(3, 1));
    if (det != 1 && det != -1)
      return refuse("", given, "is no operator of a space group: its rotation part has the determinant " +
                                   std::to_string(det) + ", where it is +1 or -1");
    if (!finite_order(rot)) return refuse("", given, no_finite_order);
    for (int r = 1; r <= 3; ++r) op.transl[std::size_t(r - 1)] = v[r - 1][3];
  } else {
    // The text form: three components separated by commas, blanks left out.
    std::vector<std::string> parts(1);
    for (char c : text)
      if (c == ',') parts.emplace_back();
      else if (c != ' ') parts.back() += c;
    if (parts.size() != 3 || std::any_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); }))
      return refuse("", given, "is no operator of three components x, y, z separated by commas");
    for (std::size_t i = 0; i < 3; ++i) {
      if (parts[i].size() > 12)
        return refuse("", given, "holds a component, \"" + parts[i] + "\", longer than the 12 characters of one held");
      op.text[i] = lsu::fit_width(parts[i], 12);
    }
    std::string why;
    if (cs::Symm_Op_Text_Reader) {
      if (!cs::Symm_Op_Text_Reader(op.text, op.rot, op.transl, why)) return refuse("", given, why);
      if (!finite_order(op.rot)) return refuse("", given, no_finite_order);
    }
  }
  // Without the reader of texts an operator has no matrix to be compared by.
  const int held = as_matrix || cs::Symm_Op_Text_Reader ? operator_in_list(op.rot, op.transl) : 0;
  if (held > 0) {
    write_screen_and_log("   >> \"" + given + "\" is operator " + std::to_string(held) +
                         " of the list already: it is not added twice");
  } else if (cs::nb_symm_op >= 200) {
    // The operators of the space group count among the 200.
    const int group = std::min(cs::nb_group_symm_op, cs::nb_symm_op);
    refuse_beyond_limit("SYMM", "200 operators" + (group > 0 ? ", the " + std::to_string(group) +
                                                                    " of the space group among them"
                                                              : std::string()));
    return false;
  } else {
    cs::symm_op_list(++cs::nb_symm_op) = op;
  }
  flag("SYMM") = true;
  cs::symm_op_as_matrix = as_matrix;
  cs::symm_op_as_text = !as_matrix;
  symm_lines_pending = !flag("SPGR");
  return true;
}

}  // namespace

void settle_symm_lines() {
  if (!symm_lines_pending) return;
  symm_lines_pending = false;
  run_if_registered("take_group_of_symm_lines");
}

void settle_site_factor_atoms() {
  if (site_factors_settled) return;
  site_factors_settled = true;
  std::erase_if(site_factor_atoms, [](const Site_Factor_Atom& a) { return a.atom > cs::nb_atoms; });
  if (site_factor_atoms.empty()) return;
  // The fullest site is full, the atoms at one position summed, as every
  // reader of such a file takes it (the sites full within the precision of
  // their factors full too): the chemical occupancies are the factors over
  // m/M on that scale, the factor other than 1 said with its site.
  const int general = site_factor_atoms.front().general;
  std::vector<latx_atoms::Site_Occupancy> sites;
  std::vector<std::string> labels;
  for (const Site_Factor_Atom& a : site_factor_atoms) {
    if (a.general != general) return;
    const cs::Atom_Entry& e = cs::current_atoms(a.atom);
    sites.push_back({e.x, e.atom_occ_file, a.mult});
    labels.push_back(lsu::trim(e.label));
  }
  const latx_atoms::Occupancy_Factor factor = latx_atoms::Fullest_Site_Factor(sites, general);
  if (factor.site.empty() || !std::isfinite(factor.Q) || !(factor.Q > 0.0f)) return;
  if (!cfl_occupancy_fullest_site_full && std::fabs(factor.Q - 1.0f) > refinement_noise) return;
  for (std::size_t k = 0; k < site_factor_atoms.size(); ++k)
    cs::current_atoms(site_factor_atoms[k].atom).occ = factor.chemical[k];
  const std::string note = latx_structure_files::Occupancy_Factor_Note(factor, labels);
  if (!note.empty() && note != site_factor_note) write_screen_and_log("  > " + note.substr(4));
  site_factor_note = note;
}

void forget_site_factor_atoms() {
  cfl_occupancy_is_site_factor = cfl_occupancy_fullest_site_full = false;
  site_factor_atoms.clear();
  site_factors_settled = true;
  site_factor_note.clear();
}

void READ_CFL_INPUT_FILE(int unit) {
  if (cs::debug_state.level_2) write_debug_trace(2, "READ_CFL_INPUT_FILE");
  cs::cfl_reading_unit = unit;
  forget_site_factor_atoms();
  cs::reading_file = ru::inquire_unit(unit).name;
  cs::reading_line = 0;
  begin_keyword_file_read_whole();
  cs::wavelength_line_read_whole.clear();
  cs::keyword_file_in_fixed_order = true;
  std::string line;
  end_suite_block(false);
  while (ru::read_line(unit, line) == 0) {
    ++cs::reading_line;
    std::replace(line.begin(), line.end(), '\t', ' ');
    take_cfl_occupancy_mark(line);
    // A block of another program's file is passed over whole, silently as
    // every line of no keyword of this program is in a file read whole.
    if (passed_over_in_suite_block(line, false)) continue;
    line = lsu::adjustl(lsu::fit_width(line, 256));
    if (lsu::is_blank(line) || line[0] == '!' || line[0] == '#') continue;
    // The structure keywords take the line before its first "!"; the command
    // keywords the whole line, whose parser passes over a note itself.
    const std::string whole = lsu::trim(line);
    cs::typed_line = lsu::trim(whole.substr(0, whole.find('!')));
    cs::input_line = lsu::u_case(cs::typed_line);
    cs::unknown_keyword = cs::unknown_CFL_keyword = cs::suite_line_passed_over = false;
    cs::current_keyword = lsu::fit_width(cs::input_line.substr(0, cs::input_line.find_first_of(" ,")), 32);
    IDENTIFICATION_CFL_KEYWORDS(cs::input_line);
    cs::typed_line = whole;
    identification_keywords(lsu::u_case(whole));
    // A line that neither parser knows is said, as it is run line by line.
    report_unknown_keyword();
  }
  end_suite_block(false);
  settle_symm_lines();
  settle_site_factor_atoms();
  forget_site_factor_atoms();
  cs::reading_line = 0;
  cs::keyword_file_read_whole = cs::keyword_file_in_fixed_order = false;
  cs::cfl_reading_unit = 0;
  ru::close(unit);
}

int cell_file_kind(std::string_view name) {
  if (name_dot(name) == std::string_view::npos) return -1;
  const std::string ext = "." + lsu::trim(lsu::u_case(file_kind(name)));
  static const std::pair<const char*, cs::Cell_File_Kind> kinds[] = {
      {".P4P", cs::cell_P4P}, {".M50", cs::cell_M50}, {".CIF", cs::cell_CIF}, {".CIF_OD", cs::cell_CIF},
      {".INS", cs::cell_INS}, {".RES", cs::cell_INS}, {".X", cs::cell_X},     {".RMAT", cs::cell_RMAT},
      {".RED", cs::cell_RED}};
  for (const auto& [e, kind] : kinds)
    if (ext == e) return kind;
  return -1;
}

// The structure keywords, each group the names of one keyword, in the order
// the parser tests them.
const std::vector<std::vector<std::string>>& structure_keyword_groups() {
  static const std::vector<std::vector<std::string>> groups = {
      {"ACTA", "CIF", "CREATE_CIF"}, {"CREATE_ACE"}, {"CREATE_CEL"}, {"CREATE_CFL"}, {"CREATE_TDW"}, {"CREATE_INS"},
      {"TITL", "TITLE"}, {"CELL", "CELL_PARAMETERS"}, {"SIZE", "CRYSTAL_SIZE"},
      {"WAVE", "WAVELENGTH", "WL", "LAMBDA"}, {"BEAM", "JOBTYPE", "JOBTYP"}, {"SPGR", "SG", "SPACE_GROUP"},
      {"Z", "ZUNIT", "Z_UNIT"}, {"SFAC"}, {"UNIT"}, {"CONT"}, {"CHEM", "CHEM_FORM", "CHEMICAL_FORMULA"},
      {"MU", "CALC_MU", "MU_CALC", "ABSORPTION", "ABSORPTION_CALC", "CALC_ABSORPTION"}, {"ATOM", "ATM"}, {"HKL"},
      {"SF_HKL", "SFAC_HKL"},
      {"QVEC", "Q_VEC", "Q_VECTOR", "KVEC", "K_VEC", "K_VECTOR", "MOD_VEC", "MODULATION_VECTOR"}, {"SUPERCELL"},
      {"SYMM", "SYM", "SYMMETRY_OPERATOR"}, {"GENR", "GEN"}};
  return groups;
}

void IDENTIFICATION_CFL_KEYWORDS(std::string_view line_view) {
  const std::string line(line_view);  // the caller may pass the parser's own input_line
  if (cs::debug_state.level_2) write_debug_trace(2, "IDENTIFICATION_CFL_KEYWORDS");
  const std::string text = lsu::adjustl(line);
  const std::size_t end = text.find_first_of(" ,/");
  std::string word = text.substr(0, end);
  const std::size_t n = word.size();
  if (!word.empty() && word.back() == '=') word.pop_back();
  cs::cfl_keyword = word;
  std::string rest = n < text.size() ? lsu::adjustl(text.substr(n)) : std::string();
  if (!rest.empty() && rest[0] == '=') rest = lsu::adjustl(rest.substr(1));
  cs::cfl_arg_line = lsu::trim(rest);
  count_fields(cs::cfl_arg_line, cs::cfl_nb_arg);
  // Words beyond the 24 held are not kept.
  const std::string typed = lsu::adjustl(typed_case(line));
  std::string typed_rest = n < typed.size() ? lsu::adjustl(typed.substr(n)) : std::string();
  if (!typed_rest.empty() && typed_rest[0] == '=') typed_rest = lsu::adjustl(typed_rest.substr(1));
  cs::cfl_typed_arg_line = lsu::trim(typed_rest);
  std::istringstream in(cs::cfl_arg_line), typed_in(typed_rest);
  std::string w;
  for (int i = 1; i <= 24; ++i) cs::cfl_typed_arg_string(i).clear();
  for (int i = 1; i <= std::min(cs::cfl_nb_arg, 24) && in >> w; ++i) cs::cfl_arg_string(i) = lsu::u_case(w);
  for (int i = 1; i <= std::min(cs::cfl_nb_arg, 24) && typed_in >> w; ++i) cs::cfl_typed_arg_string(i) = w;
  cs::cfl_nb_arg = std::min(cs::cfl_nb_arg, 24);
  if (cs::keyboard_input && ru::unit_opened(cs::typed_cfl_unit)) ru::write_line(cs::typed_cfl_unit, lsu::trim(typed));
  cs::input_line = std::string(line);

  const std::string k = word;
  // Whether the keyword is one of those named by the first names of their groups.
  auto is = [&](std::initializer_list<const char*> keywords) {
    for (const std::vector<std::string>& g : structure_keyword_groups())
      if (std::find(g.begin(), g.end(), k) != g.end())
        return std::any_of(keywords.begin(), keywords.end(), [&](const char* first) { return g.front() == first; });
    return false;
  };
  // The SYMM lines end at another keyword; an SPGR line gives the group itself.
  if (!is({"SYMM", "GENR", "SPGR"})) settle_symm_lines();
  if (is({"ACTA"})) {
    flag("CREATE_CIF") = true;
  } else if (is({"CREATE_ACE", "CREATE_CEL", "CREATE_CFL", "CREATE_TDW", "CREATE_INS"})) {
    flag_named(k) = true;
  } else if (is({"TITL"})) {
    cs::current_title = cs::cfl_arg_line.substr(0, std::min<std::size_t>(80, cs::cfl_arg_line.size()));
    write_screen_and_log(" ");
    write_screen_and_log("  . TITL: " + lsu::trim(cs::current_title));
  } else if (is({"CELL"})) {
    cell_keyword();
  } else if (is({"SIZE"})) {
    if (!minimum(3, "3", "SIZE")) return;
    cs::vec3<float> size{};
    for (int i = 0; i < 3; ++i) {
      if (!read_real(carg(i + 1), size[std::size_t(i)]))
        return write_read_error_line("SIZE", std::to_string(i + 1), cs::cfl_typed_arg_string(i + 1));
      if (!(size[std::size_t(i)] > 0.0f))
        return write_read_error_line("SIZE", std::to_string(i + 1), cs::cfl_typed_arg_string(i + 1), not_a_dimension);
    }
    cs::current_crystal_size = size;
    flag("SIZE") = true;
  } else if (is({"WAVE"})) {
    wave_keyword();
  } else if (is({"BEAM"})) {
    beam_keyword(k != "BEAM");
  } else if (is({"SPGR"})) {
    if (!minimum(1, "0", "SPGR")) return;
    constexpr std::size_t symbol_width = 20;
    const std::string symbol = cs::cfl_arg_line.substr(0, std::min(symbol_width, cs::cfl_arg_line.size()));
    write_screen_and_log("");
    write_screen_and_log("  > SPACE GROUP : " + lsu::trim(symbol));
    // A longer symbol keeps the characters that the symbol holds, as said.
    if (cs::cfl_arg_line.size() > symbol_width)
      write_screen_and_log("  > The space-group symbol '" + cs::cfl_arg_line + "' has " +
                           std::to_string(cs::cfl_arg_line.size()) + " characters, more than the " +
                           std::to_string(symbol_width) + " that a symbol holds: it is read as '" +
                           lsu::trim(symbol) + "'");
    // A symbol of no group is refused as it is read and changes nothing: the
    // group held, its operators and what the results file says of it stay,
    // and in a keyword file read whole the group of the line before is the
    // group of the run.
    latx_crystallographic_symmetry::Space_Group_Type group;
    set_group_of_symbol(lsu::trim(symbol), group);
    if (group.SG_Num == 0 && group.Multiplicity == 0) return refuse_request(" >>> Erroneous space group !!!");
    cs::current_space_group_symbol = symbol;
    flag("SPGR") = true;
    // A group typed anew is listed plainly, whatever was asked of the one
    // before; in a keyword file read whole the listing asked for is the
    // one group's, on whichever line.
    if (!cs::keyword_file_read_whole) flag("SG_INFO") = flag("SG_ALL") = flag("SG_EXTI") = false;
    // The group's operators are the list from this line on, in a keyword
    // file read whole too: the SYMM lines after it add to them.
    run_if_registered("install_group_of_symbol");
  } else if (is({"Z"})) {
    if (!minimum(1, "0", "ZUNIT")) return;
    float z = 0.0f;
    if (!read_real(carg(1), z)) return write_read_error_line("Zunit", "1", cs::cfl_typed_arg_string(1));
    // A number of formula units is above 0, and below 100000 as the counts of
    // a formula are (the columns of the listings, a whole number in an int).
    if (!(z > 0.0f && z < 100000.0f))
      return write_read_error_line("Zunit", "1", cs::cfl_typed_arg_string(1),
                                   "is no number of formula units: a number above 0 and below 100000");
    cs::current_z_unit = z;
    write_screen_and_log("");
    write_screen_and_log(rf::format_line_apart("(A,F5.1)", "  > Z (num. of molecular unit): ", cs::current_z_unit));
    write_screen_and_log("");
    flag("ZUNIT") = true;
    cs::z_unit_assumed = false;
    cs::z_unit_of_structure_held = !cs::keyword_file_read_whole;
    if (flag("CHEM")) {
      for (int i = 1; i <= cs::current_formula.formula_n_elements; ++i)
        cs::current_formula.cell_content(i) = cs::current_z_unit * cs::current_formula.formula_count(i);
      // The content text follows the cell content it is written from.
      build_formula_string();
    }
    cs::z_unit_integer = static_cast<int>(cs::current_z_unit);
  } else if (is({"SFAC"})) {
    sfac_keyword();
  } else if (is({"UNIT"})) {
    // The UNIT line of an SFAC line is read with it: one here has none before it.
    write_read_error_line("UNIT", "", "",
                          "UNIT gives the numbers of atoms of the species of the SFAC line just before it, and no SFAC "
                          "line comes before this one: the line is not read");
  } else if (is({"CONT"})) {
    if (!minimum(1, "0", "CONT")) return;
    // The content is taken whole or not at all: every pair of the line, an
    // element without its count refused.
    const std::vector<std::string> words = words_of(cs::cfl_arg_line), typed = words_of(cs::cfl_typed_arg_line);
    const int n = int(words.size() + 1) / 2;
    if (n > 1000) return refuse_beyond_limit("CONT", "1000 elements");
    std::vector<float> content(std::size_t(n), 0.0f);
    for (int i = 1; i <= n; ++i) {
      const std::size_t k = std::size_t(2 * i - 1);
      if (k >= words.size())
        return write_read_error_line("CONT", std::to_string(2 * i), "",
                                     "the number of atoms of " + words[k - 1] + " in the cell is missing");
      if (!read_count_of_atoms("CONT", std::to_string(2 * i), words[k], content[std::size_t(i - 1)], "in the cell",
                               k < typed.size() ? typed[k] : words[k]))
        return;
    }
    cs::Formula_Record& f = cs::current_formula;
    f.formula_n_elements = n;
    for (int i = 1; i <= n; ++i) {
      f.formula_element(i) = words[std::size_t(2 * i - 2)];
      f.cell_content(i) = content[std::size_t(i - 1)];
    }
    write_screen_and_log("");
    write_screen_and_log("  > " + lsu::trim(cs::input_line));
    flag("CONT") = true;
    flag("CHEM") = flag("SFAC") = false;
    build_formula_string();
  } else if (is({"CHEM"})) {
    if (!minimum(1, "0", "CHEM")) return;
    // The formula as typed: the case of its letters parts the elements.
    std::string formula = cs::cfl_typed_arg_line;
    int words = cs::cfl_nb_arg;
    DECODE_CHEM_STRING(formula, words);
  } else if (is({"MU"})) {
    flag("MU") = true;
  } else if (is({"ATOM"})) {
    atom_keyword();
  } else if (is({"HKL"})) {
    hkl_keyword(false);
  } else if (is({"SF_HKL"})) {
    hkl_keyword(true);
  } else if (is({"QVEC"})) {
    if (!minimum(3, "3", "QVEC")) return;
    // The vector is taken whole or not at all.
    cs::vec3<float> q{};
    if (cs::cfl_arg_line.find('/') != std::string::npos) {
      if (!GET_QVEC_COORD(cs::cfl_arg_line, q)) return;
    } else {
      for (int i = 0; i < 3; ++i)
        if (!read_real(carg(i + 1), q[std::size_t(i)]))
          return write_read_error_line("QVEC", std::to_string(i + 1), cs::cfl_typed_arg_string(i + 1));
    }
    cs::current_qvec = q;
    flag("QVEC") = true;
    write_screen_and_log(rf::format_line("(A,3F6.2)", "  > QVEC: ", cs::current_qvec[0], cs::current_qvec[1], cs::current_qvec[2]));
  } else if (is({"SUPERCELL"})) {
    if (!minimum(3, "3", "SUPERCELL")) return;
    // The multipliers are taken together or not at all: whole numbers from 1
    // to 99, the two columns of the supercell line, and at most 9999 copies of
    // an atom together, the copy numbers that its labels hold.
    cs::vec3<int> multipliers{};
    for (int i = 0; i < 3; ++i) {
      float v = 0.0f;
      const std::string field = field_name(i + 1, {"na", "nb", "nc"});
      if (!read_real(carg(i + 1), v)) return write_read_error_line("SUPERCELL", field, cs::cfl_typed_arg_string(i + 1));
      if (v != std::trunc(v) || v < 1.0f || v > 99.0f)
        return write_read_error_line("SUPERCELL", field, cs::cfl_typed_arg_string(i + 1),
                                     "is no multiplier of a cell axis: a whole number from 1 to 99");
      multipliers[std::size_t(i)] = static_cast<int>(v);
    }
    if (multipliers[0] * multipliers[1] * multipliers[2] > 9999)
      return write_read_error_line("SUPERCELL", "", lsu::trim(cs::cfl_arg_line),
                                   "makes " + std::to_string(multipliers[0] * multipliers[1] * multipliers[2]) +
                                       " copies of each atom, where their labels number at most 9999");
    cs::supercell_multipliers = multipliers;
    flag("SUPERCELL") = true;
    run_if_registered("WRITE_SUPERCELL");
    if (cs::cfl_nb_arg >= 4 && carg(4) == "PCR") cs::supercell_pcr = true;
    if (cs::keyword_file_read_whole)
      not_read_whole(" > SUPERCELL is not run in a keyword file read whole: the atoms of the supercell are not made");
  } else if (is({"SYMM"})) {
    symm_keyword();
  } else if (is({"GENR"})) {
    // The suite writes a group outside the settings table as its operators on
    // GENR lines: they are read as SYMM lines whose group they generate.
    if (symm_keyword()) cs::symm_op_generators = true;
  } else {
    cs::unknown_CFL_keyword = true;
  }
}

}  // namespace calc_shell
