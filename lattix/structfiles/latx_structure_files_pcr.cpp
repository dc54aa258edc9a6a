// Phases of refinement control files as this library reads them (the cell,
// group and atom table of one phase from the lines that the refinement's
// reader takes for them), and the lists of phases and data blocks of CIF and
// control files.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "latx_magnetic_groups.h"
#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "runtime_format.h"

namespace latx_structure_files {

namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;
namespace cm = latx_crystal_metrics;
namespace mag = latx_magnetic_groups;
using detail::blanks;
using detail::columns;
using detail::columns_from;
using detail::Pcr_Atom_Grammar;
using detail::Pcr_Atom_Lines;
using detail::Pcr_Numbers;
using detail::Pcr_Phase_Lines;
using detail::pcr_fields;
using detail::pcr_whole;
using detail::set_error;

namespace {

// ------------------------------------------------------------------ atoms

// Atom types that name a form factor of the atom's own (objects, scattering
// densities, orbitals and multipoles) and no element.
bool form_factor_keyword(std::string_view typ) {
  static constexpr std::array<std::string_view, 15> keys = {"SPHS", "PARA", "ELLI", "CYLI", "SASH",
                                                            "TORE", "SPHE", "ANOM", "MPOL", "DIPO",
                                                            "QUAD", "HXAP", "OCTU", "DISP", "MULT"};
  return std::find(keys.begin(), keys.end(), typ) != keys.end();
}

// The first two characters of a text as an element symbol, a second
// character that is no letter left out ("Fe1": Fe, "O1": O, "V3": V).
std::string element_letters(std::string_view text) {
  std::string symbol = lsu::u_case(columns(text, 1, 2));
  if (symbol[1] < 'A' || symbol[1] > 'Z') symbol[1] = ' ';
  return symbol.substr(0, 1) + lsu::l_case(symbol.substr(1, 1));
}

// The chemical symbol of an atom as the refinement takes its element: from
// its label when its type names a form factor of its own (MULT, SASH); after
// the "M" of a magnetic form factor (MFE3: Fe); else the type's first
// character in upper case and its second in lower case (FE+3: Fe).
std::string chemical_symbol(const Pcr_Atom_Lines& a) {
  if (form_factor_keyword(a.typ)) return element_letters(a.label);
  if (a.magnetic && a.typ.size() > 1 && (a.typ[0] == 'M' || a.typ[0] == 'm')) return element_letters(a.typ.substr(1));
  return lsu::u_case(columns(a.typ, 1, 1)) + lsu::l_case(columns(a.typ, 2, 2));
}

// The atoms of the phase's lines into atoms(1..); false, with the error
// state set, for a coordinate beyond +-1000 or betas that do not read.
bool take_atoms(std::span<const std::string> lines, const Pcr_Phase_Lines& phase, const Space_Group_Type& spg,
                Atom_List_Type& atoms) {
  const int at_x = detail::pcr_first_coordinate(detail::pcr_atom_grammar(phase.jbt));
  int n = 0;
  for (const Pcr_Atom_Lines& line : phase.atoms) {
    Atom_Record_Type& a = atoms.atoms(++n);
    const Pcr_Numbers& v = line.values;
    detail::atom_lines.push_back(line.line);
    a.label = lsu::fit_width(line.label, 20);
    a.chem_symbol = chemical_symbol(line);
    a.x = {v.reals[at_x], v.reals[at_x + 1], v.reals[at_x + 2]};
    if (!std::all_of(a.x.begin(), a.x.end(), detail::coordinate_taken))
      return detail::failure(" => Problems reading atoms on PCR file: line " + runtime_format::free_form(line.line) +
                             " (a coordinate beyond +-1000)");
    a.site_mult = sym::get_multip_pos(a.x, spg);
    a.biso = v.reals[at_x + 3];
    a.occ = v.reals[at_x + 4];
    a.u_kind = "beta";
    a.thermal_kind = line.betas != 0 ? "aniso" : "isotr";
    if (line.betas != 0) {
      Pcr_Numbers b;
      if (!pcr_fields(lines[static_cast<std::size_t>(line.betas - 1)], 6, b))
        return detail::failure(" => Problems reading atoms on PCR file: line " + runtime_format::free_form(line.betas));
      std::copy_n(b.reals.begin(), 6, a.u.begin());
    }
  }
  return true;
}

// True when a label opens a rigid group: its first digit 1-9 is its second
// or third character, and from there on it reads as the number 1 (C1, Fe1;
// not C1a, C12 or O).
bool opens_group(std::string_view label) {
  const std::string t = lsu::trim(label);
  const auto digit = [&](std::size_t k) { return k < t.size() && t[k] >= '1' && t[k] <= '9'; };
  const std::size_t from = digit(1) ? 1 : digit(2) ? 2 : 0;
  return from != 0 && t.substr(from) == "1";
}

// The atoms of a phase of rigid groups give the positions that the
// refinement made of each group's position, orientation and internal
// coordinates when it wrote the file; a group of which two atoms share one
// position has not been placed (its positions are not written), and no
// structure is read of it. False, with the error state set, naming the two
// atoms and their lines.
bool rigid_groups_placed(std::span<const Pcr_Atom_Lines> table, const Atom_List_Type& atoms) {
  std::vector<int> group;  // the atoms of the current group, by number
  for (int k = 1; k <= static_cast<int>(table.size()); ++k) {
    const Pcr_Atom_Lines& b = table[static_cast<std::size_t>(k - 1)];
    if (columns(b.label, 1, 6).find_first_of("123456789") == std::string::npos) continue;
    if (opens_group(b.label)) group.clear();
    for (const int j : group) {
      float d = 0.0f;
      for (int i = 0; i < 3; ++i) d += std::abs(atoms.atoms(j).x[i] - atoms.atoms(k).x[i]);
      if (d >= 1.0e-4f) continue;
      const Pcr_Atom_Lines& a = table[static_cast<std::size_t>(j - 1)];
      const std::string& first = table[static_cast<std::size_t>(group.front() - 1)].label;
      return detail::failure(" => The rigid group of atom " + lsu::trim(first) + " on PCR file is not placed: its atoms " +
                             lsu::trim(a.label) + " and " + lsu::trim(b.label) + " (lines " +
                             runtime_format::free_form(a.line) + " and " + runtime_format::free_form(b.line) +
                             ") share one position");
    }
    group.push_back(k);
  }
  return true;
}

// ------------------------------------------------------------------ cell

// The cell of the phase from its cell line (left as it is when the phase
// contributes to no pattern); false when the line does not give 6 finite
// numbers, the lengths positive.
bool read_pcr_cell(std::span<const std::string> lines, int line, Cell_Type& cell,
                   std::optional<std::string_view> frame_code) {
  if (line == 0) return true;
  Pcr_Numbers v;
  const bool sound = pcr_fields(lines[static_cast<std::size_t>(line - 1)], 6, v) && v.count == 6 &&
                     v.reals[0] > 0.0f && v.reals[1] > 0.0f && v.reals[2] > 0.0f;
  if (!sound) return false;
  cm::set_crystal_cell({v.reals[0], v.reals[1], v.reals[2]}, {v.reals[3], v.reals[4], v.reals[5]}, cell,
                       frame_code.value_or("A"));
  return true;
}

// ------------------------------------------------------------------ group

// True when the lattice translations of the group of the listed operators
// are those of a crystal lattice; false, with the error state set, naming the
// operator that gives another.
bool listed_lattice_sound(std::span<const sym::Listed_Operator> ops, const Space_Group_Type& spg) {
  std::vector<std::string> texts;
  for (const sym::Listed_Operator& op : ops) texts.push_back(op.text);
  const std::string fault = detail::lattice_translation_fault(spg, texts);
  return fault.empty() || detail::failure(" => " + fault);
}

// True when op repeats an earlier one of ops shifted by a centring vector of
// the current lattice (translations compared modulo whole cells).
bool centring_copy(std::span<const sym::Listed_Operator> ops, const sym::Listed_Operator& op) {
  for (const sym::Listed_Operator& earlier : ops) {
    if (!(earlier.rotation == op.rotation)) continue;
    for (int j = 2; j <= sym::Num_Latt_Pts; ++j) {
      float d = 0.0f;
      for (int i = 0; i < 3; ++i) {
        const float t = earlier.translation[i] + sym::Latt_Vectors(i + 1, j) - op.translation[i];
        d += std::abs(t - std::round(t));
      }
      if (d < 1.0e-4f) return true;
    }
  }
  return false;
}

// The symbol of a phase as the refinement takes it from its symbol line: the
// first 20 columns cut before a "<", left-adjusted, each run of blanks one.
std::string phase_symbol(std::string_view line) {
  std::string text = columns(line, 1, 20);
  text = lsu::trim(lsu::adjustl(text.substr(0, std::min(text.find('<'), text.size()))));
  std::string symbol;
  for (const char c : text)
    if (c != ' ' || symbol.empty() || symbol.back() != ' ') symbol += c;
  return symbol;
}

// The group of a symbol: a Hall symbol after the word "HALL" (in any case),
// else a Hermann-Mauguin symbol or a number.
bool build_symbol_group(std::string_view symbol, Space_Group_Type& spg) {
  const std::string text = lsu::trim(lsu::adjustl(symbol));
  if (lsu::u_case(columns(text, 1, 4)) == "HALL")
    return detail::build_group(lsu::trim(lsu::adjustl(columns_from(text, 5))), spg, "HAL");
  return detail::build_group(detail::group_text(text), spg);
}

// One operator line of a phase's symmetry lines as the refinement reads it:
// numeric (Isy 1: the rows of the rotation, each with its translation), a
// Shubnikov line (Isy 2: the operator, its time inversion after a last comma
// or in a word of its own), or a text from column 6 ("SYMM x,y,z"). A first
// line beginning "GEN" makes the operators generators. False when it does not
// read.
bool read_operator_line(std::string_view line, int isy, bool first, sym::Listed_Operator& op, bool& generators) {
  if (isy == 1) {
    Pcr_Numbers v;
    if (!pcr_fields(line, 12, v)) return false;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) op.rotation(i + 1, j + 1) = pcr_whole(v, 4 * i + j);
      op.translation[i] = v.reals[static_cast<std::size_t>(4 * i + 3)];
    }
    sym::get_symsymbi(op.rotation, op.translation, op.text);
    op.text = lsu::trim(op.text);
    return true;
  }
  std::string text = lsu::trim(lsu::adjustl(line));
  if (first && lsu::l_case(text).starts_with("gen")) generators = true;
  if (isy == 2) {
    text = lsu::trim(text.substr(0, std::min(text.find('!'), text.size())));
    if (first && generators) text = lsu::trim(lsu::adjustl(text.substr(3)));
    std::vector<std::string> words;
    for (std::string rest = text, word; !lsu::is_blank(rest);) {
      lsu::cutst(rest, nullptr, &word);
      words.push_back(lsu::trim(word));
    }
    if (words.size() < 2 || words.size() > 4) return false;
    op.text = words[0];
    if (words.size() == 2) op.text = op.text.substr(0, std::min(op.text.rfind(','), op.text.size()));
    sym::read_xsym(op.text, 1, op.rotation, &op.translation);
  } else {
    sym::read_xsym(text, 6, op.rotation, &op.translation);
    op.text = lsu::trim(columns_from(text, 6));
  }
  return !sym::err_symm;
}

