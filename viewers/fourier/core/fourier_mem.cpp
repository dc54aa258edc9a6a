// The density of a maximum-entropy program as the run's map: the file's axes
// laid on the cell's, and a file that holds part of the cell spread over the
// rest by the operators of the group.
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "fourier_run.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_maps.h"
#include "latx_math_general.h"
#include "latx_numeric_cast.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace fourier_run {

namespace {

namespace lsu = latx_string_utilities;
using runtime_iostat::iostat_ok;

// Reads a density file line by line, lays its values on the cell's axes in run.rho and, where an
// upper limit is below 1, fills more of the cell with symmetry copies. One Mem_Reader counts lines
// through header and values alike, so that a failure can point at its place. The axis and size
// checks come before any array is reserved, because the copying loops rely on them for their index
// ranges. Results go straight into the shared run record, and run.map_ready turns true only after
// the last step.
const char* const axis_names[] = {"x", "y", "z"};

// The lines of the density file, counted.
struct Mem_Reader {
  int number = 0;
  bool next(std::string& line) {
    if (runtime_units::read_line(Mem_Unit, line) != iostat_ok) return false;
    ++number;
    return true;
  }
};

// A failure of the file, named with its line.
void mem_failure(const Mem_Reader& r, std::string_view text) {
  // The failure has to come before the note: run_note copies its text to standard error only once
  // run_failure has set run.run_error.
  run_failure("In the Maximum Entropy Density File: " + std::string(text));
  run_note("Line " + std::to_string(r.number) + " of " + lsu::trim(run.mem_file));
}

// Reads one line by a format; false (with the failure reported) when it cannot be read.
template <class... Items>
bool read_line_by(Mem_Reader& r, std::string_view format, Items&... items) {
  std::string line, message;
  if (!r.next(line)) {
    ++r.number;
    mem_failure(r, "the file ends early");
    return false;
  }
  if (runtime_format::read_formatted(line, format, &message, items...) != iostat_ok) {
    mem_failure(r, "the line cannot be read (" + message + ")");
    return false;
  }
  return true;
}

// The file's axes as a permutation of the cell's: perm[f] is the cell axis of file axis f.
bool axis_permutation(const Mem_Reader& r, const std::array<std::array<float, 3>, 3>& M,
                      const std::array<int, 3>& n, const std::array<int, 3>& grid, std::array<int, 3>& perm) {
  // Rows (0,0,1), (1,0,0), (0,1,0) give perm = {2, 0, 1}: the first file axis runs along z, the
  // second along x, the third along y. A row with no entry or with several is refused, so perm[f]
  // is set for every axis once this loop is through.
  for (int f = 0; f < 3; ++f) {
    int nonzero = 0;
    for (int c = 0; c < 3; ++c)
      if (M[f][c] != 0.0f) ++nonzero, perm[f] = c;
    if (nonzero != 1)
      return mem_failure(r, "the axis vector of file axis " + std::to_string(f + 1) + " names no single cell axis"),
             false;
  }
  for (int f = 0; f < 3; ++f)
    for (int g = f + 1; g < 3; ++g)
      if (perm[f] == perm[g])
        return mem_failure(r, "file axes " + std::to_string(f + 1) + " and " + std::to_string(g + 1) +
                                  " run along the same cell axis " + axis_names[perm[f]]),
               false;
  // The copy into the map runs file axis f up to grid[perm[f]], so n[f] must reach that far or the
  // index into the values would leave its range.
  for (int f = 0; f < 3; ++f)
    if (grid[perm[f]] > n[f])
      return mem_failure(r, "file axis " + std::to_string(f + 1) + " holds " + std::to_string(n[f]) +
                                " points, fewer than the " + std::to_string(grid[perm[f]]) + " along " +
                                axis_names[perm[f]]),
             false;
  return true;
}

}  // namespace

