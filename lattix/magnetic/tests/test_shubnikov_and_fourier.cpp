// Shubnikov groups from primed symbols and their report; the transform of a
// Fourier coefficient by a magnetic operator and the form-factor keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_string_utilities.h"
#include "magnetic_test_support.h"

namespace {

namespace mg = latx_magnetic_groups;
namespace cs = latx_crystallographic_symmetry;
using latx_math_3d::cmpl_sp;
using latx_math_3d::mat3;
using latx_math_3d::vec3;
using latx_string_utilities::trim;

// The operators of the group that carry time reversal.
std::vector<int> reversed(const mg::Shubnikov_Group_Type& g) {
  // The scan covers 192 slots, the largest number of operators a space group can have, and not
  // just the multiplicity. Unused slots must therefore not hold -1. The indices come back in
  // ascending order.
  std::vector<int> k;
  for (int i = 1; i <= 192; ++i)
    if (g.time_inversion(i) == -1) k.push_back(i);
  return k;
}

// Builds a group for tests that need no structure record; the one the call fills is dropped.
mg::Shubnikov_Group_Type shubnikov(std::string_view symbol) {
  mg::Shubnikov_Group_Type g;
  mg::Magnetic_Structure_Type mgp;
  mg::Shubnikov_Group_From_Symbol(symbol, g, mgp);
  return g;
}

TEST(ShubnikovGroup, PrimedElementsMarkTheirOperators) {
  mg::Shubnikov_Group_Type g = shubnikov("P n m a");
  EXPECT_EQ(g.space_group.Multiplicity, 8);
  EXPECT_TRUE(reversed(g).empty());

  // The mirror perpendicular to a of P m m a, and only it.
  g = shubnikov("P m' m a");
  EXPECT_EQ(g.space_group.Multiplicity, 8);
  // The size is asserted before the first index is used, since an empty list has no element to
  // read.
  ASSERT_EQ(reversed(g).size(), 1u);
  // A mirror perpendicular to a reverses x alone, so its matrix is diag(-1, 1, 1).
  mat3<int> m_x = latx_math_3d::identity3<int>();
  m_x(1, 1) = -1;
  EXPECT_EQ(g.space_group.SymOp(reversed(g)[0]).Rot_Mat, m_x);

  // The primed centre of a triclinic group is the inversion after the reduced set.
  g = shubnikov("P -1'");
  EXPECT_EQ(reversed(g), std::vector<int>{2});
  EXPECT_EQ(g.space_group.SymOp(2).Rot_Mat, magnetic_test::negated(latx_math_3d::identity3<int>()));

  // One operator per primed element: the product of the primed twofold axis
  // and mirror keeps +1.
  g = shubnikov("P 2'/m'");
  // The determinants are +1 for the axis and -1 for the mirror. Their product is -1 whichever
  // comes first, so the check does not depend on operator order.
  ASSERT_EQ(reversed(g).size(), 2u);
  // The twofold axis (proper) and the mirror (improper).
  EXPECT_EQ(latx_math_3d::determ_a_i(g.space_group.SymOp(reversed(g)[0]).Rot_Mat) *
                latx_math_3d::determ_a_i(g.space_group.SymOp(reversed(g)[1]).Rot_Mat),
            -1);

  // Tetragonal fourfold axis and cubic threefold axis.
  g = shubnikov("P 4' m m");
  ASSERT_EQ(reversed(g).size(), 1u);
  std::string symbol(40, ' ');
  cs::symmetry_symbol_xyz(g.space_group.SymopSymb(reversed(g)[0]), symbol);
  // Only the start of the symbol is compared, as the position of the axis may follow. Being the
  // single marked operator, 4+ leaves its inverse 4- unreversed.
  EXPECT_EQ(trim(symbol).substr(0, 2), "4+");
}

TEST(ShubnikovGroup, SymbolTextsAndTheStructureRecord) {
  mg::Shubnikov_Group_Type g;
  mg::Magnetic_Structure_Type mgp;
  // These values must not survive: the call resets the record to its defaults before the checks
  // below.
  mgp.model_name = magnetic_test::text("my model", 31);
  mgp.lattice_symbol = "C";
  // Leading blanks are dropped and the mirror letter is lowered, but the letter after the P stays
  // in the stored symbol.
  mg::Shubnikov_Group_From_Symbol("  Pa 2/M'", g, mgp);
  EXPECT_EQ(g.symbol, magnetic_test::text("Pa 2/m'", 30));
  EXPECT_EQ(g.space_group.Multiplicity, 4);  // the plain lattice letter: P 2/m
  EXPECT_EQ(trim(mgp.model_name), "Unnamed Model");
  EXPECT_EQ(mgp.lattice_symbol, "P");
  mg::Shubnikov_Group_From_Symbol("Q 2'", g, mgp);
  EXPECT_TRUE(cs::err_symm);
  // The error flag is module state and would outlast this test if it were left set.
  cs::init_err_symm();
}

TEST(ShubnikovGroupReport, LinesOfThePrimitiveAndTheCentredGroup) {
  const mg::Shubnikov_Group_Type p2m = shubnikov("P 2'/m");
  const std::vector<std::string> lines = magnetic_test::lines_of([&](int u) { mg::write_shubnikov_group(p2m, u); });
  ASSERT_GE(lines.size(), 30u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[2], "        Information on Space Group: ");
  EXPECT_EQ(lines[5], " =>       Shubnikov Symbol: " + magnetic_test::text("P 2'/m", 30));
  EXPECT_EQ(lines[6], " =>  Number of Space group:  10");
  // The label takes 28 characters and the symbol a padded field of 20, which gives 48.
  EXPECT_EQ(lines[7].size(), 48u);
  EXPECT_EQ(lines[7].substr(0, 28), " => Hermann-Mauguin Symbol: ");
  EXPECT_EQ(lines[18].size(), 28u + 80u);
  EXPECT_EQ(lines[19], " => Generators (exc. -1&L):   1");
  EXPECT_EQ(lines[20], " =>        Asymmetric unit:  0.000 <= x <=  0.500");
  EXPECT_EQ(lines[21], std::string(28, ' ') + " 0.000 <= y <=  0.500");
  EXPECT_EQ(lines[23], " => Centring vectors:  0");
  // Even without centring vectors one blank line is written, as wide as two entries of 50
  // characters.
  EXPECT_EQ(lines[24], std::string(100, ' '));
  EXPECT_EQ(lines[26], " => List of all Symmetry Operators and Symmetry Symbols");
  // The operator text is padded to 34 characters, 5 + 29 here and 6 + 28 for x,-y,z, so that the
  // symbols line up.
  EXPECT_EQ(lines[28], " => SYMM(  1): x,y,z" + std::string(29, ' ') + "Symbol: 1");
  EXPECT_EQ(lines[31], " => SYMM(  4): x,-y,z" + std::string(28, ' ') + "Symbol: m x,0,z");
  // The operators are listed last: 28 lines come before them and 2/m has four.
  EXPECT_EQ(lines.size(), 32u);

  const mg::Shubnikov_Group_Type fm3m = shubnikov("F m -3 m'");
  const std::vector<std::string> f = magnetic_test::lines_of([&](int u) { mg::write_shubnikov_group(fm3m, u); });
  // The heading is searched for, so the check does not depend on how many lines precede it.
  // Centring vectors are printed two to a line, so the third leaves the second half of its line
  // blank.
  const auto at = std::find(f.begin(), f.end(), " => Centring vectors:  3");
  ASSERT_NE(at, f.end());
  EXPECT_EQ(at[1].substr(0, 15), " => Latt( 1): (");
  EXPECT_EQ(at[1].substr(50, 15), " => Latt( 2): (");
  EXPECT_EQ(at[2].substr(0, 15), " => Latt( 3): (");
  EXPECT_EQ(at[2].substr(50), std::string(50, ' '));
  EXPECT_EQ(at[2].size(), 100u);
}

TEST(FourierCoefficients, MagneticOperatorWithPhase) {
  const vec3<cmpl_sp> s{cmpl_sp(1.0f, 2.0f), cmpl_sp(-3.0f, 0.5f), cmpl_sp(0.0f, -1.0f)};
  mg::Mag_Sym_Oper_Type op;
  op.rotation = latx_math_3d::identity3<int>();
  // The factor is exp(2 pi i phase). With the identity as rotation it acts alone: a quarter cycle
  // multiplies by i and turns 1+2i into -2+i.
  struct phase_case {
    float phase;
    cmpl_sp factor;
  };
  for (const phase_case& c : {phase_case{0.0f, {1.0f, 0.0f}}, phase_case{0.5f, {-1.0f, 0.0f}},
                              phase_case{0.25f, {0.0f, 1.0f}}, phase_case{-0.25f, {0.0f, -1.0f}}}) {
    op.phase = c.phase;
    const vec3<cmpl_sp> t = mg::apply_magnetic_operator(op, s);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(t[i].real(), (c.factor * s[i]).real(), 1.0e-6f) << c.phase;
      EXPECT_NEAR(t[i].imag(), (c.factor * s[i]).imag(), 1.0e-6f) << c.phase;
    }
  }
  // A fourfold rotation about z: (sx, sy, sz) -> (-sy, sx, sz).
  op.rotation = mat3<int>{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
  // The matrix above is listed by columns, so 0, 1, 0 is the image of the x axis; read by rows it
  // would be the opposite rotation. The phase is reset because the loop left it at -0.25.
  op.phase = 0.0f;
  const vec3<cmpl_sp> t = mg::apply_magnetic_operator(op, s);
  EXPECT_EQ(t[0], -s[1]);
  EXPECT_EQ(t[1], s[0]);
  EXPECT_EQ(t[2], s[2]);
}

TEST(FourierCoefficients, FormFactorKeys) {
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"Fe3+", "MFE3  "}, {"Fe", "MFE2  "}, {"V3+", "MV3   "}, {"Ho3+", "JHO3  "}, {"Ho", "JHO3  "},
      {"ce4+", "JCE4  "}, {"Fex+", "MFE3  "}, {" Ce3+", "J C3  "}, {"Mn2+", "MMN2  "}, {"Fe+3", "MF  33"}};
  // Each key is six characters, padded with blanks, with the letters in upper case. Without a
  // charge the default depends on the element: Fe gives 2, Ho gives 3.
  for (const auto& [symbol, key] : keys) EXPECT_EQ(mg::get_magnetic_form_key(symbol), key) << symbol;
}

}  // namespace
