// Energy-landscape and bond-valence-sum maps: the grids against a direct sum
// over every image within the cut-off (in an oblique cell), the minimum of
// the landscape at the mobile ion's sites and the peaks of the sum map at the
// cation sites, the favourable positions and the mobility region, the text
// map files and the grid files read back by their layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bond_valence_test_support.h"
#include "latx_atoms.h"
#include "latx_bond_valence.h"
#include "latx_geometry.h"
#include "runtime_format.h"
#include "runtime_units.h"

using namespace latx_bond_valence;
using bv_test::trimmed;
using bv_test::Scratch;
using bv_test::Structure;
using latx_math_3d::vec3;

namespace {

namespace fs = std::filesystem;

// A triclinic structure with two cations and two anions per asymmetric unit.
Structure triclinic() {
  // None of the four sites lies on an inversion centre, so each has two images and the cell holds
  // 8 atoms. All three angles differ from 90 degrees, which makes the distances depend on the
  // cross terms of the metric.
  return bv_test::make_structure({5.1f, 5.6f, 6.0f}, {75, 85, 105}, "P -1",
                                 {{"Li", "Li", 1, {0.10f, 0.20f, 0.30f}},
                                  {"Na", "Na", 1, {0.60f, 0.50f, 0.70f}},
                                  {"O1", "O", -2, {0.35f, 0.15f, 0.55f}},
                                  {"O2", "O", -2, {0.80f, 0.90f, 0.10f}}});
}

// Species list, (d0, B0) tables and, for a landscape, the energy-landscape
// tables after them (their source numbers then fill Pair_Ref).
void prepare_map(Structure& s, bool landscape) {
  init_err_bondval();
  Set_Species_List(s.A, s.spg.Multiplicity);
  // A fatal assertion in a void helper returns from the helper alone. The calling test goes on
  // running after a failure here, with the later tables not set.
  ASSERT_FALSE(err_bondval) << err_bondval_mess;
  Set_BVS_Tables(s.A);
  // direct_sum takes V from the (d0, B0) tables and E from the landscape tables, so a test that
  // compares energies has to pass landscape = true.
  if (landscape) Set_BVEL_Tables(s.A);
  ASSERT_FALSE(err_bondval) << err_bondval_mess;
}

// The images in the conventional cell of every atom not of species key.
latx_atoms::Atom_List_Type other_atoms(const Structure& s, const std::string& key) {
  // The active flags are cleared on a copy, so the list in s, which is later handed to the map
  // routines, keeps its atoms as they were.
  latx_atoms::Atom_List_Type copy = bv_test::atom_list(s.A), cell;
  // The stored keys are blank-filled to four characters and upper case. They are compared after
  // trimming, so key has to come as "LI+1" or "O-2", without trailing blanks.
  for (int i = 1; i <= copy.natoms; ++i)
    if (trimmed(s.A.Species(copy.atoms(i).aux_index[species_slot])) == key) copy.atoms(i).active = false;
  latx_atoms::Expand_Atom_List_To_Cell(s.spg, copy, cell, true);
  return cell;
}

// Indices count from 1 and the divisor is n, not n - 1: with n = 4 the coordinates are 0, 0.25,
// 0.5 and 0.75. The far face of the cell, which repeats the near one, is not a grid point.
vec3<float> grid_point(int i1, int i2, int i3, int n1, int n2, int n3) {
  return {float(i1 - 1) / float(n1), float(i2 - 1) / float(n2), float(i3 - 1) / float(n3)};
}

// The test ion's terms summed directly over the translations -4..4 of every
// atom: V (bond valences with ions of the other sign), R (repulsion with
// those of the same sign), E (energy, eV) and the number of images within cutoff.
struct Direct_Sum {
  double V = 0, R = 0, E = 0;
  int images = 0;
};

// Needs the species numbers and both groups of pair tables set for s, and a cell list without the
// moving species. Translations up to 4 are ample here: the closest lattice planes of the triclinic
// cell are about 4.86 A apart, so for coordinates less than one cell apart an image at translation
// 5 is more than 4 x 4.86 = 19 A away, against cut-offs of at most 5 A.
Direct_Sum direct_sum(const Structure& s, const latx_atoms::Atom_List_Type& cell, int iP, float qP, float rP,
                      const vec3<float>& p, float cutoff) {
  const float sP = qP < 0 ? -1.0f : 1.0f;
  // These two numbers tie the helper to a moving Li+ whose like-signed neighbours are Na+. Another
  // test ion, or another cation in the structure, needs its own numbers, or the Coulomb part of E
  // will not match the map.
  const double n_li = 1, n_na = 3;  // principal quantum numbers of LI+1 and NA+1
  Direct_Sum r;
  double em = 0, ec = 0;
  for (int j = 1; j <= cell.natoms; ++j) {
    const Atom_Record_Type& a = cell.atoms(j);
    const int sj = a.aux_index[species_slot];
    // This is the chemical occupancy written by Set_Species_List, 1 for a full site, and not
    // a.occ, which still carries the factor of site multiplicity over general multiplicity.
    const double o = a.free_vars[occupancy_slot];
    const double rj = s.A.Radius(sj);
    const bool like = (a.charge < 0 ? -1.0f : 1.0f) == sP;
    const double rho = 0.74 * (rP + rj);
    for (int t1 = -4; t1 <= 4; ++t1)
      for (int t2 = -4; t2 <= 4; ++t2)
        for (int t3 = -4; t3 <= 4; ++t3) {
          const vec3<float> x{a.x[0] + float(t1), a.x[1] + float(t2), a.x[2] + float(t3)};
          // The floor keeps the divisions below finite when a grid point falls on an atom. It is
          // applied before the cut-off test, so a cut-off under 1e-4 A excludes even an atom at
          // the point itself.
          const double d = std::max(latx_geometry::Distance_Fractional(p, x, s.cell), 1.0e-4f);
          if (d > cutoff) continue;
          ++r.images;
          if (like) {
            // The term carries no occupancy. It is 0.99^18 = 0.83 when d equals the sum of the
            // radii and drops to 0.01 at about 1.28 times that sum, which is the limit the
            // mobility test applies to R.
            r.R += std::pow(0.99 * (rP + rj) / d, 18);
            const double f = a.charge * qP * o / std::sqrt(n_li * n_na);
            // Subtracting the value at the cut-off brings the screened Coulomb term to zero there,
            // so a like ion crossing the cut-off causes no jump in the energy.
            ec += f * (std::erfc(d / rho) / d - std::erfc(cutoff / rho) / cutoff);
          } else {
            r.V += o * std::exp((Pair_D0(iP, sj) - d) / Pair_B0(iP, sj));
            // With e = 0 at d = Rmin the term is -D0, its minimum. For Li-O (D0 0.98816, Rmin
            // 1.94001, alpha 1.937984) it passes zero at 1.94001 - ln 2 / 1.937984 = 1.582 A and
            // is repulsive below that. Unlike the Coulomb term it is not shifted: at 5 A about
            // -0.005 eV is left.
            const double e = std::exp(BVEL_Alpha(iP, sj) * (BVEL_Rmin(iP, sj) - d)) - 1;
            em += BVEL_D0(iP, sj) * o * (e * e - 1);
          }
        }
  }
  // ec is in squared charges over angstroms and the factor brings it to eV, the unit of the
  // BVEL_D0 terms in em.
  r.E = em + 14.399645 * ec;
  return r;
}

// The values after "DENSITY_MAP" of a map file.
std::vector<float> density_block(const std::vector<std::string>& lines) {
  std::vector<float> v;
  // Without the marker line the result is empty, which the callers notice through their size
  // comparisons.
  auto at = std::find(lines.begin(), lines.end(), "DENSITY_MAP");
  if (at == lines.end()) return v;
  // Values stand in fields of 14 characters with no separator needed, so the lines are cut by
  // column and not split at blanks. Reading runs to the end of the file, so the block has to be
  // the last thing in it.
  for (++at; at != lines.end(); ++at)
    for (std::size_t c = 0; c + 14 <= at->size(); c += 14) v.push_back(std::stof(at->substr(c, 14)));
  return v;
}

// Whole lines are compared, trailing blanks included. That is why an expected text such as "...
// with type  3: O-2 " keeps the blank that fills the key to four characters.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Index (from 0, i1 fastest) of the smallest or largest value.
std::size_t min_at(const std::vector<float>& v) { return std::min_element(v.begin(), v.end()) - v.begin(); }
std::size_t max_at(const std::vector<float>& v) { return std::max_element(v.begin(), v.end()) - v.begin(); }

}  // namespace

