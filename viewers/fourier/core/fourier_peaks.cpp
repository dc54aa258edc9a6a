// The peak search of fourier and the peaks file <code>.pks.
#include <algorithm>
#include <cstddef>
#include <utility>

#include "fourier_run.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_console_messages.h"
#include "latx_maps.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace fourier_run {

// Finds the highest points of the map in run.rho, keeps them in run.peaks and prints them as a
// table to a unit or to the peaks file. The search must run before either writer, since both take
// their rows from run.peaks and run.npeaks_found. Labels are padded on the left to 11 characters,
// so Pk_12 gets 6 blanks and the columns stay in line.
void write_peak_list(int unit) {
  using runtime_format::format_line;
  runtime_units::write_line(unit, format_line("(7x,a,i5)", "Number of Peaks = ", run.npeaks_found));
  runtime_units::write_line(unit, " ");
  std::string head(60, ' ');
  for (const auto& [column, text] : {std::pair{8, "Peak"}, {16, "x/a"}, {26, "y/b"}, {36, "z/c"}, {45, "Occ"},
                                     {54, "Density"}})
    head.replace(column - 1, std::string_view(text).size(), text);
  runtime_units::write_line(unit, head);
  runtime_units::write_line(unit, " ");
  for (int p = 1; p <= run.npeaks_found; ++p) {
    const std::string label = "Pk_" + std::to_string(p);
    runtime_units::write_line(unit, std::string(label.size() < 11 ? 11 - label.size() : 0, ' ') + label +
                                        format_line("(5f10.4)", run.peaks(1, p), run.peaks(2, p), run.peaks(3, p),
                                                    run.peaks(4, p), run.peaks(5, p)));
  }
}

void search_peaks() {
  run.run_error = false;
  // Old peaks go before the request is checked, so a refused search leaves an empty list and not
  // that of an earlier one.
  run.peaks.deallocate();
  run.npeaks_found = 0;
  if (run.npeaks_wanted == 0) return run_failure("Number of peaks to found is zero");
  if (run.npeaks_wanted < 0) return run_failure("The number of peaks to find must be positive");
  // A peak is a point of the map: no more can be found than it has points.
  int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(run.npeaks_wanted), run.rho.size()));
  // Three coordinates and the density for each peak. At least one column is kept, so the array has
  // a valid shape even for an empty map.
  latx::barray2<float> found(4, std::max(n, 1));
  latx_maps::Search_Density_Peaks(run.rho, run.spg, run.cell, n, found, true);
  // The count that n holds after the search replaces the number asked for as well.
  run.npeaks_wanted = run.npeaks_found = n;
  run.peaks.allocate(latx::bounds{1, 5}, latx::bounds{1, std::max(n, 1)});
  for (int p = 1; p <= n; ++p) {
    for (int c = 1; c <= 3; ++c) run.peaks(c, p) = found(c, p);
    // The occupancy goes in row 4, which moves the density from row 4 of found to row 5 of
    // run.peaks, the order of the printed columns.
    run.peaks(4, p) = latx_crystallographic_symmetry::get_occ_site({found(1, p), found(2, p), found(3, p)}, run.spg);
    run.peaks(5, p) = found(4, p);
  }
}

void write_peaks_file() {
  const std::string name = latx_string_utilities::trim(run.peaks_file);
  if (runtime_units::open(Peaks_Unit, name, {.status = "replace", .action = "write"}) != runtime_iostat::iostat_ok) {
    latx_console_messages::Error_Message("Opening the Peaks Information File: " + name);
    return run_failure("Opening the Peaks Information File: " + name);
  }
  write_peak_list(Peaks_Unit);
  std::string message;
  // Closing is checked too, and run.peaks_written is set only when it succeeds.
  if (runtime_units::close(Peaks_Unit, "keep", &message) != runtime_iostat::iostat_ok)
    return run_failure("Writing the Peaks Information File: " + message);
  run.peaks_written = true;
}

}  // namespace fourier_run
