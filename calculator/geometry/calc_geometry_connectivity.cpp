// The atomic connectivity: the library's distance (and angle) listing of the
// structure written to a scratch listing and read back, showing what concerns
// the selected atoms within the distance window, without the excluded
// ligands, with the mean distance and distortion; the CIF bond and angle rows
// of its lines, and the element and charge of a species text.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include "calc_geometry.h"
#include "calc_geometry_internal.h"
#include "calc_shell.h"
#include "latx_atoms.h"
#include "latx_bond_valence.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_geometry.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace calc_geometry {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;
namespace rf = runtime_format;
namespace ru = runtime_units;
using calc_shell::write_screen_and_log;

namespace {

constexpr int scratch_unit = 45;
const char* const scratch_name = "nexdist.out";

std::string column(const std::string& line, int from, int to) {
  if (int(line.size()) < from) return "";
  return line.substr(std::size_t(from - 1), std::size_t(std::min<int>(to, int(line.size())) - from + 1));
}

bool starts(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The label after the first ":" of a table header.
std::string header_label(const std::string& line) {
  const std::size_t p = line.find(':');
  if (p == std::string::npos) return "";
  const std::string rest = lsu::adjustl(line.substr(p + 1));
  return rest.substr(0, rest.find(' '));
}

// The last column of the distance text of a distance line: the value, with
// its standard deviation in parentheses when it has one, from column 34 to
// the blank after it, in twelve columns or in as many as it needs.
int distance_text_end(const std::string& line) {
  const std::size_t begin = line.find_first_not_of(' ', 33);
  if (begin == std::string::npos) return int(line.size());
  const std::size_t blank = line.find(' ', begin);
  return blank == std::string::npos ? int(line.size()) : int(blank);
}

bool excluded(const std::string& ligand) {
  const std::string x = lsu::trim(cs::CONN_excluded);
  return cs::CONN_NO_X && !x.empty() && starts(lsu::adjustl(ligand), x);
}

bool cif_on() { return ru::unit_opened(cs::cif_unit); }

// The rows of the CIF bond and angle loops of the run, kept until the
// results file is completed: a block holds each tag once, so one loop of
// each kind carries the rows of every table (a row met again is kept once).
std::vector<std::string> bond_rows, angle_rows;

void keep_row(std::vector<std::string>& rows, const std::string& row) {
  if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
}

// The atoms of the calculator as a library atom list.
latx_atoms::Atom_List_Type atom_list() {
  latx_atoms::Atom_List_Type list;
  latx_atoms::Allocate_Atom_List(cs::nb_atoms, list);
  const auto& spg = cs::current_space_group;
  for (int i = 1; i <= cs::nb_atoms; ++i) {
    const cs::Atom_Entry& a = cs::current_atoms(i);
    latx_atoms::Atom_Record_Type& r = list.atoms(i);
    r.label = lsu::fit_width(lsu::trim(a.label), 20);
    r.chem_symbol = lsu::fit_width(remove_ion_charge(a.type), 2);
    r.x = a.x;
    r.site_mult = latx_crystallographic_symmetry::get_multip_pos(a.x, spg);
    // the site fraction m / M times the chemical occupancy, as the bond-valence sums take it
    r.occ = spg.Multiplicity > 0 ? float(r.site_mult) * a.occ / float(spg.Multiplicity) : a.occ;
    r.biso = a.biso;
    r.charge = float(ion_charge(a.type));
  }
  return list;
}

// The distance table of one selected central atom, from the line after its header.
bool distance_table(const std::string& header, bool& stop) {
  write_screen_and_log(lsu::trim(header));
  std::string text;
  if (ru::read_line(scratch_unit, text) == 0) write_screen_and_log(lsu::trim(text));
  if (cs::CONN_CONDENSED) empty_line();
  std::vector<float> kept;
  int self_lines = 0;
  while (ru::read_line(scratch_unit, text) == 0) {
    const std::string adjusted = lsu::adjustl(text);
    if (starts(adjusted, "----------")) break;
    const bool distance_line = text.size() > 16 && text[15] == '(';
    if (distance_line) {
      // The distance without its standard deviation; the line is shown to
      // the column after the distance text.
      const int shown_end = std::max(45, distance_text_end(text) + 1);
      const std::string distance = column(text, 34, distance_text_end(text));
      float d = 0.0f;
      if (!calc_shell::read_real(lsu::trim(lsu::adjustl(distance.substr(0, distance.find('(')))), d) ||
          d < cs::CONN_dmin || excluded(column(text, 26, 31)))
        continue;
      if (kept.size() >= 1000) {
        empty_line();
        write_screen_and_log(" !! Number of calculated distances too large (max=1000).");
        write_screen_and_log("    Try remove H atoms in the distances calculation (\"no_H\" argument) ?");
        empty_line();
        calc_shell::count_refused_request();
        stop = true;
        return false;
      }
      kept.push_back(d);
      if (cs::CONN_CONDENSED) {
        // The short form numbers the distances kept; each is a row of the bond loop.
        line(rf::format_line("(5x,i3,2a)", int(kept.size()), ". ", column(text, 16, shown_end)));
        write_geom_bond_row(text);
        continue;
      }
    } else if (cs::CONN_CONDENSED) {
      continue;
    }
    if (cs::CONN_SELF) {
      if (text.find("Orig. extr. p.equiv.") != std::string::npos) {
        empty_line();
        write_screen_and_log(lsu::trim(text));
      } else if (distance_line && column(text, 17, 21) == column(text, 26, 30)) {
        write_screen_and_log(lsu::trim(text));
        ++self_lines;
      }
      continue;
    }
    if (lsu::is_blank(text)) continue;
    if (text.find("Orig. extr. p.equiv.") != std::string::npos) {
      empty_line();
      write_screen_and_log(lsu::trim(text));
      empty_line();
    } else {
      write_screen_and_log(lsu::trim(text));
    }
    if (distance_line) write_geom_bond_row(text);
  }
  if (kept.size() >= 2 && self_lines == 0) {
    float sum = 0.0f;
    for (float d : kept) sum += d;
    const float mean = sum / float(kept.size());
    float distortion = 0.0f;
    for (float d : kept) distortion += ((d - mean) / mean) * ((d - mean) / mean);
    distortion /= float(kept.size());
    empty_line();
    line(rf::format_line("(3x,a,f8.4)", " Mean distance        = ", mean));
    line(rf::format_line("(3x,a,i3)", " Number of ligands    = ", int(kept.size())));
    line(rf::format_line("(3x,a,f8.4)", " Polyedron distorsion = ", distortion));
  }
  return true;
}

// The angle table of central atom number `centre`. The first line of each
// entry of the listing is the angle at the central atom, the row of the CIF.
void angle_table(const std::string& header, int centre) {
  empty_line();
  write_screen_and_log(lsu::trim(header));
  std::string text;
  if (ru::read_line(scratch_unit, text) == 0) write_screen_and_log(lsu::trim(text));
  if (cs::CONN_CONDENSED) empty_line();
  int number = 0, in_entry = 0;
  while (ru::read_line(scratch_unit, text) == 0) {
    const std::string adjusted = lsu::adjustl(text);
    if (cs::CONN_CONDENSED) {
      if (lsu::is_blank(text)) continue;
      if (starts(adjusted, "Atm")) {
        in_entry = 0;
        continue;
      }
      if (starts(adjusted, "(")) {
        if (in_entry++ == 0) {
          line(rf::format_line("(5x,i3,2a)", ++number, ". ", lsu::trim(text)));
          write_geom_angle_row(text, centre);
        }
        complete_geom_angle_row(text);
        continue;
      }
    }
    if (starts(adjusted, "----------")) break;
    if (starts(adjusted, "Atm")) in_entry = 0;
    if (const std::size_t d12 = text.find("d12 ="); d12 != std::string::npos) {
      // the first distance of the entry, without its standard deviation
      const std::string after = lsu::adjustl(text.substr(d12 + 5));
      float d = 0.0f;
      if (!calc_shell::read_real(after.substr(0, after.find_first_of(" (")), d) || d < cs::CONN_dmin) continue;
    }
    if (cs::CONN_SELF) {
      if (text.find("Atm-1   Atm-2   Atm-3") != std::string::npos ||
          (text.size() > 28 && column(text, 6, 10) == column(text, 24, 28)))
        write_screen_and_log(lsu::trim(text));
    } else {
      write_screen_and_log(lsu::trim(text));
    }
    complete_geom_angle_row(text);
    if (starts(adjusted, "(") && text.find(") :") == std::string::npos && in_entry++ == 0)
      write_geom_angle_row(text, centre);
  }
  flush_geom_angle_row();
}

// The bond distributions of the central atom's species, from the listing.
void bond_distribution_part() {
  ru::rewind(scratch_unit);
  std::string text;
  bool found = false;
  while (!found && ru::read_line(scratch_unit, text) == 0) found = text.find("{--- BONDS DISTRIBUTIONS") != std::string::npos;
  if (!found) return;
  trace(3, "bond distributions");
  empty_line();
  write_screen_and_log(lsu::trim(text));
  empty_line();
  bool have = ru::read_line(scratch_unit, text) == 0;
  while (have) {
    if (text.find("Bond type:") == std::string::npos) {
      have = ru::read_line(scratch_unit, text) == 0;
      continue;
    }
    const std::string first = header_label(text);
    const std::string second = lsu::trim(lsu::adjustl(column(text, 18, 20)));
    bool skip = (cs::CONN_NO_X && starts(second, lsu::trim(cs::CONN_excluded))) ||
                lsu::u_case(first) != lsu::u_case(lsu::trim(cs::CONN_species)) ||
                (cs::CONN_SELF && column(text, 13, 14) != column(text, 18, 19));
    if (skip) {
      have = ru::read_line(scratch_unit, text) == 0;
      continue;
    }
    // The distribution counts the bonds of the rows it keeps. Each row gives
    // a distance and the number of bonds of that length: every bond counts,
    // n_eff = sum n, r_eff = (n_eff / sum n/d^3)^(1/3) and <r> = sum n d / n_eff.
    // A bond at the lower limit itself stays in the distance table but not in
    // the distribution: the count of the pair is of the bonds the table lists.
    std::vector<std::string> head{text}, rows;
    if (ru::read_line(scratch_unit, text) == 0) head.push_back(text);
    int bonds = 0, listed = 0, all_rows = 0, listed_rows = 0;
    float inverse_cubes = 0.0f, sum = 0.0f;
    have = false;
    while (ru::read_line(scratch_unit, text) == 0) {
      if (lsu::is_blank(text)) {
        have = ru::read_line(scratch_unit, text) == 0;
        break;
      }
      ++all_rows;
      int count = 0;
      float d = 0.0f;
      if (rf::read_list(text, count, d) != 0 || count <= 0 || d < cs::CONN_dmin) continue;
      ++listed_rows;
      listed += count;
      if (d > cs::CONN_dmin) {
        rows.push_back(text);
        bonds += count;
        inverse_cubes += float(count) / (d * d * d);
        sum += float(count) * d;
      }
    }
    if (const std::size_t num = head[0].find("Num:"); num != std::string::npos && listed_rows != all_rows)
      head[0] = head[0].substr(0, num + 4) + rf::format_line("(I5)", listed);
    for (const std::string& l : head) write_screen_and_log(lsu::trim(l));
    for (const std::string& l : rows) write_screen_and_log(lsu::trim(l));
    if (bonds > 0) {
      const float m = float(bonds);
      line(rf::format_line("(a,i4)", "  >> n_eff = ", bonds));
      line(rf::format_line("(a,f15.5)", "  >> r_eff = ", std::cbrt(m / inverse_cubes)));
      line(rf::format_line("(a,f15.5)", "  >> <r>   = ", sum / m));
    } else {
      line(rf::format_line("(a,f6.2,a,f6.2,a)", "  >> No atomic distance between ", cs::CONN_dmin, " and ", cs::CONN_dmax, " A !"));
    }
    empty_line();
  }
}

// The note of the bond-valence section on the factor of the occupancies,
// which the sums take from the fullest site, full (the atoms at one position
// summed), when other than 1: the factor and that site; empty otherwise.
std::string bond_valence_note;

// Writes the note of the bond-valence section, when there is one.
void write_bond_valence_note() {
  if (!bond_valence_note.empty()) write_screen_and_log(bond_valence_note);
}

// The bond-valence section of the listing; false after the library's failure message.
bool bond_valences(const latx_atoms::Atom_List_Type& atoms) {
  namespace bv = latx_bond_valence;
  trace(3, "calcul BVS (LATX)");
  bv::BVS_Atom_List_Type list;
  bv::Allocate_BVS_Atom_List(atoms.natoms, list);
  for (int i = 1; i <= atoms.natoms; ++i) list.Atoms(i) = atoms.atoms(i);
  bv::Set_Species_List(list, cs::current_space_group.Multiplicity, 20.0f);
  bond_valence_note = latx_structure_files::Occupancy_Factor_Note(cs::current_space_group, atoms);
  if (!bv::err_bondval) bv::Set_BVS_Tables(list);
  if (bv::err_bondval) {
    write_screen_and_log(" ");
    write_screen_and_log("   Species on list: " + lsu::trim(bv::err_bondval_mess));
    write_screen_and_log("    ==> PROGRAM NEXDIST finished in error!");
    empty_line();
    calc_shell::count_refused_request();
    return false;
  }
  // The report's summary file is not wanted here: removed unless it was there before.
  const bool summary_existed = std::filesystem::exists("summary.bvs");
  bv::Calc_BVS(list, scratch_unit);
  std::error_code ignored;
  if (!summary_existed) std::filesystem::remove("summary.bvs", ignored);
  return true;
}

// The bond-valence block of central atom number `centre`, from the listing,
// whose blocks come atom after atom (their labels cut to four characters).
void bond_valence_part(int centre) {
  ru::rewind(scratch_unit);
  std::string text;
  bool found = false;
  while (!found && ru::read_line(scratch_unit, text) == 0) found = text.find("{--- BOND-VALENCE") != std::string::npos;
  if (!found) return;
  trace(3, "bond valence");
  write_screen_and_log(lsu::trim(text));
  empty_line();
  if (!bond_valence_note.empty()) {
    write_bond_valence_note();
    empty_line();
  }
  bool block = false;
  int atom = 0;
  while (ru::read_line(scratch_unit, text) == 0) {
    if (!block && text.find("=> Bond-valence and coordination of atom:") != std::string::npos && ++atom == centre)
      block = true;
    if (!block) continue;
    write_screen_and_log(lsu::trim(text));
    if (text.find("{r2=<sij-<sij>>rms}") != std::string::npos) break;
  }
}

// All atoms in the short form: first every distance, then the first angle of every entry.
// The listing of every atom keeps the distance window's minimum, as the
// listing of one atom does: a distance line below it, an angle whose bonds
// at the centre (d12, d23) are not both within the window, and the rows of
// the bond distributions below it are left out, each distribution counting
// the bonds it keeps.

// The distance of a distance line of the listing; false for another line.
bool distance_of_line(const std::string& text, float& d) {
  if (!(text.size() > 16 && text[15] == '(')) return false;
  const std::string distance = column(text, 34, distance_text_end(text));
  return calc_shell::read_real(lsu::trim(lsu::adjustl(distance.substr(0, distance.find('(')))), d);
}

bool below_minimum(const std::string& text) {
  float d = 0.0f;
  return distance_of_line(text, d) && d < cs::CONN_dmin;
}

// Whether the entry of an angle that a "d12 = ... d23 = ..." line heads has a
// bond at the centre below the minimum.
bool angle_below_minimum(const std::string& text) {
  for (const char* bond : {"d12 =", "d23 ="}) {
    const std::size_t at = text.find(bond);
    if (at == std::string::npos) return false;
    const std::string after = lsu::adjustl(text.substr(at + 5));
    float d = 0.0f;
    if (calc_shell::read_real(after.substr(0, after.find_first_of(" (")), d) && d < cs::CONN_dmin) return true;
  }
  return false;
}

// A bond distribution of the listing (its "Bond type:" line, its head and its
// rows) without its rows below the minimum, its count that of the bonds kept;
// nothing when it keeps none.
std::vector<std::string> distribution_kept(const std::vector<std::string>& block) {
  std::vector<std::string> kept;
  int bonds = 0;
  for (std::size_t i = 2; i < block.size(); ++i) {
    int count = 0;
    float d = 0.0f;
    if (rf::read_list(block[i], count, d) == 0 && d < cs::CONN_dmin) continue;
    kept.push_back(block[i]);
    bonds += count;
  }
  if (kept.empty() || block.size() < 2) return {};
  std::string header = block[0];
  if (const std::size_t num = header.find("Num:"); num != std::string::npos && kept.size() != block.size() - 2)
    header = header.substr(0, num + 4) + rf::format_line("(I5)", bonds);
  kept.insert(kept.begin(), {header, block[1]});
  return kept;
}

void list_all_atoms_short() {
  std::string text;
  int tables = 0;
  while (ru::read_line(scratch_unit, text) == 0) {
    const std::string adjusted = lsu::adjustl(text);
    if (starts(adjusted, "{--- BONDS DISTRIBUTIONS")) break;
    if (starts(adjusted, "Distances less than") && tables++ == 0) {
      empty_line();
      write_screen_and_log("    ..... Interatomic distances .....");
      empty_line();
    }
    if (column(text, 32, 33) != "):" || excluded(column(text, 26, 31)) || below_minimum(text)) continue;
    write_screen_and_log("    " + lsu::trim(column(text, 16, std::max(45, distance_text_end(text)))));
    write_geom_bond_row(text);
  }
  ru::rewind(scratch_unit);
  // The library lists the angles around every atom in turn: the n-th table is atom n's.
  int angle_tables = 0, in_entry = 0;
  bool skipped = false;
  while (ru::read_line(scratch_unit, text) == 0) {
    const std::string adjusted = lsu::adjustl(text);
    if (starts(adjusted, "-  Angles around atom:") && angle_tables++ == 0) {
      empty_line();
      write_screen_and_log("    ..... Interatomic angles .....");
      empty_line();
    }
    if (starts(adjusted, "Atm-1")) in_entry = 0, skipped = angle_below_minimum(text);
    const bool angle_line = text.size() > 22 && text[4] == '(' && text[13] == '(' && text[22] == '(';
    if (skipped) continue;
    if (angle_line && in_entry++ == 0) {
      write_screen_and_log(lsu::trim(text));
      write_geom_angle_row(text, angle_tables);
    }
    complete_geom_angle_row(text);
  }
  flush_geom_angle_row();
}

void list_all_atoms() {
  if (cs::CONN_CONDENSED) return list_all_atoms_short();
  std::string text;
  bool blank_before = false;
  bool bond_valence_heading = false;  // the last line written is the title of the bond-valence section
  bool skipped = false;                // the lines of an angle left out
  // The lines of a bond distribution are gathered up to the line that ends
  // it, a blank line or the next distribution's.
  std::vector<std::string> distribution;
  const auto write_distribution = [&] {
    const std::vector<std::string> kept = distribution_kept(distribution);
    distribution.clear();
    if (!kept.empty()) empty_line();
    for (const std::string& l : kept) write_screen_and_log(lsu::trim(l));
  };
  while (ru::read_line(scratch_unit, text) == 0) {
    const bool distribution_head = text.find("Bond type:") != std::string::npos;
    if (!distribution.empty() && (distribution_head || lsu::is_blank(text))) write_distribution();
    if (distribution_head || (!distribution.empty() && !lsu::is_blank(text))) {
      distribution.push_back(text);
      continue;
    }
    if (text.find("d12 =") != std::string::npos) skipped = angle_below_minimum(text);
    else if (!starts(lsu::adjustl(text), "(")) skipped = false;
    if (skipped || below_minimum(text)) continue;
    if (lsu::is_blank(text)) {
      blank_before = true;
      continue;
    }
    if (text.find("Orig. extr. p.equiv.") != std::string::npos) {
      empty_line();
      write_screen_and_log(lsu::trim(text));
      empty_line();
    } else {
      if ((blank_before && text.find("---------------") != std::string::npos) || text.find("Bond type:") != std::string::npos)
        empty_line();
      write_screen_and_log(lsu::trim(text));
      // the note under the rule that closes the section's title
      if (bond_valence_heading && text.find("---------------") != std::string::npos) write_bond_valence_note();
    }
    bond_valence_heading = text.find("{--- BOND-VALENCE") != std::string::npos;
    blank_before = false;
  }
  if (!distribution.empty()) write_distribution();
}

}  // namespace

// ------------------------------------------------------------ species texts

std::string remove_ion_charge(std::string_view species) {
  const std::string text = lsu::trim(species);
  std::size_t p = text.find('+');
  if (p == std::string::npos) p = text.find('-');
  if (p == std::string::npos) return text;
  // A sign at the end follows the charge's digits, if any (Fe3+, Na+).
  if (p + 1 == text.size())
    while (p > 0 && std::isdigit(static_cast<unsigned char>(text[p - 1]))) --p;
  return text.substr(0, p);
}

int ion_charge(std::string_view species) {
  const std::string text = lsu::fit_width(species, 4);
  int sign = 1;
  std::size_t p = text.find('+');
  if (p == std::string::npos) p = text.find('-'), sign = -1;
  if (p == std::string::npos || p == 0) return 0;
  // The digit after the sign (Fe+3, O-2), else the one before it (Fe3+,
  // O2-); a sign without a digit is a charge of 1 (Na+, Cl-).
  const auto is_digit = [&](std::size_t i) { return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); };
  if (is_digit(p + 1)) return sign * (text[p + 1] - '0');
  if (is_digit(p - 1)) return sign * (text[p - 1] - '0');
  return sign;
}