// ---------------------------------------------------------- against a direct sum

TEST(BondValenceMaps, GridsEqualADirectSumOverEveryImageWithinTheCutoff) {
  Structure s = triclinic();
  prepare_map(s, true);
  // Three different extents make an exchange of axes visible: a grid stored with i3 fastest would
  // still hold 210 values but fail point by point.
  const int n1 = 7, n2 = 6, n3 = 5;
  const float cutoff = 5.0f;
  const Scratch dir("direct");
  const std::string stem = (dir / "tri").string();
  // Both calls write tri.map, so the sum map runs second to leave its text there for
  // density_block. The grid files do not collide, as their names end in _bvel and _bvs.
  Make_BVEL_Map(s.A, s.spg, s.cell, stem, n1, n2, n3, "Li+1", cutoff, std::nullopt, nullptr, nullptr, nullptr, false);
  Make_BVS_Map(s.A, s.spg, s.cell, stem, n1, n2, n3, "Li+1", cutoff);
  ASSERT_FALSE(err_bondval) << err_bondval_mess;

  const bv_test::Grid_File energy = bv_test::read_grid_file(dir / "tri_bvel.pgrid");
  const bv_test::Grid_File sums = bv_test::read_grid_file(dir / "tri_bvs.pgrid");
  const std::vector<std::string> listing = bv_test::file_lines(dir / "tri.map");  // the sum map's file
  ASSERT_EQ(energy.values.size(), std::size_t(n1 * n2 * n3));
  ASSERT_EQ(sums.values.size(), std::size_t(n1 * n2 * n3));
  EXPECT_EQ(density_block(listing).size(), sums.values.size());

  const latx_atoms::Atom_List_Type cell = other_atoms(s, "LI+1");
  ASSERT_EQ(cell.natoms, 6);  // Na, O1, O2 and their inverses
  // Species are numbered in code order with the cations first: LI+1 is 1, NA+1 is 2 and O-2 is 3.
  const int iP = 1;           // LI+1
  std::size_t k = 0;
  for (int i3 = 1; i3 <= n3; ++i3)
    for (int i2 = 1; i2 <= n2; ++i2)
      for (int i1 = 1; i1 <= n1; ++i1, ++k) {
        const Direct_Sum d = direct_sum(s, cell, iP, 1.0f, s.A.Radius(iP), grid_point(i1, i2, i3, n1, n2, n3), cutoff);
        // The tolerance is absolute for small values and relative for large ones, 4e-5 at a sum of
        // 1. Near an atom the terms grow steeply, and a fixed tolerance would be beyond single
        // precision.
        EXPECT_NEAR(sums.values[k], d.V, 2e-5 * (1 + std::abs(d.V))) << i1 << " " << i2 << " " << i3;
        EXPECT_NEAR(energy.values[k], d.E, 2e-5 * (1 + std::abs(d.E))) << i1 << " " << i2 << " " << i3;
      }
}

