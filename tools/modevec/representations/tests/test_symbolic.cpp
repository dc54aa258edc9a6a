// The symbolic listing of the irreps: standard form of the operators with the
// phase correction of the matrices, the texts of matrix entries, the phase
// constants and Seitz symbols.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "irreps_records.h"
#include "irreps_representations.h"
#include "latx_math_general.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

namespace rec = irreps_records;
namespace rep = irreps_representations;

// Writes the listing of the records to a scratch file and returns its text.
std::string symbolic_listing() {
  runtime_units::open_options replace;
  replace.status = "replace";
  const std::string path = suite_testing::scratch_file("symbolic.mvb");
  runtime_units::open(rec::Listing_Unit, path, replace);
  // Fixes the tolerance before the listing is made, so that the expected texts do not depend on a
  // value set elsewhere.
  latx_math_general::set_epsg(0.001f);
  rep::Write_Irreps_Symbolic();
  // The unit is closed before the file is read back, so that everything written is on disk.
  runtime_units::close(rec::Listing_Unit);
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One-dimensional entries of modulus m and phase p, one operator each.
void one_dimensional_entries(const std::vector<std::pair<float, float>>& entries) {
  // Starts from fresh records, so a test states only what differs: it may change k, a rotation or
  // a translation after this call and before the listing.
  rec::init_irreps_records();
  rec::N_Oper = static_cast<int>(entries.size());
  rec::N_Irreps = 1;
  rec::Irrep_Dim(1) = 1;
  for (int g = 1; g <= rec::N_Oper; ++g) {
    rec::Oper_Rot(g) = latx_math_3d::identity3<int>();
    // The blank before the number imitates a two-character field, so the names suit up to nine
    // operators.
    rec::Oper_Name(g) = "SYMM_K( " + std::to_string(g) + ")";
    rec::Irrep_Mod(1, 1, 1, g) = entries[static_cast<std::size_t>(g - 1)].first;
    rec::Irrep_Phase(1, 1, 1, g) = entries[static_cast<std::size_t>(g - 1)].second;
  }
}

TEST(SymbolicListing, WritesEntriesConstantsAndSymbols) {
  // The entries are chosen to reach the different layouts of cell_text: real integers and
  // decimals, i and -i alone, integer parts from sqrt(2) at 1/8 (1+i), and decimal parts with
  // either sign. The last one repeats phase 0.25 with another modulus and must not add a second
  // constant.
  one_dimensional_entries({{1.0f, 0.0f},
                           {0.5f, 0.5f},
                           {1.0f, 0.25f},
                           {1.0f, 0.75f},
                           {std::sqrt(2.0f), 0.125f},
                           {1.0f, 1.0f / 6},
                           {1.0f, 2.0f / 3},
                           {0.75f, 0.0f},
                           {0.7071f, 0.25f}});
  const std::string listing = symbolic_listing();
  const char* cells[] = {
      "  1 \n",      " -0.5000 \n",        "  i \n", " -i \n", "  1+i \n", "  0.5000+0.8660i \n", " -0.5000-0.8660i \n",
      "  0.7500 \n", "  0.0000+0.7071i \n"};
  // The 20 blanks are the indent of a matrix line, and the newline at the end of each text proves
  // that the single entry is all the line holds.
  for (const char* cell : cells) EXPECT_NE(listing.find(std::string(20, ' ') + cell), std::string::npos) << cell;
  // Symbols: i and -i, then a new letter per constant, minus for a phase half a turn on.
  EXPECT_NE(listing.find(
                "  Phase factor:  i = exp{2.pi.i. 0.25000} = ( 0.00000, 1.00000)     Exponent(fraction 2pi) = 1/4\n"),
            std::string::npos);
  EXPECT_NE(listing.find("  Phase factor: -i = exp{2.pi.i. 0.75000}"), std::string::npos);
  // The letter is c because i and -i have already used up a and b. In the same way 2/3 uses up e
  // although it is shown as -d, being half a turn from 1/6.
  EXPECT_NE(listing.find("  Phase factor:  c = exp{2.pi.i. 0.12500}"), std::string::npos);
  EXPECT_NE(listing.find("  Phase factor:  d = exp{2.pi.i. 0.16667}"), std::string::npos);
  EXPECT_NE(listing.find("  Phase factor: -d = exp{2.pi.i. 0.66667}"), std::string::npos);
  // The symbolic row: integers and symbols right-aligned in 6, other moduli as m:symbol.
  EXPECT_NE(listing.find(" IRrep( 1):     1        -0.500             i            -i         1.4: c            d  "
                         "          -d         0.750         0.7: i\n"),
            std::string::npos);
}

TEST(SymbolicListing, BringsTranslationsToStandardFormWithTheirPhase) {
  one_dimensional_entries({{1.0f, 0.0f}, {1.0f, 0.1f}});
  // With translation (-0.5, 0, 1) the shift is s = (1, 0, -1), so k.s = 0.1 - 0.3 = -0.2. The
  // three different components of k would reveal a mixed-up axis or sign.
  rec::Kvec = {0.1f, 0.2f, 0.3f};
  // Makes the rotation diag(-1, -1, 1), a twofold axis along z with determinant +1, which the
  // Seitz symbol and Det_Rot are checked against.
  rec::Oper_Rot(2)(1, 1) = rec::Oper_Rot(2)(2, 2) = -1;
  rec::Oper_Trans(2) = {-0.5f, 0.0f, 1.0f};
  const std::string listing = symbolic_listing();
  EXPECT_FLOAT_EQ(rec::Oper_Trans(2)[0], 0.5f);
  EXPECT_FLOAT_EQ(rec::Oper_Trans(2)[2], 0.0f);
  EXPECT_NEAR(rec::Oper_Phase(2), 0.1f - 0.3f, 1e-6f);
  EXPECT_NEAR(rec::Irrep_Phase(1, 1, 1, 2), 0.9f, 1e-5f);  // 0.1 - 0.2, in [0, 1)
  EXPECT_EQ(rec::Det_Rot(2), 1);
  // For a one-dimensional irrep the character is the entry itself, so this shows that it is taken
  // after the correction, from phase 0.9 and not 0.1.
  EXPECT_NEAR(rec::Irrep_Char_Re(1, 2), std::cos(2 * M_PI * 0.9), 1e-5);
  EXPECT_NE(listing.find("    Phase factor for correcting input data: -0.2000\n"), std::string::npos);
  EXPECT_NE(listing.find(" -> SYMM_K( 2):  -x+1/2,-y,z"), std::string::npos);
  EXPECT_NE(listing.find("{2_00z|p00}"), std::string::npos);
}

TEST(SymbolicListing, SeitzSymbols) {
  // Covers rotations with and without an axis, positive and negative fractions, and two fractions
  // at once. The case with 1/12 has no letter and must read as 0; "{3+_-xx-x|0-s0}" fills all 15
  // characters.
  const struct {
    const char* op;
    const char* kov;
    const char* seitz;
  } cases[] = {
      {"x,y,z", "  1            ->  h1", "{1|000}"},
      {"-x,-y,z+1/2", "  2 ( 0, 0, z) ->  h4", "{2_00z|00p}"},
      {"x+1/12,y,z", "  1            ->  h1", "{1|000}"},
      {"-x+1/2,y+3/4,-z", "  2 ( 0, y, 0) ->  h3", "{2_0y0|pt0}"},
      {"z,x-1/4,y", "3+ (-x, x,-x) -> h6", "{3+_-xx-x|0-s0}"},
      {"-x,-y,-z", " -1            -> h25", "{-1|000}"},
  };
  for (const auto& c : cases) {
    std::string seitz, intl;
    rep::Seitz_Symbol(c.op, c.kov, seitz, intl);
    EXPECT_EQ(seitz.size(), 15u);
    // Only the beginning is compared, since shorter symbols are padded to the fixed width that the
    // size checks require.
    EXPECT_EQ(seitz.substr(0, std::string(c.seitz).size()), c.seitz) << c.op;
    EXPECT_EQ(intl.size(), 40u);
  }
}

}  // namespace