// ------------------------------------------------------------ CIF rows

// The whole label of the atom a listing shows (cut to its first characters):
// the atom numbered in the listing line when it gives one, else the one atom
// whose label begins so; the listed text when no single atom is found.
std::string whole_label(const std::string& listed, int number = 0) {
  if (number >= 1 && number <= cs::nb_atoms) return lsu::trim(cs::current_atoms(number).label);
  const std::string shown = lsu::u_case(lsu::trim(lsu::adjustl(listed)));
  std::string found;
  int matches = 0;
  for (int i = 1; i <= cs::nb_atoms && !shown.empty(); ++i) {
    const std::string label = lsu::trim(cs::current_atoms(i).label);
    if (lsu::u_case(label).starts_with(shown) && (matches == 0 || label != found)) {
      found = label;
      ++matches;
    }
  }
  return matches == 1 ? found : shown.empty() ? std::string() : lsu::trim(lsu::adjustl(listed));
}

void write_geom_bond_row(const std::string& line_text) {
  if (!cif_on()) return;
  auto pair = [](const std::string& text, std::string& inside, std::string& rest) {
    const std::size_t open = text.find('('), close = text.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    inside = lsu::trim(lsu::adjustl(text.substr(open + 1, close - open - 1)));
    rest = text.substr(close + 1);
    return true;
  };
  std::string label_1, label_2, rest, after;
  if (!pair(line_text, label_1, rest) || !pair(rest, label_2, after)) return;
  // The distance, with its standard deviation in parentheses when the cell
  // has them ("1.98484(15)"): the translation is the next parenthesis after it.
  const std::size_t begins = after.find_first_not_of(' ', std::min<std::size_t>(1, after.size()));
  if (begins == std::string::npos) return;
  const std::size_t ends = std::min(after.find(' ', begins), after.size());
  const std::string distance = after.substr(begins, ends - begins);
  const std::string value = distance.substr(0, distance.find('('));
  const std::string esd = value.size() < distance.size() ? distance.substr(value.size()) : std::string();
  float d = 0.0f;
  if (!calc_shell::read_real(value, d)) return;
  if (!esd.empty()) {
    int sigma = 0;
    if (esd.size() < 3 || esd.back() != ')' || !calc_shell::read_int(esd.substr(1, esd.size() - 2), sigma) || sigma < 0)
      return;
  }
  after = after.substr(ends);
  const std::size_t open = after.find('('), comma = after.find(',', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || comma == std::string::npos) return;
  const std::size_t comma_2 = after.find(',', comma + 1), close = after.find(')', comma_2 == std::string::npos ? comma : comma_2);
  if (comma_2 == std::string::npos || close == std::string::npos) return;
  int t[3]{};
  if (!calc_shell::read_int(lsu::trim(lsu::adjustl(after.substr(open + 1, comma - open - 1))), t[0]) ||
      !calc_shell::read_int(lsu::trim(lsu::adjustl(after.substr(comma + 1, comma_2 - comma - 1))), t[1]) ||
      !calc_shell::read_int(lsu::trim(lsu::adjustl(after.substr(comma_2 + 1, close - comma_2 - 1))), t[2]))
    return;
  const std::string op_text = lsu::trim(lsu::adjustl(after.substr(after.rfind(')') + 1)));
  int op = 0;
  if (starts(op_text, "x,y,z")) op = 1;
  for (int i = 1; op == 0 && i <= cs::current_space_group.Multiplicity; ++i)
    if (lsu::trim(cs::current_space_group.SymopSymb(i)) == op_text) op = i;
  // The listing line starts with the numbers of the two atoms.
  int n1 = 0, n2 = 0;
  {
    std::istringstream numbers(line_text.substr(0, line_text.find('(')));
    if (!(numbers >> n1 >> n2)) n1 = n2 = 0;
  }
  const std::string l1 = calc_shell::cif_column(whole_label(label_1, n1), 4);
  const std::string l2 = calc_shell::cif_column(whole_label(label_2, n2), 4);
  // The distance as the listing gives it, its decimal points in line: the
  // value in ten columns, its deviation (in units of its last decimal) after it.
  const std::string shown = esd.empty() ? rf::format_line("(f10.5)", d)
                                        : lsu::fit_width(std::string(value.size() < 10 ? 10 - value.size() : 0, ' ') +
                                                             value + esd,
                                                         std::max<std::size_t>(14, value.size() + esd.size()));
  if (t[0] == 0 && t[1] == 0 && t[2] == 0 && op == 1)
    keep_row(bond_rows, rf::format_line("(a,2x,a,2x,a,5x,a)", l1, l2, shown, "  . ?"));
  else
    keep_row(bond_rows, rf::format_line("(a,2x,a,2x,a,a,i3,a,3i1,a)", l1, l2, shown, " ", op, "_", t[0] + 5, t[1] + 5,
                                        t[2] + 5, " ?"));
}

