// Atom lists expanded and built by symmetry, tensor constraints of a site,
// the atom-list listing and the binary atom-list data.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "geom_test_support.h"
#include "latx_atoms.h"

using namespace latx_atoms;
using namespace geom_test;
using crystal_test::make_cell;
using latx_crystal_metrics::Cell_Type;
using crystal_test::trimmed;

// Runs the routines that multiply atoms by symmetry, constrain site tensors, merge density peaks
// into atom lists, and print or store such lists. Each test builds a small list with atom_list and
// a space group with group, calls the routine, and compares labels, counts and values with figures
// that can be worked out by hand. Atoms, peaks and pks columns are counted from 1, while plain C++
// arrays and captured lines start at 0. Listings are checked by handing a unit number to the
// routine inside captured, which returns the lines written. The tests share no data, but within a
// test later calls often reuse the results of earlier ones.
TEST(AtomExpansion, RutileOccupanciesAddUpOnSpecialPositions) {
  // Occupancies in the refinement convention: site multiplicity over 16.
  const Atom_List_Type source = atom_list({{"Ti", {0, 0, 0}, 0.125f}, {"O", {0.305f, 0.305f, 0}, 0.25f}});
  // The group has 16 operators, so Ti at 2 positions is given 2/16 = 0.125 and O at 4 positions
  // 4/16 = 0.25. Operators landing on the same position add their shares: 8 x 0.125 = 1 for Ti and
  // 4 x 0.25 = 1 for O, which is why all six expanded atoms are expected at full occupancy.
  Atom_List_Type cell;
  Expand_Atom_List_To_Cell(group("P 42/m n m"), source, cell, true);
  ASSERT_EQ(cell.natoms, 2 + 4);
  EXPECT_EQ(trimmed(cell.atoms(1).label), "Ti");
  EXPECT_EQ(trimmed(cell.atoms(2).label), "Ti_2");
  EXPECT_EQ(trimmed(cell.atoms(6).label), "O_4");
  for (int i = 1; i <= 6; ++i) EXPECT_FLOAT_EQ(cell.atoms(i).occ, 1.0f) << i;
  // Every image is now an atom of its own, so its multiplicity is 1 and no longer the 2 of the
  // rutile Ti site.
  EXPECT_EQ(cell.atoms(2).site_mult, 1);
  const vec3<float> ti2 = cell.atoms(2).x;
  crystal_test::expect_vec_near(ti2, {0.5f, 0.5f, 0.5f}, 1e-6);
}

// The primitive cell holds the conventional cell's images divided by the
// number of lattice points, whether the inversion centre sits at the origin
// or off it (origin choice 1).
TEST(AtomExpansion, PrimitiveCellHoldsEveryImageButTheCentringOnes) {
  // The position must lie on no symmetry element of the groups below: coinciding images would be
  // merged and the count would fall short of Multiplicity.
  const Atom_List_Type source = atom_list({{"X", {0.11f, 0.23f, 0.37f}}});
  for (const auto& [symbol, lattice_points] :
       {std::pair{"F d -3 m:1", 4}, std::pair{"F d -3 m:2", 4}, std::pair{"P n n n:1", 1}, std::pair{"P n n n:2", 1},
        std::pair{"I 41/a m d:1", 2}, std::pair{"C 1 2/c 1", 2}, std::pair{"P 21 3", 1}}) {
    const cs::Space_Group_Type g = group(symbol);
    Atom_List_Type conventional, primitive;
    Expand_Atom_List_To_Cell(g, source, conventional, true);
    Expand_Atom_List_To_Cell(g, source, primitive, false);
    EXPECT_EQ(conventional.natoms, g.Multiplicity) << symbol;
    // For F d -3 m the 192 operators over 4 lattice points leave 48 atoms; for the P groups both
    // lists have the same length.
    EXPECT_EQ(primitive.natoms, g.Multiplicity / lattice_points) << symbol;
  }
}

