// Phases of refinement control files as this library reads them (the phase
// count, the "Data for PHASE" sections, cell, group and atom table of one
// phase), and the lists of phases and data blocks of CIF and control files.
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
using detail::set_error;

namespace {

constexpr std::string_view no_phase_message = " No Phase information was found in this PCR file. Please, check it! ";
constexpr std::string_view locating_message = " Locating Phases failed in this PCR. Please, check it!";

// The numbers of a text (at most 30).
struct Numbers {
  std::array<float, 30> reals{};
  std::array<int, 30> ints{};
  int count = 0;
};

Numbers numbers_of(std::string_view text) {
  Numbers n;
  lsu::getnum(text, n.reals, n.ints, n.count);
  return n;
}

// True when every number read is finite.
bool finite(const Numbers& n) {
  return std::all_of(n.reals.begin(), n.reals.begin() + n.count, [](float v) { return std::isfinite(v); });
}

// The line with leading blanks removed, in 132 characters.
std::string work_line(std::string_view line) { return lsu::fit_width(lsu::adjustl(line), 132); }

// True for a blank line or one whose first non-blank character is "!".
bool begins_comment(std::string_view line) {
  const std::string text = lsu::adjustl(line);
  return lsu::is_blank(text) || text[0] == '!';
}

// The text before a "#" that is not its first character.
std::string without_comment(const std::string& text) {
  const int p = lsu::text_index(text, "#");
  return p > 1 ? text.substr(0, static_cast<std::size_t>(p - 1)) : text;
}

// True when a line that is not a comment holds "NPATT ".
bool multi_pattern(std::span<const std::string> lines, int n) {
  for (int i = 1; i <= n; ++i)
    if (!begins_comment(lines[i - 1]) && lsu::text_index(lines[i - 1], "NPATT ") > 0) return true;
  return false;
}

// The number of phases the file declares; 0 when it declares none.
int phase_count(std::span<const std::string> lines, int n) {
  if (multi_pattern(lines, n)) {
    for (int i = 1; i < n; ++i) {
      if (!work_line(lines[i - 1]).starts_with("!Nph")) continue;
      const Numbers v = numbers_of(lines[i]);
      if (v.count >= 2) return v.ints[0];
    }
    return 0;
  }
  for (int i = 2; i <= n; ++i) {
    if (begins_comment(lines[i - 1])) continue;
    const Numbers v = numbers_of(lines[i - 1]);
    if (v.count >= 4) return v.ints[2];
  }
  return 0;
}

// The first lines of the first `count` phases: the line after each "Data for
// PHASE" line that does not begin with "!".
std::vector<int> phase_title_lines(std::span<const std::string> lines, int n, int count) {
  std::vector<int> starts;
  for (int i = 1; i <= n && static_cast<int>(starts.size()) < count; ++i) {
    if (lsu::text_index(lines[i - 1], "Data for PHASE") == 0) continue;
    int j = i + 1;
    while (j <= n && lsu::adjustl(lines[j - 1]).starts_with('!')) ++j;
    if (j > n) break;
    starts.push_back(j);
    i = j - 1;
  }
  return starts;
}

// The first line after `from` that does not begin with a comment (0 when none).
int next_data_line(std::span<const std::string> lines, int from, int last) {
  for (int i = from + 1; i <= last; ++i)
    if (!begins_comment(lines[i - 1])) return i;
  return 0;
}

// The cell of the data line below the "alpha"/"gamma" comment; false on a bad line.
bool read_pcr_cell(std::span<const std::string> lines, int first, int last, Cell_Type& cell,
                   std::optional<std::string_view> frame_code) {
  int head = 0;
  for (int i = first; i <= last && head == 0; ++i)
    if (lsu::text_index(lines[i - 1], "alpha") > 0 && lsu::text_index(lines[i - 1], "gamma") > 0) head = i;
  const int data = head > 0 ? next_data_line(lines, head, last) : 0;
  if (data == 0) return true;
  const Numbers v = numbers_of(without_comment(work_line(lines[data - 1])));
  if (v.count != 6 || !finite(v)) return false;
  if (!(v.reals[0] > 0.0f && v.reals[1] > 0.0f && v.reals[2] > 0.0f)) return false;
  cm::set_crystal_cell({v.reals[0], v.reals[1], v.reals[2]}, {v.reals[3], v.reals[4], v.reals[5]}, cell,
                       frame_code.value_or("A"));
  return true;
}

// The data line after "!Nat" (0 when there is none).
int phase_codes_line(std::span<const std::string> lines, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (work_line(lines[i - 1]).starts_with("!Nat")) return next_data_line(lines, i, last);
  return 0;
}

// The Jbt and Isy codes of the phase's "!Nat" data line (0 when absent): its
// 7th and 9th numbers, its 4th and 5th in the multi-pattern layout.
std::pair<int, int> phase_codes(std::span<const std::string> lines, int first, int last, bool multi) {
  const int data = phase_codes_line(lines, first, last);
  if (data == 0) return {0, 0};
  const Numbers v = numbers_of(without_comment(work_line(lines[data - 1])));
  const int jbt = multi ? 3 : 6, isy = multi ? 4 : 8;
  const auto code = [&](int i) { return i < v.count ? static_cast<int>(std::lround(v.reals[i])) : 0; };
  return {code(jbt), code(isy)};
}

bool magnetic_job(int jbt) {
  const int j = std::abs(jbt);
  return j == 1 || j == 5 || j == 10 || j == 15;
}

// True when the lattice translations of the group of the listed operators
// are those of a crystal lattice; false, with the error state set, naming the
// operator that gives another.
bool listed_lattice_sound(std::span<const sym::Listed_Operator> ops, const Space_Group_Type& spg) {
  std::vector<std::string> texts;
  for (const sym::Listed_Operator& op : ops) texts.push_back(op.text);
  const std::string fault = detail::lattice_translation_fault(spg, texts);
  return fault.empty() || detail::failure(" => " + fault);
}

// Isy -1: the group of the operator lines after the symbol line, as the
// refinement reads them: the line "Nsym Cen Laue MagMat" ("Nsym Cen Laue
// DepMat MagMat" for |Jbt| 15), then Nsym operators written from column 6
// ("SYMM x,y,z"), each followed by its displacement and magnetic matrix lines;
// a first line beginning "GEN" makes them generators. False, with the error
// state set, when a line does not read or the operators form no group.
bool read_pcr_operators(std::span<const std::string> lines, int from, int last, int jbt, std::string_view symbol,
                        Space_Group_Type& spg) {
  const auto refuse = [](int line) {
    return detail::failure(" => Problems reading the symmetry operators on PCR file: line " +
                           runtime_format::free_form(line));
  };
  int at = next_data_line(lines, from, last);
  if (at == 0) return refuse(from);
  const Numbers head = numbers_of(without_comment(work_line(lines[at - 1])));
  const bool shifts = std::abs(jbt) == 15;
  if (head.count < (shifts ? 5 : 4) || !finite(head)) return refuse(at);
  const int nsym = static_cast<int>(std::lround(head.reals[0]));
  const int cen = static_cast<int>(std::lround(head.reals[1]));
  const int dep = shifts ? static_cast<int>(std::lround(head.reals[3])) : 0;
  const int mag = magnetic_job(jbt) ? static_cast<int>(std::lround(head.reals[shifts ? 4 : 3])) : 0;
  if (nsym < 1 || nsym > 384 || dep < 0 || mag < 0 || dep > 8 || mag > 8) return refuse(at);
  std::vector<sym::Listed_Operator> ops;
  bool generators = false;
  for (int n = 1; n <= nsym; ++n) {
    at = next_data_line(lines, at, last);
    if (at == 0) return refuse(last);
    const std::string text = work_line(lines[at - 1]);
    if (n == 1 && lsu::l_case(text).starts_with("gen")) generators = true;
    sym::Listed_Operator op;
    sym::read_xsym(text, 6, op.rotation, &op.translation);
    if (sym::err_symm) return refuse(at);
    op.text = lsu::trim(detail::columns_from(text, 6));
    ops.push_back(op);
    for (int m = 0; m < dep + mag && at != 0; ++m) at = next_data_line(lines, at, last);
    if (at == 0) return refuse(last);
  }
  sym::Set_Listed_SpaceGroup(symbol, ops, cen, generators, spg);
  if (!sym::err_symm && spg.Multiplicity > 0) return listed_lattice_sound(ops, spg);
  return detail::failure(" => The symmetry operators on PCR file do not form a space group: " +
                         lsu::trim(lsu::adjustl(sym::err_symm_mess)));
}

// Isy 2 of a magnetic phase (|Jbt| 10): the magnetic group of the lines from
// its symbol line on, as the refinement reads them. The atoms' positions have
// the symmetry of all its operators, whatever their time inversion (the
// anti-translations among the centring translations). False, with the error
// state set, when the lines do not give a magnetic group.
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

// The group named before "<--Space", with Isy -1 the group of the operator
// lines that follow it, or with Isy 2 of a magnetic phase the group of the
// magnetic-group lines from the one marked "<--Magnetic Space"; in a phase
// whose symbol line is marked "Magnetic symmetry below" (its time reversals
// follow), the group of the symbol in its first 20 columns. False, with the
// error state set, on a blank symbol or a group that cannot be built.
bool read_pcr_group(std::span<const std::string> lines, int first, int last, bool multi, Space_Group_Type& spg) {
  if (const auto [jbt, isy] = phase_codes(lines, first, last, multi); isy == 2 && std::abs(jbt) == 10)
    for (int i = first; i <= last; ++i)
      if (!begins_comment(lines[i - 1]) && lsu::text_index(lines[i - 1], "<--Magnetic Space") > 0)
        return read_pcr_magnetic_group(lines, i, last, spg);
  const bool marked = std::any_of(lines.begin() + (first - 1), lines.begin() + last,
                                  [](const std::string& l) { return !begins_comment(l) && lsu::text_index(l, "<--Space") > 0; });
  if (!marked)
    for (int i = first; i <= last; ++i)
      if (!begins_comment(lines[i - 1]) && lsu::text_index(lines[i - 1], "Magnetic symmetry below") > 0) {
        const std::string symbol = lsu::trim(lsu::adjustl(columns(lines[i - 1], 1, 20)));
        if (symbol.empty()) return detail::failure(" => Problems reading Space group on PCR file ");
        return detail::build_group(detail::group_text(symbol), spg);
      }
  for (int i = first; i <= last; ++i) {
    const int p = lsu::text_index(lines[i - 1], "<--Space");
    if (begins_comment(lines[i - 1]) || p == 0) continue;
    const std::string symbol = lsu::fit_width(lsu::adjustl(lines[i - 1].substr(0, static_cast<std::size_t>(p - 1))), 20);
    if (lsu::is_blank(symbol)) return detail::failure(" => Problems reading Space group on PCR file ");
    const auto [jbt, isy] = phase_codes(lines, first, last, multi);
    if (isy == -1) return read_pcr_operators(lines, i, last, jbt, lsu::trim(symbol), spg);
    return detail::build_group(detail::group_text(symbol), spg);
  }
  return true;
}

// The number of atoms of the data line after "!Nat"; 0 when there is none.
int pcr_atom_count(std::span<const std::string> lines, int first, int last) {
  const int data = phase_codes_line(lines, first, last);
  return data == 0 ? 0 : numbers_of(columns(work_line(lines[data - 1]), 1, 5)).ints[0];
}

// Whether the first word of a data line reads as a number: a line of values
// or codes below an atom line, never an atom line.
bool begins_with_number(const std::string& text) {
  std::string rest = text, word;
  lsu::cutst(rest, nullptr, &word);
  const Numbers v = numbers_of(word);
  const bool number = !lsu::err_string && v.count == 1;
  lsu::init_err_string();
  return number;
}

// The atom table below the "!Atom ... Typ" heading into atoms(1..natoms);
// false, with the error state set, for a line of it whose numbers do not read
// as finite numbers. The table of a magnetic phase, whose heading names the
// "Mag Vek" columns, gives those two integers before x, and its atom lines
// are followed by lines of moments and codes, which begin with a number.
bool read_pcr_atoms(std::span<const std::string> lines, int first, int last, int nlines, const Space_Group_Type& spg,
                    Atom_List_Type& atoms) {
  int head = 0;
  for (int i = first; i <= last && head == 0; ++i)
    if (lsu::text_index(lines[i - 1], "!Atom") > 0 && lsu::text_index(lines[i - 1], "Typ") > 0) head = i;
  if (head == 0) return true;
  const bool moments = lsu::text_index(lines[head - 1], "Vek") > 0;
  const int at_x = moments ? 2 : 0;
  bool skip = false;
  int n = 0;
  for (int i = head + 1; i <= last; ++i) {
    if (begins_comment(lines[i - 1])) continue;
    if (skip) {
      skip = false;
      continue;
    }
    std::string text = without_comment(work_line(lines[i - 1]));
    if (moments && begins_with_number(text)) continue;
    Atom_Record_Type& a = atoms.atoms(++n);
    std::string label;
    std::string species;
    lsu::cutst(text, nullptr, &label);
    lsu::cutst(text, nullptr, &species);
    const Numbers v = numbers_of(text);
    if (lsu::err_string || !finite(v))
      return detail::failure(" => Problems reading atoms on PCR file: line " + runtime_format::free_form(i));
    skip = true;
    if (v.count < 5 + at_x) {
      --n;
      continue;
    }
    detail::atom_lines.push_back(i);
    a.label = lsu::fit_width(label, 20);
    // The form factor of a moment is named by an M before its element (MCO2).
    if (moments && v.ints[0] != 0 && species.size() > 1 && (species[0] == 'M' || species[0] == 'm'))
      species.erase(0, 1);
    a.chem_symbol = lsu::u_case(columns(species, 1, 1)) + lsu::l_case(columns(species, 2, 2));
    a.x = {v.reals[at_x], v.reals[at_x + 1], v.reals[at_x + 2]};
    if (!std::all_of(a.x.begin(), a.x.end(), detail::coordinate_taken))
      return detail::failure(" => Problems reading atoms on PCR file: line " + runtime_format::free_form(i) +
                             " (a coordinate beyond +-1000)");
    a.site_mult = sym::get_multip_pos(a.x, spg);
    a.biso = v.reals[at_x + 3];
    a.occ = v.reals[at_x + 4];
    a.u_kind = "beta";
    a.thermal_kind = !moments && v.count >= 8 && v.ints[7] == 2 ? "aniso" : "isotr";
    if (a.thermal_kind == "aniso" && i + 2 <= nlines) {
      const Numbers b = numbers_of(lines[i + 1]);
      if (lsu::err_string || !finite(b))
        return detail::failure(" => Problems reading atoms on PCR file: line " + runtime_format::free_form(i + 2));
      std::copy_n(b.reals.begin(), 6, a.u.begin());
    }
    if (n == atoms.natoms) return true;
  }
  return true;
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
  const int count = phase_count(lines, n);
  if (count <= 0) return set_error(no_phase_message);
  const std::vector<int> starts = phase_title_lines(lines, n, count);
  for (int k = 1; k <= static_cast<int>(starts.size()); ++k) {
    n_phases = k;
    store_phase(names, ranges, k, starts[k - 1], lsu::trim(lsu::adjustl(lines[static_cast<std::size_t>(starts[k - 1] - 1)])));
    if (k >= 2) store_last(ranges, k - 1, starts[k - 1] - 1);
  }
  if (static_cast<int>(starts.size()) < count) set_error(locating_message);
}

}  // namespace

