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
using detail::columns_from;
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

// The count line of a multi-pattern file: the first line after a "!Nph"
// line that holds 2 numbers or more ("Nph Dum Ias Nre Cry Opt Aut"); 0 when none.
int multi_count_line(std::span<const std::string> lines, int n) {
  for (int i = 1; i < n; ++i)
    if (work_line(lines[i - 1]).starts_with("!Nph") && numbers_of(lines[i]).count >= 2) return i + 1;
  return 0;
}

// The job line of a single-pattern file: the first data line from line 2 on
// with 4 numbers or more ("Job Npr Nph Nba ..."); 0 when none.
int single_job_line(std::span<const std::string> lines, int n) {
  for (int i = 2; i <= n; ++i)
    if (!begins_comment(lines[i - 1]) && numbers_of(lines[i - 1]).count >= 4) return i;
  return 0;
}

// The number of phases the file declares; 0 when it declares none.
int phase_count(std::span<const std::string> lines, int n) {
  const bool multi = multi_pattern(lines, n);
  const int line = multi ? multi_count_line(lines, n) : single_job_line(lines, n);
  return line == 0 ? 0 : numbers_of(lines[line - 1]).ints[multi ? 0 : 2];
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

// The first line after `from` that the refinement's field reader takes: it
// passes over blank lines and those that begin with "!" or "#" (0 when none).
int next_field_line(std::span<const std::string> lines, int from, int last) {
  for (int i = from + 1; i <= last; ++i) {
    const std::string text = lsu::adjustl(lines[i - 1]);
    if (!lsu::is_blank(text) && text[0] != '!' && text[0] != '#') return i;
  }
  return 0;
}

// The line `count` field lines after `from` (0 when the window ends first).
int field_line_after(std::span<const std::string> lines, int from, int last, int count) {
  int at = from;
  for (int k = 0; k < count && at != 0; ++k) at = next_field_line(lines, at, last);
  return at;
}

// The numbers of a data line, its note after a "#" left out.
Numbers line_numbers(std::span<const std::string> lines, int line) {
  return numbers_of(without_comment(work_line(lines[line - 1])));
}

// The numbers of the first `count` words of a text: the fields that the
// refinement reads of a line, which passes over the words after them (the
// note "<-Betas" after the six betas).
Numbers field_numbers(std::string text, int count) {
  std::string fields;
  for (int k = 0; k < count && !lsu::is_blank(text); ++k) {
    std::string word;
    lsu::cutst(text, nullptr, &word);
    fields += lsu::trim(word) + " ";
  }
  return numbers_of(fields);
}

// Number i (from 0) of the numbers read, as a whole number; 0 past the last.
int whole(const Numbers& v, int i) { return i < v.count ? detail::count_of(std::round(v.reals[i])) : 0; }

// The data line after "!Nat" (0 when there is none).
int phase_codes_line(std::span<const std::string> lines, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (work_line(lines[i - 1]).starts_with("!Nat")) return next_data_line(lines, i, last);
  return 0;
}

// The codes of a phase's control lines that decide which of its lines
// follow its atoms.
struct Phase_Codes {
  int jbt = 0;               // the kind of phase
  int isy = 0;               // the form of its symmetry lines
  int jdi = 0;               // 2 or -2: three lines of cell transformation after the atoms
  int domains = 0;           // N_Domains, the domain fractions of integrated intensities
  bool contributes = false;  // the phase contributes to a pattern; of the first:
  int irf = 0;               // its Irf (4 for a pattern of integrated intensities)
  bool integrated = false;   // it takes integrated intensities there (|Irf| 4 or Cry 4)
  bool right_widths = false; // its profile has the widths of a right side (profile 11, time of flight)
};

// The pattern facts of a phase's first contributing pattern: its Irf and Npr
// (0 takes the pattern's), the pattern's Npr, Uni and Int, and the job's Cry.
void settle_pattern(Phase_Codes& c, int irf, int npr, int pattern_npr, int uni, bool intensities, int cry) {
  c.contributes = true;
  c.irf = intensities ? 4 : irf;
  const int profile = npr == 0 ? pattern_npr : npr;
  c.integrated = std::abs(c.irf) == 4 || cry == 4;
  c.right_widths = std::abs(c.irf) != 4 && (profile == 11 || uni == 1);
}

// The codes of the phase's control lines in the single-pattern layout:
// "Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More", then
// with More "Jvi Jdi Hel Sol Mom Ter Brind RMua RMub RMuc Jtyp Nsp_Ref
// Ph_Shift N_Domains"; the job line gives Npr, Cry and Uni.
Phase_Codes single_phase_codes(std::span<const std::string> lines, int n, int data, int last) {
  Phase_Codes c;
  const Numbers v = line_numbers(lines, data);
  c.jbt = whole(v, 6);
  c.isy = whole(v, 8);
  if (const int more = whole(v, 14) != 0 ? next_data_line(lines, data, last) : 0; more != 0) {
    const Numbers m = line_numbers(lines, more);
    c.jdi = whole(m, 1);
    c.domains = whole(m, 13);
  }
  const int job = single_job_line(lines, n);
  const Numbers j = job != 0 ? numbers_of(lines[job - 1]) : Numbers{};
  settle_pattern(c, whole(v, 7), whole(v, 13), whole(j, 1), whole(j, 15), false, whole(j, 14));
  return c;
}

// The codes of the phase's control lines in the multi-pattern layout: "Nat
// Dis Ang Jbt Isy Str Furth ATZ Nvk More", with More "Jvi Jdi Hel Sol Mom Ter
// N_Domains", the phase's contributions to the patterns, and for each
// pattern it contributes to its "Irf Npr Jtyp Nsp_Ref Ph_Shift" line and its
// line of directions; the job lines after the "!Nph" line ("Job Npr Nba Nex
// Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int", one for each pattern) give the
// patterns' Npr, Uni and Int, the "!Nph" line Cry.
Phase_Codes multi_phase_codes(std::span<const std::string> lines, int n, int data, int last) {
  Phase_Codes c;
  const Numbers v = line_numbers(lines, data);
  c.jbt = whole(v, 3);
  c.isy = whole(v, 4);
  int at = data;
  if (whole(v, 9) != 0 && (at = next_data_line(lines, at, last)) != 0) {
    const Numbers m = line_numbers(lines, at);
    c.jdi = whole(m, 1);
    c.domains = whole(m, 6);
  }
  const int contributions = at != 0 ? next_data_line(lines, at, last) : 0;
  const int head = multi_count_line(lines, n);
  if (contributions == 0 || head == 0) return c;
  const Numbers flags = line_numbers(lines, contributions);
  int p = 1;
  while (p <= flags.count && whole(flags, p - 1) == 0) ++p;
  const int own = p <= flags.count ? next_data_line(lines, contributions, last) : 0;
  const int job = own != 0 ? field_line_after(lines, head, n, p) : 0;
  if (job == 0) return c;
  const Numbers f = line_numbers(lines, own), j = line_numbers(lines, job);
  settle_pattern(c, whole(f, 0), whole(f, 1), whole(j, 1), whole(j, 10), whole(j, 13) != 0,
                 whole(line_numbers(lines, head), 4));
  return c;
}

// The codes of the phase's control lines (all 0 without a "!Nat" line).
Phase_Codes phase_codes(std::span<const std::string> lines, int n, int first, int last, bool multi) {
  const int data = phase_codes_line(lines, first, last);
  if (data == 0) return {};
  return multi ? multi_phase_codes(lines, n, data, last) : single_phase_codes(lines, n, data, last);
}

bool magnetic_job(int jbt) {
  const int j = std::abs(jbt);
  return j == 1 || j == 5 || j == 10 || j == 15;
}

// ------------------------------------------------------------------ atom lines

// The grammars of the atom lines, chosen by the phase's Jbt: nuclear atoms
// (0, 2, 6), atoms of rigid groups (4), magnetic atoms (1, 5 and any other
// value), nuclear and magnetic atoms of a mixed phase (10) and magnetic atoms
// with sets of dependent parameters (15), of either sign.
enum class Atom_Grammar { nuclear, rigid, magnetic, mixed, dependent };

Atom_Grammar atom_grammar(int jbt) {
  switch (std::abs(jbt)) {
    case 0: case 2: case 6: return Atom_Grammar::nuclear;
    case 4: return Atom_Grammar::rigid;
    case 10: return Atom_Grammar::mixed;
    case 15: return Atom_Grammar::dependent;
    default: return Atom_Grammar::magnetic;
  }
}

// The position of x among the numbers after label and type: the magnetic
// grammars give the integers Mag and Vek before it.
int first_coordinate(Atom_Grammar g) { return g == Atom_Grammar::nuclear || g == Atom_Grammar::rigid ? 0 : 2; }

// The number of fields after label and type that an atom line of the grammar
// holds: x, y, z, Biso, Occ and four more (nuclear: In, Fin, N_t, Spc; rigid
// groups: P6, THETA, PHI, Spc; mixed: N_t, Spc after Mag and Vek; dependent
// sets: N_t, Nki after Mag and Vek), the magnetic grammar the three moment
// components after Mag, Vek and the five.
int atom_fields(Atom_Grammar g) { return g == Atom_Grammar::magnetic ? 10 : 9; }

// Atom types that name a form factor of the atom's own (objects, scattering
// densities, orbitals and multipoles) and no element.
bool form_factor_keyword(std::string_view typ) {
  static constexpr std::array<std::string_view, 15> keys = {"SPHS", "PARA", "ELLI", "CYLI", "SASH",
                                                            "TORE", "SPHE", "ANOM", "MPOL", "DIPO",
                                                            "QUAD", "HXAP", "OCTU", "DISP", "MULT"};
  return std::find(keys.begin(), keys.end(), typ) != keys.end();
}

bool orbital_keyword(std::string_view typ) {
  return typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP";
}

// Whether the first word of a data line reads as a number: a line of values
// or codes, never an atom line.
bool begins_with_number(const std::string& text) {
  std::string rest = text, word;
  lsu::cutst(rest, nullptr, &word);
  const Numbers v = numbers_of(word);
  const bool number = !lsu::err_string && v.count == 1;
  lsu::init_err_string();
  return number;
}

// One atom of a phase's atom table as its lines give it.
struct Atom_Lines {
  int line = 0;   // its atom line
  int betas = 0;  // the line of its anisotropic betas; 0 when it has none
  bool magnetic = false;
  std::string label, typ;
  Numbers values;  // the numbers after the label and the type
};

// The atom table: its atoms, and the last line the table takes (0 when the
// lines end before its last atom, or its last atom line is not read).
struct Atom_Table {
  std::vector<Atom_Lines> atoms;
  int last = 0;
  int bad_line = 0;         // an atom line whose numbers do not read, or that is short:
  bool short_line = false;  // it ends before the atom's occupancy
};

// The lines that follow an atom line, as the refinement reads them by the
// grammar of the phase's kind: its codes, and by its kind N_t its betas,
// moments, form-factor parameters and the lines of its scattering density
// (SASH terms, orbitals). Sets the line of the betas; returns the last line
// the atom takes, 0 when the window ends first.
int atom_lines_end(std::span<const std::string> lines, int last, Atom_Grammar g, Atom_Lines& a) {
  int at = a.line;
  const auto take = [&](int count) {
    at = field_line_after(lines, at, last, count);
    return at != 0;
  };
  const auto betas = [&] {
    if (!take(1)) return false;
    a.betas = at;
    return take(1);
  };
  const int nt = whole(a.values, 7);
  // The lines of a nuclear atom after its codes.
  const auto nuclear_extra = [&](int kind) {
    if (kind == 2) return betas();
    if (kind != 4 && kind != -4 && kind != 5 && kind != -5) return true;
    return take(4) && (a.typ != "SASH" || take(2)) && (kind != 5 || betas());
  };
  if (!take(1)) return 0;
  bool ok = true;
  switch (g) {
    case Atom_Grammar::nuclear: ok = nuclear_extra(nt); break;
    case Atom_Grammar::rigid: {
      // A label with a digit 1-9 belongs to a group: its second line and codes
      // follow; an atom outside the groups gives its kind in its sixth value.
      const bool grouped = columns(a.label, 1, 6).find_first_of("123456789") != std::string::npos;
      ok = grouped ? take(2) : nuclear_extra(whole(a.values, 5));
      break;
    }
    case Atom_Grammar::magnetic: ok = take(2); break;
    case Atom_Grammar::mixed:
      if (nt == 1 || nt == 3) ok = take(2);
      if (ok && (nt == 2 || nt == 3)) ok = betas();
      if (ok && (nt == 4 || nt == 5 || nt == -5)) {
        const int pairs = a.typ == "MULT" ? 5 : a.typ == "HXAP" ? 3 : 2;
        ok = take(2 * pairs) && (a.typ != "SASH" || take(2)) && (!orbital_keyword(a.typ) || take(2)) &&
             (nt != 5 || betas());
      }
      break;
    case Atom_Grammar::dependent: {
      if (nt == 4 || nt == 5) ok = take(4) && (nt != 5 || betas());
      else if (nt == 2) ok = betas();
      else if (nt != 0) ok = take(2);
      const int sets = std::max(whole(a.values, 8), 0);
      if (ok && sets > 0) ok = take(2 * std::min(sets, 6));
      break;
    }
  }
  return ok ? at : 0;
}

// The atom table of natoms atoms after the line `head`, read by the lines
// that each atom of the grammar takes. A line where an atom line is due that
// begins with a number ends the table early: the atoms after it are not
// given.
Atom_Table read_atom_table(std::span<const std::string> lines, int head, int last, int natoms, Atom_Grammar g) {
  Atom_Table table;
  const int at_x = first_coordinate(g);
  // The refinement takes the coordinates, the displacement and the occupancy
  // of nuclear and magnetic atom lines only when the line gives them.
  const int needed = g == Atom_Grammar::rigid || g == Atom_Grammar::dependent ? 0 : at_x + 5;
  int at = head;
  for (int n = 1; n <= natoms; ++n) {
    Atom_Lines a;
    a.line = next_field_line(lines, at, last);
    if (a.line == 0) return table;
    std::string text = without_comment(work_line(lines[a.line - 1]));
    if (begins_with_number(text)) return table;
    lsu::cutst(text, nullptr, &a.label);
    lsu::cutst(text, nullptr, &a.typ);
    a.values = field_numbers(text, atom_fields(g));
    if (lsu::err_string || !finite(a.values) || a.values.count < needed) {
      table.bad_line = a.line;
      table.short_line = !lsu::err_string && finite(a.values);
      return table;
    }
    const int nt = whole(a.values, 7);
    a.magnetic = g == Atom_Grammar::magnetic ||
                 ((g == Atom_Grammar::mixed || g == Atom_Grammar::dependent) && (nt == 1 || nt == 3));
    at = atom_lines_end(lines, last, g, a);
    table.atoms.push_back(a);
    if (at == 0) return table;
  }
  table.last = at;
  return table;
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
std::string chemical_symbol(const Atom_Lines& a) {
  if (form_factor_keyword(a.typ)) return element_letters(a.label);
  if (a.magnetic && a.typ.size() > 1 && (a.typ[0] == 'M' || a.typ[0] == 'm')) return element_letters(a.typ.substr(1));
  return lsu::u_case(columns(a.typ, 1, 1)) + lsu::l_case(columns(a.typ, 2, 2));
}

// The line of the "!Atom ... Typ" heading of the atom table (0 when none).
int atom_heading(std::span<const std::string> lines, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (lsu::text_index(lines[i - 1], "!Atom") > 0 && lsu::text_index(lines[i - 1], "Typ") > 0) return i;
  return 0;
}

// The atoms of the table into atoms(1..natoms); false, with the error state
// set, for an atom line whose numbers do not read as finite numbers or that
// ends before the atom's occupancy.
bool take_atoms(std::span<const std::string> lines, const Atom_Table& table, Atom_Grammar g,
                const Space_Group_Type& spg, Atom_List_Type& atoms) {
  const int at_x = first_coordinate(g);
  int n = 0;
  for (const Atom_Lines& line : table.atoms) {
    Atom_Record_Type& a = atoms.atoms(++n);
    const Numbers& v = line.values;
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
      const Numbers b = field_numbers(without_comment(work_line(lines[line.betas - 1])), 6);
      if (lsu::err_string || !finite(b))
        return detail::failure(" => Problems reading atoms on PCR file: line " + runtime_format::free_form(line.betas));
      std::copy_n(b.reals.begin(), 6, a.u.begin());
    }
  }
  if (table.bad_line == 0) return true;
  return detail::failure(" => Problems reading atoms on PCR file: line " + runtime_format::free_form(table.bad_line) +
                         (table.short_line ? " (it ends before the occupancy of the atom)" : ""));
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
bool rigid_groups_placed(const Atom_Table& table, const Atom_List_Type& atoms) {
  std::vector<int> group;  // the atoms of the current group, by number
  for (int k = 1; k <= static_cast<int>(table.atoms.size()); ++k) {
    const Atom_Lines& b = table.atoms[static_cast<std::size_t>(k - 1)];
    if (columns(b.label, 1, 6).find_first_of("123456789") == std::string::npos) continue;
    if (opens_group(b.label)) group.clear();
    for (const int j : group) {
      float d = 0.0f;
      for (int i = 0; i < 3; ++i) d += std::abs(atoms.atoms(j).x[i] - atoms.atoms(k).x[i]);
      if (d >= 1.0e-4f) continue;
      const Atom_Lines& a = table.atoms[static_cast<std::size_t>(j - 1)];
      const std::string& first = table.atoms[static_cast<std::size_t>(group.front() - 1)].label;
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

// The data line of the cell below the "alpha"/"gamma" comment; 0 when there
// is no such comment or no data line follows it.
int headed_cell_line(std::span<const std::string> lines, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (lsu::text_index(lines[i - 1], "alpha") > 0 && lsu::text_index(lines[i - 1], "gamma") > 0)
      return next_data_line(lines, i, last);
  return 0;
}

// The line of the cell found by the order of the lines after the atom table
// (which ends on line `atoms_end`), as the refinement reads them: for a
// phase of symmetry modes its mode vectors and amplitudes, for Jdi 2 its
// three lines of cell transformation, then for the first pattern it
// contributes to the scale line and its codes (with the lines of further
// scale factors of integrated intensities), the line of peak widths or
// extinction and its codes and, for profile 11 or a time-of-flight pattern,
// the line of the right side's widths and its codes; the cell line follows.
// 0 when the lines end first.
int ordered_cell_line(std::span<const std::string> lines, int atoms_end, int last, const Phase_Codes& c) {
  if (atoms_end == 0 || !c.contributes) return 0;
  int at = atoms_end;
  const auto count_after = [&](int line) {
    std::string rest = work_line(lines[line - 1]), word;
    lsu::cutst(rest, nullptr, &word);
    return std::max(whole(numbers_of(without_comment(rest)), 0), 0);
  };
  if (std::abs(c.jbt) == 6) {
    if ((at = next_field_line(lines, at, last)) == 0) return 0;
    at = field_line_after(lines, at, last, count_after(at) + 1);
    if (at == 0) return 0;
    const int amplitudes = count_after(at);
    if (at < last && lsu::text_index(lsu::l_case(lines[at]), "max_amplitude") > 0) ++at;
    if ((at = field_line_after(lines, at, last, amplitudes)) == 0) return 0;
  }
  if (std::abs(c.jdi) == 2 && (at = field_line_after(lines, at, last, 3)) == 0) return 0;
  const int scale = next_field_line(lines, at, last);
  if (scale == 0) return 0;
  int further = 0;
  if (c.integrated) {
    const int factors = c.domains != 0 ? 0 : whole(line_numbers(lines, scale), 6);
    const int domains = c.domains;
    if (factors >= 7 || (domains >= 7 && std::abs(c.irf) == 4)) {
      further = 1;
      if (factors >= 13 || domains >= 13) further = (factors >= 19 || domains >= 19) ? 3 : 2;
    }
  }
  return field_line_after(lines, scale, last, 1 + 2 * further + 2 + (c.right_widths ? 2 : 0) + 1);
}

// The cell of the phase from its cell line: the one below the "alpha"/"gamma"
// comment, else the one the order of the lines after the atom table gives
// (the cell is left as it is when neither is found). False on a heading's
// line that does not hold 6 finite numbers of positive lengths.
bool read_pcr_cell(std::span<const std::string> lines, int first, int last, int atoms_end, const Phase_Codes& codes,
                   Cell_Type& cell, std::optional<std::string_view> frame_code) {
  const int headed = headed_cell_line(lines, first, last);
  const int data = headed != 0 ? headed : ordered_cell_line(lines, atoms_end, last, codes);
  if (data == 0) return true;
  const Numbers v = line_numbers(lines, data);
  const bool sound = v.count == 6 && finite(v) && v.reals[0] > 0.0f && v.reals[1] > 0.0f && v.reals[2] > 0.0f;
  if (!sound) return headed == 0;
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

// The group of a symbol: a Hall symbol after the word "HALL" (in any case),
// else a Hermann-Mauguin symbol or a number.
bool build_symbol_group(std::string_view symbol, Space_Group_Type& spg) {
  const std::string text = lsu::trim(lsu::adjustl(symbol));
  if (lsu::u_case(columns(text, 1, 4)) == "HALL")
    return detail::build_group(lsu::trim(lsu::adjustl(columns_from(text, 5))), spg, "HAL");
  return detail::build_group(detail::group_text(text), spg);
}

// Isy -1: the group of the operator lines after the symbol line, as the
// refinement reads them: the line "Nsym Cen Laue MagMat" ("Nsym Cen Laue
// DepMat MagMat" for |Jbt| 15), then Nsym operators written from column 6
// ("SYMM x,y,z"), each followed by its displacement and magnetic matrix lines;
// a first line beginning "GEN" makes them generators. An operator that repeats
// an earlier one shifted by a centring translation of the symbol's lattice
// letter is left out: the letter gives the group its centring. False, with
// the error state set, when a line does not read or the operators form no
// group.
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
  sym::latsym(symbol);
  if (sym::err_symm) sym::latsym("P");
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
    op.text = lsu::trim(columns_from(text, 6));
    if (!centring_copy(ops, op)) ops.push_back(op);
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

// The group named before "<--Space" (a Hall symbol after the word "HALL"),
// with Isy -1 the group of the operator lines that follow it, or with Isy 2
// of a magnetic phase the group of the magnetic-group lines from the one
// marked "<--Magnetic Space"; in a phase whose symbol line is marked
// "Magnetic symmetry below" (its time reversals follow), the group of the
// symbol in its first 20 columns. False, with the error state set, on a blank
// symbol or a group that cannot be built.
bool read_pcr_group(std::span<const std::string> lines, int first, int last, const Phase_Codes& codes,
                    Space_Group_Type& spg) {
  if (codes.isy == 2 && std::abs(codes.jbt) == 10)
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
        return build_symbol_group(symbol, spg);
      }
  for (int i = first; i <= last; ++i) {
    const int p = lsu::text_index(lines[i - 1], "<--Space");
    if (begins_comment(lines[i - 1]) || p == 0) continue;
    const std::string symbol = lsu::fit_width(lsu::adjustl(lines[i - 1].substr(0, static_cast<std::size_t>(p - 1))), 20);
    if (lsu::is_blank(symbol)) return detail::failure(" => Problems reading Space group on PCR file ");
    if (codes.isy == -1) return read_pcr_operators(lines, i, last, codes.jbt, lsu::trim(symbol), spg);
    return build_symbol_group(symbol, spg);
  }
  return true;
}

// The number of atoms of the data line after "!Nat"; 0 when there is none.
int pcr_atom_count(std::span<const std::string> lines, int first, int last) {
  const int data = phase_codes_line(lines, first, last);
  return data == 0 ? 0 : numbers_of(columns(work_line(lines[data - 1]), 1, 5)).ints[0];
}

// The line after which the profile lines of a phase without atoms begin: its
// atom heading, else the symbol line of a group given by its symbol (with the
// line of time reversals that a magnetic phase's "Mag" after its symbol
// announces). 0 when neither is found.
int empty_table_end(std::span<const std::string> lines, int first, int last, const Phase_Codes& codes) {
  if (const int head = atom_heading(lines, first, last); head != 0) return head;
  if (codes.isy != 0) return 0;
  for (int i = first; i <= last; ++i) {
    if (begins_comment(lines[i - 1]) || lsu::text_index(lines[i - 1], "<--Space") == 0) continue;
    const bool reversals = (std::abs(codes.jbt) == 10 || std::abs(codes.jbt) == 15) &&
                           lsu::text_index(columns(lines[i - 1], 21, 30), "Mag") > 0;
    return reversals ? next_field_line(lines, i, last) : i;
  }
  return 0;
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

  const bool multi = multi_pattern(lines, n);
  const Phase_Codes codes = phase_codes(lines, n, first, last, multi);
  const Atom_Grammar grammar = atom_grammar(codes.jbt);
  const int natoms = pcr_atom_count(lines, first, last);
  const int head = natoms >= 1 ? atom_heading(lines, first, last) : 0;
  const Atom_Table table = head != 0 ? read_atom_table(lines, head, last, natoms, grammar) : Atom_Table{};
  const int atoms_end = natoms >= 1 ? table.last : empty_table_end(lines, first, last, codes);
  if (!read_pcr_cell(lines, first, last, atoms_end, codes, cell, frame_code))
    return set_error(" => Problems reading Cell Parameters on PCR file ");
  if (!read_pcr_group(lines, first, last, codes, spg)) return;
  if (natoms < 1) return;
  latx_atoms::Allocate_Atom_List(natoms, atoms);
  if (!take_atoms(lines, table, grammar, spg, atoms)) return;
  if (grammar == Atom_Grammar::rigid && !rigid_groups_placed(table, atoms)) return;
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
