// The maps densivue reads: binary maps, the ASCII maps they stand for, and
// MAP files converted into binary maps; and the display map over the map box.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <new>
#include <vector>

#include "densivue_main_window.h"
#include "densivue_maps.h"
#include "densivue_resources.h"
#include "densivue_state.h"
#include "fourier_map_file.h"
#include "fourier_words.h"
#include "latx_maps.h"
#include "latx_string_utilities.h"
#include "latx_structure_files.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace densivue_maps {

namespace {

using namespace densivue_state;
using densivue_main_window::fail;
namespace lsu = latx_string_utilities;
namespace mf = fourier_map_file;
using runtime_iostat::iostat_ok;

// One tolerance serves several units: fractions of the cell in fold and the whole-cell test,
// fractions of a grid step in cell_of, and degrees where cell angles are compared with 90.
constexpr float tol = 0.0001f;

std::string trim(std::string_view text) { return lsu::trim(text); }

// The name up to and including its last "." followed by "bin" ("bin" when it has no dot).
std::string binary_name_of(const std::string& name) {
  // "quartz.map" has its dot at index 6, so seven characters are kept and the result is
  // "quartz.bin".
  const std::string n = trim(name);
  const auto dot = fourier_words::last_name_dot(n);
  return (dot == std::string::npos ? std::string() : n.substr(0, dot + 1)) + "bin";
}

// The header records in the loaded map and the job. A map that fourier has just computed from the
// job being edited gives the job only what describes the map (the cell and group it was computed
// in, its grid and file); the job keeps what it gave fourier, as the user gave it: its title (a
// blank one reads as the title fourier gave the map), its atoms with their order and values, its
// limits and its count of peaks. An opened map is the job.
void take_header(const mf::Map_Header& h) {
  if (job.input_kind != Input_Control || lsu::is_blank(job.title)) job.title = lsu::fit_width(h.title, 80);
  job.cell_par = h.cell;
  job.spg = h.spg;
  job.binary_file = trim(h.binary_file);
  job.grid = h.grid;
  // These atoms belong to the map and are replaced in every case; job.atoms follows only for an
  // opened map, after the return below.
  density_map.atoms = h.atoms;
  density_map.npeaks = h.npeaks;
  density_map.rho_min = h.rho_min, density_map.rho_max = h.rho_max;
  density_map.map_limits = h.map_limits;
  density_map.map_step = h.grid_step;
  density_map.rho_mean = h.rho_mean, density_map.rho_sigma = h.rho_sigma;
  if (job.input_kind == Input_Control) return;
  // The map's group is the job's: its symbol fills the Space Group page and the control file saved.
  if (!lsu::is_blank(h.spg.HM_Symb)) job.spg_symbol = lsu::fit_width(lsu::u_case(trim(h.spg.HM_Symb)), 20);
  job.atoms = h.atoms;
  job.input_file = trim(h.input_file);
  job.reflection_file = trim(h.reflection_file);
  job.atom_file = trim(h.atom_file);
  // The order of these pointers must match the order in which convert_map_file fills h.columns,
  // since the loop pairs them by index alone.
  int* const columns[] = {&job.col_h, &job.col_k, &job.col_l, &job.col_fo, &job.col_fc,
                          &job.col_sigma, &job.col_phase, &job.col_a, &job.col_b};
  for (int c = 0; c < 9; ++c) *columns[c] = h.columns[c];
  job.list_mode = h.list_mode;
  job.dist_min = h.dist_min, job.dist_max = h.dist_max, job.dist_third = h.angle_dmax;
  job.f000 = h.f000, job.f000_factor = h.scale;
  job.fourier_type = h.fourier_type;
  job.s_min = h.s_min, job.s_max = h.s_max, job.sigma_cut = h.sigma_cut;
  job.npeaks_wanted = h.npeaks;
}

// The header's grid must fit the bytes that follow it: the density of a map without peaks ends the file.
bool grid_fits_file(int unit, const std::string& file) {
  // Needs read_map_header to have run on this unit: it uses job.grid and density_map.npeaks, and
  // takes the stream to stand at the first density value.
  std::int64_t position = 0;
  std::error_code error;
  const auto size = std::filesystem::file_size(trim(file), error);
  runtime_units::inquire_position(unit, position);
  const auto& g = job.grid;
  // The cap of 2^20 points per axis keeps the byte count below at 2^62 or less, which a signed
  // 64-bit integer still holds.
  const bool counts = g[0] >= 1 && g[1] >= 1 && g[2] >= 1 && g[0] <= (1 << 20) && g[1] <= (1 << 20) && g[2] <= (1 << 20);
  // The stream position counts from 1, so position - 1 bytes are already read. If the size could
  // not be had, -1 matches no grid.
  const std::int64_t left = error ? -1 : static_cast<std::int64_t>(size) - (position - 1);
  // A density value takes four bytes: a grid of 10 x 10 x 10 needs 4000.
  const std::int64_t needed = counts ? 4 * std::int64_t{g[0]} * g[1] * g[2] : -1;
  // With peaks, their records follow the density, so more bytes than needed are accepted; without
  // peaks the count must match exactly.
  if (counts && (density_map.npeaks > 0 ? left >= needed : left == needed)) return true;
  fail("Error reading the binary file...(Density Map...): the grid of its header, " + std::to_string(g[0]) + " x " +
       std::to_string(g[1]) + " x " + std::to_string(g[2]) + " points, does not match the size of " + trim(file));
  return false;
}

// A grid of n values along an axis, in fractions of the cell: the cell index g (1 .. n) of x and the fraction in it.
void cell_of(float x, int n, int& g, float& fraction) {
  // With n = 4 and x = 0.3 the step is 0.25, x / d is 1.2, and the result is g = 2 with fraction
  // 0.2. A point on the grid counts as the end of the cell below it: x = 0.5 gives g = 2 with
  // fraction 1, so the upper neighbour gets the full weight.
  const float d = 1.0f / static_cast<float>(n);
  // The clamp keeps g a valid index into rho when rounding pushes x / d just above n.
  g = x <= 0.0f ? 1 : std::clamp(static_cast<int>(std::ceil(x / d)), 1, n);
  fraction = (x - static_cast<float>(g - 1) * d) / d;
  if (fraction <= tol) fraction = 0.0f;
}

// A coordinate folded once into the cell.
float fold(float u) {
  // Values near 0 and 1 are snapped before folding, so 1.00005 stays at 1 instead of becoming
  // 0.00005. Otherwise one period is moved: 1.25 gives 0.25 and -0.25 gives 0.75. The result lies
  // in the cell only for inputs between about -1 and 2.
  if (std::abs(u) <= tol) return 0.0f;
  if (std::abs(u - 1.0f) <= tol) return 1.0f;
  if (u < 0.0f) u += 1.0f;
  if (u > 1.0f) u -= 1.0f;
  return u;
}

}  // namespace