TEST(BondValenceMaps, ContributionCountsOfThePointListing) {
  Structure s = triclinic();
  prepare_map(s, true);
  const Scratch dir("counts");
  const int n = 4;
  const float cutoff = 4.5f;
  // The last argument has three states: false gives the listing of points used here, true gives
  // the DENSITY_MAP block, and leaving it out writes no text file.
  Make_BVEL_Map(s.A, s.spg, s.cell, (dir / "tri").string(), n, n, n, "LI+1", cutoff, std::nullopt, nullptr, nullptr,
                nullptr, false);
  const std::vector<std::string> lines = bv_test::file_lines(dir / "tri.map");
  const auto head = std::find(lines.begin(), lines.end(), "    X         Y         Z        Energy(eV)   #Contr.Terms");
  ASSERT_NE(head, lines.end());
  // The heading is followed by one line per point, 64 here, and nothing after them, so the loops
  // below can step through the lines without searching.
  ASSERT_EQ(lines.end() - head, 1 + n * n * n);
  const latx_atoms::Atom_List_Type cell = other_atoms(s, "LI+1");
  auto line = head + 1;
  for (int i3 = 1; i3 <= n; ++i3)
    for (int i2 = 1; i2 <= n; ++i2)
      for (int i1 = 1; i1 <= n; ++i1, ++line) {
        const Direct_Sum d = direct_sum(s, cell, 1, 1.0f, s.A.Radius(1), grid_point(i1, i2, i3, n, n, n), cutoff);
        // Three coordinates of 10 characters and an energy of 14 come first, so the count starts
        // at column 44. It covers ions of either sign within the cut-off.
        EXPECT_EQ(std::stoi(line->substr(44, 12)), d.images) << *line;
      }
}