// Isy not 0: the group of the operator lines after the symbol line, as the
// refinement reads them: the line "Nsym Cen Laue ..." gives Cen, then each
// operator in the form of Isy. Unless the lines give basis functions (Isy
// -2) or Shubnikov operators (Isy 2), an operator that repeats an earlier one
// shifted by a centring translation of the symbol's lattice letter is left
// out: the letter gives the group its centring. False, with the error state
// set, when a line does not read or the operators form no group.
bool read_listed_group(std::span<const std::string> lines, const Pcr_Phase_Lines& phase, std::string_view symbol,
                       Space_Group_Type& spg) {
  const auto refuse = [](int line) {
    return detail::failure(" => Problems reading the symmetry operators on PCR file: line " +
                           runtime_format::free_form(line));
  };
  Pcr_Numbers head;
  if (!pcr_fields(lines[static_cast<std::size_t>(phase.symmetry_head - 1)], 2, head)) return refuse(phase.symmetry_head);
  sym::latsym(symbol);
  if (sym::err_symm) sym::latsym("P");
  const bool copies_left_out = sym::Num_Latt_Pts >= 2 && phase.isy != -2 && phase.isy != 2;
  std::vector<sym::Listed_Operator> ops;
  bool generators = false;
  for (const int line : phase.operator_lines) {
    sym::Listed_Operator op;
    if (!read_operator_line(lines[static_cast<std::size_t>(line - 1)], phase.isy, line == phase.operator_lines.front(),
                            op, generators))
      return refuse(line);
    if (!(copies_left_out && centring_copy(ops, op))) ops.push_back(op);
  }
  sym::Set_Listed_SpaceGroup(symbol, ops, pcr_whole(head, 1), generators, spg);
  if (!sym::err_symm && spg.Multiplicity > 0) return listed_lattice_sound(ops, spg);
  return detail::failure(" => The symmetry operators on PCR file do not form a space group: " +
                         lsu::trim(lsu::adjustl(sym::err_symm_mess)));
}