namespace {

// The angle row waiting for the positions line of its entry, with the
// number of its central atom.
std::string pending_angle;
int pending_centre = 0;

// The site symmetry code that brings atom i to p: the operator (numbered as
// the CIF operator loop numbers them) and the cell translation, "." for the
// atom itself; empty when no image of the atom stands there.
std::string image_code(int i, const vec3<float>& p) {
  const auto& g = cs::current_space_group;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    const vec3<float> y = latx_crystallographic_symmetry::applyso(g.SymOp(k), cs::current_atoms(i).x);
    int t[3]{};
    bool found = true;
    for (int c = 0; c < 3 && found; ++c) {
      const float d = p[std::size_t(c)] - y[std::size_t(c)];
      t[c] = int(std::lround(d));
      found = std::fabs(d - float(t[c])) < 2e-4f && std::abs(t[c]) <= 4;
    }
    if (!found) continue;
    if (k == 1 && t[0] == 0 && t[1] == 0 && t[2] == 0) return ".";
    return std::to_string(k) + "_" + std::to_string(t[0] + 5) + std::to_string(t[1] + 5) + std::to_string(t[2] + 5);
  }
  return "";
}

// An outer atom of an angle, as the listing shows it (its label cut to six
// characters) standing at p: the whole label of the atom whose label begins
// so and of which an image stands there, with its site symmetry code; the
// label alone, with ".", when no such image is found.
struct Placed_Atom {
  std::string label, code;
};