// --------------------------------------------------------- energy landscape

TEST(BondValenceMaps, LandscapeIsLowestAtTheMobileIonsSites) {
  // Layered LiCoO2: the Li ions move in the layers of octahedral sites
  // between the CoO2 sheets, through the tetrahedral sites beside them.
  Structure s = bv_test::lithium_cobaltate();
  prepare_map(s, true);
  ASSERT_EQ(s.spg.Multiplicity, 36);
  const Scratch dir("landscape");
  // The Li sites of the cell are (0, 0, 1/2), (2/3, 1/3, 5/6) and (1/3, 2/3, 1/6). Extents of 6, 6
  // and 36 put a grid point exactly on each, for example i3 - 1 = 18 for z = 1/2. With extents
  // that miss them, the 0.01 A check below would fail.
  const int n1 = 6, n2 = 6, n3 = 36;
  float volume = 0, e_min = 0;
  int pixels = -1;
  init_err_bondval();
  Make_BVEL_Map(s.A, s.spg, s.cell, (dir / "lco").string(), n1, n2, n3, "li+1", 5.5f, 0.3f, &volume, &e_min,
                &pixels, true);
  ASSERT_FALSE(err_bondval) << err_bondval_mess;
  const bv_test::Grid_File g = bv_test::read_grid_file(dir / "lco_bvel.pgrid");
  EXPECT_EQ(g.version, (std::array<std::int32_t, 4>{3, 0, 0, 0}));
  EXPECT_EQ(g.kind, (std::array<std::int32_t, 4>{1, 0, 1, 3}));
  EXPECT_EQ(g.extents, (std::array<std::int32_t, 4>{n1, n2, n3, n1 * n2 * n3}));
  EXPECT_EQ(trimmed(g.title.substr(0, 79)), "Bond Valence Energy Landscape");
  EXPECT_EQ(g.cell, (std::array<float, 6>{2.8156f, 2.8156f, 14.0542f, 90, 90, 120}));
  ASSERT_EQ(g.values.size(), std::size_t(n1 * n2 * n3));
  for (float e : g.values) ASSERT_TRUE(std::isfinite(e));  // points on atoms are held at 1e-4 A

  // The lowest point lies on a Li site, and is e_min.
  const std::size_t k = min_at(g.values);
  // Inverts k = i1 + n1 * (i2 + n2 * i3) for indices from 0, then adds 1 for grid_point. For
  // example k = 648 gives 0, 0 and 18, the point (0, 0, 1/2).
  const vec3<float> lowest = grid_point(int(k % n1) + 1, int(k / n1 % n2) + 1, int(k / (n1 * n2)) + 1, n1, n2, n3);
  latx_atoms::Atom_List_Type li = bv_test::atom_list(s.A), li_cell;
  for (int i = 1; i <= li.natoms; ++i) li.atoms(i).active = trimmed(li.atoms(i).label) == "Li";
  latx_atoms::Expand_Atom_List_To_Cell(s.spg, li, li_cell, true);
  ASSERT_EQ(li_cell.natoms, 3);
  float nearest = 1e9f;
  for (int i = 1; i <= li_cell.natoms; ++i)
    for (float t : {-1.0f, 0.0f, 1.0f})
      nearest = std::min(nearest, latx_geometry::Distance_Fractional(
                                      lowest, {li_cell.atoms(i).x[0], li_cell.atoms(i).x[1], li_cell.atoms(i).x[2] + t},
                                      s.cell));
  EXPECT_LT(nearest, 0.01f) << lowest[0] << " " << lowest[1] << " " << lowest[2];
  // Exact equality is meant: the minimum handed back has to be one of the values stored in the
  // grid file, not a rounded or recomputed one.
  EXPECT_EQ(e_min, g.values[k]);

  // The window includes its upper edge and is measured from the minimum, not from zero energy.
  // Each point kept stands for 1/1296 of the cell, about 0.0745 A^3.
  const int within = int(std::count_if(g.values.begin(), g.values.end(), [&](float e) { return e <= e_min + 0.3f; }));
  EXPECT_EQ(pixels, within);
  EXPECT_GE(pixels, 3);  // the three Li sites of the cell
  EXPECT_NEAR(volume, pixels * s.cell.volume / (n1 * n2 * n3), 1e-3);

  const std::vector<std::string> lines = bv_test::file_lines(dir / "lco.map");
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[0], "BVEL Map Calculations using Nexdist Program");
  EXPECT_EQ(lines[1], "BVEL Map for species LI+1");
  EXPECT_EQ(lines[2], "CELL       2.8156      2.8156     14.0542     90.000  90.000 120.000");
  EXPECT_EQ(lines[3], "SPGR  " + trimmed(s.spg.HM_Symb));
  EXPECT_EQ(lines[4], " => Global distance cutoff:    5.5000 angstroms");
  EXPECT_TRUE(contains(lines, "   Type  2: LI+1 with type  3: O-2 "));
  EXPECT_TRUE(contains(lines, "    D0  =  0.98816       Rmin =  1.94001  Alpha =  1.93798"));
  EXPECT_TRUE(contains(lines, "   Principal Quantum Number (test ion):   1 for species: LI+1"));
  EXPECT_TRUE(contains(lines, "   Principal Quantum Number:   2 for species: O-2"));
  EXPECT_TRUE(contains(lines, "Value of delta for volumen calculation:    0.3000 eV"));
  // After the three extents come the first and last index along each axis, counted from 0, hence
  // 5, 5 and 35.
  EXPECT_TRUE(contains(lines, "GRID      6     6    36     0     5     0     5     0    35"));
  // The active atoms only (Co, O), then their 3 + 6 images in the cell.
  const auto listed = [&](const std::string& text, std::size_t at) {
    // The size test comes first because compare throws when its start lies beyond the end of the
    // line, as it would on an empty line with at = 5.
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.size() > at && l.compare(at, text.size(), text) == 0; });
  };
  EXPECT_EQ(listed("Atom ", 0), 2);
  EXPECT_EQ(listed(" Atom ", 5), 9);
  const std::vector<float> block = density_block(lines);
  ASSERT_EQ(block.size(), g.values.size());
  for (std::size_t i = 0; i < block.size(); ++i) EXPECT_NEAR(block[i], g.values[i], 1e-4 * (1 + std::abs(block[i])));
}

