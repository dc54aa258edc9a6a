// The space-group reports of lumeo: the library's full report of a group and
// its reflection conditions written to sg.out and shown in a text window,
// for the group of the control file or for the groups typed one by one.
#include <filesystem>

#include "latx_reflections_utilities.h"
#include "lmo_mous.h"
#include "lmo_tools.h"
#include "lmo_tools_internal.h"
#include "lumeo_params.h"
#include "macros.h"
#include "read_pcr.h"
#include "runtime_units.h"
#include "second_kit_windows.h"

namespace lmo_tools {

namespace sk = second_kit;
namespace lcs = latx_crystallographic_symmetry;
namespace ru = runtime_units;
using macros::trimmed;

namespace {

// In use only inside write_report, which both opens and closes it.
constexpr int report_unit = 47;
// A name without a folder, so the report lands in the current directory; the error message of
// report names that directory for this reason.
constexpr const char* report_file = "sg.out";

// The values of the control file taken last.
read_pcr::hkl_gen_values taken_values;

// Compares the values that take_control_file_values copies; another value copied there has to be
// compared here too, or its change goes unnoticed. The match is exact, as the question is whether
// anything changed.
bool same(const read_pcr::hkl_gen_values& a, const read_pcr::hkl_gen_values& b) {
  return a.cell == b.cell && a.wavelength == b.wavelength && a.space_group_symbol == b.space_group_symbol &&
         a.space_group_number == b.space_group_number;
}

// sg.out written from SpG; false when it cannot be created.
bool write_report() {
  if (ru::open(report_unit, report_file, {.status = "replace"}) != 0) return false;
  // A named variable because write_spacegroup takes the address of the flag.
  const bool full = true;
  lcs::write_spacegroup(hkl_gen_module.SpG, report_unit, &full);
  latx_reflections_utilities::search_extinctions_iunit(hkl_gen_module.SpG, report_unit);
  // Closed before show_report runs, because the window reads the file by its name and needs the
  // complete text.
  ru::close(report_unit);
  return true;
}

void show_report(bool pcr) {
  // Only one report window is kept: the next report replaces the one before.
  if (sk::window_exists(spg_report_window)) sk::destroy_window(spg_report_window);
  // For typed groups the window starts at 0.25, just below the prompt window, which covers 0.01 +
  // 0.24 = 0.25 of the height.
  spg_report_window = sk::create_window({.title = pcr ? "PCR space group infos:" : "Space group infos (sg.out):",
                                         .x = 0.15,
                                         .y = pcr ? 0.05 : 0.25,
                                         .width = 0.7,
                                         .height = 0.6,
                                         .style = sk::WindowScrollingText,
                                         .icon = sk::load_icon("lumeo_icon"),
                                         .file = report_file});
  sk::write_scroll_line(spg_report_window, "");
  sk::capture_mouse_events(spg_report_window, lmo_mous::drag_proc, sk::MouseTextMark);
}

// Writes first and shows after, so a failure opens no window; the false returned ends the prompt
// loop of get_spg_info.
bool report(bool pcr) {
  if (!write_report()) {
    macros::show_message("! The file sg.out cannot be created in the folder " +
                             std::filesystem::current_path().string() + " !",
                         "Lumeo message:");
    return false;
  }
  show_report(pcr);
  return true;
}

}  // namespace

void take_control_file_values() {
  const read_pcr::hkl_gen_values& read = read_pcr::hkl_gen_module;
  // With unchanged values the module is left alone, and the group is not set again.
  if (same(read, taken_values)) return;
  auto& m = hkl_gen_module;
  // The control file's six cell values are split: 0 to 2 are the lengths, 3 to 5 go to angles 0 to
  // 2.
  for (std::size_t k = 0; k < 3; ++k) {
    m.cell[k] = read.cell[k];
    m.angles[k] = read.cell[k + 3];
  }
  m.wave = read.wavelength;
  m.spg_symbol = trimmed(macros::left_adjusted(read.space_group_symbol));
  m.spg_number = read.space_group_number;
  lcs::Set_SpaceGroup(m.spg_symbol, m.SpG);
  taken_values = read;
}

// Has two modes. A variant starting with "PCR" reports the control file's group once; any other
// opens a prompt window and reports typed groups until the user leaves.
void get_spg_info(const std::string& variant) {
  take_control_file_values();
  if (variant.substr(0, 3) == "PCR") {
    // Number 0 means that no group is set, so there is nothing to report.
    if (hkl_gen_module.SpG.SG_Num == 0) return;
    report(true);
    return;
  }
  if (sk::window_exists(spg_prompt_window)) sk::destroy_window(spg_prompt_window);
  spg_prompt_window = sk::create_window({.title = "Space group infos (sg.out):",
                                         .x = 0.15,
                                         .y = 0.01,
                                         .width = 0.7,
                                         .height = 0.24,
                                         .style = sk::WindowScrollingText,
                                         .icon = sk::load_icon("lumeo_icon")});
  const char* rule = "     -----------------------------------------------";
  for (const char* line : {rule, "            Space group program", "        (space-group routines of Lattix)", rule, ""})
    sk::write_scroll_line(spg_prompt_window, line);
  // Ends when the prompt window is closed, when the answer is empty or when sg.out cannot be
  // created.
  for (;;) {
    sk::write_scroll_line(spg_prompt_window, "");
    sk::write_scroll_line(spg_prompt_window, "   > Please enter space group (H-M, Hall, number): [exit=CR]");
    const std::string answer = sk::read_scroll_line(spg_prompt_window).substr(0, 128);
    // The window may be closed while the read waits, so this comes before the answer is looked at
    // or the window used again.
    if (!sk::window_exists(spg_prompt_window)) break;
    if (trimmed(answer).empty()) {
      sk::destroy_window(spg_prompt_window);
      sk::destroy_window(spg_report_window);
      break;
    }
    // A symbol the library cannot set is said, and the group stays the one reported before.
    const lcs::Space_Group_Type kept = hkl_gen_module.SpG;
    // Clears an earlier error, so that the test below speaks only of this symbol.
    lcs::init_err_symm();
    lcs::Set_SpaceGroup(trimmed(answer.substr(0, 20)), hkl_gen_module.SpG);
    if (lcs::err_symm) {
      // Puts the earlier group back, since the failed call worked directly on the module's group.
      hkl_gen_module.SpG = kept;
      macros::show_message("! " + trimmed(answer) + ": " + trimmed(lcs::err_symm_mess) + " !", "Lumeo message:");
      lcs::init_err_symm();
      continue;
    }
    if (!report(false)) break;
  }
  // With an error code, remove does not throw when there is no file, as when the user leaves
  // without asking for a group.
  std::error_code ignored;
  std::filesystem::remove(report_file, ignored);
}

}  // namespace lmo_tools