void Read_PCR_Phase(std::span<const std::string> lines, int nlines, Cell_Type& cell, Space_Group_Type& spg,
                    Atom_List_Type& atoms, std::optional<std::string_view> frame_code, std::optional<int> phase) {
  spg = Space_Group_Type{};
  atoms = Atom_List_Type{};
  cfl_occupancy_notes.clear();
  cfl_occupancy_refusal.clear();
  detail::atom_lines.clear();
  const int n = std::min(nlines, static_cast<int>(lines.size()));
  const int count = phase_count(lines, n);
  if (count <= 0) return set_error(no_phase_message);
  const std::vector<int> starts = phase_title_lines(lines, n, count);
  if (static_cast<int>(starts.size()) < count) return set_error(locating_message);
  const int p = phase.value_or(1);
  if (!detail::valid_phase(p)) return;
  std::array<int, detail::phase_table_size + 1> ip{};
  ip.fill(n);
  ip[1] = 1;
  for (std::size_t k = 0; k < starts.size() && k < detail::phase_table_size; ++k) ip[k + 1] = starts[k];
  const int first = ip[p];
  const int last = ip[p + 1];

  if (!read_pcr_cell(lines, first, last, cell, frame_code))
    return set_error(" => Problems reading Cell Parameters on PCR file ");
  if (!read_pcr_group(lines, first, last, multi_pattern(lines, n), spg)) return;
  const int natoms = pcr_atom_count(lines, first, last);
  if (natoms < 1) return;
  latx_atoms::Allocate_Atom_List(natoms, atoms);
  if (read_pcr_atoms(lines, first, last, n, spg, atoms))
    detail::check_occupancies(spg, atoms, Occupancy_Form::site_fraction);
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
  if (file_lines(file_name, 80, lines)) pcr_phases(lines, n_phases, names, ranges);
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
