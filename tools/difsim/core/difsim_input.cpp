// Choice, reading and writing of Difsim's input file, and its template.
#include "difsim_input.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <sstream>
#include <string_view>
#include <tuple>

#include "difsim_settings.h"
#include "gui_kit.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_system.h"
#include "runtime_units.h"
#include "small_calc_shell.h"

namespace difsim_input {

namespace {

namespace lsu = latx_string_utilities;
namespace lsf = latx_structure_files;
using difsim_settings::settings;
using runtime_format::format_line;

const std::string input_filter = "Difsim Calculation File|*.cfl;*.cif|";
const std::string input_title = "Difsim Calculation";

std::string trim(std::string_view text) { return lsu::trim(text); }

// The columns from `first` (counting from 1) to the end of the line, empty beyond it.
std::string_view from_column(std::string_view line, std::size_t first) {
  return line.size() < first ? std::string_view() : line.substr(first - 1);
}

// The values of a keyword line: columns `first` to 80.
std::string_view value_columns(std::string_view line, std::size_t first) {
  return from_column(line, first).substr(0, 81 - first);
}

// How the values of a keyword line read: all of them; not all there (the line
// ends before the last, and the keyword's fall-back applies); or refused, a
// value being there that is no finite number or not of its kind.
enum class Values { read, missing, refused };

// The values of a keyword line read in free format (blanks or commas between
// them), up to a note that begins with "!"; the items take them only when all
// of them read. When refused, `fault` names the field and its text.
template <class... Items>
Values read_values(std::string_view text, std::initializer_list<const char*> names, std::string& fault,
                   Items&... items) {
  text = text.substr(0, text.find('!'));
  runtime_format::list_reader r(text, nullptr);
  std::tuple<Items...> read{items...};
  const char* const* name = names.begin();
  const char* field = "";
  bool going = true;
  const auto take = [&](auto& item) {
    if (!going) return;
    field = *name++;
    going = runtime_format::get_item(r, item);
  };
  std::apply([&](auto&... item) { (take(item), ...); }, read);
  // A slash ends the values, those after it keep theirs, as free format has it.
  if (!going && r.iostat == runtime_iostat::iostat_end) return Values::missing;
  if (!going && r.iostat != runtime_iostat::iostat_ok) {
    fault = "field " + std::string(field) + ": '" + r.value + "' is not " +
            (r.message.starts_with("Bad integer") ? "a whole number" : "a finite number");
    return Values::refused;
  }
  std::tie(items...) = read;
  return Values::read;
}

// The part of a chosen path after its last separator.
std::string chosen_file(const std::string& path) { return small_calc_shell::file_part(path, settings.path_sep); }

std::string default_output() { return trim(settings.base_name) + "_dfsm.dat"; }

// The most atoms the dialog's atom table holds.
constexpr int max_atoms = 100;

// Difsim's atoms are isotropic: an anisotropic atom of a structure file that
// gives it no B (a CIF's Uani atom) takes B = 8 pi^2 Ueq, Ueq as the file
// gives it (U_iso_or_equiv) or, when it gives none, that of its tensor.
void make_isotropic(const latx_crystal_metrics::Cell_Type& cell, latx_atoms::Atom_List_Type& atoms) {
  constexpr float eight_pi2 = 78.95683f;
  for (int i = 1; i <= atoms.natoms; ++i) {
    auto& a = atoms.atoms(i);
    if (lsu::trim(a.thermal_kind) != "aniso" || a.biso > 0.0f) continue;
    float u_eq = a.u_eq;
    if (!(u_eq > 0.0f)) {
      latx_crystal_metrics::tensor6 u = a.u;
      if (lsu::trim(a.u_kind) == "beta") u = latx_crystal_metrics::convert_betas_u(a.u, cell);
      if (lsu::trim(a.u_kind) == "b_ij") u = latx_crystal_metrics::convert_b_u(a.u);
      u_eq = latx_crystal_metrics::u_equiv(cell, u);
    }
    a.biso = eight_pi2 * u_eq;
    a.u_eq = u_eq;
  }
}

// The number of the n-th ATOM line of a CFL file, 0 when it has fewer.
int atom_line(const lsf::File_List_Type& lines, int n) {
  for (int l = 1; l <= lines.nlines; ++l)
    if (const std::string line = lsu::u_case(lsu::adjustl(lines.line(l)));
        line.substr(0, line.find(' ')) == "ATOM" && --n == 0)
      return l;
  return 0;
}

// The words of a line, tabs taken as blanks, up to a note that begins with "!" or "#".
std::vector<std::string> line_words(std::string_view line) {
  std::string text(line.substr(0, line.find_first_of("!#")));
  std::replace(text.begin(), text.end(), '\t', ' ');
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The decimals of the `count` values of a line from its word `first` (from 0), -1 for those it lacks.
template <std::size_t count>
std::array<int, count> value_decimals(std::string_view line, std::size_t first) {
  const std::vector<std::string> words = line_words(line);
  std::array<int, count> decimals;
  for (std::size_t k = 0; k < count; ++k)
    decimals[k] = first + k < words.size() ? decimals_written(words[first + k]) : -1;
  return decimals;
}

// The decimals with which the CFL lines write the cell and the atoms, for the dialog to show
// them with: those of the first CELL line and of each ATOM line.
void note_structure_decimals(const lsf::File_List_Type& lines, int natoms) {
  auto& s = settings;
  s.cell_decimals.fill(-1);
  for (int l = 1; l <= lines.nlines; ++l)
    if (lsu::u_case(lsu::adjustl(lines.line(l))).starts_with("CELL")) {
      s.cell_decimals = value_decimals<6>(lines.line(l), 1);
      break;
    }
  s.atom_decimals.assign(static_cast<std::size_t>(natoms), {-1, -1, -1, -1, -1});
  for (int i = 1; i <= natoms; ++i)
    if (const int l = atom_line(lines, i); l > 0)
      s.atom_decimals[static_cast<std::size_t>(i - 1)] = value_decimals<5>(lines.line(l), 3);
}

// The first value of a keyword line, as written.
std::string first_value(std::string_view values) {
  const std::string text = lsu::adjustl(values);
  return text.substr(0, text.find_first_of(" ,!"));
}

// Applies one keyword line (key upper-cased, of its first seven columns) to
// the state. A value that is there but is no number of its kind is refused,
// as is a wavelength not above 0: what is wrong, naming the keyword and the
// field, empty when the line is taken. Values not all there take the
// keyword's fall-back.
std::string apply_keyword(const std::string& key, const std::string& line) {
  auto& s = settings;
  // The values start one column after a keyword of seven letters, at column 7 after a shorter one.
  const std::string_view values = value_columns(line, key.size() == 7 ? 8 : 7);
  std::string fault;
  const auto refused = [&](Values read) { return read == Values::refused ? key + " " + fault : std::string(); };
  if (key == "TITLE" || key == "TITL") {
    // TITL is the title line of the files that the calculator wrote before it wrote TITLE.
    lsu::assign_text(s.title, lsu::adjustl(from_column(line, key == "TITLE" ? 6 : 5)));
  } else if (key == "JOBTYPE") {
    const std::string job = lsu::adjustl(from_column(line, 8));
    s.radiation = !job.empty() && (job[0] == 'N' || job[0] == 'n') ? 1 : 0;
  } else if (key == "LAMBDA") {
    float lambda = 0.0f;
    const Values read = read_values(values, {"lambda"}, fault, lambda);
    if (read == Values::refused) return refused(read);
    if (read == Values::read && !(lambda > 0.0f))
      return key + " field lambda: " + first_value(values) + " is not a wavelength above 0";
    s.lambda = read == Values::read ? lambda : 1.56f;
  } else if (key == "UVWX") {
    const Values read = read_values(values, {"U", "V", "W", "X"}, fault, s.U, s.V, s.W, s.X);
    if (read == Values::refused) return refused(read);
    if (read == Values::missing) {
      s.U = 0.02f;
      s.V = -0.02f;
      s.W = 0.12f;
      s.X = 0.0015f;
    }
  } else if (key == "PATTERN") {
    const Values read =
        read_values(values, {"2theta min", "step", "2theta max"}, fault, s.tth_min, s.step, s.tth_max);
    if (read == Values::refused) return refused(read);
    if (read == Values::missing) {
      s.tth_min = 1.0f;
      s.step = 0.05f;
      s.tth_max = 140.0f;
    }
  } else if (key == "BACKGD") {
    const Values read = read_values(values, {"level"}, fault, s.background);
    if (read == Values::refused) return refused(read);
    if (read == Values::missing) s.background = 20.0f;
  } else if (key == "SIZE_LG") {
    const Values read =
        read_values(values, {"Lorentzian size", "Gaussian size"}, fault, s.lorentzian_size, s.gaussian_size);
    if (read == Values::refused) return refused(read);
    if (read == Values::missing) s.lorentzian_size = s.gaussian_size = 4900.0f;
  } else if (key == "SUPCEL") {
    int n1 = 0, n2 = 0, n3 = 0;
    std::string save(1, ' ');
    const Values read = read_values(values, {"N1", "N2", "N3", "save"}, fault, n1, n2, n3, save);
    if (read == Values::refused) return refused(read);
    if (read == Values::read) {
      s.N1 = n1;
      s.N2 = n2;
      s.N3 = n3;
      s.supercell_active = true;
      if (save[0] == 'Y') s.save_atom_list = true;
    }
  } else if (key == "RANDOMB") {
    const Values read = read_values(values, {"D"}, fault, s.random_distortion);
    if (read == Values::refused) return refused(read);
    if (read == Values::missing) s.random_distortion = 0.5f;
  } else if (key == "REFLIST") {
    s.save_reflections = true;
  } else if (key == "POWFILE") {
    const std::string name = lsu::adjustl(from_column(line, 8)).substr(0, 80);
    lsu::assign_text(s.output_file, lsu::is_blank(name) ? default_output() : name);
  }
  return {};
}

// Difsim's keywords of the CFL lines, up to the first atom line: what is
// wrong with the first line refused, with its number, empty when all are taken.
std::string scan_keywords(const lsf::File_List_Type& lines) {
  for (int i = 1; i <= lines.nlines; ++i) {
    // A keyword stands first on its line, after any white space (a tab read as a blank).
    const std::string line = lsu::adjustl(lines.line(i));
    // The keyword is the first word of the seven columns, so that the values may follow one blank.
    const std::string first_columns = lsu::u_case(line).substr(0, 7);
    const std::string key = first_columns.substr(0, first_columns.find(' '));
    if (key.starts_with("ATOM")) return {};
    if (std::string fault = apply_keyword(key, line); !fault.empty())
      return "line " + std::to_string(i) + ", " + fault;
  }
  return {};
}

// The full file name and its kind ("CIF" or "CFL"); an empty kind when the extension is not known.
std::pair<std::string, std::string> file_and_kind(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    const std::string extension = lsu::l_case(name.substr(dot + 1, 3));
    if (extension == "cif") return {name, "CIF"};
    if (extension == "cfl") return {name, "CFL"};
    return {name, ""};
  }
  if (runtime_system::file_exists(name + ".cif")) return {name + ".cif", "CIF"};
  if (runtime_system::file_exists(name + ".cfl")) return {name + ".cfl", "CFL"};
  return {name, ""};
}

// Writes the lines to a file of the current directory; false when it could not be written.
bool write_lines(const std::string& file, const std::vector<std::string>& lines) {
  const int unit = small_calc_shell::open_for_writing(file);
  if (unit < 0) return false;
  for (const std::string& line : lines) runtime_units::write_line(unit, line);
  small_calc_shell::close_written(unit, file);
  return true;
}

// Whether the group's Hermann-Mauguin symbol builds it again, operator for
// operator (translations taken modulo whole cell edges).
bool symbol_gives_group(const latx_crystallographic_symmetry::Space_Group_Type& held) {
  namespace lcs = latx_crystallographic_symmetry;
  const std::string symbol = trim(held.HM_Symb);
  if (held.Multiplicity <= 0) return true;
  if (symbol.empty() || lsu::u_case(symbol) == "UNKNOWN") return false;
  const bool error_before = lcs::err_symm;
  const std::string message_before = lcs::err_symm_mess;
  lcs::Space_Group_Type g;
  lcs::Set_SpaceGroup(symbol, g);
  const bool built = !lcs::err_symm && g.Multiplicity == held.Multiplicity;
  lcs::err_symm = error_before;
  lcs::err_symm_mess = message_before;
  if (!built) return false;
  const auto same = [](const lcs::Sym_Oper_Type& a, const lcs::Sym_Oper_Type& b) {
    if (a.Rot_Mat != b.Rot_Mat) return false;
    for (std::size_t k = 0; k < 3; ++k) {
      const float d = a.Transl[k] - b.Transl[k];
      if (std::abs(d - std::round(d)) > 1.0e-3f) return false;
    }
    return true;
  };
  for (int i = 1; i <= held.Multiplicity; ++i) {
    bool found = false;
    for (int j = 1; j <= g.Multiplicity && !found; ++j) found = same(held.SymOp(i), g.SymOp(j));
    if (!found) return false;
  }
  return true;
}

// The values in fields of `width` columns with at least `decimals` decimals, each with the
// decimals it holds, so that the file read again gives them back.
std::string held_fields(std::initializer_list<float> values, int width, int decimals) {
  std::string text;
  for (float value : values) text += difsim_settings::held_text(value, width, decimals);
  return text;
}

// The same of values of the cell or of atoms, as written in the file or the dialog they were
// read from (`written`, -1 where not known).
std::string read_fields(std::initializer_list<float> values, int width, int decimals,
                        std::initializer_list<int> written) {
  std::string text;
  const int* w = written.begin();
  for (float value : values)
    text += runtime_format::format_line(difsim_settings::read_fixed(value, width, decimals, *w++), value);
  return text;
}

// The decimals with which atom i was written in the file or the dialog it was read from.
std::array<int, 5> atom_written(int i) {
  const auto& held = settings.atom_decimals;
  return static_cast<std::size_t>(i) <= held.size() ? held[static_cast<std::size_t>(i - 1)]
                                                     : std::array<int, 5>{-1, -1, -1, -1, -1};
}

// The calculation lines shared by the written input file and the template.
std::vector<std::string> instrument_lines() {
  const auto& s = settings;
  return {"Lambda " + held_fields({s.lambda}, 12, 5),
          "UVWX " + held_fields({s.U, s.V, s.W, s.X}, 15, 5),
          "Pattern " + held_fields({s.tth_min, s.step, s.tth_max}, 12, 2),
          "Backgd " + held_fields({s.background}, 12, 3),
          "Size_LG " + held_fields({s.lorentzian_size, s.gaussian_size}, 10, 2)};
}

}  // namespace

int decimals_written(std::string_view word) {
  word = word.substr(std::min(word.find_first_not_of(' '), word.size()));
  word = word.substr(0, word.find(' '));
  word = word.substr(0, word.find('('));
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
  const std::size_t e = word.find_first_of("EeDd");
  const std::string_view mantissa = word.substr(0, e);
  int exponent = 0;
  if (e != std::string_view::npos &&
      runtime_format::read_list(word.substr(e + 1), exponent) != runtime_iostat::iostat_ok)
    return -1;
  const std::size_t point = mantissa.find('.');
  const bool one_point = point == std::string_view::npos || mantissa.find('.', point + 1) == std::string_view::npos;
  if (mantissa.empty() || !one_point || mantissa.find_first_not_of("0123456789.") != std::string_view::npos) return -1;
  // trailing zeros give the value no decimal
  const std::size_t last = mantissa.find_last_not_of('0');
  const int decimals = point == std::string_view::npos || last <= point ? 0 : static_cast<int>(last - point);
  return std::max(0, decimals - exponent);
}

void Select_Pattern_Input() {
  auto& s = settings;
  std::string directory;
  gui::IOsDirName(directory);
  std::string name = trim(directory) + s.path_sep + "*.cfl";
  gui::WSelectFile(input_filter, gui::SelectPrompt + gui::SelectChangeDir, name, input_title);
  lsu::assign_text(s.input_file, gui::WCommonDialogResult() == 1 ? chosen_file(name) : "");
  lsu::assign_text(s.base_name, small_calc_shell::code_of(trim(s.input_file)));
}

void Read_Pattern_Input() {
  auto& s = settings;
  s.command_state = 0;
  if (lsu::is_blank(s.input_file)) {
    s.command_state = -1;
    return;
  }
  const auto [file, kind] = file_and_kind(trim(s.input_file));
  if (kind.empty()) {
    latx_gui_messages::Error_Message("Extention file unknown!");
    s.command_state = 1;
    return;
  }
  lsu::assign_text(s.input_file, file);
  lsf::init_err_strfiles();
  lsf::File_List_Type lines;
  // Read aside: a file that cannot be taken leaves the structure held as it was.
  latx_crystal_metrics::Cell_Type cell;
  latx_crystallographic_symmetry::Space_Group_Type spg;
  latx_atoms::Atom_List_Type atoms;
  lsf::Read_Structure_File(file, cell, spg, atoms, kind, std::nullopt, nullptr, &lines);
  if (lsf::err_strfiles) {
    latx_gui_messages::Error_Message("Error in " + trim(file) + ": " + trim(lsu::adjustl(lsf::err_strfiles_mess)));
    s.command_state = 1;
    return;
  }
  // a negative occupancy, which no site holds, refused as the other readers of structure files refuse it
  if (!lsf::cfl_occupancy_refusal.empty()) {
    latx_gui_messages::Error_Message("Error in " + trim(file) + ": " + lsf::cfl_occupancy_refusal);
    s.command_state = 1;
    return;
  }
  // a B or an occupancy of -10 or less, which no atom has, refused as every reader of the suite refuses it
  for (int i = 1; i <= atoms.natoms; ++i) {
    const auto& a = atoms.atoms(i);
    for (const auto& [name, v] : {std::pair<const char*, float>{"Biso", a.biso}, {"Occ", a.occ}})
      if (const std::string fault = lsf::Atom_Value_Fault(v); !fault.empty()) {
        const int line = kind == "CFL" ? atom_line(lines, i) : 0;
        latx_gui_messages::Error_Message("Error in " + trim(file) + (line > 0 ? ", line " + std::to_string(line) : "") +
                                         ": ATOM " + trim(a.label) + ": its " + name + ", " +
                                         trim(lsu::adjustl(format_line("(G14.6)", v))) + ", " + fault);
        s.command_state = 1;
        return;
      }
  }
  if (atoms.natoms > max_atoms) {
    latx_gui_messages::Error_Message(trim(file) + " holds " + std::to_string(atoms.natoms) +
                                     " atoms: Difsim takes at most " + std::to_string(max_atoms));
    s.command_state = 1;
    return;
  }
  make_isotropic(cell, atoms);
  // A keyword line refused leaves the state as it was before the file.
  const difsim_settings::Pattern_Settings before = s;
  s.cell = cell;
  s.spg = std::move(spg);
  s.group_notes = lsf::CIF_Group_Notes;
  s.group_notes.insert(s.group_notes.end(), lsf::CIF_Site_Notes.begin(), lsf::CIF_Site_Notes.end());
  for (int i = 1; i <= s.atoms.natoms; ++i)
    if (std::string note = lsf::Large_Biso_Note(s.atoms.atoms(i).label, s.atoms.atoms(i).biso); !note.empty())
      s.group_notes.push_back(std::move(note));
  s.atoms = std::move(atoms);
  s.occupancy_form = kind == "CIF" ? lsf::Occupancy_Form::chemical : lsf::Occupancy_Form::site_fraction;
  s.cell_decimals.fill(-1);
  s.atom_decimals.clear();
  if (kind == "CFL") {
    s.input_lines = lines;
    note_structure_decimals(lines, s.atoms.natoms);
    if (const std::string fault = scan_keywords(lines); !fault.empty()) {
      s = before;
      latx_gui_messages::Error_Message("Error in " + trim(file) + ", " + fault);
      s.command_state = 1;
      return;
    }
  }
  difsim_settings::Set_Max_Sinthl();
}

std::vector<std::string> pattern_input_lines() {
  const auto& s = settings;
  const auto& c = s.cell;
  const auto& d = s.cell_decimals;
  std::vector<std::string> lines = {
      "Title " + trim(s.title),
      "Cell " + read_fields({c.lengths[0], c.lengths[1], c.lengths[2]}, 10, 4, {d[0], d[1], d[2]}) +
          read_fields({c.angles[0], c.angles[1], c.angles[2]}, 10, 2, {d[3], d[4], d[5]}),
  };
  // A group with no symbol of the tables (one read from a list of operators)
  // is written by its operators, one Symm line each, from which the
  // structure-file reader builds it again.
  if (symbol_gives_group(s.spg)) {
    lines.push_back("Spgr " + trim(s.spg.HM_Symb));
  } else {
    for (int k = 1; k <= s.spg.Multiplicity; ++k) lines.push_back("Symm " + trim(s.spg.SymopSymb(k)));
  }
  lines.push_back(s.radiation == 1 ? "Jobtype   Neutrons" : "Jobtype   X-rays");
  for (std::string& line : instrument_lines()) lines.push_back(std::move(line));
  if (s.save_reflections) lines.push_back("Reflist ");
  if (s.supercell_active) {
    lines.push_back(format_line("(a,3i4,a)", "SupCel ", s.N1, s.N2, s.N3, s.save_atom_list ? "    Y" : "    N"));
    lines.push_back("RandomB " + held_fields({s.random_distortion}, 12, 3));
  }
  // The heading of the atom lines that the suite's CFL writers give them: it
  // tells every reader that Occ is the site occupation factor of the
  // structure-file readers (m/M for a full site, the fullest site full), as
  // Difsim reads it back, not the chemical occupancy of a typed job.
  if (s.atoms.natoms > 0) lines.push_back("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ");
  for (int i = 1; i <= s.atoms.natoms; ++i) {
    const auto& a = s.atoms.atoms(i);
    const std::array<int, 5> w = atom_written(i);
    lines.push_back(runtime_format::format_line_apart("(a,a8,a4)", "Atom ", a.label, a.chem_symbol) +
                    read_fields({a.x[0], a.x[1], a.x[2]}, 14, 4, {w[0], w[1], w[2]}) +
                    read_fields({a.biso, a.occ}, 12, 4, {w[3], w[4]}));
  }
  return lines;
}

void Write_Pattern_Input() {
  auto& s = settings;
  if (!lsu::is_blank(s.base_name)) {
    lsu::assign_text(s.input_file, trim(s.base_name) + ".cfl");
  } else {
    std::string name;
    gui::WSelectFile(input_filter, gui::SelectSave + gui::SelectPrompt + gui::SelectChangeDir, name, input_title);
    if (gui::WCommonDialogResult() != 1) return;
    lsu::assign_text(s.input_file, chosen_file(name));
  }
  if (!write_lines(trim(s.input_file), pattern_input_lines())) s.command_state = 1;
}

void Write_Pattern_Template() {
  auto& s = settings;
  std::string name = "SrTiO3_Template.cfl";
  gui::WSelectFile("CFL file|*.cfl;*.cif|", gui::SelectSave + gui::SelectPrompt + gui::SelectChangeDir, name,
                   "Saving Template for Difsim Calculation");
  if (gui::WCommonDialogResult() != 1) return;
  lsu::assign_text(s.input_file, chosen_file(name));
  const std::string file = trim(s.input_file);
  const std::size_t dot = file.find('.');
  lsu::assign_text(s.base_name, dot == std::string::npos ? "" : file.substr(0, dot));
  lsu::assign_text(s.output_file, default_output());
  std::vector<std::string> lines = {"Title  Powder diffraction pattern calculation for SrTiO3",
                                    "Cell     3.900   3.900  3.900   90.0  90.0  90.0", "Spgr  P m -3 m",
                                    "Jobtype   neutrons"};
  for (std::string& line : instrument_lines()) lines.push_back(std::move(line));
  lines.push_back("POWfile " + trim(s.output_file));
  for (const char* atom : {"Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000",
                           "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000",
                           "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000"})
    lines.push_back(atom);
  if (!write_lines(file, lines)) s.command_state = 1;
}

}  // namespace difsim_input