bool allocate_density_map() {
  const auto& g = job.grid;
  const auto fit = [](latx::barray3<float>& a, int nx, int ny, int nz) {
    // An array that already has the wanted extents is kept with its old values, so the caller has
    // to fill it again.
    if (a.allocated() && (a.extent(1) != nx || a.extent(2) != ny || a.extent(3) != nz)) a.deallocate();
    if (!a.allocated()) a.allocate(latx::bounds{1, nx}, latx::bounds{1, ny}, latx::bounds{1, nz});
  };
  try {
    fit(density_map.rho, std::max(g[0], 0), std::max(g[1], 0), std::max(g[2], 0));
    // The extra point on each axis holds the far face of the map box.
    fit(density_map.rho_ext, std::max(g[0], 0) + 1, std::max(g[1], 0) + 1, std::max(g[2], 0) + 1);
  } catch (const std::bad_alloc&) {
    // Both arrays are released together, so no pair with mismatched sizes remains. Only the flag
    // is set here; load_fourier_map shows the message.
    density_map.rho.deallocate();
    density_map.rho_ext.deallocate();
    flags.error_flag = true;
    return false;
  }
  return true;
}

bool read_map_header(int unit) {
  mf::Map_Header h;
  const mf::Map_Record failed = mf::Read_Map_Header(unit, h);
  // Indexed by the mf::Map_Record value, so the order of the texts must follow that enumeration.
  static const char* const messages[] = {"",
                                         "Error reading the binary file...(Title)",
                                         "Version of Fourier-Densivue NOT FOUND in the binary file",
                                         "Error reading the binary file...(Cell...)",
                                         "Error reading the binary file...(Symmetry...)",
                                         "Error reading the binary file...(Number of Atoms ...)",
                                         "Error reading the binary file...(Files...)",
                                         "Error reading the binary file...(Variables...)",
                                         "Error reading the binary file...(Grid size of FFT...)",
                                         ""};
  // The header is taken over before the outcome is checked, so job and density_map have already
  // changed when this method returns false.
  take_header(h);
  if (failed == mf::Record_None) {
    const auto finite = [](const auto& values) {
      return std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
    };
    // The box and its steps place every point of the display map.
    if (finite(h.map_limits) && finite(h.grid_step) && finite(h.cell.lengths) && finite(h.cell.angles)) return true;
    fail(std::string(messages[mf::Record_Grid]) + ": the cell, the map box or its steps are not finite numbers");
    return false;
  }
  // Unreadable statistics stop the load through the flag alone, without a message box.
  if (failed == mf::Record_Statistics) flags.error_flag = true;
  else fail(messages[failed]);
  return false;
}

