// The header records and the density of the binary map file.
#include "fourier_map_file.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "latx_string_utilities.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace fourier_map_file {

namespace {

namespace lsu = latx_string_utilities;
using runtime_iostat::iostat_ok;

// A text of the record's width: blank-padded or cut.
std::string width(const std::string& text, std::size_t n) { return lsu::fit_width(text, n); }

// Reads a text of n characters into text.
bool read_text(int unit, std::string& text, std::size_t n) {
  // The length of the string sets how many characters are read, so it is sized beforehand. The
  // caller's text is replaced only after a full read and keeps its old value on failure.
  std::string buffer(n, ' ');
  if (runtime_units::read_items(unit, buffer) != iostat_ok) return false;
  text = buffer;
  return true;
}

}  // namespace

// The order and the types of the fields are the format itself: Read_Map_Header must take them back
// in the same sequence, so a change here needs the same change there.
void Write_Map_Header(int unit, const Map_Header& h) {
  // Padding or cutting keeps these two texts at 85 bytes in all. Nothing in the file marks a
  // length, so a shorter title would shift every record after it.
  runtime_units::write_items(unit, width(h.title, 80), width(h.version, 5));
  latx_crystal_metrics::write_bin_crystal_cell(h.cell, unit);
  latx_crystallographic_symmetry::write_bin_spacegroup(h.spg, unit);
  latx_atoms::Write_Bin_Atom_List(h.atoms, unit);
  runtime_units::write_items(unit, width(h.input_file, 150), width(h.binary_file, 150),
                             width(h.reflection_file, 150), width(h.atom_file, 150), h.columns, h.list_mode,
                             h.dist_min, h.dist_max, h.angle_dmax);
  runtime_units::write_items(unit, h.f000, h.scale, h.fourier_type, h.s_min, h.s_max, h.sigma_cut, h.npeaks);
  runtime_units::write_items(unit, h.grid, h.rho_min, h.rho_max, h.map_limits, h.grid_step);
  runtime_units::write_items(unit, h.rho_mean, h.rho_sigma);
}

void Write_Map_Density(int unit, const latx::barray3<float>& rho) {
  // A plane of the map (the third index fixed) at a time, each following the last on the stream.
  const std::size_t plane = rho.allocated() ? static_cast<std::size_t>(rho.extent(1)) * rho.extent(2) : 0;
  // A map of 16 x 8 x 8 goes out as 8 writes of 128 values. An unallocated map has a plane of 0,
  // which ends the loop before it touches the data.
  for (std::size_t first = 0; plane > 0 && first < rho.size(); first += plane)
    runtime_units::write_items(unit, std::span<const float>(rho.data() + first, std::min(plane, rho.size() - first)));
}

// Reading stops at the first record that fails, leaving the stream somewhere inside it; only after
// Record_None does the unit stand at the density.
Map_Record Read_Map_Header(int unit, Map_Header& h) {
  if (!read_text(unit, h.title, 80)) return Record_Title;
  if (!read_text(unit, h.version, 5)) return Record_Version;
  bool ok = false;
  latx_crystal_metrics::read_bin_crystal_cell(h.cell, unit, ok);
  if (!ok) return Record_Cell;
  latx_crystallographic_symmetry::read_bin_spacegroup(h.spg, unit, ok);
  if (!ok) return Record_Symmetry;
  latx_atoms::Read_Bin_Atom_List(h.atoms, unit, ok);
  if (!ok) return Record_Atoms;
  // The four names of 150 characters lie side by side, so one text of 600 takes them all. They are
  // cut apart only once the whole record has been read, at 0, 150, 300 and 450.
  std::string files(600, ' ');
  if (runtime_units::read_items(unit, files, h.columns, h.list_mode, h.dist_min, h.dist_max, h.angle_dmax) !=
      iostat_ok)
    return Record_Files;
  h.input_file = files.substr(0, 150);
  h.binary_file = files.substr(150, 150);
  h.reflection_file = files.substr(300, 150);
  h.atom_file = files.substr(450, 150);
  if (runtime_units::read_items(unit, h.f000, h.scale, h.fourier_type, h.s_min, h.s_max, h.sigma_cut, h.npeaks) !=
      iostat_ok)
    return Record_Variables;
  if (runtime_units::read_items(unit, h.grid, h.rho_min, h.rho_max, h.map_limits, h.grid_step) != iostat_ok)
    return Record_Grid;
  if (runtime_units::read_items(unit, h.rho_mean, h.rho_sigma) != iostat_ok) return Record_Statistics;
  return Record_None;
}

// The caller allocates rho from the header's grid first. With a smaller array the read would still
// succeed, but the stream would stop inside the density and the peak list would be read from its
// values.
bool Read_Map_Density(int unit, latx::barray3<float>& rho) {
  return runtime_units::read_items(unit, std::span<float>(rho.data(), rho.size())) == iostat_ok;
}

}  // namespace fourier_map_file