// Isy 2 of a magnetic phase (|Jbt| 10): the magnetic group of the lines from
// its symbol line to the atom heading, as the refinement reads them. The
// atoms' positions have the symmetry of all its operators, whatever their
// time inversion (the anti-translations among the centring translations).
// False, with the error state set, when the lines do not give a magnetic
// group.
bool read_pcr_magnetic_group(std::span<const std::string> lines, int from, int last, Space_Group_Type& spg) {
  mag::Magnetic_Space_Group_Type group;
  mag::init_err_magnetic();
  mag::Read_Magnetic_SpG_From_Lines(lines, from, last, group, "PCR");
  if (mag::err_magnetic || group.multiplicity < 1)
    return detail::failure(" => Problems reading the magnetic space group on PCR file: line " +
                           runtime_format::free_form(from) + ":" + lsu::trim(mag::err_magnetic_mess));
  std::vector<sym::Listed_Operator> ops;
  for (int k = 1; k <= group.multiplicity; ++k)
    ops.push_back({group.ops(k).Rot_Mat, group.ops(k).Transl, lsu::trim(group.op_texts(k))});
  sym::Set_Listed_SpaceGroup("", ops, 1, false, spg);
  if (!sym::err_symm && spg.Multiplicity > 0) return listed_lattice_sound(ops, spg);
  return detail::failure(" => The magnetic operators on PCR file do not form a space group: " +
                         lsu::trim(lsu::adjustl(sym::err_symm_mess)));
}