bool read_map_density(int unit) {
  // rho must already be allocated over job.grid, which is why allocate_density_map runs first.
  if (!mf::Read_Map_Density(unit, density_map.rho)) {
    fail("Error reading the binary file...(Density Map...)");
    return false;
  }
  // Checked before the display map is built, because interpolation would spread one NaN into the
  // points around it.
  if (!std::all_of(density_map.rho.begin(), density_map.rho.end(), [](float v) { return std::isfinite(v); })) {
    fail("Error reading the binary file...(Density Map...): the map holds values that are not finite numbers");
    return false;
  }
  build_display_map();
  return true;
}

bool read_map_peaks(int unit) {
  // Without peaks nothing follows the density, so there is nothing to read and the load goes on.
  if (density_map.npeaks <= 0) return true;
  bool ok = false;
  // The list replaces density_map.atoms; job.atoms keeps what take_header left in it.
  latx_atoms::Read_Bin_Atom_List(density_map.atoms, unit, ok);
  if (!ok) fail("Error reading the binary file...( Peaks data...)");
  return ok;
}

void build_display_map() {
  const int na = job.grid[0], nb = job.grid[1], nc = job.grid[2];
  const auto& m = density_map.map_limits;
  const auto& step = density_map.map_step;
  auto& ext = density_map.rho_ext;
  const auto& rho = density_map.rho;
  // True only for a box running from 0 to 1 on all three axes. The display points then fall on
  // grid points and can be copied without interpolation.
  const bool whole_cell = std::abs(m[0]) <= tol && std::abs(m[1] - 1) <= tol && std::abs(m[2]) <= tol &&
                          std::abs(m[3] - 1) <= tol && std::abs(m[4]) <= tol && std::abs(m[5] - 1) <= tol;
  // The test for positive counts is part of the loop condition, so an empty grid fills nothing.
  for (int k = 1; k <= nc + 1 && na > 0 && nb > 0 && nc > 0; ++k)
    for (int j = 1; j <= nb + 1; ++j)
      for (int i = 1; i <= na + 1; ++i) {
        if (whole_cell) {
          // The point past the end repeats the first one: with na = 4, i = 5 reads rho(1, ...).
          ext(i, j, k) = rho(i <= na ? i : 1, j <= nb ? j : 1, k <= nc ? k : 1);
          continue;
        }
        // A display point is the box's lower limit plus whole steps, folded into the cell because
        // rho covers just one period.
        const float x = fold(m[0] + (i - 1) * step[0]), y = fold(m[2] + (j - 1) * step[1]),
                    z = fold(m[4] + (k - 1) * step[2]);
        int g = 0, f = 0, e = 0;
        float px = 0, py = 0, pz = 0;
        cell_of(x, na, g, px);
        cell_of(y, nb, f, py);
        cell_of(z, nc, e, pz);
        // The upper neighbour of the last grid point is the first, as the density repeats from
        // cell to cell.
        const int g1 = g == na ? 1 : g + 1, f1 = f == nb ? 1 : f + 1, e1 = e == nc ? 1 : e + 1;
        // The eight corners are passed with the third index changing fastest and the first
        // slowest; the order has to agree with px, py, pz.
        ext(i, j, k) = latx_maps::Trilinear_Interpolation(px, py, pz, rho(g, f, e), rho(g, f, e1), rho(g, f1, e),
                                                          rho(g, f1, e1), rho(g1, f, e), rho(g1, f, e1),
                                                          rho(g1, f1, e), rho(g1, f1, e1));
      }
  float low = std::numeric_limits<float>::max(), high = -std::numeric_limits<float>::max();
  for (const float v : ext) low = std::min(low, v), high = std::max(high, v);
  // These replace the extremes from the header, so they describe the box on display and not the
  // whole computed map.
  density_map.rho_min = low;
  density_map.rho_max = high;
  const auto& angles = job.cell_par.angles;
  // Flag 0 goes with angles[2], flag 1 with angles[0] and flag 2 with angles[1]. A cell with
  // angles 90, 90, 120 raises flag 0 alone. Flags are only raised here, not lowered.
  if (std::abs(angles[2] - 90.0f) > tol) density_map.oblique[0] = true;
  if (std::abs(angles[0] - 90.0f) > tol) density_map.oblique[1] = true;
  if (std::abs(angles[1] - 90.0f) > tol) density_map.oblique[2] = true;
}