TEST(AtomExpansion, CentringInactiveAtomsAndConversions) {
  Atom_List_Type source = atom_list({{"Fe1", {0, 0, 0}}, {"X", {0.1f, 0.2f, 0.3f}}});
  // X sits at a general position and would add dozens of images, so the counts of 2 and 1 below
  // also show that an inactive atom is skipped.
  source.atoms(2).active = false;
  const cs::Space_Group_Type im3m = group("I m -3 m");
  Atom_List_Type conventional, primitive;
  Expand_Atom_List_To_Cell(im3m, source, conventional, true);
  Expand_Atom_List_To_Cell(im3m, source, primitive, false);
  // Body centring repeats Fe at (1/2, 1/2, 1/2); the primitive cell leaves that copy out.
  EXPECT_EQ(conventional.natoms, 2);
  EXPECT_EQ(primitive.natoms, 1);
  // To a cell set and back.
  Cell_Atom_Set_Type set;
  Allocate_Cell_Atom_Set(2, 1, 2.0f, set);
  Atom_List_To_Cell_Set(conventional, set);
  // Changed after the copy into the set, so finding 3 in the list below proves that the charge is
  // read from the set.
  set.charges(2) = 3.0f;
  Atom_List_Type back;
  Allocate_Atom_List(2, back);
  Cell_Set_To_Atom_List(set, back);
  EXPECT_EQ(trimmed(back.atoms(2).label), "Fe1_2");
  EXPECT_EQ(back.atoms(2).chem_symbol, "Fe");
  EXPECT_FLOAT_EQ(back.atoms(2).charge, 3.0f);
  EXPECT_FLOAT_EQ(back.atoms(2).occ, 1.0f);
  // The arrays of the set still hold both atoms; num_atoms alone decides how many are copied, and
  // the list shrinks from 2 to 0.
  set.num_atoms = 0;
  Cell_Set_To_Atom_List(set, back);
  EXPECT_EQ(back.natoms, 0);
  // Ueq of an isotropic U tensor is its diagonal value.
  Atom_List_Type u = atom_list({{"O", {0, 0, 0}}});
  // The order is U11, U22, U33, U12, U13, U23. With all cell angles at 90 degrees Ueq is a third
  // of the trace: 0.06 / 3 = 0.02.
  u.atoms(1).u = {0.02f, 0.02f, 0.02f, 0, 0, 0};
  Set_Atom_List_Ueq(make_cell(4, 5, 6, 90, 90, 90), u);
  EXPECT_NEAR(u.atoms(1).u_eq, 0.02f, 1e-7);
}

namespace {

// One site and the constraints its symmetry puts on a symmetric tensor, with components in the
// order 11, 22, 33, 12, 13, 23.
struct TensorCase {
  const char* group;
  vec3<float> x;
  const char* codes;  // expected codes relative to the first new one, '0' for none
  // Factor of each component relative to the code it shares, 0 where symmetry forbids the
  // component. On the threefold axis of P 3, U12 is half of U11, hence code 1 with 0.5.
  std::array<float, 6> mult;
};

}  // namespace

TEST(TensorCodes, SiteSymmetriesOfInternationalTables) {
  // Codes given as offsets 1..6 of the six new numbers; ties share the leader's code.
  const TensorCase cases[] = {
      {"P 1", {0.1f, 0.2f, 0.3f}, "123456", {1, 1, 1, 1, 1, 1}},
      {"P m -3 m", {0, 0, 0}, "111000", {1, 1, 1, 0, 0, 0}},
      {"P 4/m m m", {0, 0, 0}, "113000", {1, 1, 1, 0, 0, 0}},
      {"P 1 2 1", {0, 0.3f, 0}, "123050", {1, 1, 1, 0, 1, 0}},
      {"P 3", {0, 0, 0.2f}, "113100", {1, 1, 1, 0.5f, 0, 0}},
      {"P 2 3", {0.2f, 0.2f, 0.2f}, "111444", {1, 1, 1, 1, 1, 1}},
  };
  for (const TensorCase& c : cases) {
    // Six different values that obey none of the constraints, so a tie cannot arise from the input
    // by accident.
    std::array<float, 6> t = {0.011f, 0.012f, 0.013f, 0.004f, 0.005f, 0.006f};
    std::array<int, 6> codes{};
    std::array<float, 6> mult = {1, 1, 1, 1, 1, 1};
    // The last code number in use; new ones start at 11.
    int ic = 10;
    Get_Tensor_Symmetry_Codes(c.x, t, group(c.group), ic, codes, mult);
    // The counter moves on by six even where components are tied or zero, so numbers given up by a
    // tie are not handed out again.
    EXPECT_EQ(ic, 16) << c.group;
    for (int k = 0; k < 6; ++k) {
      // For P 1 2 1 the string "123050" means codes 11, 12, 13, 0, 15, 0: a free component keeps
      // the number of its own place, not the next unused one.
      EXPECT_EQ(codes[k], c.codes[k] == '0' ? 0 : 10 + (c.codes[k] - '0')) << c.group << " component " << k + 1;
      EXPECT_FLOAT_EQ(mult[k], c.mult[k]) << c.group << " component " << k + 1;
    }
  }
}