// The cases share one structure, one file stem and the global error state, so their order matters.
// Those that expect an empty directory come before the first map is written, and the one that
// resizes a table comes last.
TEST(BondValenceMaps, LandscapeEdgeCases) {
  Structure s = bv_test::lithium_oxide();
  prepare_map(s, true);
  const Scratch dir("landscape_edges");
  const std::string stem = (dir / "e").string();

  // Nothing to do: no file, no error.
  init_err_bondval();
  Make_BVEL_Map(s.A, s.spg, s.cell, stem, 4, 4, 0, "LI+1", 5.5f, std::nullopt, nullptr, nullptr, nullptr, true);
  Make_BVEL_Map(BVS_Atom_List_Type{}, s.spg, s.cell, stem, 4, 4, 4, "LI+1", 5.5f);
  EXPECT_FALSE(err_bondval);
  EXPECT_TRUE(fs::is_empty(dir.dir));

  // A species no atom has.
  Make_BVEL_Map(s.A, s.spg, s.cell, stem, 4, 4, 4, "K+1 ", 5.5f);
  EXPECT_EQ(trimmed(err_bondval_mess), "The point atom K+1  is not in the Species Table");
  EXPECT_TRUE(fs::is_empty(dir.dir));

  // A cut-off below 1e-4 A: every energy 0, so the window 0 holds every point.
  float volume = -1, e_min = -1;
  int pixels = -1;
  init_err_bondval();
  // The cut-off is below the 1e-4 A floor on distances, so even the point on the oxygen at the
  // origin has no contribution. All 8 points then equal the minimum 0, and the volume is the whole
  // cell, 4.6114^3 = 98.0615 A^3.
  Make_BVEL_Map(s.A, s.spg, s.cell, stem, 2, 2, 2, "LI+1", 5.0e-5f, 0.0f, &volume, &e_min, &pixels, false);
  EXPECT_EQ(pixels, 8);
  EXPECT_EQ(e_min, 0.0f);
  EXPECT_NEAR(volume, s.cell.volume, 1e-3);
  std::vector<std::string> lines = bv_test::file_lines(dir / "e.map");
  auto head = std::find(lines.begin(), lines.end(), "    X         Y         Z        Energy(eV)   #Contr.Terms");
  ASSERT_EQ(lines.end() - head, 9);
  EXPECT_EQ(head[1], "   0.00000   0.00000   0.00000      0.000000           0");
  EXPECT_EQ(head[2], "   0.50000   0.00000   0.00000      0.000000           0");
  EXPECT_TRUE(contains(lines, "Available volume for ion mobility in the unit cell:   98.0615 angstroms^3"));

  // delta without e_min: no statistics, volume keeps its value, no statistics lines.
  volume = -1;
  Make_BVEL_Map(s.A, s.spg, s.cell, stem, 2, 2, 2, "LI+1", 5.5f, 0.5f, &volume, nullptr, &pixels, true);
  EXPECT_EQ(volume, -1.0f);
  lines = bv_test::file_lines(dir / "e.map");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("delta") != std::string::npos; }), 0);

  // Without map_listing only the grid file is written.
  fs::remove(dir / "e.map");
  Make_BVEL_Map(s.A, s.spg, s.cell, stem, 2, 2, 2, "LI+1", 5.5f);
  EXPECT_FALSE(fs::exists(dir / "e.map"));
  EXPECT_TRUE(fs::exists(dir / "e_bvel.pgrid"));
  EXPECT_FALSE(err_bondval) << err_bondval_mess;

  // Tables of another species list are refused.
  Set_BVEL_Tables(s.A);
  // Li2O has two species, so a 5 x 5 table cannot belong to its list. The table is global and
  // stays this size until Set_BVEL_Tables runs again, as it does in prepare_map with landscape =
  // true.
  BVEL_D0.allocate(latx::bounds{1, 5}, latx::bounds{1, 5});
  Make_BVEL_Map(s.A, s.spg, s.cell, stem, 2, 2, 2, "LI+1", 5.5f);
  EXPECT_TRUE(err_bondval);
  EXPECT_NE(trimmed(err_bondval_mess).find("energy-landscape tables"), std::string::npos);
}