// The group of the phase: of its magnetic-group lines (Isy 2 of a mixed
// phase), of its operator lines (Isy not 0) or of its symbol (a Hall symbol
// after the word "HALL"). False, with the error state set, on a blank symbol
// given alone or a group that cannot be built.
bool read_pcr_group(std::span<const std::string> lines, const Pcr_Phase_Lines& phase, Space_Group_Type& spg) {
  if (phase.isy == 2 && std::abs(phase.jbt) == 10)
    return read_pcr_magnetic_group(lines, phase.symbol, phase.group_last, spg);
  const std::string symbol = phase_symbol(lines[static_cast<std::size_t>(phase.symbol - 1)]);
  if (phase.isy != 0) return read_listed_group(lines, phase, symbol, spg);
  if (symbol.empty()) return detail::failure(" => Problems reading Space group on PCR file ");
  return build_symbol_group(symbol, spg);
}

// The lines with each tab a blank, as the refinement reads them.
std::vector<std::string> blanks_for_tabs(std::span<const std::string> lines) {
  std::vector<std::string> work(lines.begin(), lines.end());
  for (std::string& line : work) std::replace(line.begin(), line.end(), '\t', ' ');
  return work;
}

// Fills ranges and names for phase k when the arrays have room for it.
void store_phase(std::span<std::string> names, latx::barray2<int>& ranges, int k, int first, std::string_view name) {
  if (k <= static_cast<int>(names.size())) lsu::set_text(names[static_cast<std::size_t>(k - 1)], name);
  if (ranges.allocated() && k <= ranges.extent(2)) ranges(ranges.lbound(1), ranges.lbound(2) + k - 1) = first;
}

