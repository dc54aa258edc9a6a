// The space-group check of sgpick and its listing.
#include "sgpick_check.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <vector>

#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_gui_messages.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "latx_string_utilities.h"
#include "latx_symmetry_tables.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "sgpick_reflections.h"
#include "sgpick_settings.h"

namespace sgpick_check {

namespace {

namespace str = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;
namespace tab = latx_symmetry_tables;
namespace ru = latx_reflections_utilities;
using runtime_format::format_line;
using s = std::string;

const std::string dashes = "   ----------------------------------------------------------------------- ";
const std::string group_dashes = "     ---------------------------------------------------------------------";

// The two copies of the listing: the Info Window and the lines of <code>.spg.
struct Listing {
  // The file copy is gathered in memory and written in one go, while window lines are shown at
  // once.
  std::vector<std::string> file;
  // Only the first window line passes the extra argument 1, so every listing needs a fresh Listing
  // object.
  bool first_window_line = true;
  void window(const std::string& line) {
    if (first_window_line)
      latx_gui_messages::Write_Scroll_Text(line, 1);
    else
      latx_gui_messages::Write_Scroll_Text(line);
    first_window_line = false;
  }
  void both(const std::string& line) {
    window(line);
    file.push_back(line);
  }
  // A group line: in the file as laid out, in the window without trailing blanks.
  void group(const std::string& line) {
    window(str::trim(line));
    file.push_back(line);
  }
};

// Writes the lines to the file through a temporary name, so that a failed write leaves the old file.
bool write_listing(const std::string& name, const std::vector<std::string>& lines) {
  // The partial file sits beside the target, so the rename stays within one directory and replaces
  // the old listing in one step.
  const std::string partial = name + ".part";
  int unit = -1;
  str::get_logunit(unit);
  if (unit < 0 || runtime_units::open(unit, partial, {.status = "replace", .action = "write"}) !=
                      runtime_iostat::iostat_ok)
    return false;
  bool ok = true;
  // After the first failed line the short circuit skips the remaining writes.
  for (const std::string& line : lines) ok = ok && runtime_units::write_line(unit, line) == runtime_iostat::iostat_ok;
  // The close stands first in the chain so that the unit is released even when a line has failed.
  ok = runtime_units::close(unit) == runtime_iostat::iostat_ok && ok && runtime_units::take_write_failures().empty();
  std::error_code error;
  if (ok) std::filesystem::rename(partial, name, error);
  if (!ok || error) std::filesystem::remove(partial, error);
  return ok && !error;
}

// The group of a table record, built from its Hall symbol.
void build_group(int record, sym::Space_Group_Type& group) {
  // A named variable is needed because Set_SpaceGroup takes this option by address.
  const bool use_hall = true;
  sym::Set_SpaceGroup(tab::Spgr_Info(record).Spg_Hall.substr(0, 15), group, std::nullopt, std::nullopt,
                      std::nullopt, &use_hall);
}

// The group line of the listing: symbol as tabulated in its first character, lower case after it.
std::string group_line(int record, const std::string& figure) {
  const tab::Spgr_Setting_Type& row = tab::Spgr_Info(record);
  // The symbol is left-justified before it is cut to 12 characters, so that its first character is
  // the lattice letter and not a blank. "P M M A" then becomes "P m m a".
  std::string symbol = str::fit_width(sgpick_settings::left_justified(row.Spg_HM), 12);
  symbol = symbol.substr(0, 1) + str::l_case(symbol.substr(1));
  // The fixed widths 10 + 19 + 12 + 10 + 15 put the figure at column 67, under the last heading of
  // the table. A change of width here must be matched in the heading lines.
  return format_line("(i10,4a)", row.Spg_Num, s(19, ' '), symbol, s(10, ' '), str::fit_width(row.Spg_Hall, 15)) +
         figure;
}

// The number of distinct positions of the reflections that the group allows up to s_max.
int allowed_positions(const latx_crystal_metrics::Cell_Type& cell, const sym::Space_Group_Type& group,
                      float s_max) {
  // The array is sized for a slightly larger limit than the one used to generate, as the room is
  // only an estimate. At least one element is kept.
  const int room = std::max(1, ru::get_maxnumref(s_max + 0.1f, cell.volume, std::nullopt, group.Multiplicity));
  latx::barray1<ru::Reflect_Type> list(room);
  int num = 0;
  ru::hkl_uni_reflect(cell, group, true, 0.01f, s_max, "s", num, list);
  // Counting starts at 1, so the result is never zero and can serve as a divisor for the merit,
  // even when no reflection was generated.
  int positions = 1;
  // Each s is compared with its predecessor, which relies on a list in ascending s. Reflections
  // closer than 0.0001 share a position: 0.1000, 0.10005 and 0.2000 give 2.
  for (int i = 2; i <= num; ++i) positions += list(i).s - list(i - 1).s >= 0.0001f;
  return positions;
}

void write_head(Listing& out, const std::string& system_name) {
  const auto& st = sgpick_settings::Selection_Settings;
  std::vector<std::string> head{
      "    ",
      dashes,
      "     PROGRAM SGPICK: attempt to select the possible space groups from",
      "                          an experimental Powder Diffraction Pattern       ",
      "                          or a single crystal list of structure factors    ",
      dashes,
      "     Author: Quarvel developers (version 0.01, based on Lattix)",
      dashes,
      "    ",
      "   Conditions: ",
      "                Input hkl-file      : " + str::trim(st.reflection_file),
      "                Crystal System      : " + system_name,
      "                Check centred cells?: " + s(1, st.centred_cells),
  };
  if (st.powder) {
    head.push_back(format_line("(a,f8.4)", s("                Maximum angle       : "), st.max_angle));
    head.push_back(format_line("(a,f8.4)", s("                Number of FWHMs     : "), st.n_fwhm));
  }
  head.push_back(format_line("(a,f8.2)", s("                Threshold in %      : "), st.threshold));
  head.push_back("    ");
  head.push_back(" => Title of the hkl file: " + str::trim(st.title));
  // The window shows the whole head, while the file leaves out its blank first line and goes on
  // with the title of the reflection list.
  for (std::size_t i = 0; i < head.size(); ++i) out.window(head[i]);
  out.window("    ");
  out.file.insert(out.file.end(), head.begin() + 1, head.end());
  out.file.push_back("");
  out.file.push_back(" => List of read reflections:");
  out.file.push_back("");
}

}  // namespace

// Looks up the inclusive range of table records for an upper-case system letter. For an unknown
// letter it returns false and leaves the three outputs untouched.
bool system_range(char letter, std::string& name, int& first, int& last) {
  struct Range {
    char letter;
    const char* name;
    int first, last;
  };
  // The ranges follow each other without gaps from 15 to 612 and must match the record order of
  // the symmetry table. Records below 15 belong to no letter.
  static constexpr Range ranges[] = {{'M', "Monoclinic", 15, 162}, {'O', "Orthorhombic", 163, 409},
                                     {'T', "Tetragonal", 410, 494}, {'R', "Trigonal", 495, 526},
                                     {'H', "Hexagonal", 527, 553},  {'C', "Cubic", 554, 612}};
  for (const Range& r : ranges)
    if (r.letter == letter) {
      name = r.name;
      first = r.first;
      last = r.last;
      return true;
    }
  return false;
}

// Rejects each group of the chosen system that forbids a clearly observed reflection, then ranks
// the rest. Check_Failed comes back before any listing exists, Check_Stop when fewer than 5
// reflections are good, and Check_Done after the ranking, even if the file could not be written.
Check_Result Select_Space_Groups() {
  auto& st = sgpick_settings::Selection_Settings;
  std::string system_name;
  int first = 0, last = 0;
  if (!system_range(st.crystal_system, system_name, first, last)) {
    latx_gui_messages::Error_Message("Crystallographic system was undefined!");
    return Check_Failed;
  }
  latx_crystal_metrics::Cell_Type cell;
  float s_max = 0;
  if (st.powder) {
    latx_crystal_metrics::set_crystal_cell({st.cell[0], st.cell[1], st.cell[2]}, {st.cell[3], st.cell[4], st.cell[5]},
                                           cell);
    // The negated comparison also catches a volume that is not a number.
    if (st.wavelength <= 0 || latx_crystal_metrics::crys_error_flag || !(cell.volume > 0)) {
      latx_gui_messages::Error_Message("The merit of powder data needs the wavelength and the cell parameters!");
      return Check_Failed;
    }
    // The limit is sin(theta)/wavelength, and max_angle is a 2theta value, hence the half. With 60
    // degrees and 1.54 it is 0.5 / 1.54 = 0.325.
    s_max = latx_math_general::sind_sp(st.max_angle / 2) / st.wavelength;
  }
  sgpick_reflections::Observed_Reflections_Type refl;
  if (!sgpick_reflections::Read_Observed_Reflections(refl)) return Check_Failed;
  // The title has to be stored before write_head, which reads it from the settings.
  if (st.powder) st.title = refl.title;
  tab::set_spgr_info();

  Listing out;
  write_head(out, system_name);
  const int n = refl.n;
  int good_count = 0;
  if (st.powder) {
    out.file.push_back("       h   k   l   Intensity       Sigma      2theta       FWHM  Good?");
    // The first reflection has no left neighbour and is taken as good without a test.
    if (n >= 1) {
      refl.good[0] = 1;
      good_count = 1;
    }
    // Here i counts from 1, so i - 2, i - 1 and i index the left neighbour, the reflection and the
    // right neighbour. The loop ends at n - 1 because the last reflection has no right neighbour
    // to be tested against.
    for (int i = 2; i <= n - 1; ++i) {
      // The required distance is n_fwhm times the mean width of the three peaks. With n_fwhm 2 and
      // widths of 0.1 it is 0.2, so a peak at 20.3 between 20.0 and 20.4 is not good: it clears
      // the left one but not the right one.
      const float delta = st.n_fwhm * (refl.fwhm[i - 2] + refl.fwhm[i - 1] + refl.fwhm[i]) / 3;
      if (refl.two_theta[i - 1] - delta > refl.two_theta[i - 2] && refl.two_theta[i] - delta > refl.two_theta[i - 1]) {
        refl.good[i - 1] = 1;
        ++good_count;
      }
    }
    // The untested last reflection is left out of the listing, except when it is the only one: n =
    // 0, 1, 2, 3 list 0, 1, 1, 2 lines.
    const int listed = n < 3 ? std::min(n, 1) : n - 1;
    for (int i = 0; i < listed; ++i)
      out.file.push_back(runtime_format::format_line_widened("(a,3i4,4f12.4,i4)", s("    "), refl.hkl[i][0],
                                                             refl.hkl[i][1], refl.hkl[i][2], refl.intensity[i],
                                                             refl.sigma[i], refl.two_theta[i], refl.fwhm[i],
                                                             refl.good[i]));
  } else {
    out.file.push_back("       h   k   l   Intensity       Sigma    Goodness(1: good) ");
    for (int i = 0; i < n; ++i) {
      if (refl.intensity[i] > st.n_sigma * refl.sigma[i]) {
        refl.good[i] = 1;
        ++good_count;
      }
      out.file.push_back(runtime_format::format_line_widened("(a,3i4,2f12.4,i4)", s("    "), refl.hkl[i][0],
                                                             refl.hkl[i][1], refl.hkl[i][2], refl.intensity[i],
                                                             refl.sigma[i], refl.good[i]));
    }
  }
  const std::string spg_name = str::trim(st.code) + ".spg";
  // With so few usable reflections the absences could not tell groups apart. The file then ends
  // after the reflection list.
  if (good_count < 5) {
    write_listing(spg_name, out.file);
    latx_gui_messages::Confirm_Message(
        "Too few GOOD reflections! \r\n" +
        (st.powder ? "... diminish de value of DFW, now DFW= " + format_line("(f8.4)", st.n_fwhm)
                   : s("Humm..., re-measure your crystal!")));
    return Check_Stop;
  }

  // The threshold setting is a percentage of the strongest intensity: 0.1 with a maximum of 5000
  // gives 5.
  const float threshold = refl.max_intensity * 0.01f * st.threshold;
  std::vector<int> accepted;   // table records
  std::vector<int> absences;   // their absence counts
  // Indexed directly by the space group number, 1 to 230; element 0 is unused.
  std::vector<bool> number_taken(231, false);
  sym::Space_Group_Type group;
  for (int r = first; r <= last; ++r) {
    const tab::Spgr_Setting_Type& row = tab::Spgr_Info(r);
    // Once one setting of a group is accepted, its later settings are skipped. A rejected setting
    // does not set the mark, so the others still get their chance.
    if (number_taken[row.Spg_Num]) continue;
    // Without centred cells every symbol that does not start with P is skipped, R included.
    if (!sgpick_settings::left_justified(row.Spg_HM).starts_with("P") && st.centred_cells == 'N') continue;
    build_group(r, group);
    if (sym::err_symm) continue;
    int count = 0;
    bool rejected = false;
    for (int k = 0; k < n && !rejected; ++k) {
      // Only reflections that the group forbids say anything about it; the allowed ones are passed
      // over.
      const bool absent = ru::hkl_absenti({refl.hkl[k][0], refl.hkl[k][1], refl.hkl[k][2]}, group);
      if (!absent) continue;
      const float intensity = refl.intensity[k];
      if (st.powder) {
        // An overlapped powder reflection is ignored, since its intensity may belong to a
        // neighbour.
        if (refl.good[k] != 1) continue;
        if (intensity > threshold) rejected = true;
        else if (threshold > intensity) ++count;
      } else {
        // For a single crystal, a forbidden reflection that is weak or not good supports the
        // group. With a threshold of 5, a good one of 4 is counted and a good one of 6 rejects the
        // group, while one that is not good is counted at either value.
        if (refl.good[k] == 0 || threshold > intensity) ++count;
        if (intensity > threshold && refl.good[k] == 1) rejected = true;
      }
    }
    if (rejected) continue;
    accepted.push_back(r);
    absences.push_back(count);
    number_taken[row.Spg_Num] = true;
  }

  const int n_accepted = static_cast<int>(accepted.size());
  out.window("   ");
  out.both(runtime_format::format_line_widened("(a,i5)", s(" => Number of good reflections  : "), good_count));
  // Puts a blank line before the line just added to the file only, so it must directly follow that
  // call. The window already has its own blank line.
  out.file.insert(out.file.end() - 1, "");
  out.both(runtime_format::format_line_widened("(a,f12.4)", s("    Maximum intensity           : "), refl.max_intensity));
  out.both(runtime_format::format_line_widened("(a,f12.4)", s("    Minimum (for observed)      : "), threshold));
  // This is the number of table records in the range, with several settings of one group counted
  // separately and skipped records included: 59 for cubic.
  out.both(format_line("(a,i3)", s("    Number of Space Group tested: "), last - first + 1));
  out.window("   ");
  out.window("   ");
  out.file.push_back("");
  out.both(format_line("(a,i3,a)", s(" => LIST OF POSSIBLE SPACE GROUPS, a total of "), n_accepted,
                       s(" groups are possible")));
  out.both(group_dashes);
  out.both(st.powder ? "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol         Merit "
                     : "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences");
  out.both(group_dashes);

  // Receives the ranking as positions counted from 1, hence the - 1 where it is read.
  std::vector<int> order(std::max(1, n_accepted));
  if (st.powder) {
    std::vector<int> positions;
    for (int r : accepted) {
      // The group is built again because only record numbers were kept and the variable holds the
      // last group tested.
      build_group(r, group);
      positions.push_back(allowed_positions(cell, group, s_max));
    }
    // The guard avoids reading the maximum of an empty list when no group was accepted.
    const int most = positions.empty() ? 1 : *std::max_element(positions.begin(), positions.end());
    if (n_accepted > 0) latx_math_general::sort_i(positions, n_accepted, order);
    for (int i = 0; i < n_accepted; ++i) {
      const int j = order[i] - 1;
      // The merit is the largest number of positions divided by that of the group: with 40 as the
      // largest, a group with 20 gets 2.00 and the one with 40 gets 1.00. A higher merit means
      // more absences that the data did not contradict. The cast prevents an integer division.
      out.group(group_line(accepted[j], format_line("(f8.2)", static_cast<float>(most) / positions[j])));
    }
  } else {
    if (n_accepted > 0) latx_math_general::sort_i(absences, n_accepted, order);
    // The ranking is read from its end, opposite to the powder case, so that with an ascending
    // sort the group with the most absences comes first.
    for (int i = n_accepted - 1; i >= 0; --i) {
      const int j = order[i] - 1;
      out.group(group_line(accepted[j], format_line("(i8)", absences[j])));
    }
  }
  if (!write_listing(spg_name, out.file))
    latx_gui_messages::Error_Message("The listing file " + spg_name + " could not be written");
  return Check_Done;
}

}  // namespace sgpick_check
