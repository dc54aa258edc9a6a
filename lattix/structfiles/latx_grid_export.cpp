// VTK structured grids, PDB files and binary density grids.
#include "latx_grid_export.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace latx_grid_export {

namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;
using latx_crystal_metrics::Cell_Type;
using latx_math_3d::vec3;

namespace {

// Writes density grids and crystal structures to files of their own, each export running from
// start to finish in one call. The grid writers first check that the byte count fits 32 bits, then
// open a unit, write a header and stream the values plane by plane; the PDB writer instead expands
// each atom into its symmetry images. A failed check or opening is reported through the shared
// error state and ends the export early. The size check has to come before the opening, because
// opening replaces a file of the same name.
void set_error(std::string_view message) {
  err_grid_export = true;
  err_grid_export_mess = lsu::fit_width(message, 132);
}

// A new unit open on the file (replacing it) as a binary stream or formatted
// text; -1 with the error set when it cannot be opened.
int open_new_unit(const std::string& name, bool binary, std::string_view shown_name) {
  // The unit stays negative when no number is found, which the test below treats like a failed
  // opening.
  int unit = -1;
  lsu::get_logunit(unit);
  runtime_units::open_options options;
  options.status = "replace";
  options.action = "write";
  if (binary) {
    options.access = "stream";
    options.form = "unformatted";
  }
  if (unit < 0 || runtime_units::open(unit, name, options) != runtime_iostat::iostat_ok) {
    set_error("Error opening the file: " + std::string(shown_name));
    return -1;
  }
  return unit;
}

// The number of grid points, or -1 (error set) when bytes per point times it exceeds 32 bits.
std::int64_t grid_points(const auto& density, int bytes_per_point) {
  if (!density.allocated()) return 0;
  // The cast on the first factor makes the whole product 64-bit, so a large grid cannot overflow
  // before it is compared with the limit.
  const std::int64_t n = static_cast<std::int64_t>(density.extent(1)) * density.extent(2) * density.extent(3);
  if (n * bytes_per_point > std::numeric_limits<std::int32_t>::max()) {
    set_error("Grid too large for the file format: " + runtime_format::free_form(n) + " points");
    return -1;
  }
  return n;
}

// Writes the values of a grid at the position of a stream unit in storage order, a plane of the
// grid (k fixed) at a time.
template <class T>
void write_planes(int unit, const latx::barray3<T>& density) {
  // An unallocated grid gives plane 0, and the loop condition then stops before it asks for the
  // size or the data.
  const std::size_t plane = density.allocated() ? static_cast<std::size_t>(density.extent(1)) * density.extent(2) : 0;
  for (std::size_t first = 0; plane > 0 && first < density.size(); first += plane)
    runtime_units::write_items(unit,
                               std::span<const T>(density.data() + first, std::min(plane, density.size() - first)));
}

// Writes a text and a line feed as raw bytes.
void put_text(int unit, const std::string& text) { runtime_units::write_items(unit, text + "\n"); }

// The position reduced into [0, 1).
vec3<float> reduced(const vec3<float>& x) {
  const latx::barray1<float> r = latx_math_general::modulo_lat(std::span<const float>(x));
  return {r(1), r(2), r(3)};
}

// The distinct positions in the unit cell of the orbit of x.
std::vector<vec3<float>> cell_positions(const vec3<float>& x, const sym::Space_Group_Type& spg) {
  // The list starts with x itself, so the loop begins at operator 2 and counts on operator 1 being
  // the identity.
  std::vector<vec3<float>> kept{reduced(x)};
  for (int k = 2; k <= spg.Multiplicity; ++k) {
    // Each operator acts on the first position, not on the one found last. An atom at (0.5, 0.5,
    // 0.5) under an inversion goes to -0.5, which reduces to 0.5 again, so it is kept once.
    const vec3<float> y = reduced(sym::applyso(spg.SymOp(k), kept.front()));
    const bool known = std::any_of(kept.begin(), kept.end(), [&](const vec3<float>& p) {
      // The three coordinate differences are summed and compared in fractions of the cell, not in
      // angstroms; the margin absorbs single-precision rounding.
      return std::abs(p[0] - y[0]) + std::abs(p[1] - y[1]) + std::abs(p[2] - y[2]) < 1.0e-6f;
    });
    if (!known) kept.push_back(y);
  }
  return kept;
}

// The binary grid file of either precision.
template <class T>
void write_grid(const latx::barray3<T>& density, const std::array<float, 6>& cell_parameters, std::string_view title,
                std::string_view file_name, std::string_view mode) {
  // The limit depends on the precision: 536870911 points at 4 bytes each, 268435455 at 8.
  const std::int64_t n = grid_points(density, static_cast<int>(sizeof(T)));
  if (n < 0) return;
  const bool pgrid = lsu::trim(mode) == "P" || lsu::trim(mode) == "p";
  const std::string name = lsu::trim(file_name) + (pgrid ? ".pgrid" : ".ggrid");
  const int unit = open_new_unit(name, true, lsu::trim(file_name));
  if (unit < 0) return;
  const std::array<std::int32_t, 4> version{3, 0, 0, 0};
  const std::array<std::int32_t, 4> kind{pgrid ? 1 : 0, 0, 1, 3};
  // An unallocated grid still gets a complete header, with zero extents and no values after it.
  // The narrowing of n to 32 bits cannot lose anything after the check in grid_points.
  const std::array<std::int32_t, 4> extents{density.allocated() ? density.extent(1) : 0,
                                            density.allocated() ? density.extent(2) : 0,
                                            density.allocated() ? density.extent(3) : 0, static_cast<std::int32_t>(n)};
  // The title is brought to 79 characters plus a line feed, so it takes 80 bytes whatever its
  // length. With 16 bytes for each integer group and 24 for the cell, the values begin at byte
  // 152.
  runtime_units::write_items(unit, version, lsu::fit_width(title, 79) + "\n", kind, extents, cell_parameters);
  write_planes(unit, density);
  runtime_units::close(unit);
}

}  // namespace