Placed_Atom atom_at(const std::string& shown, const vec3<float>& p) {
  const std::string start = lsu::u_case(lsu::trim(lsu::adjustl(shown)));
  for (int i = 1; i <= cs::nb_atoms && !start.empty(); ++i) {
    const std::string label = lsu::trim(cs::current_atoms(i).label);
    if (!lsu::u_case(label).starts_with(start)) continue;
    if (const std::string code = image_code(i, p); !code.empty()) return {label, code};
  }
  return {whole_label(shown), "."};
}

// The shown labels of the listing line "(A)-(B)-(C):angle".
bool angle_line_labels(const std::string& line_text, std::array<std::string, 3>& labels, std::string& rest) {
  rest = line_text;
  for (std::string& label : labels) {
    const std::size_t open = rest.find('('), close = rest.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    label = rest.substr(open + 1, close - open - 1);
    rest = rest.substr(close + 1);
  }
  return true;
}

void write_angle_row(const std::string& line_text, int centre, const Placed_Atom& a, const Placed_Atom& c) {
  std::array<std::string, 3> shown;
  std::string rest;
  if (!angle_line_labels(line_text, shown, rest)) return;
  const std::size_t colon = rest.find(':');
  if (colon == std::string::npos) return;
  const std::string middle = centre >= 1 && centre <= cs::nb_atoms ? lsu::trim(cs::current_atoms(centre).label)
                                                                   : whole_label(shown[1]);
  // The angle with its deviation, whole, in twelve columns or as many as it needs.
  const std::string angle_text = lsu::adjustl(rest.substr(colon + 1));
  const std::string angle = angle_text.substr(0, angle_text.find(' '));
  if (angle.empty()) return;
  const std::string angle_field = lsu::fit_width(angle, std::max<std::size_t>(12, angle.size()));
  keep_row(angle_rows, rf::format_line("(a,2x,a,2x,a,2x,a,2x,a,a,a)", calc_shell::cif_column(a.label, 4),
                                       calc_shell::cif_column(middle, 4), calc_shell::cif_column(c.label, 4), angle_field,
                                       calc_shell::cif_column(a.code, 8), calc_shell::cif_column(c.code, 8), "?"));
}

}  // namespace

