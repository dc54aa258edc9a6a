// The space-group record as a stream of raw bytes, as the Fourier-map input
// files carry it: 32-bit little-endian integers and reals, texts at their
// field widths without terminators, the hexagonal-axes flag as -1 or 0. The
// record starts at the unit's position and leaves it just after the record.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "runtime_iostat.h"
#include "runtime_units.h"

namespace latx_crystallographic_symmetry {

namespace {

using latx_string_utilities::fit_width;
using runtime_units::read_items;
using runtime_units::write_items;

constexpr int max_orbits = 26;     // orbits a record holds
constexpr int max_positions = 48;  // positions an orbit holds
constexpr int text_width = 50;     // operator texts
constexpr int coord_width = 40;    // orbit texts

bool read_ok(int status) { return status == runtime_iostat::iostat_ok; }

// The items of the given bytes that the file can still begin, at most count:
// a count read from the file is believed only so far before anything is
// allocated for it (a count below 1 stands for none).
std::int64_t items_the_file_holds(int lun, std::int64_t count, std::int64_t bytes) {
  std::int64_t left = 0;
  if (count < 1 || runtime_units::inquire_bytes_left(lun, left) != runtime_iostat::iostat_ok)
    return std::max<std::int64_t>(count, 0);
  return std::min(count, (left + bytes - 1) / bytes);
}

// The Num_Latt centring vectors as 3 x Num_Latt reals, zeros where the array has none.
std::vector<float> centring_block(const Space_Group_Type& g) {
  std::vector<float> v(static_cast<std::size_t>(std::max(g.Num_Latt, 0)) * 3, 0.0f);
  const std::size_t held = g.Latt_trans.allocated() ? g.Latt_trans.size() : 0;
  std::copy_n(g.Latt_trans.begin(), std::min(held, v.size()), v.begin());
  return v;
}

void write_head(const Space_Group_Type& g, int lun) {
  const std::int32_t hexa = g.Hexa_Axes ? -1 : 0;
  write_items(lun, g.SG_Num, fit_width(g.HM_Symb, 20), fit_width(g.Hall_Symb, 16), fit_width(g.Cryst_Sys, 12),
              fit_width(g.Laue_Symb, 5), fit_width(g.PG_Symb, 5), fit_width(g.Setting_Choice, 5),
              fit_width(g.Setting_Info, 90), hexa, fit_width(g.Latt_Symb, 1), fit_width(g.Bravais_Symb, 2),
              g.Num_Latt);
}

void write_centring_and_counts(const Space_Group_Type& g, int lun) {
  write_items(lun, centring_block(g), fit_width(g.Centring_Text, 51), fit_width(g.Centre_Info, 80), g.Centre_Kind,
              g.Centre_Pos, g.Num_Red_Ops, g.Multiplicity, g.Num_Gener);
}

void write_operators(const Space_Group_Type& g, int lun) {
  for (int i = 1; i <= g.Multiplicity; ++i)
    write_items(lun, g.SymOp(i).Rot_Mat.e, g.SymOp(i).Transl, fit_width(g.SymopSymb(i), text_width));
}

// The limits and the orbits, counts cut to what a record can hold.
void write_wyckoff_part(const Space_Group_Type& g, int lun) {
  const std::array<float, 6> limits{g.Asym_Unit(1, 1), g.Asym_Unit(2, 1), g.Asym_Unit(3, 1),
                                    g.Asym_Unit(1, 2), g.Asym_Unit(2, 2), g.Asym_Unit(3, 2)};
  const std::int32_t count = std::min(g.Wyckoff_Sites.Num_Orbits, max_orbits);
  write_items(lun, limits, count);
  for (int j = 1; j <= count; ++j) {
    const Wyckoff_Orbit_Type& o = g.Wyckoff_Sites.Orbit(j);
    const std::int32_t positions = std::min(o.Num_Coords, max_positions);
    write_items(lun, positions, fit_width(o.Orig_Coord, coord_width));
    for (int k = 1; k <= positions; ++k) write_items(lun, fit_width(o.Coords(k), coord_width));
  }
}

bool read_head(Space_Group_Type& g, int lun) {
  std::int32_t hexa = 0;
  const bool ok = read_ok(read_items(lun, g.SG_Num, g.HM_Symb, g.Hall_Symb, g.Cryst_Sys, g.Laue_Symb, g.PG_Symb,
                                     g.Setting_Choice, g.Setting_Info, hexa, g.Latt_Symb, g.Bravais_Symb, g.Num_Latt));
  g.Hexa_Axes = hexa != 0;
  return ok;
}

bool read_centring_and_counts(Space_Group_Type& g, int lun) {
  // The vectors are read in one transfer with the fields after them: a file too short for them fails at once.
  if (items_the_file_holds(lun, g.Num_Latt, 3 * 4) < g.Num_Latt) return false;
  g.Latt_trans.allocate(latx::bounds{1, 3}, latx::bounds{1, std::max(g.Num_Latt, 0)});
  // The reduced set is a part of the operators: the routines that walk it index them.
  return read_ok(read_items(lun, std::span<float>(g.Latt_trans.data(), g.Latt_trans.size()), g.Centring_Text,
                            g.Centre_Info, g.Centre_Kind, g.Centre_Pos, g.Num_Red_Ops, g.Multiplicity, g.Num_Gener)) &&
         g.Num_Red_Ops <= std::max(g.Multiplicity, 0);
}

// The operators; entries are made for those the file can hold, and a
// Multiplicity that promises more fails at the first block the file lacks.
bool read_operators(Space_Group_Type& g, int lun) {
  const int m = static_cast<int>(items_the_file_holds(lun, g.Multiplicity, 9 * 4 + 3 * 4 + text_width));
  g.SymOp.allocate(latx::bounds{1, m});
  g.SymopSymb = blank_texts(m, text_width);
  for (int i = 1; i <= m; ++i)
    if (!read_ok(read_items(lun, g.SymOp(i).Rot_Mat.e, g.SymOp(i).Transl, g.SymopSymb(i)))) return false;
  return m == std::max(g.Multiplicity, 0);
}

// One orbit block; positions beyond the 48 an orbit holds are read and dropped.
bool read_orbit(Wyckoff_Orbit_Type& o, int lun) {
  int status = read_items(lun, o.Num_Coords, o.Orig_Coord);
  if (!read_ok(status)) return false;
  std::string extra(coord_width, ' ');
  for (int k = 1; k <= o.Num_Coords && read_ok(status); ++k)
    status = read_items(lun, k <= max_positions ? o.Coords(k) : extra);
  if (o.Num_Coords > max_positions) o.Num_Coords = max_positions;
  return read_ok(status);
}

// The limits and the orbits; orbits beyond the 26 a record holds are read and dropped.
bool read_wyckoff_part(Space_Group_Type& g, int lun) {
  std::array<float, 6> limits{};
  int& count = g.Wyckoff_Sites.Num_Orbits;
  if (!read_ok(read_items(lun, limits, count))) return false;
  for (int i = 1; i <= 3; ++i) {
    g.Asym_Unit(i, 1) = limits[i - 1];
    g.Asym_Unit(i, 2) = limits[i + 2];
  }
  Wyckoff_Orbit_Type extra;
  for (int j = 1; j <= count; ++j)
    if (!read_orbit(j <= max_orbits ? g.Wyckoff_Sites.Orbit(j) : extra, lun)) return false;
  if (count > max_orbits) count = max_orbits;
  return true;
}

}  // namespace

void write_bin_spacegroup(const Space_Group_Type& SpaceGroup, int Lun) {
  write_head(SpaceGroup, Lun);
  write_centring_and_counts(SpaceGroup, Lun);
  write_operators(SpaceGroup, Lun);
  write_wyckoff_part(SpaceGroup, Lun);
}

void read_bin_spacegroup(Space_Group_Type& SpaceGroup, int Lun, bool& ok) {
  SpaceGroup = Space_Group_Type{};
  ok = read_head(SpaceGroup, Lun) && read_centring_and_counts(SpaceGroup, Lun) && read_operators(SpaceGroup, Lun) &&
       read_wyckoff_part(SpaceGroup, Lun);
}

}  // namespace latx_crystallographic_symmetry
