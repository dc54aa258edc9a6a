// The binary map file of a run and the three exports of its map.
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "fourier_internal.h"
#include "fourier_map_file.h"
#include "fourier_run.h"
#include "latx_atoms.h"
#include "latx_grid_export.h"
#include "latx_string_utilities.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace fourier_run {

namespace {

namespace lsu = latx_string_utilities;

// The header records of the run's map.
fourier_map_file::Map_Header map_header() {
  fourier_map_file::Map_Header h;
  h.title = run.title;
  // Takes characters 33 to 37 of the version text. substr throws std::out_of_range when the text
  // is shorter than 32 characters.
  h.version = run.version_text.substr(32, 5);
  h.cell = run.cell;
  h.spg = run.spg;
  // The atoms the file holds, without the room the run keeps for more.
  latx_atoms::Allocate_Atom_List(run.atoms.natoms, h.atoms);
  // The atom list counts from 1, so the loop runs up to and including natoms.
  for (int i = 1; i <= run.atoms.natoms; ++i) h.atoms.atoms(i) = run.atoms.atoms(i);
  h.input_file = run.input_file;
  h.binary_file = run.binary_file;
  h.reflection_file = run.reflection_file;
  h.atom_file = run.atom_file;
  // Column numbers count from 1, and 0 stands for a quantity the reflection file does not give.
  h.columns = {run.col_h, run.col_k, run.col_l, run.col_fo, run.col_fc, run.col_sigma, run.col_phase, run.col_a,
               run.col_b};
  h.list_mode = run.list_mode;
  h.dist_min = run.dist_min, h.dist_max = run.dist_max, h.angle_dmax = run.angle_dmax;
  h.f000 = run.f000, h.scale = run.scale;
  h.fourier_type = run.fourier_type;
  h.s_min = run.s_min, h.s_max = run.s_max, h.sigma_cut = run.sigma_cut;
  h.npeaks = run.npeaks_found;
  h.grid = run.grid;
  h.rho_min = run.rho_min, h.rho_max = run.rho_max;
  h.map_limits = run.map_limits;
  h.grid_step = run.grid_step;
  h.rho_mean = run.rho_mean, h.rho_sigma = run.rho_sigma;
  return h;
}

// The names of the three exports: the VTK map, the PDB atoms and the density grid.
std::array<std::string, 3> export_names() {
  return {lsu::trim(run.map_code) + ".vts", lsu::trim(run.pdb_code) + ".pdb", lsu::trim(run.map_code) + ".pgrid"};
}

}  // namespace

// Writes header, density and peaks one after the other to a single stream, so whatever reads the
// file has to take them in this order.
void write_binary_map() {
  run.run_error = false;
  const std::string name = lsu::trim(run.binary_file);
  // Frees the unit in case it is still connected; the result is not looked at.
  runtime_units::close(Binary_Unit);
  if (runtime_units::open(Binary_Unit, name, {.status = "replace", .access = "stream", .action = "write"}) !=
      runtime_iostat::iostat_ok)
    return run_failure("Opening the Binary File: " + name);
  // The header's file names are fields of 150 characters, which other programs read: a longer name is
  // kept there cut, and said so.
  for (const auto& [field, file] : {std::pair{"Input Data", &run.input_file}, {"Binary Data", &run.binary_file},
                                    {"HKL- F Data", &run.reflection_file}, {"Atom Data", &run.atom_file}})
    if (lsu::trim(*file).size() > 150)
      run_note("The " + std::string(field) + " field of the map file " + name +
               " holds 150 characters: it keeps " + lsu::trim(*file).substr(0, 150));
  fourier_map_file::Write_Map_Header(Binary_Unit, map_header());
  fourier_map_file::Write_Map_Density(Binary_Unit, run.rho);
  // The peak list follows the density only when peaks were found. The header carries the same
  // count in npeaks, so the two must stay in step.
  if (run.npeaks_found > 0) {
    latx_atoms::Atom_List_Type peaks;
    latx_atoms::Peaks_To_Atom_List(run.cell, run.atoms, run.npeaks_found, run.peaks, run.spg, peaks);
    latx_atoms::Write_Bin_Atom_List(peaks, Binary_Unit);
  }
  std::string message;
  // The status of the close is the one check made after the open, so a failure it reports fails
  // the run with its message.
  if (runtime_units::close(Binary_Unit, "keep", &message) != runtime_iostat::iostat_ok)
    return run_failure("Writing the Binary File: " + message);
  // Set only once the close has succeeded; remove_stale_map_files keeps the file on the strength
  // of this flag.
  run.binary_written = true;
}