bool open_ascii_map() {
  int unit = -1;
  lsu::get_logunit(unit);
  if (unit < 0 || runtime_units::open(unit, trim(job.ascii_file), {.status = "old", .action = "read"}) != iostat_ok) {
    fail("Opening the Ascii File");
    return false;
  }
  // Opening was the whole test; nothing is read from the ASCII map here.
  runtime_units::close(unit);
  return true;
}

bool convert_map_file() {
  const std::string name = trim(job.ascii_file);
  // The file is read twice: this pass takes the cell, the group and the atoms straight into the
  // job, and the second, from the open below, takes title, grid and density.
  latx_structure_files::Read_Structure_File(name, job.cell_par, job.spg, job.atoms, "CFL");
  if (latx_structure_files::err_strfiles) {
    fail(trim(latx_structure_files::err_strfiles_mess));
    return false;
  }
  int unit = -1;
  lsu::get_logunit(unit);
  if (unit < 0 || runtime_units::open(unit, name, {.status = "old", .action = "read"}) != iostat_ok) {
    fail("Opening the Ascii File");
    return false;
  }
  std::string line;
  const auto next = [&](std::string& text) { return runtime_units::read_line(unit, text) == iostat_ok; };
  const auto give_up = [&](std::string_view message) {
    runtime_units::close(unit);
    fail(message);
    return false;
  };
  mf::Map_Header h;
  // The first line is skipped and the second one is the title.
  if (!next(line) || !next(line)) return give_up("Opening the Ascii File in MAP format (Grid Dimensions)");
  h.title = lsu::fit_width(line.substr(0, std::min<std::size_t>(80, line.size())), 80);
  bool found = false;
  while (!found && next(line)) found = lsu::adjustl(line).starts_with("GRID");
  if (!found) return give_up("Opening the Ascii File in MAP format (Grid Dimensions)");
  std::array<int, 3> counts{};
  // Drops the four letters of GRID, so "GRID 40 40 60" leaves the three counts. The keyword may be
  // indented, whereas DENSITY_MAP must start its line, directly after this one.
  const std::string after = trim(lsu::adjustl(line)).substr(4);
  if (runtime_format::read_list(after, counts) != iostat_ok || counts[0] <= 0 || counts[1] <= 0 || counts[2] <= 0)
    return give_up("Opening the Ascii File in MAP format (Grid Dimensions)");
  if (!next(line) || !line.starts_with("DENSITY_MAP")) return give_up("Keyword DENSITY_MAP not provided!");
  // Every value takes at least a digit and a separator of the rest of the file.
  const std::int64_t values_given = std::int64_t{counts[0]} * counts[1] * counts[2];
  std::int64_t left = 0;
  // The last value needs no separator, hence the + 1: 1000 values need at least 1999 bytes. The
  // check comes before the allocation, so a wrong grid line does not claim a huge array. If the
  // remaining length cannot be found, the check is passed over.
  if (runtime_units::inquire_bytes_left(unit, left) == iostat_ok && values_given > (left + 1) / 2)
    return give_up("Error reading the Ascii File in MAP format (data): the file is too short for " +
                   std::to_string(counts[0]) + " x " + std::to_string(counts[1]) + " x " + std::to_string(counts[2]) +
                   " values");
  latx::barray3<float> map;
  try {
    map.allocate(latx::bounds{1, counts[0]}, latx::bounds{1, counts[1]}, latx::bounds{1, counts[2]});
  } catch (const std::bad_alloc&) {
    return give_up("Error reading the Ascii File in MAP format (data)");
  }
  std::vector<float> values(map.size(), 0.0f);
  const runtime_format::record_source lines = [&](std::string& text) { return next(text); };
  if (runtime_format::read_list(lines, values) != iostat_ok)
    return give_up("Error reading the Ascii File in MAP format (data)");
  if (!std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); }))
    return give_up("Error reading the Ascii File in MAP format (data): values that are not finite numbers");
  // The values go over in the storage order of the array, so the file must list them in that
  // order.
  std::copy(values.begin(), values.end(), map.begin());
  // The unit is closed here because the same number is opened again below for the binary map.
  runtime_units::close(unit);
  h.cell = job.cell_par;
  h.spg = job.spg;
  h.atoms = job.atoms;
  h.binary_file = job.binary_file;
  h.atom_file = job.atom_file;
  h.columns = {job.col_h, job.col_k, job.col_l, job.col_fo, job.col_fc, job.col_sigma, job.col_phase, job.col_a,
               job.col_b};
  h.list_mode = job.list_mode;
  h.dist_min = job.dist_min, h.dist_max = job.dist_max, h.angle_dmax = job.dist_third;
  // The job gets the same Fourier type, F000 and scale settings that go into the header.
  job.fourier_type = Job_Fobs, job.f000 = 0.0f, job.f000_factor = 1.0f;
  h.fourier_type = 1, h.f000 = 0.0f, h.scale = 1.0f;
  h.s_min = job.s_min, h.s_max = job.s_max, h.sigma_cut = job.sigma_cut;
  // With no peaks the density ends the file, so grid_fits_file will demand an exact length when
  // the map is read back.
  h.npeaks = 0;
  h.grid = counts;
  latx_maps::Density_Map_Statistics(map, h.rho_max, h.rho_min, h.rho_mean, h.rho_sigma);
  // The box is the whole cell, so build_display_map takes its copying branch for a converted map.
  h.map_limits = {0, 1, 0, 1, 0, 1};
  for (int c = 0; c < 3; ++c) h.grid_step[c] = 1.0f / static_cast<float>(counts[c]);
  if (runtime_units::open(unit, trim(job.binary_file), {.status = "replace", .access = "stream", .action = "write"}) !=
      iostat_ok) {
    fail("Opening the Binary File");
    return false;
  }
  mf::Write_Map_Header(unit, h);
  mf::Write_Map_Density(unit, map);
  std::string message;
  // The result of closing decides whether the map counts as written, since the two write calls
  // above return nothing that is checked here.
  if (runtime_units::close(unit, "keep", &message) != iostat_ok) {
    fail("Opening the Binary File: " + message);
    return false;
  }
  return true;
}