// ------------------------------------------------------------------ sum map

TEST(BondValenceMaps, SumMapOfAnAnionPeaksAtTheCationSites) {
  Structure s = bv_test::rutile();
  prepare_map(s, false);
  const Scratch dir("peaks");
  // Even extents put the second Ti, at (1/2, 1/2, 1/2), on a grid point. There the bond length is
  // practically zero and that Ti alone gives exp(1.815 / 0.37), about 135, far above the points
  // between atoms.
  const int n1 = 10, n2 = 10, n3 = 6;
  init_err_bondval();
  Make_BVS_Map(s.A, s.spg, s.cell, (dir / "tio2").string(), n1, n2, n3, "O-2", 4.0f);
  ASSERT_FALSE(err_bondval) << err_bondval_mess;
  const bv_test::Grid_File g = bv_test::read_grid_file(dir / "tio2_bvs.pgrid");
  EXPECT_EQ(trimmed(g.title.substr(0, 79)), "Bond Valence Map");
  EXPECT_EQ(g.extents, (std::array<std::int32_t, 4>{n1, n2, n3, n1 * n2 * n3}));
  ASSERT_EQ(g.values.size(), std::size_t(n1 * n2 * n3));
  // Ti at (0, 0, 0) and (1/2, 1/2, 1/2): grid points (1, 1, 1) and (6, 6, 4).
  const std::size_t k = max_at(g.values);
  // The two Ti sites are equivalent by symmetry, so rounding decides which of them max_element
  // finds. Either is accepted, and the next check compares the two values directly.
  const int i1 = int(k % n1), i2 = int(k / n1 % n2), i3 = int(k / (n1 * n2));
  EXPECT_TRUE((i1 == 0 && i2 == 0 && i3 == 0) || (i1 == 5 && i2 == 5 && i3 == 3)) << i1 << i2 << i3;
  EXPECT_NEAR(g.values[0], g.values[5 + n1 * (5 + n2 * 3)], 1e-3 * g.values[0]);

  const std::vector<std::string> lines = bv_test::file_lines(dir / "tio2.map");
  ASSERT_GT(lines.size(), 12u);
  // The text is matched literally, spelling and column widths included. The last column of the
  // atom lines is the occupancy as make_structure writes it, multiplicity over 16: 2/16 = 0.125
  // for Ti and 4/16 = 0.25 for O.
  const std::vector<std::string> head = {
      "BVS Map Calculations using Nexdist Program",
      "BVS Map for species O-2",
      "CELL       4.5937      4.5937      2.9587     90.000  90.000  90.000",
      "SPGR  " + trimmed(s.spg.HM_Symb),
      " => Global distance cutoff:    4.0000 angstroms",
      "",
      " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}",
      "   (data read from internal table or provided by the user)",
      "",
      "   Type  1: TI+4 with type  2: O-2  d0= 1.815    B0= 0.370   => Reference: " + trimmed(BVS_References(1)),
      "   Cation (Eff. radius): TI+4( 0.680)      Anion  (Eff. radius): O-2 ( 1.400)",
      "",
      "! List ot atoms  ",
      "Atom Ti  Ti             0.00000     0.00000     0.00000     0.00000     0.12500",
      "Atom O  O               0.30478     0.30478     0.00000     0.00000     0.25000",
      "! List ot favourable positions for inserting the species O-2"};
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << "line " << i + 1;
  EXPECT_TRUE(contains(lines, "GRID     10    10     6     0     9     0     9     0     5"));
  const std::vector<float> block = density_block(lines);
  ASSERT_EQ(block.size(), g.values.size());
  for (std::size_t i = 0; i < block.size(); ++i) EXPECT_NEAR(block[i], g.values[i], 1e-4 * (1 + std::abs(block[i])));
}

