// The listing of a fourier run: files, cell, group, synthesis, atoms, peaks
// and, on request, the atoms of the cell, the reflections read and the
// distances between atoms and peaks.
#include <string>
#include <string_view>

#include "fourier_internal.h"
#include "fourier_run.h"
#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_geometry.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace fourier_run {

namespace {

namespace lsu = latx_string_utilities;
// A number too wide for its column (a grid, an index or an amplitude of
// many digits) is written whole, its field widened in that line alone.
using runtime_format::format_line_widened;

// The writers in this file send their own text through here, while the library writers for cell,
// group, atoms and distances are handed the unit and write to it directly.
void put(int unit, std::string_view line) { runtime_units::write_line(unit, line); }

// The 15-character name of a kind of synthesis.
std::string kind_name(int kind) {
  switch (kind) {
    case Fourier_Fcal: return "Fourier Fc     ";
    case Fourier_Difference: return "Differ. (Fo-Fc)";
    case Patterson_Fobs: return "Patterson (Fo) ";
    case Patterson_Fcal: return "Patterson (Fc) ";
    case Fourier_AB: return "Fourier (A,B)  ";
    // Any kind without a case above lands here and is listed as an Fo synthesis, so a new kind
    // needs its own case to be named correctly.
    default: return "Fourier Fo     ";
  }
}

// The title must arrive with its own " !----" mark, since it is written as given between the
// program line and the run's title.
void section_header(int unit, std::string_view title) {
  put(unit, " !----");
  put(unit, " !----  FOURIER  PROGRAM " + run.version_text.substr(0, 32));
  put(unit, title);
  // This reads run.title_line, not run.title, so write_fourier_listing has to set it before the
  // first header goes out.
  put(unit, " !----  " + lsu::trim(run.title_line));
  put(unit, " !----");
  put(unit, " ");
}

void file_lines(int unit) {
  const auto line = [&](std::string_view label, const std::string& name) {
    put(unit, std::string(7, ' ') + std::string(label) + lsu::trim(name));
  };
  // A blank name is dropped before the file system is asked, so an unused file leaves no line in
  // the listing.
  const auto existing = [&](std::string_view label, const std::string& name) {
    if (!lsu::is_blank(name) && runtime_system::file_exists(lsu::trim(name))) line(label, name);
  };
  existing("  Input Data:  ", run.input_file);
  existing(" Output Data:  ", run.output_file);
  existing(" HKL- F Data:  ", run.reflection_file);
  existing("   Atom Data:  ", run.atom_file);
  // The binary and peaks files are listed on their flags alone, with no test that they exist.
  if (run.write_binary == 1) line(" Binary Data:  ", run.binary_file);
  if (run.do_scan == 1) line("  Peaks Data:  ", run.peaks_file);
}

void reflection_table(int unit) {
  put(unit, "");
  put(unit, "  LIST OF HKL AND STRUCTURE FACTORS READ FROM " + lsu::trim(run.reflection_file));
  put(unit, "  " + std::string(69, '=') + " ");
  put(unit, "");
  // The last column holds sin(theta)/lambda of each reflection, as its head says.
  put(unit, "        H   K   L     Obs-SFactor   Calc-SFactor      Phase     sinTheta/Lambda");
  // Reflections count from 1, and the loop runs to nref, not to the nref_used that the FFT section
  // reports.
  for (int r = 1; r <= run.nref; ++r) {
    const Fourier_Reflection& f = run.reflections(r);
    // An index fits i4 from -999 to 9999; -1000 needs five characters, so that row alone grows and
    // its later columns shift right.
    put(unit, format_line_widened("(5x,3i4,3x,2f14.5,f14.3,f16.5)", f.h, f.k, f.l, f.fo, f.fc, f.phase, f.s));
  }
  for (int i = 0; i < 3; ++i) put(unit, "");
}

void distance_part(int unit) {
  latx_atoms::Atom_List_Type list;
  // Takes the place of run.peaks when that was never allocated, so the merge below still gets an
  // array to refer to.
  const latx::barray2<float> no_peaks(5, 1);
  latx_atoms::Peaks_To_Atom_List(run.cell, atoms_near_cell(), run.npeaks_found,
                                 run.peaks.allocated() ? run.peaks : no_peaks, run.spg, list);
  put(unit, " ");
  put(unit, "   In the following list <Chem> corresponds to the number of the peak that ");
  put(unit, "   is close to a given atom, or to ** when no atom is close to the found peak");
  latx_atoms::Write_Atom_List(list, 0, unit);
  put(unit, " ");
  // Has to come before the search: the error flag and message read afterwards are state shared by
  // the geometry routines, not results returned by this call.
  latx_geometry::init_err_geom();
  latx_geometry::Calc_Distances_Angles(run.dist_max, run.angle_dmax, run.cell, run.spg, list, unit);
  // Any geometry error is reported in the listing, but the run fails only if the list had atoms
  // and the search recorded none; with an empty list, zero is the expected count.
  if (latx_geometry::geom_error_flag) {
    put(unit, "");
    put(unit, lsu::fit_width(latx_geometry::geom_error_message, 150));
    put(unit, " WARNING: Further distance calculations suppressed! ");
    // A search refused whole (its record could not be held) is a failure of the run, not a cut listing.
    if (list.natoms > 0 && latx_geometry::Coordination_Info.Num_Atoms == 0) {
      // Leading blanks go first so that the mark is found at the start: "  => text" becomes "=>
      // text", then "text".
      std::string reason = lsu::trim(lsu::adjustl(latx_geometry::geom_error_message));
      if (reason.starts_with("=> ")) reason.erase(0, 3);
      run_failure("In List Dist values");
      run_note("The LIST DIST line of " + lsu::trim(run.input_file) + ": " + reason);
    }
  }
}

}  // namespace