// The writers report through one shared error flag, so written() must follow each of them before
// the next is called. A failed export does not stop the later ones.
void write_map_exports() {
  namespace ge = latx_grid_export;
  // Each export that cannot be written fails the run with the writer's message.
  // A message that names the file by its code alone gets its whole name.
  const std::array<std::string, 3> names = export_names();
  // The index e picks both the name and the flag, so it must follow the order of export_names: 0
  // for .vts, 1 for .pdb, 2 for .pgrid.
  const auto written = [&](std::size_t e) {
    run.exports_written[e] = !ge::err_grid_export;
    if (!ge::err_grid_export) return;
    std::string message = lsu::trim(ge::err_grid_export_mess);
    const std::string code = lsu::trim(run.map_code);
    // With the map code "map1", a message ending in ": map1" ends in ": map1.vts" for export 0. A
    // message that already holds the whole name is left alone.
    if (message.find(names[e]) == std::string::npos && message.ends_with(": " + code))
      message.replace(message.size() - code.size(), code.size(), names[e]);
    run_failure(message);
    run_note("The file " + names[e] + " is not written");
    // Cleared so that this failure is not counted against the next export.
    ge::err_grid_export = false;
  };
  const auto& l = run.map_limits;
  // An error left by earlier use of the library would otherwise be taken for a failure of the
  // first export.
  ge::err_grid_export = false;
  ge::Write_VTK_Density(run.rho, run.cell, l[0], l[1], l[2], l[3], l[4], l[5], run.map_code);
  written(0);
  // atoms_near_cell works on a copy, so run.atoms keeps its coordinates. There x = 2.25 becomes
  // 0.25 and -1.25 becomes 0.75, while 1.5 stays.
  ge::Write_PDB_File(run.cell, run.spg, atoms_near_cell(), run.pdb_code);
  written(1);
  const auto& c = run.cell;
  ge::Write_Density_Grid(run.rho, {c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0], c.angles[1], c.angles[2]},
                         run.title, run.map_code, "P");
  written(2);
}

// Deletes the output files whose written flag is not set, and tells the user which ones went.
void remove_stale_map_files() {
  // With a blank map code the export names would shrink to bare extensions such as ".vts", so
  // nothing at all is removed, the binary and peaks files included.
  if (lsu::is_blank(run.map_code)) return;
  const std::array<std::string, 3> exports = export_names();
  const std::pair<std::string, bool> files[] = {{lsu::trim(run.binary_file), run.binary_written},
                                                {lsu::trim(run.peaks_file), run.peaks_written},
                                                {exports[0], run.exports_written[0]},
                                                {exports[1], run.exports_written[1]},
                                                {exports[2], run.exports_written[2]}};
  std::vector<std::string> removed;
  for (const auto& [name, written] : files) {
    std::error_code error;
    // The error_code overloads do not throw: a missing file gives false and is passed over, as is
    // a directory of that name.
    if (written || name.empty() || !std::filesystem::is_regular_file(name, error)) continue;
    if (std::filesystem::remove(name, error))
      removed.push_back(name);
    else
      run_note("The file " + name + ", of an earlier map, cannot be removed: " + error.message());
  }
  if (removed.empty()) return;
  std::string list = removed.front();
  // Three names a, b and c are joined as "a, b and c", two as "a and b".
  for (std::size_t r = 1; r < removed.size(); ++r) list += (r + 1 == removed.size() ? " and " : ", ") + removed[r];
  const bool one = removed.size() == 1;
  run_note(std::string(one ? "The file" : "The files") + " of an earlier map, " + list + ", " + (one ? "is" : "are") +
           " removed: a failed run leaves none that a viewer could take for its map");
}

}  // namespace fourier_run