void load_fourier_map(bool fourier_run) {
  switch (job.input_kind) {
    case Input_Control:
      if (!fourier_run) densivue_main_window::run_fourier_program();
      // Stops after a failed run of fourier, and equally when the caller arrives with the flag
      // already set.
      if (flags.error_flag) return;
      job.binary_file = binary_name_of(job.input_file);
      break;
    case Input_Ascii:
      job.binary_file = binary_name_of(job.ascii_file);
      // The ASCII file only has to open; the density itself comes from the binary map of the same
      // name.
      if (!open_ascii_map()) return;
      break;
    case Input_Map:
      job.binary_file = binary_name_of(job.ascii_file);
      if (!convert_map_file()) return;
      break;
    // For other kinds job.binary_file is used as it stands.
    default: break;
  }
  const std::string file = trim(job.binary_file);
  int unit = -1;
  lsu::get_logunit(unit);
  if (unit < 0 || runtime_units::open(unit, file, {.status = "old", .access = "stream", .action = "read"}) != iostat_ok)
    return fail("Error opening the binary file");
  // Reset only once the file is open, so a binary map that cannot be opened leaves the plot view
  // as it was.
  densivue_main_window::init_plot_state();
  // The order is fixed: the header supplies the grid, the grid is checked against the file before
  // memory is claimed for it, and density and peaks are read in their order in the file. The first
  // failure skips the rest, and the comma expression adds the message that allocate_density_map
  // does not show.
  const bool read = read_map_header(unit) && grid_fits_file(unit, file) &&
                    (allocate_density_map() || (fail("Allocating memory for the density map"), false)) &&
                    read_map_density(unit) && read_map_peaks(unit);
  runtime_units::close(unit);
  // After a failed read the menu commands keep their earlier states.
  if (!read) return;
  using namespace densivue_resources;
  // Fourier can be run again only when the job came from a control file.
  densivue_main_window::set_command(Cmd_Fourier_Program, job.input_kind == Input_Control);
  for (const int id : {Cmd_Plot, Cmd_Save, Cmd_Print_File}) densivue_main_window::set_command(id, true);
}

}  // namespace densivue_maps
