// The 3-D diagram of a size or strain direction table: a solid that holds
// 20 inside the surface r = value(direction) and 0 outside, on a 61^3 grid over
// the cube [-1, 1]^3, written as a binary density map (.bin), a VTK
// structured grid (.vts) and a density grid (.ggrid).
#include <array>
#include <cmath>
#include <string>

#include "control_model.h"
#include "final_output.h"
#include "final_output_internal.h"
#include "latx_atoms.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_grid_export.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "run_messages.h"
#include "runtime_units.h"

namespace final_output {

namespace {

// Samples a direction-dependent radius table as a two-valued solid on a cubic grid, then hands
// that one grid to three writers in turn. The cell and single atom that go with it are
// placeholders, a 5 x 5 x 5 cube with one Fe, because the map formats describe a crystal; only the
// space group comes from the phase. A failed output is reported and the remaining ones are still
// attempted.
constexpr int Grid_Size = 61;

// The grid of the solid: 20 where the radius is within the table's value along its direction.
latx::barray3<float> solid_grid(const latx::barray2<float>& table) {
  latx::barray3<float> grid(Grid_Size, Grid_Size, Grid_Size);
  // 61 points make 60 intervals, so the step is 2/60: index 1 falls on -1, 31 on the centre and 61
  // on +1.
  const float step = 2.0f / static_cast<float>(Grid_Size - 1);
  for (int i = 1; i <= Grid_Size; ++i)
    for (int j = 1; j <= Grid_Size; ++j)
      for (int k = 1; k <= Grid_Size; ++k) {
        const latx_math_3d::vec3<float> v{-1.0f + (i - 1) * step, -1.0f + (j - 1) * step, -1.0f + (k - 1) * step};
        float r = 0.0f, theta = 0.0f, phi = 0.0f;
        latx_math_3d::get_spheric_coord_sp(v, r, theta, phi, "D");
        // The table is read for the upper hemisphere only, so lower directions are mirrored
        // through z = 0 with phi kept: theta 120, phi -30 reads table(60, 330).
        if (theta > 90.0f) theta = 180.0f - theta;
        if (phi < 0.0f) phi += 360.0f;
        const float t = table(nint(theta), nint(phi));
        // A point exactly on the surface counts as inside. Values above 1 can be cut off by the
        // cube faces.
        grid(i, j, k) = r > t ? 0.0f : 20.0f;
      }
  return grid;
}

}  // namespace

void Write_Size_Strain_Diagram(int n, const latx::barray2<float>& table, const std::string& base_name,
                               const std::string& kind) {
  const std::string base = latx_string_utilities::trim(base_name);
  // Any kind other than "size" gets the strain title.
  std::string title = kind == "size" ? "Average-Size Diagram" : " Micro-Strain Diagram";
  title.resize(80, ' ');
  latx_crystal_metrics::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, cell, "A");
  latx_atoms::Atom_List_Type atoms;
  latx_atoms::Allocate_Atom_List(1, atoms);
  atoms.atoms(1).label = "Fedum" + std::string(15, ' ');
  atoms.atoms(1).chem_symbol = "Fe";
  atoms.atoms(1).scat_symbol = "Fe  ";
  const std::string blank(150, ' ');
  const latx::barray3<float> grid = solid_grid(table);

  int u = -1;
  latx_string_utilities::get_logunit(u);
  runtime_units::open_options options;
  options.status = "replace";
  options.action = "write";
  options.form = "unformatted";
  options.access = "stream";
  // Without a valid unit the open is never tried, and both cases end in the same message.
  if (u >= 1 && runtime_units::open(u, base + ".bin", options) == 0) {
    const float s = 1.0f / static_cast<float>(Grid_Size - 1);
    // Stream access leaves no record marks, so a reader finds each item by position alone: order,
    // text widths and int or float type of every literal below are part of the format.
    runtime_units::write_items(u, title, std::string("04.06"));
    latx_crystal_metrics::write_bin_crystal_cell(cell, u);
    latx_crystallographic_symmetry::write_bin_spacegroup(control_model::Phases(n).Space_Group, u);
    latx_atoms::Write_Bin_Atom_List(atoms, u);
    runtime_units::write_items(u, blank, blank, blank, blank);
    runtime_units::write_items(u, std::array<int, 9>{});
    runtime_units::write_items(u, 0, 2.0f, 2.0f, 0.0f);
    runtime_units::write_items(u, 0.0f, 0.0f, 1, 0.0f, 1.0f, 2.0f, 0);
    runtime_units::write_items(u, Grid_Size, Grid_Size, Grid_Size);
    // Lowest and highest density; these must match the two values solid_grid stores.
    runtime_units::write_items(u, 0.0f, 20.0f);
    runtime_units::write_items(u, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    runtime_units::write_items(u, s, s, s);
    runtime_units::write_items(u, 5.0f, 0.0f);
    // The raw values in memory order, 61^3 = 226981 floats.
    runtime_units::write_bytes(u, {reinterpret_cast<const char*>(grid.begin()), grid.size() * sizeof(float)});
    runtime_units::close(u);
  } else {
    run_messages::Output_Not_Written(" => Error opening the file: " + base + ".bin", base + ".bin");
  }
  namespace ge = latx_grid_export;
  // Each export that could not be made is said, and fails the run.
  const auto written = [](const std::string& file) {
    // The error flag is shared by both exports, so it is cleared after each report; otherwise a
    // failed .vts would also be blamed on the .ggrid.
    if (ge::err_grid_export)
      run_messages::Output_Not_Written(" => " + latx_string_utilities::trim(ge::err_grid_export_mess), file);
    ge::err_grid_export = false;
  };
  ge::err_grid_export = false;
  ge::Write_VTK_Density(grid, cell, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, base);
  written(base + ".vts");
  // The cell is repeated here as plain numbers and must stay equal to the one set above.
  ge::Write_Density_Grid(grid, {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f}, latx_string_utilities::trim(control_model::Head.Title),
                         base, "G");
  written(base + ".ggrid");
}

}  // namespace final_output