void write_geom_angle_row(const std::string& line_text, int centre) {
  if (!cif_on()) return;
  flush_geom_angle_row();
  pending_angle = line_text;
  pending_centre = centre;
}

void complete_geom_angle_row(const std::string& line_text) {
  if (pending_angle.empty()) return;
  // "(A) :  x y z  (B) :  x y z", A and B the outer atoms of the pending row.
  Placed_Atom outer[2];
  std::size_t at = 0;
  for (Placed_Atom& atom : outer) {
    const std::size_t open = line_text.find('(', at), close = line_text.find(") :", at);
    if (open == std::string::npos || close == std::string::npos || close < open) return;
    vec3<float> p{};
    std::istringstream in(line_text.substr(close + 3));
    if (!(in >> p[0] >> p[1] >> p[2])) return;
    atom = atom_at(line_text.substr(open + 1, close - open - 1), p);
    at = close + 3;
  }
  const std::string row = pending_angle;
  pending_angle.clear();
  write_angle_row(row, pending_centre, outer[0], outer[1]);
}

void flush_geom_angle_row() {
  if (pending_angle.empty()) return;
  const std::string row = pending_angle;
  pending_angle.clear();
  std::array<std::string, 3> shown;
  std::string rest;
  if (!angle_line_labels(row, shown, rest)) return;
  write_angle_row(row, pending_centre, {whole_label(shown[0]), "."}, {whole_label(shown[2]), "."});
}