// Writes no header of its own, as the caller supplies it, and only reports values already held in
// run, so the synthesis must be finished first.
void write_fft_information(int unit) {
  const auto line = [&](std::string_view format, const auto&... items) {
    put(unit, format_line_widened(format, items...));
  };
  put(unit, std::string(7, ' ') + "Type: " + kind_name(run.fourier_type));
  put(unit, " ");
  // The step is a fraction of the cell edge, not a length: Nx = 64 gives 0.015625, printed as
  // 0.016. The grid sizes must be set by now, as each one is a divisor.
  line("(7x,a,i4,3x,a,f6.3)", "Grid Dimensions:    Nx = ", run.grid[0], "Dx = ", 1.0f / run.grid[0]);
  line("(27x,a,i4,3x,a,f6.3)", "Ny = ", run.grid[1], "Dy = ", 1.0f / run.grid[1]);
  line("(27x,a,i4,3x,a,f6.3)", "Nz = ", run.grid[2], "Dz = ", 1.0f / run.grid[2]);
  put(unit, " ");
  line("(7x,a,i8)", "Reflections used: ", run.nref_used);
  put(unit, " ");
  const char* axes[] = {"H", "K", "L"};
  // Each row of hkl_limits holds the minimum at 0 and the maximum at 1, and the maximum is printed
  // first.
  for (int c = 0; c < 3; ++c)
    line("(27x,a,i4,5x,a,i4,5x)", std::string(axes[c]) + " max = ", run.hkl_limits[c][1],
         std::string(axes[c]) + " min = ", run.hkl_limits[c][0]);
  put(unit, " ");
  line("(7x,a,f10.3,13x,a,f10.3)", "F000 = ", run.f000, "Scale = ", run.scale);
  put(unit, " ");
  line("(7x,a,f12.3,5x,a,f12.3)", "Density Max: ", run.rho_max, "Density Min: ", run.rho_min);
  line("(7x,a,f12.3,5x,a,f12.3)", "Average Den: ", run.rho_mean, "  Sigma Den: ", run.rho_sigma);
}

void write_fourier_listing(int unit) {
  const std::string title = lsu::trim(run.title);
  // The trimmed length decides the cut: a title of 73 characters keeps 72 and gains three dots and
  // five blanks, 80 in all, while one of 72 is kept whole.
  run.title_line = title.size() > 72 ? title.substr(0, 72) + "..." + std::string(5, ' ') : run.title;
  // The content runs at once, between the header and a closing blank line, so the lambdas below
  // can safely capture unit by reference.
  const auto section = [&](std::string_view heading, auto&& content) {
    section_header(unit, heading);
    content();
    put(unit, " ");
  };
  section(" !----     Files Information", [&] { file_lines(unit); });
  section(" !----     Cell parameters Information", [&] { latx_crystal_metrics::write_crystal_cell(run.cell, unit); });
  section(" !----     Space Group Information", [&] { latx_crystallographic_symmetry::write_spacegroup(run.spg, unit); });
  section(" !----     FFT Information", [&] { write_fft_information(unit); });
  if (run.atoms.natoms >= 1)
    section(" !----     Atoms Information", [&] { latx_atoms::Write_Atom_List(run.atoms, 0, unit); });
  if (run.npeaks_found > 0) section(" !----     Scan Peaks Information", [&] { write_peak_list(unit); });
  // Mode 1 asks for the atoms of the cell, mode 2 for the distances and mode 3 for both.
  if ((run.list_mode == 1 || run.list_mode == 3) && run.atoms.natoms >= 1)
    section(" !----     Atoms List in the Unit Cell", [&] {
      // The expanded atoms go into a local list, which leaves run.atoms as it was for the distance
      // section.
      latx_atoms::Atom_List_Type cell_atoms;
      latx_atoms::Expand_Atom_List_To_Cell(run.spg, atoms_near_cell(), cell_atoms, true);
      latx_atoms::Write_Atom_List(cell_atoms, 0, unit);
    });
  if (run.sflist_mode) {
    // Written without the section helper because the table ends with blank lines of its own.
    section_header(unit, " !----     Structure factors list in the reflections file");
    reflection_table(unit);
  }
  // No atom count is required here, unlike the sections above, because peaks alone can fill the
  // list that distance_part builds.
  if (run.list_mode == 2 || run.list_mode == 3)
    section(" !----     List of Distance/Angles (Atoms - Peaks)", [&] { distance_part(unit); });
}

}  // namespace fourier_run