TEST(TensorCodes, ValuesFollowTheConstraintsAndListing) {
  // Cubic site: U22 = U33 = U11, off-diagonal zero.
  std::array<float, 6> t = {0.011f, 0.012f, 0.013f, 0.004f, 0.005f, 0.006f};
  // The first component already has code 3, which must survive and pass to the components tied to
  // it.
  std::array<int, 6> codes = {3, 0, 0, 0, 0, 0};
  std::array<float, 6> mult = {1, 1, 1, 0, 0, 0};
  int ic = 5;
  const std::vector<std::string> lines = captured(61, [&](int u) {
    Get_Tensor_Symmetry_Codes({0, 0, 0}, t, group("P m -3 m"), ic, codes, mult, std::nullopt, std::nullopt, u);
  });
  EXPECT_EQ(t, (std::array<float, 6>{0.011f, 0.011f, 0.011f, 0, 0, 0}));
  EXPECT_EQ(codes, (std::array<int, 6>{3, 3, 3, 0, 0, 0}));
  // Five codes were zero on entry, but only components 2 and 3 also had a non-zero multiplier, so
  // the counter rises by two, from 5 to 7, although both end up sharing code 3.
  EXPECT_EQ(ic, 7);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "     Codes on TensVal       :      3    3    3    0    0    0");
  EXPECT_EQ(lines[1], "     Codes and multipliers:  a a a 0 0 0   1.000  1.000  1.000  0.000  0.000  0.000");
  EXPECT_EQ(lines[2], "     Tensor_TOT matrix:  ");
  EXPECT_EQ(lines[3], std::string(22, ' ') + "    656.0000      0.0000      0.0000");
  // Site operators supplied by the caller: the identity alone leaves the tensor free.
  const std::array<int, 1> identity = {1};
  std::array<float, 6> free = {1, 2, 3, 4, 5, 6};
  // The mult array still has zeros in its last three places from the call before; expecting ones
  // shows that multipliers are set anew from the operators given. The position alone would again
  // have forced the cubic constraints.
  Get_Tensor_Symmetry_Codes({0, 0, 0}, free, group("P m -3 m"), ic, codes, mult, 1, std::span<const int>(identity));
  EXPECT_EQ(free, (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(mult, (std::array<float, 6>{1, 1, 1, 1, 1, 1}));
}

TEST(AtomsBySymmetry, PeaksBecomeAtomsOrMarkAtoms) {
  const Cell_Type cell = make_cell(10, 10, 10, 90, 90, 90);
  const cs::Space_Group_Type p1 = group("P 1");
  latx::barray2<float> pks(4, 4);
  // Each row is x, y, z and the peak height; the loop below turns rows into columns of pks, whose
  // fourth row is the height.
  const float peaks[4][4] = {{0.5f, 0.5f, 0.5f, 9}, {0.7f, 0.7f, 0.7f, 8}, {0.1f, 0.1f, 0.125f, 7}, {0.9f, 0.2f, 0.2f, 6}};
  for (int p = 1; p <= 4; ++p)
    for (int r = 1; r <= 4; ++r) pks(r, p) = peaks[p - 1][r - 1];
  // Peak 3 is 0.25 A from atom 2 (matches); 0.2501 A would not.
  const Atom_List_Type atoms = atom_list({{"Fe1", {0.3f, 0.3f, 0.3f}}, {"O1", {0.1f, 0.1f, 0.1f}}});
  Atom_List_Type merged;
  Peaks_To_Atom_List(cell, atoms, 4, pks, p1, merged);
  ASSERT_EQ(merged.natoms, 5);
  // The matched atom moves ahead of the unmatched Fe1, although Fe1 comes first in the input.
  EXPECT_EQ(trimmed(merged.atoms(1).label), "O1");
  // A matched atom carries the number of its peak in place of a chemical symbol, here peak 3.
  EXPECT_EQ(merged.atoms(1).chem_symbol, " 3");
  EXPECT_EQ(trimmed(merged.atoms(2).label), "Fe1");
  // The number in a peak's label is its place in the merged list, not its peak number: peaks 1, 2
  // and 4 follow two atoms and become Pk_3, Pk_4 and Pk_5.
  EXPECT_EQ(trimmed(merged.atoms(3).label), "Pk_3");
  EXPECT_EQ(trimmed(merged.atoms(5).label), "Pk_5");
  EXPECT_EQ(merged.atoms(5).chem_symbol, "**");
  // The occupancy of an atom made from a peak is the peak height, 6 for the fourth peak.
  EXPECT_FLOAT_EQ(merged.atoms(5).occ, 6.0f);
  EXPECT_EQ(merged.atoms(5).site_mult, 1);
  Atom_List_Type only_peaks;
  Peaks_To_Atom_List(cell, Atom_List_Type{}, 3, pks, p1, only_peaks);
  ASSERT_EQ(only_peaks.natoms, 3);
  EXPECT_EQ(trimmed(only_peaks.atoms(1).label), "Pk_1");
}

// An atom is matched to a peak by the nearest lattice image of the peak's symmetry images: the
// same structure with its atoms moved by whole cells, or placed across a face of the cell from
// their peak, gives the same list.
TEST(AtomsBySymmetry, PeaksMatchAtomsWhicheverCellTheAtomsAreWrittenIn) {
  const Cell_Type cell = make_cell(8.4669f, 5.3895f, 6.9487f, 90, 90, 90);
  const cs::Space_Group_Type pnma = group("P n m a");
  // Peaks of PbSO4 (Pb, O1 by the operator -x+1/2, -y, z+1/2 of its atom, and one that no atom explains).
  const float peaks[3][4] = {{0.1874f, 0.25f, 0.1673f, 9}, {0.5925f, 0.75f, 0.0956f, 5}, {0.5f, 0.5f, 0.5f, 1}};
  latx::barray2<float> pks(4, 3);
  for (int p = 1; p <= 3; ++p)
    for (int r = 1; r <= 4; ++r) pks(r, p) = peaks[p - 1][r - 1];
  const auto merged = [&](float shift) {
    const Atom_List_Type atoms =
        atom_list({{"O1", {-0.0925f + shift, 0.25f, 0.5956f - shift}}, {"Pb", {0.1874f, 0.25f, 0.1673f}}});
    Atom_List_Type list;
    Peaks_To_Atom_List(cell, atoms, 3, pks, pnma, list);
    std::vector<std::string> rows;
    for (int i = 1; i <= list.natoms; ++i) rows.push_back(trimmed(list.atoms(i).label) + " " + list.atoms(i).chem_symbol);
    return rows;
  };
  const std::vector<std::string> in_cell = merged(0.0f);
  EXPECT_EQ(in_cell, (std::vector<std::string>{"O1  2", "Pb  1", "Pk_3 **"}));
  // Shifts such as -100 and 37 would defeat a search limited to the adjoining cells. Single
  // precision still resolves about 0.00001 of an edge at 100, far finer than the matching
  // distance.
  for (const float shift : {1.0f, -1.0f, 2.0f, -100.0f, 37.0f}) {
    SCOPED_TRACE(shift);
    EXPECT_EQ(merged(shift), in_cell);
  }
  // An atom at 0.9998 and its peak at 0.0002 of the same axis are 0.003 A apart across the face.
  latx::barray2<float> edge(4, 1);
  edge(1, 1) = 0.0002f, edge(2, 1) = 0.25f, edge(3, 1) = 0.5f, edge(4, 1) = 3;
  Atom_List_Type list;
  Peaks_To_Atom_List(cell, atom_list({{"S", {0.9998f, 0.25f, 0.5f}}}), 1, edge, group("P 1"), list);
  ASSERT_EQ(list.natoms, 1);
  EXPECT_EQ(list.atoms(1).chem_symbol, " 1");
}

TEST(AtomsBySymmetry, AtomsInCellAndOrbits) {
  const cs::Space_Group_Type im3m = group("I m -3 m");
  for (const bool conven : {true, false}) {
    // Built again in each pass because Set_Atoms_In_Cell writes site_mult into the list it is
    // given.
    Atom_List_Type atoms = atom_list({{"Fe1", {0, 0, 0}}});
    Cell_Atom_Set_Type ac;
    Allocate_Cell_Atom_Set(1, 2, 2.0f, ac);
    const std::vector<std::string> lines = captured(62, [&](int u) { Set_Atoms_In_Cell(u, true, conven, im3m, atoms, ac); });
    EXPECT_EQ(ac.num_atoms, conven ? 2 : 1);
    EXPECT_EQ(atoms.atoms(1).site_mult, conven ? 2 : 1);
    EXPECT_EQ(lines[1], conven ? "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL "
                               : "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ");
    EXPECT_EQ(lines[5], " => Equivalent positions of atom: Fe1  ");
    EXPECT_EQ(lines[6], "       Fe1_1     0.00000   0.00000   0.00000   M =  0.000 Q =  0.000");
    if (conven) {
      EXPECT_EQ(trimmed(ac.labels(2)), "Fe1_2");
    }
  }
  // Orbits in rutile: 2 Ti, 4 O, with their Cartesian positions listed.
  const Cell_Type cell = make_cell(4.594f, 4.594f, 2.959f, 90, 90, 90);
  const Atom_List_Type rutile = atom_list({{"Ti", {0, 0, 0}}, {"O", {0.305f, 0.305f, 0}}});
  Atom_Orbit_List_Type orbits;
  const std::vector<std::string> lines =
      captured(63, [&](int u) { Set_Atom_Orbits(group("P 42/m n m"), cell, rutile, orbits, u); });
  ASSERT_EQ(orbits.natoms, 2);
  // Here site_mult counts the positions of the orbit, unlike the expanded list, where each image
  // has 1.
  EXPECT_EQ(orbits.orbits(1).site_mult, 2);
  EXPECT_EQ(orbits.orbits(2).site_mult, 4);
  EXPECT_EQ(trimmed(orbits.orbits(2).labels(4)), "O_4");
  // The Cartesian x and y are 0.305 x 4.594 = 1.40117.
  EXPECT_TRUE(contains(lines, "       O_1" + std::string(22, ' ') + "0.30500   0.30500   0.00000     1.40117   1.40117   0.00000"));
}

TEST(AtomListListing, TablesAndPrincipalAxes) {
  EXPECT_EQ(captured(64, [](int u) { Write_Atom_List(Atom_List_Type{}, 0, u); }),
            (std::vector<std::string>{"", "  => No atoms provided!", ""}));
  Atom_List_Type atoms = atom_list({{"Fe1", {0.1f, 0.2f, 0.3f}}, {"O1", {0.5f, 0.5f, 0.5f}}});
  atoms.atoms(1).active = false;
  atoms.atoms(2).info = std::string(40, ' ');
  atoms.atoms(2).thermal_kind = "aniso";
  atoms.atoms(2).u_kind = "u_ij";
  atoms.atoms(2).u = {0.01f, 0.01f, 0.01f, 0, 0, 0};
  const std::vector<std::string> long_table = captured(65, [&](int u) { Write_Atom_List(atoms, 1, u); });
  EXPECT_EQ(long_table[6].substr(95, 1), "-");
  EXPECT_TRUE(long_table[6].ends_with("  None"));
  EXPECT_EQ(long_table[7].substr(95, 1), " ");
  // The forty blanks of info are not written out in full; after column 96 they would make the line
  // at least 136 long.
  EXPECT_EQ(long_table[7].size(), 105u);
  const std::vector<std::string> with_cell =
      captured(66, [&](int u) { Write_Atom_List(atoms, 0, u, make_cell(5, 5, 5, 90, 90, 90)); });
  EXPECT_TRUE(contains(with_cell, "               Isotropic temperature factor Uequiv(A**2):   0.0100"));
  // B is 8 pi squared times U, so 78.957 x 0.01 gives 0.7896.
  EXPECT_TRUE(contains(with_cell, "               Isotropic temperature factor Bequiv(A**2):   0.7896"));
  EXPECT_TRUE(contains(with_cell, "   0.01000          ---("));
  const std::vector<std::string> without_cell = captured(67, [&](int u) { Write_Atom_List(atoms, 0, u); });
  EXPECT_TRUE(contains(without_cell, "B_ij"));
  // Principal axes need the cell, so without one the listing falls back to a table of the tensor
  // components.
  EXPECT_FALSE(contains(without_cell, "U-Eigen"));
}

TEST(AtomListBinary, RoundTripAndShortData) {
  Atom_List_Type atoms = atom_list({{"Fe1", {0.1f, 0.2f, 0.3f}}, {"O1", {0.5f, 0.5f, 0.5f}}, {"O2", {0.7f, 0, 0}}});
  atoms.atoms(2).active = false;
  atoms.atoms(2).free_vars[24] = 7.5f;
  atoms.atoms(3).wyckoff = "b";
  const auto path = temp_path("atoms.bin");
  // Stream access writes bare bytes without record markers, which the exact file size below relies
  // on.
  runtime_units::open(68, path.string(), {.status = "replace", .access = "stream"});
  Write_Bin_Atom_List(atoms, 68);
  runtime_units::close(68);
  // A 4-byte atom count followed by 599 bytes for each of the three atoms.
  EXPECT_EQ(std::filesystem::file_size(path), 4u + 3u * 599u);
  Atom_List_Type back;
  bool ok = false;
  runtime_units::open(68, path.string(), {.status = "old", .access = "stream"});
  Read_Bin_Atom_List(back, 68, ok);
  runtime_units::close(68);
  ASSERT_TRUE(ok);
  ASSERT_EQ(back.natoms, 3);
  EXPECT_FALSE(back.atoms(2).active);
  EXPECT_FLOAT_EQ(back.atoms(2).free_vars[24], 7.5f);
  EXPECT_EQ(back.atoms(1).label, atoms.atoms(1).label);
  EXPECT_EQ(back.atoms(1).info, atoms.atoms(1).info);
  // The Wyckoff letter does not survive the round trip: "b" was written from, and the default
  // comes back.
  EXPECT_EQ(back.atoms(3).wyckoff, ".");
  // Data that end inside the third atom.
  std::filesystem::resize_file(path, 4 + 2 * 599 + 100);
  runtime_units::open(68, path.string(), {.status = "old", .access = "stream"});
  // Both back and ok hold the results of the good read, so false must come from this call, and the
  // empty third label shows that the old "O2" was cleared while complete atoms are kept.
  Read_Bin_Atom_List(back, 68, ok);
  runtime_units::close(68);
  EXPECT_FALSE(ok);
  EXPECT_EQ(trimmed(back.atoms(2).label), "O1");
  EXPECT_EQ(trimmed(back.atoms(3).label), "");
  // A count of more atoms than the data can begin is an allocation that cannot be made.
  std::filesystem::resize_file(path, 4 + 2 * 599);
  {
    // Opening for both input and output keeps the atom data in place; output alone would empty the
    // file. The block closes the stream, and so flushes the count, before the unit opens the file.
    std::fstream data(path, std::ios::in | std::ios::out | std::ios::binary);
    // At 599 bytes an atom this count would call for about 643 GB, while the file holds two atoms.
    const std::int32_t count = 1 << 30;
    data.write(reinterpret_cast<const char*>(&count), 4);
  }
  runtime_units::open(68, path.string(), {.status = "old", .access = "stream"});
  Read_Bin_Atom_List(back, 68, ok);
  runtime_units::close(68);
  EXPECT_FALSE(ok);
  // The two complete atoms are not salvaged in this case: the list that held three comes back
  // empty.
  EXPECT_EQ(back.natoms, 0);
  std::filesystem::remove(path);
}
