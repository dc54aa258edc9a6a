// Bond-valence sums, distortions and global instability indices of known
// structures against sums worked by hand from the published parameters, the
// listing and summary file, and the cost functions on small hand-made
// coordination records.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bond_valence_test_support.h"
#include "latx_bond_valence.h"
#include "latx_geometry.h"
#include "latx_structure_files.h"
#include "runtime_units.h"

using namespace latx_bond_valence;
using bv_test::padded;
using bv_test::trimmed;
using bv_test::Structure;

namespace {

namespace fs = std::filesystem;
constexpr int listing_unit = 71;

// One line of the summary file: N_eff, <d>, distortion, charge and sum.
struct Summary_Line {
  float n_eff, d_mean, distortion, charge, bvs;
};

struct Report {
  std::vector<std::string> listing;
  std::vector<std::string> summary;
  std::map<std::string, Summary_Line> atoms;  // by the label's first four characters, trimmed
};

// Calc_BVS with the listing on a file of its own, its summary read back by the
// columns of its layout (4x,a4,4x,f6.2,f8.4,a,i4,a,f14.3,2f12.3,a,i3,a).
Report run_calc_bvs(const BVS_Atom_List_Type& A, const std::string& test, std::optional<int> n = std::nullopt,
                    const std::vector<std::string>& lines = {}) {
  const bv_test::Scratch dir(test);
  const fs::path listing = dir / "listing.txt";
  EXPECT_EQ(runtime_units::open(listing_unit, listing.string(), {.status = "replace"}), 0);
  Calc_BVS(A, listing_unit, n, lines, (dir / "run").string());
  runtime_units::close(listing_unit);
  Report r;
  r.listing = bv_test::file_lines(listing);
  r.summary = bv_test::file_lines(dir / "run_sum.bvs");
  for (std::size_t i = 3; i < r.summary.size(); ++i) {
    const std::string& l = r.summary[i];
    if (l.rfind(" =>", 0) == 0 || l.size() < 75) continue;
    r.atoms[trimmed(l.substr(4, 4))] = {std::stof(l.substr(12, 6)), std::stof(l.substr(18, 8)),
                                        std::stof(l.substr(32, 14)), std::stof(l.substr(46, 12)),
                                        std::stof(l.substr(58, 12))};
  }
  return r;
}

// The four indices at the end of the summary file.
std::vector<float> indices(const Report& r) {
  std::vector<float> g;
  for (const std::string& l : r.summary)
    if (l.rfind(" =>", 0) == 0) g.push_back(std::stof(l.substr(l.rfind('=') + 1, 7)));
  return g;
}

// Lead sulphate from the CIF fixture, read with the library's CIF reader.
Structure lead_sulphate() {
  Structure s;
  latx_structure_files::File_List_Type file;
  latx_structure_files::Read_File_Lines(std::string(SUITE_TEST_DATA) + "/pbso4-start.cif", file);
  latx_atoms::Atom_List_Type atoms;
  latx_structure_files::Read_CIF_Crystal(std::span<const std::string>(file.line.data(), file.line.size()),
                                         file.nlines, s.cell, s.spg, atoms);
  Allocate_BVS_Atom_List(atoms.natoms, s.A);
  const std::map<std::string, float> charges = {{"PB", 2}, {"S ", 6}, {"O ", -2}};
  for (int i = 1; i <= atoms.natoms; ++i) {
    s.A.Atoms(i) = atoms.atoms(i);
    s.A.Atoms(i).charge = charges.at(latx_string_utilities::u_case(padded(atoms.atoms(i).chem_symbol, 2)));
  }
  return s;
}

// A coordination record made by hand: neighbours (atom, distance) of every atom.
struct Contact {
  int atom;
  float d;
};
void set_coordination(const std::vector<std::vector<Contact>>& neighbours) {
  int slots = 0;
  latx_geometry::Allocate_Coordination_Info(static_cast<int>(neighbours.size()), 1, 4.0f, slots);
  latx_geometry::Coordination_Info_Type& ci = latx_geometry::Coordination_Info;
  for (std::size_t i = 0; i < neighbours.size(); ++i) {
    const int a = static_cast<int>(i) + 1;
    ci.Neighbour_Count(a) = static_cast<int>(neighbours[i].size());
    for (std::size_t k = 0; k < neighbours[i].size(); ++k) {
      ci.Neighbour_Index(static_cast<int>(k) + 1, a) = neighbours[i][k].atom;
      ci.Neighbour_Distance(static_cast<int>(k) + 1, a) = neighbours[i][k].d;
    }
  }
}

// Cations "Na" (+1) and anions "Cl" (-1) of the given kinds, full and of
// multiplicity 1, every radius 1 and every pair d0 2.0, B0 0.37.
BVS_Atom_List_Type ion_list(const std::vector<float>& charges) {
  BVS_Atom_List_Type A;
  Allocate_BVS_Atom_List(static_cast<int>(charges.size()), A);
  for (std::size_t i = 0; i < charges.size(); ++i) {
    Atom_Record_Type& a = A.Atoms(static_cast<int>(i) + 1);
    a.label = padded((charges[i] > 0 ? "Na" : "Cl") + std::to_string(i + 1), 20);
    a.chem_symbol = charges[i] > 0 ? "Na" : "Cl";
    a.charge = charges[i];
    a.site_mult = 1;
    a.occ = 1;
  }
  init_err_bondval();
  Set_Species_List(A);
  EXPECT_FALSE(err_bondval) << err_bondval_mess;
  A.Radius.fill(1.0f);
  const latx::bounds species{1, A.N_Species};
  Pair_D0.allocate(species, species);
  Pair_B0.allocate(species, species);
  Pair_Ref.allocate(species, species);
  Pair_D0.fill(2.0f);
  Pair_B0.fill(0.37f);
  return A;
}

// The distance at which a bond of d0 2.0, B0 0.37 has valence s.
float distance_for(float s) { return 2.0f - 0.37f * std::log(s); }

}  // namespace