// The target is a sum of 1, the charge of the inserted Li+, and a position qualifies when its sum
// is within 0.15 of that. The slack of 1e-3 in the comparisons allows for the rounding of the
// printed sums.
TEST(BondValenceMaps, FavourablePositionsBestFirst) {
  Structure s = bv_test::lithium_oxide();
  prepare_map(s, false);
  const Scratch dir("favourable");
  for (const int n : {16, 4}) {
    SCOPED_TRACE(n);
    Make_BVS_Map(s.A, s.spg, s.cell, (dir / "li2o").string(), n, n, n, "LI+1", 5.0f);
    const std::vector<std::string> lines = bv_test::file_lines(dir / "li2o.map");
    auto title = std::find(lines.begin(), lines.end(),
                           "! List ot favourable positions for inserting the species LI+1");
    ASSERT_NE(title, lines.end());
    std::vector<float> valences;
    for (auto l = title + 1; l->rfind("#", 0) == 0; ++l) {
      EXPECT_EQ(l->substr(0, 18), "#" + runtime_format::format_line("(i4)", int(valences.size()) + 1) + "  Position: (");
      valences.push_back(std::stof(l->substr(l->size() - 8)));
    }
    ASSERT_FALSE(valences.empty());
    EXPECT_LE(valences.size(), std::size_t(n));  // the store holds ndimx positions
    for (std::size_t i = 0; i < valences.size(); ++i) {
      EXPECT_LT(std::abs(valences[i] - 1), 0.15f + 1e-3);
      if (i > 0) {
        EXPECT_LE(std::abs(valences[i - 1] - 1), std::abs(valences[i] - 1) + 1e-3);
      }
    }
    // With room left in the store, the first is the grid's best point.
    const std::vector<float> sums = bv_test::read_grid_file(dir / "li2o_bvs.pgrid").values;
    // Best means closest to 1 from either side, so 0.97 ranks ahead of 1.05. Neither the largest
    // nor the smallest sum would do.
    const float best = *std::min_element(sums.begin(), sums.end(),
                                         [](float a, float b) { return std::abs(a - 1) < std::abs(b - 1); });
    if (valences.size() < std::size_t(n)) {
      EXPECT_NEAR(valences[0], best, 6e-4);
    }
  }
  // A Li site, worked by hand: 4 O at 1.99679 A and 12 at 3.82373 A within the
  // cut-off, 4 exp((1.466 - 1.99679)/0.37) + 12 exp((1.466 - 3.82373)/0.37).
  const std::vector<float> sums = bv_test::read_grid_file(dir / "li2o_bvs.pgrid").values;  // the 4 x 4 x 4 grid
  // Index 1 + 4 * (1 + 4 * 1) = 21 is the point (1/4, 1/4, 1/4). The value depends on n = 4 being
  // the last pass of the loop, since both passes write the same file. The Li already on the site
  // adds nothing, being of the moving species.
  EXPECT_NEAR(sums[1 + 4 * (1 + 4 * 1)], 0.97337f, 2e-5);

  // Two points per axis: O sites and octahedral holes (0.62), none within 0.15 of 1.
  Make_BVS_Map(s.A, s.spg, s.cell, (dir / "li2o").string(), 2, 2, 2, "LI+1", 5.0f);
  const std::vector<std::string> lines = bv_test::file_lines(dir / "li2o.map");
  auto title = std::find(lines.begin(), lines.end(), "! List ot favourable positions for inserting the species LI+1");
  ASSERT_NE(title, lines.end());
  EXPECT_EQ(title[1].substr(0, 20), "! Grid values: ndimx");
}