void read_mem_density() {
  run.run_error = false;
  // Stays false on every early return. Those returns also leave the unit open; close_run_files
  // closes it at the end of the run.
  run.map_ready = false;
  Mem_Reader reader;
  std::string title;
  std::array<int, 3> n{};
  std::array<float, 3> lo{}, hi{};
  std::array<std::array<float, 3>, 3> M{};
  const std::string file = lsu::trim(run.mem_file);
  if (runtime_units::open(Mem_Unit, file, {.status = "old", .position = "rewind", .action = "read"}) != iostat_ok)
    return run_failure("File with Maximum Entropy Density doesn't exist!");
  if (!reader.next(title)) return mem_failure(reader, "the file is empty");
  if (!read_line_by(reader, "(3i4)", n[0], n[1], n[2])) return;
  for (int f = 0; f < 3; ++f)
    if (!read_line_by(reader, "(2f6.3,2x,3f6.3)", lo[f], hi[f], M[f][0], M[f][1], M[f][2])) return;
  if (n[0] < 1 || n[1] < 1 || n[2] < 1) {
    // Five lines have been read by now; the count is set back so that the message points at the
    // line of the three numbers.
    reader.number = 2;
    return mem_failure(reader, "the numbers of points must be positive");
  }
  // The file axes on the cell axes: the box limits and the counts of each cell axis.
  std::array<float, 6>& box = run.map_limits;
  float total = 0.0f;
  for (const auto& row : M)
    for (float m : row) total += std::abs(m);
  for (int f = 0; f < 3; ++f) {
    // imaxloc_r counts from 1, hence the - 1. Three unit vectors sum to 3, which is above 1.5, so
    // the matrix chooses the cell axis; otherwise the file's own order is taken.
    const int c = total > 1.5f ? latx_math_general::imaxloc_r(M[f]) - 1 : f;
    box[2 * c] = lo[f];
    box[2 * c + 1] = hi[f];
    run.grid[c] = total > 1.5f ? n[c] : n[f];
  }
  std::array<int, 3> perm{};
  if (!axis_permutation(reader, M, n, run.grid, perm)) return;
  std::array<int, 3> factor{1, 1, 1};
  const bool expand = box[1] < 1.0f || box[3] < 1.0f || box[5] < 1.0f;
  if (expand) {
    for (int c = 0; c < 3; ++c) {
      if (box[2 * c + 1] <= 0.0f) {
        reader.number = 3 + c;
        return mem_failure(reader, std::string("the upper limit along ") + axis_names[c] + " is 0 or below");
      }
      // How many times the file's part fits into the cell: an upper limit of 0.5 gives 2, and
      // 0.333 gives 3.003, rounded to 3. A limit above 2 would round to 0, so the factor is held
      // at 1 or more.
      factor[c] = std::max(1, latx::saturated_int(std::round(1.0f / box[2 * c + 1])));
    }
    box[1] = box[3] = box[5] = 1.0f;
  }
  const std::array<int, 3> file_grid = run.grid;
  std::array<int, 3> final_grid{};
  for (int c = 0; c < 3; ++c) {
    // The product is formed in 64 bits so that it cannot overflow before it is compared with
    // max_grid.
    if (std::int64_t{factor[c]} * file_grid[c] > max_grid) {
      reader.number = 3 + c;
      return mem_failure(reader, std::string("the grid along ") + axis_names[c] + " of the whole cell would exceed " +
                                     std::to_string(max_grid) + " points");
    }
    final_grid[c] = factor[c] * file_grid[c];
    run.grid_step[c] = 1.0f / static_cast<float>(final_grid[c]);
  }
  // Every 8 values take a line at least: the counts are believed only as far as the file holds them.
  const std::int64_t values = std::int64_t{n[0]} * n[1] * n[2];
  if (std::int64_t left = 0;
      runtime_units::inquire_bytes_left(Mem_Unit, left) == iostat_ok && values > 8 * (left + 1)) {
    reader.number = 2;
    return mem_failure(reader, "the file is too short for " + std::to_string(n[0]) + " x " + std::to_string(n[1]) +
                                   " x " + std::to_string(n[2]) + " values");
  }
  run.rho.deallocate();
  std::vector<float> D;
  try {
    D.assign(static_cast<std::size_t>(n[0]) * n[1] * n[2], 0.0f);
  } catch (const std::bad_alloc&) {
    return run_failure("Allocating memory for RHOr array");
  }
  // Marks the points that already have a density, so that the expansion can tell them from those
  // still open.
  latx::barray3<char> filled;
  try {
    run.rho.allocate(latx::bounds{1, final_grid[0]}, latx::bounds{1, final_grid[1]}, latx::bounds{1, final_grid[2]});
    filled.allocate(latx::bounds{1, final_grid[0]}, latx::bounds{1, final_grid[1]}, latx::bounds{1, final_grid[2]});
  } catch (const std::bad_alloc&) {
    run.rho.deallocate();
    return run_failure("Allocating memory for RHO array");
  }
  std::string comment;
  if (!reader.next(comment)) return mem_failure(reader, "the file ends before its density");
  // Reading through the reader keeps the line count going, so a bad value is reported at the line
  // where reading stopped.
  const runtime_format::record_source lines = [&](std::string& line) { return reader.next(line); };
  std::string message;
  if (runtime_format::read_formatted(lines, "(8f10.3)", &message, D) != iostat_ok)
    return mem_failure(reader, "the density values cannot be read: " +
                                   (message.empty() ? std::string("the file ends before them") : message));
  // The first file axis varies fastest in D. With n = {4, 5, 6}, at(2, 3, 1) is element 1 + 4 * 2
  // = 9.
  const auto at = [&](int i1, int i2, int i3) {
    return D[static_cast<std::size_t>(i1 - 1) + static_cast<std::size_t>(n[0]) * ((i2 - 1) + static_cast<std::size_t>(n[1]) * (i3 - 1))];
  };
  for (int z = 1; z <= file_grid[2]; ++z)
    for (int y = 1; y <= file_grid[1]; ++y)
      for (int x = 1; x <= file_grid[0]; ++x) {
        const std::array<int, 3> cell_index{x, y, z};
        // With perm = {2, 0, 1} the value for cell point (x, y, z) is at(z, x, y).
        run.rho(x, y, z) = at(cell_index[perm[0]], cell_index[perm[1]], cell_index[perm[2]]);
        filled(x, y, z) = 1;
      }
  if (expand) {
    latx::barray2<float> orbit;
    for (int x = 1; x <= file_grid[0]; ++x)
      for (int y = 1; y <= file_grid[1]; ++y)
        for (int z = 1; z <= file_grid[2]; ++z) {
          // Index 1 is fraction 0. The division uses the grid of the whole cell, not that of the
          // file, since the orbit is taken in fractions of the cell.
          const latx_math_3d::vec3<float> p{static_cast<float>(x - 1) / final_grid[0],
                                            static_cast<float>(y - 1) / final_grid[1],
                                            static_cast<float>(z - 1) / final_grid[2]};
          int mult = 0;
          latx_crystallographic_symmetry::get_orbit(p, run.spg, mult, orbit);
          for (int q = 2; q <= mult; ++q) {
            std::array<int, 3> t{};
            bool inside = true;
            for (int c = 0; c < 3; ++c) {
              // Back from fraction to index: 0.5 on 48 points gives 24, plus 1 is 25. Rounding
              // absorbs the small error of the symmetry arithmetic.
              t[c] = static_cast<int>(std::lround(orbit(c + 1, q) * final_grid[c])) + 1;
              inside = inside && t[c] >= 1 && t[c] <= final_grid[c];
            }
            // The first value to reach a point stays: values from the file are never replaced by
            // copies.
            if (!inside || filled(t[0], t[1], t[2])) continue;
            filled(t[0], t[1], t[2]) = 1;
            run.rho(t[0], t[1], t[2]) = run.rho(x, y, z);
          }
        }
  }
  // Until here run.grid held the file's counts; from now on it matches the bounds of run.rho.
  run.grid = final_grid;
  latx_maps::Density_Map_Statistics(run.rho, run.rho_max, run.rho_min, run.rho_mean, run.rho_sigma);
  runtime_units::close(Mem_Unit);
  run.map_ready = true;
}

}  // namespace fourier_run