// Sets the last line of phase k when the arrays have room for it.
void store_last(latx::barray2<int>& ranges, int k, int last) {
  if (ranges.allocated() && k >= 1 && k <= ranges.extent(2) && ranges.extent(1) >= 2)
    ranges(ranges.lbound(1) + 1, ranges.lbound(2) + k - 1) = last;
}

// The file's lines in texts of the width; false (error set) when it has none.
bool file_lines(std::string_view file_name, int width, std::vector<std::string>& lines) {
  int n = 0;
  lsu::number_lines(lsu::trim(file_name), n);
  if (n < 1) {
    set_error("No lines were readen for " + lsu::trim(file_name) + " !!");
    return false;
  }
  lines.assign(static_cast<std::size_t>(n), blanks(width));
  lsu::reading_lines(lsu::trim(file_name), n, lines);
  return true;
}

// Clears the outputs of the phase lists.
void clear_phases(int& n_phases, std::span<std::string> names, latx::barray2<int>& ranges) {
  init_err_strfiles();
  n_phases = 0;
  for (std::string& name : names) lsu::set_text(name, "");
  if (ranges.allocated()) ranges.fill(0);
}

void cif_phases(const std::vector<std::string>& lines, int& n_phases, std::span<std::string> names,
                latx::barray2<int>& ranges) {
  const int n = static_cast<int>(lines.size());
  const std::vector<bool> in_text_field = detail::cif_text_field_lines(lines, n);
  int last_open = 0;
  for (int l = 1; l <= n; ++l) {
    const std::string text = lsu::adjustl(lines[static_cast<std::size_t>(l - 1)]);
    if (in_text_field[static_cast<std::size_t>(l - 1)]) continue;
    if (lsu::is_blank(text) || text.starts_with('#') || lsu::text_index(text, "data_global") > 0) continue;
    if (!text.starts_with("data_")) continue;
    ++n_phases;
    store_phase(names, ranges, n_phases, l, lsu::trim(text.substr(5)));
    if (n_phases >= 2) store_last(ranges, n_phases - 1, l - 1);
    last_open = l;
  }
  if (last_open > 0) store_last(ranges, n_phases, n);
}

void pcr_phases(const std::vector<std::string>& lines, int& n_phases, std::span<std::string> names,
                latx::barray2<int>& ranges) {
  const int n = static_cast<int>(lines.size());
  if (ranges.allocated())
    for (int k = 1; k <= ranges.extent(2); ++k) {
      ranges(ranges.lbound(1), ranges.lbound(2) + k - 1) = 1;
      store_last(ranges, k, n);
    }
  const detail::Pcr_Lines walk = detail::pcr_lines(blanks_for_tabs(lines), n, detail::max_phases);
  for (int k = 1; k <= static_cast<int>(walk.phases.size()); ++k) {
    const int first = walk.phases[static_cast<std::size_t>(k - 1)].name;
    n_phases = k;
    store_phase(names, ranges, k, first, lsu::trim(lsu::adjustl(lines[static_cast<std::size_t>(first - 1)])));
    if (k >= 2) store_last(ranges, k - 1, first - 1);
  }
  if (!walk.fault.empty()) set_error(walk.fault);
}

}  // namespace