void write_geom_loops(int unit) {
  if (!bond_rows.empty()) {
    ru::write_line(unit, "");
    for (const char* item : {"loop_", "_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_distance",
                             "_geom_bond_site_symmetry_2", "_geom_bond_publ_flag"})
      ru::write_line(unit, item);
    for (const std::string& row : bond_rows) ru::write_line(unit, row);
  }
  if (!angle_rows.empty()) {
    ru::write_line(unit, "");
    for (const char* item : {"loop_", "_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
                             "_geom_angle_atom_site_label_3", "_geom_angle", "_geom_angle_site_symmetry_1",
                             "_geom_angle_site_symmetry_3", "_geom_angle_publ_flag"})
      ru::write_line(unit, item);
    for (const std::string& row : angle_rows) ru::write_line(unit, row);
  }
  bond_rows.clear();
  angle_rows.clear();
}

// ------------------------------------------------- bond distributions

void calc_PDB(const latx_atoms::Atom_List_Type& atoms, float dmax, int unit) {
  trace(3, "calc_PDB");
  if (atoms.natoms < 1) return;
  ru::write_line(unit, "");
  const std::string hyphens = "  " + std::string(45, '-');
  ru::write_line(unit, hyphens);
  ru::write_line(unit, rf::format_line("(a,f6.3,a)", "  {--- BONDS DISTRIBUTIONS (UP TO ", dmax, " ) ---}"));
  ru::write_line(unit, hyphens);
  std::vector<std::string> species;
  std::vector<int> species_of(std::size_t(atoms.natoms) + 1, 0);
  for (int i = 1; i <= atoms.natoms; ++i) {
    const std::string symbol = lsu::u_case(lsu::fit_width(atoms.atoms(i).chem_symbol, 2));
    auto it = std::find(species.begin(), species.end(), symbol);
    if (it == species.end()) {
      if (species.size() == 20) {
        ru::write_line(unit, "");
        ru::write_line(unit, "Overflow the number of different species the program can use");
        return;
      }
      species.push_back(symbol);
      it = species.end() - 1;
    }
    species_of[std::size_t(i)] = int(it - species.begin());
  }
  const auto& c = latx_geometry::Coordination_Info;
  const int n_species = int(species.size());
  std::vector<int> bond_spec(std::size_t(n_species * n_species), 0);
  const int n_atoms = std::min(atoms.natoms, c.Num_Atoms);
  for (int i = 1; i <= n_atoms; ++i)
    for (int j = 1; j <= c.Neighbour_Count(i); ++j) {
      const int a = species_of[std::size_t(i)], b = species_of[std::size_t(c.Neighbour_Index(j, i))];
      ++bond_spec[std::size_t(a * n_species + b)];
      ++bond_spec[std::size_t(b * n_species + a)];
    }
  for (int a = 0; a < n_species; ++a)
    for (int b = 0; b < n_species; ++b) {
      if (bond_spec[std::size_t(a * n_species + b)] == 0) continue;
      std::vector<float> d;
      for (int i = 1; i <= n_atoms; ++i) {
        if (species_of[std::size_t(i)] != a) continue;
        for (int j = 1; j <= c.Neighbour_Count(i); ++j) {
          if (species_of[std::size_t(c.Neighbour_Index(j, i))] != b) continue;
          if (d.size() == 8000) {
            ru::write_line(unit, rf::format_line("(a,i6)", "Overflow the number of distances the program can handle: ", 8000));
            ru::write_line(unit, "");
            return;
          }
          d.push_back(c.Neighbour_Distance(j, i));
        }
      }
      std::sort(d.begin(), d.end());
      ru::write_line(unit, "");
      // The symbols in two columns each: the reader takes the second from columns 18 to 20.
      ru::write_line(unit, rf::format_line("(a,i4)", " Bond type: " + lsu::fit_width(species[std::size_t(a)], 2) + " - " +
                                                       lsu::fit_width(species[std::size_t(b)], 2) + "      Num: ",
                                           int(d.size())));
      ru::write_line(unit, "  Num. Bonds         Distance");
      for (std::size_t first = 0; first < d.size();) {
        std::size_t next = first + 1;
        while (next < d.size() && d[next] - d[first] <= 0.001f) ++next;
        ru::write_line(unit, rf::format_line("(3x,i3,12x,f12.4)", int(next - first), d[first]));
        first = next;
      }
    }
}

// ------------------------------------------------------ polyhedra