// --------------------------------------------------------------- known structures

TEST(BondValenceSums, WellKnownStructuresAgreeWithSumsWorkedByHand) {
  // Sums over the bonds within 1.2 (r_cation + r_anion), s = exp((d0 - d)/B0),
  // worked by hand: rutile Ti-O d0 1.815 (4 x 1.9486 + 2 x 1.9800 A);
  // rock salt Na-Cl 2.15 (6 x 2.8201 A); PbSO4 Pb-O 1.963/0.49 (10 bonds of
  // 2.614 to 3.043 A), S-O 1.624 (1.411, 1.467, 2 x 1.481 A).
  struct Case {
    std::string name;
    Structure s;
    float dmax;
    std::map<std::string, float> bvs;
    std::map<std::string, float> coordination;
  };
  std::vector<Case> cases;
  cases.push_back({"rutile", bv_test::rutile(), 3.0f, {{"Ti", 4.0684f}, {"O", 2.0342f}}, {{"Ti", 6}, {"O", 3}}});
  cases.push_back({"rocksalt", bv_test::rock_salt(), 3.5f, {{"Na", 0.9809f}, {"Cl", 0.9809f}}, {{"Na", 6}, {"Cl", 6}}});
  Structure pbso4 = lead_sulphate();
  ASSERT_EQ(pbso4.A.Num_Atoms, 5);
  init_err_bondval();
  Set_Species_List(pbso4.A, pbso4.spg.Multiplicity);  // the reader gives site occupancies
  Set_BVS_Tables(pbso4.A);
  ASSERT_FALSE(err_bondval) << err_bondval_mess;
  latx_geometry::Calc_Distances_Angles(3.5f, 0.0f, pbso4.cell, pbso4.spg, bv_test::atom_list(pbso4.A));
  const Report lead = run_calc_bvs(pbso4.A, "pbso4");
  const std::map<std::string, float> pbso4_bvs = {{"Pb", 1.9496f}, {"S", 6.2465f}, {"O1", 1.7920f},
                                                  {"O2", 2.2617f}, {"O3", 2.0712f}};
  for (const auto& [label, bvs] : pbso4_bvs) {
    ASSERT_TRUE(lead.atoms.count(label)) << label;
    EXPECT_NEAR(lead.atoms.at(label).bvs, bvs, 0.002f) << label;
  }
  EXPECT_NEAR(lead.atoms.at("Pb").n_eff, 10, 1e-6);
  EXPECT_NEAR(lead.atoms.at("S").n_eff, 4, 1e-6);

  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    bv_test::prepare_bond_valence(c.s, c.dmax);
    const Report r = run_calc_bvs(c.s.A, c.name);
    for (const auto& [label, bvs] : c.bvs) {
      ASSERT_TRUE(r.atoms.count(label)) << label;
      EXPECT_NEAR(r.atoms.at(label).bvs, bvs, 0.001f) << label;
      EXPECT_NEAR(r.atoms.at(label).n_eff, c.coordination.at(label), 1e-6) << label;
    }
  }
}