void Write_VTK_Density(const latx::barray3<float>& density, const Cell_Type& cell, float xmin, float xmax, float ymin,
                       float ymax, float zmin, float zmax, std::string_view file_name) {
  // Twelve bytes are the three float coordinates of a point, the larger of the two data blocks;
  // when they fit, the 4 bytes per density fit too.
  const std::int64_t n = grid_points(density, 12);
  if (n < 0) return;
  const std::string name = lsu::trim(file_name) + ".vts";
  const int unit = open_new_unit(name, true, name);
  if (unit < 0) return;
  const int nx = density.allocated() ? density.extent(1) : 0;
  const int ny = density.allocated() ? density.extent(2) : 0;
  const int nz = density.allocated() ? density.extent(3) : 0;
  const auto f = [](std::int64_t v) { return runtime_format::free_form(v); };
  // VTK extents name the first and last point index, both included, hence the - 1: 10 points along
  // an axis are "0 9".
  const std::string extent = "0 " + f(nx - 1) + " 0 " + f(ny - 1) + " 0 " + f(nz - 1) + "\">";
  // The appended offsets count from the byte after the "_" marker. The density starts past the
  // points and their 4-byte length: for a 2 x 2 x 2 grid, n = 8 and the offset is 12 * 8 + 4 =
  // 100. A change to the blocks written below must be matched here.
  for (const std::string& text :
       {std::string("<?xml version=\"1.0\"?>"),
        std::string("<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">"),
        "<StructuredGrid WholeExtent=\"" + extent, "<Piece Extent=\"" + extent, std::string("<Points>"),
        "<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float" + f(32) +
            "\" Name=\"points\" format=\"appended\"/>",
        std::string("</Points>"), std::string("<PointData scalars=\"density\">"),
        "<DataArray NumberOfComponents=\"1\" offset=\"" + f(12 * n + 4) + "\" type=\"Float" + f(32) +
            "\" Name=\"density\" format=\"appended\"/>",
        std::string("</PointData>"), std::string("</Piece>"), std::string("</StructuredGrid>"),
        std::string("<AppendedData encoding=\"raw\">")})
    put_text(unit, text);
  // Each appended block is preceded by its length in bytes, which does not count the 4 bytes of
  // the length itself.
  runtime_units::write_items(unit, std::string("_"), static_cast<std::int32_t>(12 * n));
  // The points and the densities go out a plane of the grid (k fixed) at a time. The fractional
  // coordinates along an axis: point i at i - 1 of n steps from low to high.
  const auto steps = [](float low, float high, int n) {
    std::vector<float> at;
    // The high limit is not reached: from 0 to 1 with n = 4 the points lie at 0, 0.25, 0.5 and
    // 0.75. With n = 0 the loop does not run, so nothing is divided by zero.
    for (int i = 1; i <= n; ++i) at.push_back(low + static_cast<float>(i - 1) * (high - low) / static_cast<float>(n));
    return at;
  };
  const std::vector<float> xs = steps(xmin, xmax, nx), ys = steps(ymin, ymax, ny), zs = steps(zmin, zmax, nz);
  // One buffer serves all planes; it has three floats for each (x, y) pair, which is exactly what
  // the two inner loops fill.
  std::vector<float> plane(3 * static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  for (const float z : zs) {
    auto out = plane.begin();
    // x runs fastest, then y, then z, the order in which write_planes sends the densities.
    // Swapping the loops would attach densities to the wrong points.
    for (const float y : ys)
      for (const float x : xs) {
        const vec3<float> point = latx_math_3d::matmul(cell.Cr_Orth_cel, vec3<float>{x, y, z});
        out = std::copy(point.begin(), point.end(), out);
      }
    runtime_units::write_items(unit, plane);
  }
  runtime_units::write_items(unit, static_cast<std::int32_t>(4 * n));
  write_planes(unit, density);
  // The line feed separates the last raw byte from the closing tags.
  put_text(unit, "");
  put_text(unit, "</AppendedData>");
  put_text(unit, "</VTKFile>");
  runtime_units::close(unit);
}

void Write_PDB_File(const Cell_Type& cell, const sym::Space_Group_Type& spg, const latx_atoms::Atom_List_Type& atoms,
                    std::string_view file_name) {
  const std::string name = lsu::trim(file_name) + ".pdb";
  const int unit = open_new_unit(name, false, name);
  if (unit < 0) return;
  runtime_units::write_line(unit, "TITLE     pdb (protein data bank) file generated by LATTIX");
  runtime_io::write_formatted(unit, "(a6,3f9.3,3f7.2,a11,i4)", "CRYST1", cell.lengths, cell.angles,
                              lsu::trim(spg.HM_Symb), spg.Multiplicity);
  // The ORIGX records hold the identity: the coordinates below are already in the Cartesian frame
  // of the file.
  for (const char* line : {"ORIGX1      1.000000  0.000000  0.000000        0.00000",
                           "ORIGX2      0.000000  1.000000  0.000000        0.00000",
                           "ORIGX3      0.000000  0.000000  1.000000        0.00000"})
    runtime_units::write_line(unit, line);
  // SCALE1 to SCALE3 carry the rows of the matrix from Cartesian to fractional coordinates, the
  // reverse of Cr_Orth_cel, which is applied to the atoms below. The two must belong to the same
  // cell setting.
  for (int r = 1; r <= 3; ++r) {
    const std::array<float, 3> row{cell.Orth_Cr_cel(r, 1), cell.Orth_Cr_cel(r, 2), cell.Orth_Cr_cel(r, 3)};
    runtime_io::write_formatted(unit, "(a6,4x,3f10.6,5x,f10.5)", "SCALE" + runtime_format::free_form(r), row, 0.0f);
  }
  // The serial number runs on over all atoms and their images and does not restart with each atom.
  int serial = 0;
  for (int i = 1; i <= atoms.natoms; ++i) {
    const latx_atoms::Atom_Record_Type& a = atoms.atoms(i);
    for (const vec3<float>& x : cell_positions(a.x, spg))
      runtime_io::write_formatted(unit, "(a6,i5,a5,14x,3f8.3,2f6.2,10x,a2)", "ATOM  ", ++serial,
                                  lsu::trim(a.chem_symbol), latx_math_3d::matmul(cell.Cr_Orth_cel, x), 1.0f, 0.0f,
                                  lsu::fit_width(a.chem_symbol, 2));
  }
  runtime_units::close(unit);
}

void Write_Density_Grid(const latx::barray3<float>& density, const std::array<float, 6>& cell_parameters,
                        std::string_view title, std::string_view file_name, std::string_view mode) {
  write_grid(density, cell_parameters, title, file_name, mode);
}

// The element type chosen by the overload sets both the size limit and the width of the stored
// values.
void Write_Density_Grid(const latx::barray3<double>& density, const std::array<float, 6>& cell_parameters,
                        std::string_view title, std::string_view file_name, std::string_view mode) {
  write_grid(density, cell_parameters, title, file_name, mode);
}

}  // namespace latx_grid_export