// Giving delta turns the sum map into a mask: a point keeps its sum if that lies within delta of
// 1, here 0.6 to 1.4, and if the repulsion from like ions is at most 0.01. Other points are
// written as 0.
TEST(BondValenceMaps, MobilityRegionKeepsFittingPointsClearOfLikeIons) {
  Structure s = triclinic();
  prepare_map(s, true);
  const Scratch dir("mobility");
  const int n = 6;
  const float cutoff = 5.0f, delta = 0.4f;
  float volume = -1;
  Make_BVS_Map(s.A, s.spg, s.cell, (dir / "tri").string(), n, n, n, "LI+1", cutoff, delta, &volume);
  const bv_test::Grid_File g = bv_test::read_grid_file(dir / "tri_bvs.pgrid");
  ASSERT_EQ(g.values.size(), std::size_t(n * n * n));
  const latx_atoms::Atom_List_Type cell = other_atoms(s, "LI+1");
  int kept = 0, repelled = 0;
  std::size_t k = 0;
  for (int i3 = 1; i3 <= n; ++i3)
    for (int i2 = 1; i2 <= n; ++i2)
      for (int i1 = 1; i1 <= n; ++i1, ++k) {
        const Direct_Sum d = direct_sum(s, cell, 1, 1.0f, s.A.Radius(1), grid_point(i1, i2, i3, n, n, n), cutoff);
        const bool keep = std::abs(d.V - 1) <= delta && d.R <= 0.01;
        if (std::abs(d.V - 1) <= delta && !keep) ++repelled;
        kept += keep;
        EXPECT_NEAR(g.values[k], keep ? d.V : 0.0, 1e-4) << i1 << i2 << i3;
      }
  // These two checks make sure the structure exercises both outcomes. If no point were kept, or
  // none were rejected for repulsion alone, the comparison above would pass without testing one of
  // the conditions.
  EXPECT_GT(kept, 0);
  EXPECT_GT(repelled, 0);  // fitting points too near the Na ions
  EXPECT_NEAR(volume, kept * s.cell.volume / (n * n * n), 1e-3);
  const std::vector<std::string> lines = bv_test::file_lines(dir / "tri.map");
  EXPECT_TRUE(contains(lines, "Value of delta for volumen calculation:    0.4000 eV"));
  EXPECT_FALSE(contains(lines, "! List ot favourable positions for inserting the species LI+1"));

  // delta without volume: neither the positions nor the volume lines.
  Make_BVS_Map(s.A, s.spg, s.cell, (dir / "tri").string(), n, n, n, "LI+1", cutoff, delta);
  const std::vector<std::string> bare = bv_test::file_lines(dir / "tri.map");
  EXPECT_EQ(std::count_if(bare.begin(), bare.end(), [](const std::string& l) {
              return l.find("volum") != std::string::npos || l.find("favourable") != std::string::npos;
            }),
            0);
}

// The caller's unit stays open across the map call and is written to afterwards. Had the map
// closed or reopened unit 63, the write would fail or its line would be missing from callers.txt.
TEST(BondValenceMaps, SumMapLeavesTheCallersUnit63Alone) {
  Structure s = bv_test::lithium_oxide();
  prepare_map(s, false);
  const Scratch dir("unit63");
  ASSERT_EQ(runtime_units::open(63, (dir / "callers.txt").string(), {.status = "replace"}), 0);
  Make_BVS_Map(s.A, s.spg, s.cell, (dir / "li2o").string(), 2, 2, 2, "LI+1", 5.0f);
  EXPECT_EQ(runtime_units::write_line(63, "still mine"), 0);
  // The unit is closed before the file is read back, so that no buffered text is still
  // outstanding.
  runtime_units::close(63);
  EXPECT_EQ(bv_test::file_lines(dir / "callers.txt"), std::vector<std::string>{"still mine"});
  EXPECT_EQ(bv_test::file_lines(dir / "li2o.map")[1], "BVS Map for species LI+1");
}