void calcul_connect() {
  trace(2, cs::CONN_SHAPE ? "calcul_connect and create shape.dat file" : "calcul_connect");
  const std::string central = lsu::trim(cs::CONN_label);
  auto& dist = cs::distance_requests;
  if (dist.count < 1) dist.count = 1;
  dist.label_1(1) = lsu::fit_width(central, 8);
  bool ok = false;
  int index = 0;
  get_label_atom_coord("dist", 1, 1, index, ok);
  if (!ok) return;
  const vec3<float> p0 = label_atom_coord;
  const auto& par = cs::current_cell.par;
  const auto& esd = cs::current_cell.esd;
  latx_crystal_metrics::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({par[0], par[1], par[2]}, {par[3], par[4], par[5]}, cell, std::string("A"),
                                         vec3<float>{esd[0], esd[1], esd[2]}, vec3<float>{esd[3], esd[4], esd[5]});
  const vec3<float> c0 = latx_crystal_metrics::cart_vector("D", p0, cell);
  empty_line();
  line(rf::format_line("(2a,5x,3f10.5,5x,a,3f10.5,a)", "  >> Connectivity around : ", central, p0[0], p0[1], p0[2],
                       "{cart. coord. = ", c0[0], c0[1], c0[2], "}"));
  line(rf::format_line("(a,f6.2,a)", "     d_max : ", cs::CONN_dmax, " A"));
  empty_line();
  std::vector<vec3<float>> poly{p0};
  std::vector<std::string> poly_label{lsu::fit_width(central, 8)};
  const int na = int(par[0] / cs::CONN_dmax + 1.5f), nb = int(par[1] / cs::CONN_dmax + 1.5f), nc = int(par[2] / cs::CONN_dmax + 1.5f);
  const auto& spg = cs::current_space_group;
  int K = 0;
  for (int v = 1; v <= cs::nb_atoms; ++v) {
    const std::string ligand = lsu::trim(cs::current_atoms(v).label);
    if (excluded(ligand)) continue;
    int atom = 0;
    bool found = false;
    decode_atom_reference(ligand, atom, found);
    if (!found) continue;
    const vec3<float> p = label_atom_coord;
    std::vector<vec3<float>> images{p0};
    for (int g = 1; g <= spg.Multiplicity; ++g) {
      const vec3<float> q = latx_crystallographic_symmetry::applyso(spg.SymOp(g), p);
      label_atom_coord = q;
      for (int i = -na; i <= na; ++i)
        for (int j = -nb; j <= nb; ++j)
          for (int l = -nc; l <= nc; ++l) {
            const vec3<float> x{q[0] + float(i), q[1] + float(j), q[2] + float(l)};
            bool known = false;
            for (const vec3<float>& y : images)
              known = known || std::fabs(x[0] - y[0]) + std::fabs(x[1] - y[1]) + std::fabs(x[2] - y[2]) < 0.01f;
            if (known) continue;
            float d = 0.0f;
            distance_calculation(p0, x, d);
            if (d < 0.1f || d > cs::CONN_dmax) continue;
            images.push_back(x);
            const vec3<float> c = latx_crystal_metrics::cart_vector("D", x, cell);
            ++K;
            const std::string op = lsu::trim(spg.SymopSymb(g));
            const int pad = std::max(22 - int(op.size()), 1);
            const std::string format = "(2x,i3,5a,F10.5, a, 5x,3f10.5,2x,a,3I3,3a," + std::to_string(pad) + "x,a,3F10.5,a )";
            line(rf::format_line(format, K, ". d(", lsu::fit_width(central, 4), " - ", lsu::fit_width(ligand, 4), ") = ", d, " A",
                                 x[0], x[1], x[2], "  T=[", i, j, l, "]  (", op, ")", "{cart. coord. = ", c[0], c[1], c[2], "}"));
            if (poly.size() < 32) poly.push_back(x), poly_label.push_back(lsu::fit_width(lsu::fit_width(ligand, 4), 8));
            if (!cif_on()) continue;
            const std::string l1 = calc_shell::cif_column(central, 4), l2 = calc_shell::cif_column(ligand, 4);
            keep_row(bond_rows, i == 0 && j == 0 && l == 0 && g == 1
                                    ? rf::format_line("(a,2x,a,2x,f10.5,a)", l1, l2, d, "  .  ?")
                                    : rf::format_line("(a,2x,a,2x,f10.5,a,i3,a,3i1,a)", l1, l2, d, " ", g, "_", i + 5, j + 5,
                                                      l + 5, " ?"));
          }
    }
  }
  if (K == 0)
    line(rf::format_line("(3a,f6.2,a)", "   >>> No atom connected to ", central, " until dmax = ", cs::CONN_dmax,
                         " A. Try increase dmax !"));
  // The shape file in the Cartesian frame chosen by SHAPE_A or SHAPE_C.
  latx_crystal_metrics::set_crystal_cell({par[0], par[1], par[2]}, {par[3], par[4], par[5]}, cell,
                                         cs::cartesian_frame_text.substr(0, 1), vec3<float>{esd[0], esd[1], esd[2]},
                                         vec3<float>{esd[3], esd[4], esd[5]});
  constexpr int shape_unit = 47;
  const std::string shape_file = "shape_" + central + ".dat";
  bool shape = cs::CONN_SHAPE && calc_shell::open_output(shape_unit, shape_file, {.status = "replace"});
  if (shape) {
    ru::write_line(shape_unit, "! Input file for SHAPE, created by TABULON");
    ru::write_line(shape_unit, "$ " + lsu::trim(cs::current_title));
    ru::write_line(shape_unit, "! Ligands    central atom (line 1 in the atoms list)");
    ru::write_line(shape_unit, lsu::trim(lsu::adjustl(rf::format_line("(2(1x,i3))", int(poly.size()) - 1, 1))));
    ru::write_line(shape_unit, "! Polyedron will be compared to any kind of polyedra");
    ru::write_line(shape_unit, "1 2 3 4 5 6 7 8 9 10 11 12 13");
    ru::write_line(shape_unit, "! Label for the polyedron");
    ru::write_line(shape_unit, "POLY_" + central);
    ru::write_line(shape_unit, "! List of cartesian atomic coordinates");
    empty_line();
  }
  latx::barray2<float> vertices(3, std::max(int(poly.size()) - 1, 1));
  vec3<float> centre{};
  for (std::size_t u = 0; u < poly.size(); ++u) {
    const vec3<float> c = latx_crystal_metrics::cart_vector("D", poly[u], cell);
    if (u == 0) centre = c;
    else
      for (int r = 1; r <= 3; ++r) vertices(r, int(u)) = c[std::size_t(r - 1)];
    if (shape) ru::write_line(shape_unit, rf::format_line("(a4,2x,3f12.6)", poly_label[u], c[0], c[1], c[2]));
  }
  if (cs::CONN_VOL) {
    const float volume = latx_math_3d::polyhedron_volume(int(poly.size()) - 1, vertices, centre);
    empty_line();
    // With fewer than four ligands there is no polyhedron: the library says why.
    if (latx_math_3d::err_math3d) line("      " + lsu::trim(latx_math_3d::err_math3d_mess));
    else line(rf::format_line("(5x,a,f15.5,a)", " >> Polyedron volume = ", volume, " A3"));
    empty_line();
  }
  if (shape && calc_shell::close_output(shape_unit, shape_file)) {
    empty_line();
    write_screen_and_log("   > " + shape_file + " for SHAPE has been created (cartesian frame type: " +
                         cs::cartesian_frame_label() + ").");
    empty_line();
  }
}