void Read_PCR_Phase(std::span<const std::string> lines, int nlines, Cell_Type& cell, Space_Group_Type& spg,
                    Atom_List_Type& atoms, std::optional<std::string_view> frame_code, std::optional<int> phase) {
  spg = Space_Group_Type{};
  atoms = Atom_List_Type{};
  cfl_occupancy_notes.clear();
  cfl_occupancy_refusal.clear();
  detail::atom_lines.clear();
  const int p = phase.value_or(1);
  if (!detail::valid_phase(p)) return;
  const std::vector<std::string> work = blanks_for_tabs(lines.first(static_cast<std::size_t>(
      std::clamp(nlines, 0, static_cast<int>(lines.size())))));
  const detail::Pcr_Lines walk = detail::pcr_lines(work, static_cast<int>(work.size()), p);
  if (!walk.fault.empty()) return set_error(walk.fault);
  if (static_cast<int>(walk.phases.size()) < p)
    return set_error(" => The PCR file has no phase " + runtime_format::free_form(p) + ": its job gives " +
                     runtime_format::free_form(walk.phase_count));
  const Pcr_Phase_Lines& lines_of_phase = walk.phases[static_cast<std::size_t>(p - 1)];
  if (!read_pcr_cell(work, lines_of_phase.cell, cell, frame_code))
    return set_error(" => Problems reading Cell Parameters on PCR file ");
  if (!read_pcr_group(work, lines_of_phase, spg)) return;
  if (lines_of_phase.atoms.empty()) return;
  latx_atoms::Allocate_Atom_List(static_cast<int>(lines_of_phase.atoms.size()), atoms);
  if (!take_atoms(work, lines_of_phase, spg, atoms)) return;
  if (detail::pcr_atom_grammar(lines_of_phase.jbt) == Pcr_Atom_Grammar::rigid &&
      !rigid_groups_placed(lines_of_phase.atoms, atoms))
    return;
  detail::check_occupancies(spg, atoms, Occupancy_Form::site_fraction);
}

void Pcr_Displacements_Summed(const Cell_Type& cell, Atom_List_Type& atoms) {
  const cm::tensor6 of_b = cm::get_betas_from_biso(1.0f, cell);
  for (int i = 1; i <= atoms.natoms; ++i) {
    Atom_Record_Type& a = atoms.atoms(i);
    if (lsu::trim(a.thermal_kind) != "aniso" || lsu::trim(a.u_kind) != "beta") continue;
    for (std::size_t k = 0; k < 6; ++k) a.u[k] += a.biso * of_b[k];
    a.biso = detail::eight_pi2 * cm::u_equiv(cell, cm::convert_betas_u(a.u, cell));
  }
}

void Get_Phases_CIF(std::string_view file_name, int& n_phases, std::span<std::string> names,
                    latx::barray2<int>& ranges) {
  clear_phases(n_phases, names, ranges);
  std::vector<std::string> lines;
  if (file_lines(file_name, 150, lines)) cif_phases(lines, n_phases, names, ranges);
}

void Get_Phases_PCR(std::string_view file_name, int& n_phases, std::span<std::string> names,
                    latx::barray2<int>& ranges) {
  clear_phases(n_phases, names, ranges);
  std::vector<std::string> lines;
  if (file_lines(file_name, 132, lines)) pcr_phases(lines, n_phases, names, ranges);
}

void Get_Phases_File(std::string_view file_name, int& n_phases, std::span<std::string> names,
                     latx::barray2<int>& ranges) {
  clear_phases(n_phases, names, ranges);
  const int dot = lsu::text_index(lsu::trim(file_name), ".", true);
  if (dot == 0) return set_error("No extension was found in the name of the file!");
  const std::string ext = lsu::u_case(columns(lsu::trim(file_name), dot + 1, dot + 3));
  if (ext == "CIF")
    Get_Phases_CIF(file_name, n_phases, names, ranges);
  else if (ext == "PCR")
    Get_Phases_PCR(file_name, n_phases, names, ranges);
  else
    set_error("Extension for this file not valid!");
}

}  // namespace latx_structure_files
