/*
 * Turns a crystal structure from another format into the editor's control-file model. Each
 * importer first gathers the title, cell, group and atoms in a local Structure or atom list, and
 * returns early while the model is still untouched if a check fails. Only then does it call
 * Start_New_Model, which clears the shared control_model state, and fill phase 1 through
 * put_crystal and an atom loop. The SHELX and CIF paths share the library reader and put_atom,
 * while the free-format path parses its own lines. A successful import ends in finish, which
 * updates the File menu.
 */
#include "structure_importers.h"

#include <array>
#include <vector>

#include "control_file_commands.h"
#include "control_model.h"
#include "editor_main_window.h"
#include "editor_state.h"
#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "model_reset.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "runtime_format.h"

namespace structure_importers {

namespace {

using namespace control_model;
namespace es = editor_state;
namespace lsu = latx_string_utilities;
namespace sf = latx_structure_files;
namespace sym = latx_crystallographic_symmetry;
using latx_gui_messages::Error_Message;

// 8 pi squared, the factor from a mean-square displacement U to the isotropic B: U = 0.01 gives B
// = 0.79.
constexpr float Eight_Pi2 = 78.95683f;

// What a structure file gave.
struct Structure {
  std::string title;
  // The three lengths, then the three angles.
  std::array<float, 6> cell{};
  float lambda = 0.0f;  // SHELX: the wavelength of CELL
  sym::Space_Group_Type group;
  // Stays empty for SHELX and CIF, which is how put_crystal knows to take the symbol from the
  // group instead.
  std::string symbol;   // free format: the symbol as given
  latx_atoms::Atom_List_Type atoms;
};

// The lines of a file; false, with the message shown, when it has none.
bool read_lines(const std::string& name, sf::File_List_Type& lines) {
  sf::init_err_strfiles();
  sf::Read_File_Lines(name, lines);
  if (lines.nlines > 0) return true;
  Error_Message("No lines could be read");
  return false;
}

std::span<const std::string> span_of(const sf::File_List_Type& lines) {
  return {&lines.line(1), static_cast<std::size_t>(lines.nlines)};
}

// Cell, group and atoms by the library's reader of the mode; false, with the
// reader's message shown, when it refused the file.
bool read_crystal(const std::string& name, const char* mode, sf::File_List_Type& lines, Structure& s) {
  latx_crystal_metrics::Cell_Type cell;
  sf::Read_Structure_File(name, cell, s.group, s.atoms, mode, std::nullopt, nullptr, &lines);
  if (sf::err_strfiles) {
    Error_Message("The structure of " + name + " cannot be read:\r" + lsu::trim(sf::err_strfiles_mess));
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    s.cell[static_cast<std::size_t>(i)] = cell.lengths[static_cast<std::size_t>(i)];
    s.cell[static_cast<std::size_t>(i + 3)] = cell.angles[static_cast<std::size_t>(i)];
  }
  return true;
}

// The limit itself is accepted. It has to be asked before the model is reset, since a refusal must
// leave the old atoms in place.
bool room_for(int natoms) {
  if (natoms <= run_dimensions::NATS) return true;
  Error_Message(runtime_format::format_line("(a,i6,a,i4,a)", "The structure has", natoms,
                                            " atoms: the control file holds at most", run_dimensions::NATS, "."));
  return false;
}

}  // namespace

// Drops the model held at once, so the importers call it only after their last check that can
// fail.
void Start_New_Model() {
  control_file_commands::Ensure_Work_Arrays();
  model_reset::Reset_Control_Defaults();
  Head.Single_Layout = true;
  Job_Options.Aut = true;
  lsu::assign_text(run_files::Data_File_Name(1), "");
  Job_Options.Nph = 1;
  run_dimensions::NUM_PATT = 1;
  Job_Options.Pcr = 1;
  Phase_Patterns(1, 1).Cont = 1;
}

namespace {

// Title, cell and group of phase 1.
void put_crystal(const Structure& s, bool phase_name) {
  const std::string title = lsu::trim(s.title);
  if (phase_name) lsu::assign_text(Phases(1).Phase_Name, title);
  lsu::assign_text(Head.Title, "COMM " + title);
  for (int e = 1; e <= 6; ++e) Phase_Patterns(1, 1).Cell_Par(e) = s.cell[static_cast<std::size_t>(e - 1)];
  Phase_Type& ph = Phases(1);
  ph.Space_Group = s.group;
  const std::string hm = lsu::trim(s.group.HM_Symb);
  // A symbol given by the user is kept as written, with Hall_Flag 0. Without one, a blank or
  // "Unknown" Hermann-Mauguin symbol falls back to the Hall symbol, and Hall_Flag 1 marks it as
  // such if it is not blank.
  if (!s.symbol.empty() || hm.empty() || hm == "Unknown") {
    lsu::assign_text(ph.SpG_Symbol, s.symbol.empty() ? lsu::trim(s.group.Hall_Symb) : s.symbol);
    ph.Hall_Flag = s.symbol.empty() && !lsu::is_blank(s.group.Hall_Symb) ? 1 : 0;
  } else {
    lsu::assign_text(ph.SpG_Symbol, hm);
  }
}

// Atom k of phase 1 from a record completed by the library's readers.
void put_atom(int k, const latx_atoms::Atom_Record_Type& r, const std::string& type, float biso) {
  Atom_Type& a = Atoms(k);
  lsu::assign_text(a.Atom, lsu::trim(r.label).substr(0, 6));
  lsu::assign_text(a.Typ, type);
  for (int c = 1; c <= 3; ++c) a.Atom_Par(c) = r.x[static_cast<std::size_t>(c - 1)];
  a.Atom_Par(4) = biso;
  a.Atom_Par(5) = r.occ;
  // N_t 2 marks an anisotropic atom, whose six components go to Atom_Par 13 to 18; other atoms get
  // N_t 0 and leave those places alone.
  a.N_t = r.thermal_kind == "aniso" ? 2 : 0;
  if (a.N_t == 2)
    for (int j = 0; j < 6; ++j) a.Atom_Par(13 + j) = r.u[static_cast<std::size_t>(j)];
}

void finish() { editor_main_window::Set_File_Menu_State(true); }

}  // namespace

void Import_Shelx_File() {
  const std::string code = es::Code();
  if (code.empty()) return;
  std::string name;
  if (es::File_Exists(code + ".ins"))
    name = code + ".ins";
  else if (es::File_Exists(code + ".res"))
    name = code + ".res";
  if (name.empty()) {
    Error_Message("The required input file wasn't found");
    // Only a missing file clears the file code; the failures further down keep it.
    es::Set_File_Code("");
    return;
  }
  sf::File_List_Type lines;
  Structure s;
  // The order matters: the atom count tested last is known only once read_crystal has filled the
  // structure.
  if (!read_lines(name, lines) || !read_crystal(name, "shx", lines, s) || !room_for(s.atoms.natoms)) return;
  int first = 1;
  sf::Read_SHELX_Titl(span_of(lines), first, lines.nlines, s.title);
  // The search starts again from the top, so CELL is found wherever it stands relative to TITL.
  first = 1;
  // This call is wanted for the wavelength alone; the cell it reads goes to a copy, and s.cell
  // keeps the values from read_crystal.
  std::array<float, 6> cell = s.cell;
  sf::Read_SHELX_Cell(span_of(lines), first, lines.nlines, cell, nullptr, &s.lambda);
  Start_New_Model();
  put_crystal(s, true);
  Pattern_Type& pat = Patterns(1);
  pat.Lambda(1) = s.lambda;
  pat.Lambda(2) = s.lambda;
  pat.Lambda_Ratio(1) = 1.0f;
  pat.Lambda_Ratio(2) = 1.0f;
  Phases(1).Nat = s.atoms.natoms;
  for (int k = 1; k <= s.atoms.natoms; ++k) {
    const latx_atoms::Atom_Record_Type& r = s.atoms.atoms(k);
    // A negative u_eq would give a negative B, so such an atom gets 1.0: 0.05 becomes 3.95, while
    // -1.2 becomes 1.0.
    const float biso = Eight_Pi2 * r.u_eq;
    put_atom(k, r, r.chem_symbol, biso < 0.0f ? 1.0f : biso);
  }
  finish();
}

void Import_Cif_File() {
  const std::string code = es::Code();
  if (code.empty()) return;
  const std::string name = code + ".cif";
  if (!es::File_Exists(name)) {
    Error_Message("The required input file wasn't found");
    es::Set_File_Code("");
    return;
  }
  sf::File_List_Type lines;
  Structure s;
  if (!read_lines(name, lines) || !read_crystal(name, "cif", lines, s) || !room_for(s.atoms.natoms)) return;
  int first = 1;
  sf::Read_CIF_Title(span_of(lines), first, lines.nlines, s.title);
  Start_New_Model();
  put_crystal(s, true);
  Phases(1).Nat = s.atoms.natoms;
  for (int k = 1; k <= s.atoms.natoms; ++k) {
    const latx_atoms::Atom_Record_Type& r = s.atoms.atoms(k);
    // The scattering type without the charge of an ion.
    std::string type = r.scat_symbol;
    // The characters are blanked, not removed, so "Fe3+" becomes "Fe" followed by two blanks.
    for (char& c : type)
      if ((c >= '0' && c <= '9') || c == '+' || c == '-') c = ' ';
    // An anisotropic atom gets an isotropic B of 0, leaving its displacement to the six components
    // put_atom stores.
    put_atom(k, r, type, r.thermal_kind == "aniso" ? 0.0f : r.biso);
  }
  finish();
}

void Import_Ascii_Structure(const std::string& file_name) {
  int n = 0;
  lsu::number_lines(file_name, n);
  if (n <= 0) {
    Error_Message("No lines could be read");
    return;
  }
  std::vector<std::string> lines(static_cast<std::size_t>(n), std::string(80, ' '));
  lsu::reading_lines(file_name, n, lines);
  Structure s;
  int first = 1;
  lsu::read_key_str(lines, first, n, "title", s.title, '!');
  std::array<float, 10> reals{};
  std::array<int, 10> ints{};
  int count = 0;
  first = 1;
  lsu::read_key_value(lines, first, n, "cell", reals, ints, count, '!');
  // Exactly six numbers are required; "cell 5.4 5.4 5.4" gives three and is refused. A missing
  // title, by contrast, is not checked.
  if (count != 6) {
    Error_Message("Cannot read Cell parameters!");
    return;
  }
  for (std::size_t e = 0; e < 6; ++e) s.cell[e] = reals[e];
  first = 1;
  lsu::read_key_str(lines, first, n, "spgr", s.symbol, '!');
  // Cut before the group is derived, so the group and the symbol stored in the phase come from the
  // same text.
  s.symbol = lsu::trim(lsu::adjustl(s.symbol)).substr(0, 20);
  sym::Set_SpaceGroup(s.symbol, s.group);
  if (sym::err_symm) {
    Error_Message(lsu::trim(sym::err_symm_mess) + " (spgr of " + file_name + ")");
    return;
  }
  // The atoms, line after line.
  struct Free_Atom {
    std::string label, species;
    std::array<float, 5> values{};
    int count = 0;
  };
  std::vector<Free_Atom> atoms;
  for (const std::string& line : lines) {
    std::string rest = lsu::adjustl(line);
    std::string keyword;
    // Each cutst call takes the next word off rest. From "atom Fe1 Fe 0 0 0.25 0.5" come the
    // keyword, label and species, leaving four numbers for getnum.
    lsu::cutst(rest, nullptr, &keyword);
    if (lsu::l_case(keyword) != "atom") continue;
    Free_Atom a;
    lsu::cutst(rest, nullptr, &a.label);
    lsu::cutst(rest, nullptr, &a.species);
    std::array<float, 10> v{};
    lsu::getnum(rest, v, ints, a.count);
    // Without three coordinates the line adds no atom, and so does not count towards the limit
    // either.
    if (a.count < 3) continue;
    for (std::size_t j = 0; j < 5; ++j) a.values[j] = v[j];
    atoms.push_back(a);
  }
  if (!room_for(static_cast<int>(atoms.size()))) return;
  Start_New_Model();
  // With false the phase name is left as the reset set it; the title goes to the head only.
  put_crystal(s, false);
  Phases(1).Nat = static_cast<int>(atoms.size());
  for (int k = 1; k <= Phases(1).Nat; ++k) {
    const Free_Atom& f = atoms[static_cast<std::size_t>(k - 1)];
    Atom_Type& a = Atoms(k);
    lsu::assign_text(a.Atom, f.label.substr(0, 6));
    lsu::assign_text(a.Typ, f.species.substr(0, 2));
    for (int c = 1; c <= 3; ++c) a.Atom_Par(c) = f.values[static_cast<std::size_t>(c - 1)];
    // The count, not the value, decides on the default, so a B or occupancy given as 0 is kept.
    // Four numbers 0 0 0.25 0.5 give B 0.5 and occupancy 1.
    a.Atom_Par(4) = f.count >= 4 ? f.values[3] : 1.0f;
    a.Atom_Par(5) = f.count >= 5 ? f.values[4] : 1.0f;
    a.N_t = 0;
  }
  finish();
}

}  // namespace structure_importers