// ---------------------------------------------------------- connectivity

void calcul_connectivity_atom() {
  trace(2, "calcul_connectivity_atom");
  // An atom named by the label its input gave, which the calculator holds
  // cut, is the atom of its label as held.
  bool held = cs::CONN_ALL || cs::CONN_ALL_species;
  for (int i = 1; i <= cs::nb_atoms && !held; ++i)
    held = lsu::u_case(lsu::trim(cs::current_atoms(i).label)) == lsu::u_case(lsu::trim(cs::CONN_label));
  if (!held)
    for (int i = 1; i <= cs::nb_atoms; ++i)
      if (calc_shell::atom_goes_by(cs::current_atoms(i), cs::CONN_label)) {
        cs::CONN_label = lsu::fit_width(lsu::trim(cs::current_atoms(i).label), 8);
        break;
      }
  if (cs::CONN_SHAPE || cs::CONN_VOL) {
    update_space_group();
    if (cs::CONN_ALL || cs::CONN_ALL_species) {
      for (int i = 1; i <= cs::nb_atoms; ++i) {
        const cs::Atom_Entry& a = cs::current_atoms(i);
        if (cs::CONN_ALL_species && lsu::trim(a.type) != lsu::trim(cs::CONN_type)) continue;
        cs::CONN_label = lsu::fit_width(lsu::trim(a.label), 8);
        calcul_connect();
      }
    } else {
      calcul_connect();
    }
    return;
  }
  // The selected atoms by their numbers: the listing shows labels cut to
  // six characters, and its tables come atom after atom.
  std::vector<bool> marked(std::size_t(cs::nb_atoms) + 1, false);
  if (!cs::CONN_ALL) {
    bool found = false;
    for (int i = 1; i <= cs::nb_atoms; ++i) {
      const cs::Atom_Entry& a = cs::current_atoms(i);
      if (cs::CONN_ALL_species) {
        if (lsu::u_case(lsu::trim(a.type)) != lsu::u_case(lsu::trim(cs::CONN_type))) continue;
        cs::CONN_label = lsu::fit_width(lsu::trim(a.label), 8);
      }
      if (lsu::u_case(lsu::trim(a.label)) == lsu::u_case(lsu::trim(cs::CONN_label))) {
        if (!found || cs::CONN_ALL_species) cs::CONN_species = lsu::fit_width(remove_ion_charge(a.type), 8);
        found = true;
        marked[std::size_t(i)] = true;
      }
    }
    if (!found) return calc_shell::refuse_request(" Wrong atom for connectivity calculations !");
  }
  trace(3, "construct SPG");
  update_space_group();
  const auto& p = cs::current_cell.par;
  const auto& e = cs::current_cell.esd;
  latx_crystal_metrics::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell, cs::cartesian_frame_text.substr(0, 1),
                                         vec3<float>{e[0], e[1], e[2]}, vec3<float>{e[3], e[4], e[5]});
  trace(3, "construct Atm_list");
  const latx_atoms::Atom_List_Type atoms = atom_list();
  ru::close(scratch_unit);
  std::string why;
  if (ru::open(scratch_unit, scratch_name, {.status = "replace"}, &why) != 0) {
    write_screen_and_log("   >>> Error opening the nexdist.out file <<<");
    return calc_shell::report_unwritable_output(scratch_name, why);
  }
  latx_geometry::Calc_Distances_Angles_Sigma(cs::CONN_dmax, cs::CONN_ANG ? cs::CONN_dmax : 0.0f, cell, cs::current_space_group,
                                             atoms, scratch_unit);
  calc_PDB(atoms, cs::CONN_dmax, scratch_unit);
  bond_valence_note.clear();
  if (cs::CONN_BVS && !bond_valences(atoms)) {
    ru::close(scratch_unit);
    return;
  }
  ru::close(scratch_unit);
  empty_line();
  empty_line();
  write_screen_and_log("   >> Atomic connectivity calculation (Nexdist routine) : ");
  empty_line();
  if (cs::CONN_NO_X) {
    write_screen_and_log("    !! " + lsu::trim(cs::CONN_excluded) + " atoms are excluded from listing !!");
    empty_line();
  }
  trace(3, "Atom connectivity");
  ru::open(scratch_unit, scratch_name, {.status = "old", .action = "read"});
  std::string text;
  bool started = false;
  while (!started && ru::read_line(scratch_unit, text) == 0) started = starts(lsu::adjustl(text), "----------");
  if (started && cs::CONN_ALL) {
    list_all_atoms();
  } else if (started) {
    int atom = 0;
    bool stop = false;
    while (!stop && ru::read_line(scratch_unit, text) == 0) {
      // The angles of an atom follow its distances.
      auto selected = [&] { return atom >= 1 && atom <= cs::nb_atoms && marked[std::size_t(atom)]; };
      if (text.find("Distances less than") != std::string::npos && text.find("to atom:") != std::string::npos) {
        ++atom;
        if (selected()) distance_table(text, stop);
      } else if (cs::CONN_ANG && text.find("Angles around atom") != std::string::npos) {
        if (selected()) angle_table(text, atom);
      }
    }
    if (!stop && !cs::CONN_CONDENSED) {
      bond_distribution_part();
      int centre = 0;
      for (int i = 1; i <= cs::nb_atoms && centre == 0; ++i)
        if (lsu::u_case(lsu::trim(cs::current_atoms(i).label)) == lsu::u_case(lsu::trim(cs::CONN_label))) centre = i;
      bond_valence_part(centre);
    }
  }
  ru::close(scratch_unit);
  // The scratch listing is removed directly, never through a command
  // interpreter, unless the expert setting keeps it.
  std::error_code ignored;
  if (!cs::keep_nexdist) std::filesystem::remove(scratch_name, ignored);
}

}  // namespace calc_geometry