TEST(BondValenceSums, InstabilityIndicesOfAnIdealAndARealStructure) {
  // Rock salt with a/2 = d0 + B0 ln 6: every sum is 1 and every index 0.
  Structure ideal = bv_test::rock_salt(2.0f * (2.15f + 0.37f * std::log(6.0f)));
  bv_test::prepare_bond_valence(ideal, 3.5f);
  const Report r = run_calc_bvs(ideal.A, "ideal");
  EXPECT_NEAR(r.atoms.at("Na").bvs, 1.0f, 0.0005f);
  EXPECT_EQ(indices(r), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_NEAR(r.atoms.at("Na").distortion, 0.0f, 0.001f);

  // Rutile: r1 = 0.0684 (Ti, 2 per cell) and 0.0342 (O, 4 per cell), worked by hand.
  Structure rutile = bv_test::rutile();
  bv_test::prepare_bond_valence(rutile, 3.0f);
  const Report t = run_calc_bvs(rutile.A, "rutile_gii");
  const std::vector<float> g = indices(t);
  ASSERT_EQ(g.size(), 4u);
  EXPECT_NEAR(g[0], 5.41f, 0.011f);  // 100 sqrt((r1_Ti^2 + r1_O^2) / 2)
  EXPECT_NEAR(g[1], 4.56f, 0.011f);  // 100 (2 r1_Ti + 4 r1_O) / 6
  EXPECT_NEAR(g[2], 1.71f, 0.011f);  // (2 x 1.71% + 4 x 1.71%) / 6
  EXPECT_NEAR(g[3], 4.84f, 0.011f);  // 100 sqrt((2 r1_Ti^2 + 4 r1_O^2) / 6)
  // Distortion of the Ti octahedron, 10^4 ((4 x 1.94857^2 + 2 x 1.98000^2)/6 / <d>^2 - 1),
  // within what single precision leaves of so small a difference.
  EXPECT_NEAR(t.atoms.at("Ti").distortion, 0.572f, 0.01f);
  EXPECT_NEAR(t.atoms.at("Ti").d_mean, 1.9590f, 0.00006f);
}

TEST(BondValenceSums, ListingAndSummaryLayout) {
  Structure s = bv_test::rutile();
  bv_test::prepare_bond_valence(s, 3.0f);
  const Report r = run_calc_bvs(s.A, "layout");
  const std::vector<std::string> head = {"",
                                         "  ------------------------------------------------",
                                         "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}",
                                         "  ------------------------------------------------",
                                         "",
                                         " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}",
                                         "   (data read from internal table)",
                                         "",
                                         "   Type  1: TI+4 with type  2: O-2  d0= 1.815    B0= 0.370   => Reference: " +
                                             trimmed(BVS_References(1)),
                                         "   Cation (Eff. radius): TI+4( 0.680)      Anion  (Eff. radius): O-2 ( 1.400)",
                                         "",
                                         "",
                                         "",
                                         "    -------------------------------------------------------------------",
                                         " => Bond-valence and coordination of atom: Ti   occupancy:  1.000(  0)"};
  ASSERT_GE(r.listing.size(), head.size());
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(r.listing[i], head[i]) << "line " << i + 1;
  const auto has = [&](const std::string& line) {
    return std::find(r.listing.begin(), r.listing.end(), line) != r.listing.end();
  };
  EXPECT_TRUE(has(" (Ti  )-(O   ) :  1.9486(   0)   0.697(  0)"));
  EXPECT_TRUE(has(" (Ti  )-(O   ) :  1.9800(   0)   0.640(  0)"));
  EXPECT_TRUE(has(" Coordination number:     6      Eff.Coor. number:  6.00  for atom: Ti  "));
  EXPECT_TRUE(has("                                      Valence:    4.000"));
  EXPECT_TRUE(has("                                         Sums:    4.068(  0)"));
  EXPECT_TRUE(has(" Deviation from the Valence Sum Rule (r1,%dev):   0.068   1.710"));
  EXPECT_TRUE(has(" {r2=<sij-<sij>>rms}"));
  EXPECT_EQ(r.listing.back(),
            " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=   4.84 /100");

  ASSERT_EQ(r.summary.size(), 3u + 2u + 4u);
  EXPECT_EQ(r.summary[0], "  Subroutine Calc_BVS (Lattix, version: March-2005)");
  EXPECT_NE(r.summary[1].find("for file: "), std::string::npos);
  EXPECT_EQ(r.summary[1].substr(r.summary[1].size() - 8), "/run.cfl");
  EXPECT_EQ(r.summary[2], "   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)");
  EXPECT_EQ(r.summary[3].substr(0, 26), "    Ti        6.00  1.9590");
}

TEST(BondValenceSums, BondSelectionAndTheNonCoordinatedAtom) {
  // Atom 1 (+1): anion 3 at the limit 2 x 1.2 A, anion 4 just beyond, cation 2
  // at 0.5 A; atom 2 (+1) sees only cation 1; anions 3 and 4 see cation 1.
  BVS_Atom_List_Type A = ion_list({1, 1, -1, -1});
  const float limit = 2.0f * 1.2f;
  set_coordination({{{2, 0.5f}, {3, limit}, {4, std::nextafter(limit, 3.0f)}},
                    {{1, 0.5f}},
                    {{1, limit}},
                    {{1, std::nextafter(limit, 3.0f)}}});
  const Report r = run_calc_bvs(A, "selection");
  ASSERT_FALSE(err_bondval) << err_bondval_mess;
  EXPECT_NEAR(r.atoms.at("Na1").n_eff, 1.0f, 1e-6);
  EXPECT_NEAR(r.atoms.at("Na1").bvs, std::exp((2.0f - limit) / 0.37f), 1e-3);
  EXPECT_FALSE(r.atoms.count("Na2"));
  EXPECT_FALSE(r.atoms.count("Cl4"));
  const auto warning = std::find(r.listing.begin(), r.listing.end(),
                                 "  => Warning!! atom: " + padded("Na2", 20) + " is non-coordinated");
  ASSERT_NE(warning, r.listing.end());
  EXPECT_EQ(*(warning + 1), "     Increase the tolerance factor for ionic radii");
  // The old index divides by all four atoms: r1 of Na1 and Cl3 only.
  const float r1 = 1.0f - std::exp((2.0f - limit) / 0.37f);
  EXPECT_NEAR(indices(r)[0], 100.0f * std::sqrt(2 * r1 * r1 / 4), 0.01f);
}

TEST(BondValenceSums, RegularBondsOfLengthD0AndUserLines) {
  // Six bonds of length d0 from neighbours of occupancy 1: sum 6, distortion 0, r2 0.
  BVS_Atom_List_Type A = ion_list({6, -1});
  set_coordination({std::vector<Contact>(6, {2, 2.0f}), {{1, 2.0f}}});
  Report r = run_calc_bvs(A, "regular");
  EXPECT_FLOAT_EQ(r.atoms.at("Na1").bvs, 6.0f);
  EXPECT_FLOAT_EQ(r.atoms.at("Na1").distortion, 0.0f);
  EXPECT_NE(std::find(r.listing.begin(), r.listing.end(), " Deviation from the Equal Valence Rule    (r2):   0.000"),
            r.listing.end());

  // User lines replace the pair first; a failing line leaves the flag set and the report whole.
  r = run_calc_bvs(A, "user", 2, {"na+6 cl-1 2.37 0.37", "cl-1 cl-1 1.0"});
  EXPECT_TRUE(err_bondval);
  EXPECT_EQ(trimmed(err_bondval_mess), "One of the given cations is not found in the atom list");
  EXPECT_EQ(r.listing[6], "   (read from external conditions)");
  EXPECT_FLOAT_EQ(Pair_D0(1, 2), 2.37f);
  EXPECT_NEAR(r.atoms.at("Na1").bvs, 6.0f * std::exp(0.37f / 0.37f), 0.001f);
  EXPECT_EQ(indices(r).size(), 4u);
}

TEST(BondValenceSums, SummaryWithoutANameReplacesSummaryBvs) {
  BVS_Atom_List_Type A = ion_list({1, -1});
  set_coordination({{{2, 2.0f}}, {{1, 2.0f}}});
  const bv_test::Scratch dir("unnamed");
  const fs::path here = fs::current_path();
  fs::current_path(dir.dir);
  std::ofstream(dir / "summary.bvs") << "an earlier summary\n";
  ASSERT_EQ(runtime_units::open(listing_unit, (dir / "listing.txt").string(), {.status = "replace"}), 0);
  Calc_BVS(A, listing_unit);
  runtime_units::close(listing_unit);
  fs::current_path(here);
  const std::vector<std::string> lines = bv_test::file_lines(dir / "summary.bvs");
  ASSERT_EQ(lines.size(), 3u + 2u + 4u);
  EXPECT_EQ(lines[1], "  Title: Summary of Bond-Valence calculations ");
}

TEST(BondValenceSums, RefusesTablesOrNeighboursOfAnotherList) {
  BVS_Atom_List_Type A = ion_list({1, -1});
  set_coordination({{{2, 2.0f}}, {{1, 2.0f}}, {}});
  Calc_BVS(A, listing_unit);
  EXPECT_TRUE(err_bondval);
  EXPECT_NE(trimmed(err_bondval_mess).find("coordination record"), std::string::npos);
  set_coordination({{{2, 2.0f}}, {{1, 2.0f}}});
  Pair_D0.allocate(latx::bounds{1, 3}, latx::bounds{1, 3});
  Calc_BVS(A, listing_unit);
  EXPECT_TRUE(err_bondval);
  EXPECT_NE(trimmed(err_bondval_mess).find("parameter tables"), std::string::npos);
}

// ------------------------------------------------------------ cost functions

TEST(BondValenceCosts, MeanAndRmsDeviations) {
  // Cation 1 has one bond of valence 0.5 (misses its charge by 0.5), cation 2
  // one of valence 1; the anions are excluded from the instability cost.
  BVS_Atom_List_Type A = ion_list({1, 1, -1, -1});
  set_coordination({{{3, distance_for(0.5f)}}, {{4, distance_for(1.0f)}}, {{1, distance_for(0.5f)}}, {}});
  for (int i : {3, 4}) A.Atoms(i).free_vars[exclusion_slot] = 1.0f;
  const bool rms = true;
  float cost = 0, repulsion = -1;
  A.N_Atoms_UCell = 2;
  BVS_Instability_Cost(A, cost, &repulsion, &rms);
  EXPECT_NEAR(cost, 100.0f * std::sqrt(0.25f / 2), 1e-3);  // 35.36
  BVS_Instability_Cost(A, cost);
  EXPECT_NEAR(cost, 25.0f, 1e-3);
  EXPECT_EQ(repulsion, 0.0f);
  EXPECT_FLOAT_EQ(A.Atoms(1).free_vars[coordination_slot], 1.0f);
  EXPECT_EQ(A.Atoms(4).free_vars[coordination_slot], 0.0f);  // excluded: not written

  A.Atoms(2).free_vars[exclusion_slot] = 1.0f;  // cation 1 alone
  A.N_Atoms_UCell = 1;
  BVS_Instability_Cost(A, cost, nullptr, &rms);
  EXPECT_NEAR(cost, 50.0f, 1e-3);
  BVS_Instability_Cost(A, cost);
  EXPECT_NEAR(cost, 50.0f, 1e-3);

  // The Coulomb cost reads no exclusion: anion 3 (0.5 short) and anion 4 (no
  // neighbours, misses by 1) count too.
  float coulomb = -1;
  A.N_Atoms_UCell = 4;
  BVS_Coulomb_Cost(A, cost, coulomb);
  EXPECT_NEAR(cost, 100.0f * (0.5f + 0.0f + 0.5f + 1.0f) / 4, 1e-3);
  EXPECT_EQ(coulomb, 0.0f);
  EXPECT_EQ(A.Atoms(4).free_vars[coordination_slot], 0.0f);
}

TEST(BondValenceCosts, BondLimitByTolerance) {
  struct Case {
    float tolerance, factor;
  };
  for (const Case& c : {Case{20, 1.2f}, Case{0, 1.2f}, Case{0.1f, 1.2f}, Case{10, 1.1f}, Case{0.2f, 1.002f}}) {
    BVS_Atom_List_Type A = ion_list({1, -1, -1});
    A.Tolerance = c.tolerance;
    const float limit = 2.0f * c.factor;
    set_coordination({{{2, limit}, {3, std::nextafter(limit, 9.0f)}}, {}, {}});
    float cost = 0;
    A.N_Atoms_UCell = 3;
    BVS_Instability_Cost(A, cost);
    EXPECT_FLOAT_EQ(A.Atoms(1).free_vars[coordination_slot], 1.0f) << c.tolerance;
    // The coordinations alone, counted without the parameter tables, are the same.
    A.Atoms(1).free_vars[coordination_slot] = -1.0f;
    Pair_D0.deallocate();
    Pair_B0.deallocate();
    BVS_Coordination_Numbers(A);
    EXPECT_FLOAT_EQ(A.Atoms(1).free_vars[coordination_slot], 1.0f) << c.tolerance;
    EXPECT_EQ(A.Atoms(2).free_vars[coordination_slot], 0.0f);
  }
}

TEST(BondValenceCosts, RepulsionAndCoulombBetweenIonsOfEqualSign) {
  // Two anions at the sum of their radii (2 A), each seen from the other.
  BVS_Atom_List_Type A = ion_list({-1, -1});
  A.Atoms(2).charge = -2;
  set_coordination({{{2, 2.0f}}, {{1, 2.0f}}});
  A.N_Atoms_UCell = 2;
  float cost = 0, repulsion = 0, coulomb = 0;
  BVS_Instability_Cost(A, cost, &repulsion);
  EXPECT_NEAR(repulsion, 2 * std::pow(0.8f, 18.0f), 1e-6);
  EXPECT_NEAR(cost, 100.0f * (1 + 2) / 2, 1e-3);  // no bonds: each misses its whole charge
  BVS_Coulomb_Cost(A, cost, coulomb);
  EXPECT_NEAR(coulomb, 2 * (1.0f + 2.0f / 2.0f), 1e-5);

  BVS_Atom_List_Type empty;
  BVS_Coulomb_Cost(empty, cost, coulomb);
  EXPECT_EQ(cost, 0.0f);
  EXPECT_EQ(coulomb, 0.0f);
}
