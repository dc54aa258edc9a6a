// Speed of the bond-valence maps: the bond-valence-sum map and the energy
// landscape of Li in spinel LiMn2O4 (56 atoms in the cell) on a
// 100 x 100 x 100 grid, each with its map and grid files.
//
// Usage: bench_bvs_map [grid points per axis] [output directory]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "latx_atoms.h"
#include "latx_bond_valence.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"

namespace bv = latx_bond_valence;

namespace {

// One crystallographic site of the cell. The mult values of the table in main add up to the 56
// atoms of the title line: 8 Li + 16 Mn + 32 O.
struct Site {
  const char* label;
  const char* symbol;
  float charge;
  latx_math_3d::vec3<float> x;
  int mult;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100;
  const std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  const std::string stem = (dir / "bench_spinel").string();

  latx_crystal_metrics::Cell_Type cell;
  latx_crystal_metrics::set_crystal_cell({8.247f, 8.247f, 8.247f}, {90, 90, 90}, cell);
  latx_crystallographic_symmetry::Space_Group_Type spg;
  latx_crystallographic_symmetry::Set_SpaceGroup("F d -3 m", spg);
  const Site sites[] = {{"Li", "Li", 1, {0.125f, 0.125f, 0.125f}, 8},
                        {"Mn", "Mn", 4, {0.5f, 0.5f, 0.5f}, 16},
                        {"O", "O", -2, {0.2625f, 0.2625f, 0.2625f}, 32}};
  bv::BVS_Atom_List_Type A;
  bv::Allocate_BVS_Atom_List(3, A);
  int in_cell = 0;
  // The atom list counts from 1 and the sites array from 0, hence sites[i - 1].
  for (int i = 1; i <= 3; ++i) {
    const Site& s = sites[i - 1];
    latx_atoms::Atom_Record_Type& a = A.Atoms(i);
    // Pads with blanks to 20 characters, so "Li" gets 18. The count is unsigned, so a label must
    // not be longer than 20, nor a symbol below longer than 2.
    a.label = std::string(s.label) + std::string(20 - std::string(s.label).size(), ' ');
    a.chem_symbol = std::string(s.symbol) + std::string(2 - std::string(s.symbol).size(), ' ');
    a.scat_symbol = a.chem_symbol + "  ";
    a.charge = s.charge;
    a.x = s.x;
    a.site_mult = s.mult;
    // The occupancy is the share of the general multiplicity, not 1 for a full site. With the 192
    // general positions of F d -3 m, Li gets 8/192 = 0.0417 and O 32/192 = 0.1667.
    a.occ = static_cast<float>(s.mult) / static_cast<float>(spg.Multiplicity);
    in_cell += s.mult;
  }
  // Comes before the three set-up calls because their outcome is read just once, from err_bondval
  // after the last of them.
  bv::init_err_bondval();
  bv::Set_Species_List(A, spg.Multiplicity, 20.0f);
  bv::Set_BVS_Tables(A);
  bv::Set_BVEL_Tables(A);
  if (bv::err_bondval) {
    std::printf("set-up failed: %s\n", bv::err_bondval_mess.c_str());
    return 1;
  }

  // The product n * n * n is formed in int, which holds it up to n = 1290.
  std::printf("LiMn2O4 spinel, %d atoms in the cell, grid %d x %d x %d (%d points)\n", in_cell, n, n, n, n * n * n);
  const float bvs_cutoff = 6.0f, bvel_cutoff = 8.0f;
  auto start = std::chrono::steady_clock::now();
  bv::Make_BVS_Map(A, spg, cell, stem, n, n, n, "Li+1", bvs_cutoff);
  std::printf("bond-valence-sum map, cut-off %.1f A, map and grid files: %.2f s\n", bvs_cutoff, seconds_since(start));
  float volume = 0, e_min = 0;
  int pixels = 0;
  // Restarted so that the second figure leaves out the first map and its printing.
  start = std::chrono::steady_clock::now();
  // The 0.5f here and the "0.5 eV" in the text printed below must be changed together.
  bv::Make_BVEL_Map(A, spg, cell, stem, n, n, n, "Li+1", bvel_cutoff, 0.5f, &volume, &e_min, &pixels, true);
  std::printf("energy-landscape map, cut-off %.1f A, map and grid files: %.2f s\n", bvel_cutoff, seconds_since(start));
  std::printf("lowest energy %.3f eV, %d points within 0.5 eV (%.1f A^3)\n", e_min, pixels, volume);
  if (bv::err_bondval) std::printf("error: %s\n", bv::err_bondval_mess.c_str());
  // Runs after a failed map too, since the exit code is settled only afterwards; a file that does
  // not exist is no error for remove.
  for (const char* suffix : {".map", "_bvs.pgrid", "_bvel.pgrid"}) std::filesystem::remove(stem + suffix);
  return bv::err_bondval ? 1 : 0;
}
