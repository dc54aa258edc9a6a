// Operator symbols: symmetry elements, Kovalev codes, moment texts, Seitz
// symbols and magnetic operator texts, on cubic and hexagonal tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "symmetry_test_groups.h"

namespace {

namespace cs = latx_crystallographic_symmetry;
using symmetry_test::op;

using latx_string_utilities::trim;

cs::mat3<int> rot(std::string_view text) { return op(text).Rot_Mat; }

// Runs a check with Hexa_Flag set as given, restoring it afterwards.
struct hexa_flag {
  // The default member initializer runs before the constructor body, so the old flag is read
  // before it is overwritten. Guards that overlap in one scope unwind in reverse order, each
  // putting back the value it found.
  bool saved = cs::Hexa_Flag;
  explicit hexa_flag(bool value) { cs::Hexa_Flag = value; }
  ~hexa_flag() { cs::Hexa_Flag = saved; }
};

// The string is handed over filled with blanks at its full width and comes back untrimmed, so the
// expected texts must match in their padding too.
std::string text_of(void (*routine)(const cs::mat3<int>&, std::string&), std::string_view rotation, int width) {
  std::string text(width, ' ');
  routine(rot(rotation), text);
  return text;
}

TEST(OperatorSymbols, ElementSymbolsKovalevCodesAndMomentTexts) {
  struct symbol_case {
    bool hexagonal;
    std::string rotation, element, kovalev, moment;
  };
  const std::vector<symbol_case> cases{
      {false, "x,y,z", "  1           ", "  1            ->  h1", "( Mx, My, Mz)      "},
      {false, "-x,-y,-z", " -1           ", " -1            -> h25", "(-Mx,-My,-Mz)      "},
      {false, "y,x,-z", "  2 ( x, x, 0)", "  2 ( x, x, 0) -> h16", "( My, Mx,-Mz)      "},
      {false, "z,x,y", " 3+ ( x, x, x)", " 3+ ( x, x, x) ->  h9", "( Mz, Mx, My)      "},
      {false, "-x,-y,z", "  2 ( 0, 0, z)", "  2 ( 0, 0, z) ->  h4", "(-Mx,-My, Mz)      "},
      {false, "y,-x,-z", "-4+ ( 0, 0, z)", "-4+ ( 0, 0, z) -> h38", "( My,-Mx,-Mz)      "},
      {true, "-y,x-y,z", " 3+ ( 0, 0, z)", " 3+ ( 0, 0, z) ->  h3", "(   -My, Mx-My, Mz)"},
      {true, "x-y,x,z", " 6+ ( 0, 0, z)", " 6+ ( 0, 0, z) ->  h2", "( Mx-My, Mx   , Mz)"},
      {true, "-x+y,y,z", "  m ( x,2x, z)", "  m ( x,2x, z) -> h21", "(-Mx+My,    My, Mz)"},
      {true, "y,-x+y,-z", "-3+ ( 0, 0, z)", "-3+ ( 0, 0, z) -> h15", "(    My,-Mx+My,-Mz)"},
  };
  for (const symbol_case& c : cases) {
    const hexa_flag flag(c.hexagonal);
    EXPECT_EQ(text_of(cs::get_symel, c.rotation, 14), c.element) << c.rotation;
    // The error flag is global and get_symkov sets it as well, so it is read before the next call.
    EXPECT_FALSE(cs::err_symm) << c.rotation;
    // The Kovalev text is the 14-character element symbol plus a seven-character tail such as " ->
    // h16", which gives the width of 21.
    EXPECT_EQ(text_of(cs::get_symkov, c.rotation, 21), c.kovalev) << c.rotation;
    const hexa_flag other(!c.hexagonal);  // the moment text does not depend on the flag
    EXPECT_EQ(text_of(cs::decodmatmag, c.rotation, 19), c.moment) << c.rotation;
  }
}

TEST(OperatorSymbols, RotationsOutsideTheTablesSetTheError) {
  {
    // The row x-y has two non-zero entries, while a cubic rotation only permutes the axes and
    // changes signs. This threefold is therefore unknown until the hexagonal table is selected.
    const hexa_flag cubic(false);
    text_of(cs::get_symel, "-y,x-y,z", 14);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_EQ(trim(cs::err_symm_mess),
              " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m");
  }
  {
    // The reverse case: z,x,y is a cubic threefold along the diagonal, but hexagonal operators
    // take z to z or -z and never exchange it with x or y.
    const hexa_flag hexagonal(true);
    text_of(cs::get_symkov, "z,x,y", 21);
    EXPECT_TRUE(cs::err_symm);
    EXPECT_NE(std::string(cs::err_symm_mess).find("P 6/m m m"), std::string::npos);
  }
  // Row -y+z mixes y with z, which neither table allows, so the message names both groups.
  text_of(cs::decodmatmag, "x,-y+z,z", 19);
  EXPECT_NE(std::string(cs::err_symm_mess).find("P m -3 m or P 6/m m m"), std::string::npos);
  // A successful call clears the error left by the one before it.
  text_of(cs::get_symel, "x,y,z", 14);
  EXPECT_FALSE(cs::err_symm);
}

TEST(OperatorSymbols, SeitzSymbols) {
  const hexa_flag cubic(false);
  std::string text(30, ' ');
  cs::get_seitz(2, {0.0f, 0.0f, 0.5f}, text);
  EXPECT_EQ(trim(text), "{-x,-y, z|  0   0  1/2}");
  cs::get_seitz(1, {0.1f, -0.25f, 2.0f / 3.0f}, text);
  EXPECT_EQ(trim(text), "{ x, y, z|-1/4 2/3}");
  // The two routines number operators differently. Here 4 is the twofold along z, the same number
  // as h4 in the Kovalev texts, whereas get_seitz has -x,-y,z as number 2.
  cs::get_seitz_symbol(4, 1, {0.0f, 0.0f, 0.5f}, text);
  EXPECT_EQ(trim(text), "(2z|0,0,1/2)");
  cs::get_seitz_symbol(4, -1, {0.0f, 0.0f, 0.5f}, text);
  EXPECT_EQ(trim(text), "(2z|0,0,1/2)'");
  cs::get_seitz_symbol(39, 1, {0.25f, -0.5f, 0.0f}, text);
  EXPECT_EQ(trim(text), "(-4z-1|1/4,-1/2,0)");
  cs::get_seitz_symbol(49, 1, {0.0f, 0.0f, 0.0f}, text);  // outside the table
  EXPECT_EQ(trim(text), "");

  // The same number now selects another operator, since the flag chooses the table: get_seitz 2
  // becomes -y,x-y,z. In get_seitz_symbol 2 is the sixfold, as in h2.
  const hexa_flag hexagonal(true);
  cs::get_seitz(2, {0.0f, 0.0f, 1.0f / 3.0f}, text);
  EXPECT_EQ(trim(text), "{  -y, x-y, z|  0   0  1/3}");
  cs::get_seitz_symbol(2, 1, {0.0f, 0.0f, 1.0f / 6.0f}, text);
  EXPECT_EQ(trim(text), "(6z|0,0,1/6)");
}

TEST(OperatorSymbols, ShubnikovOperatorTexts) {
  struct magnetic_case {
    std::string rotation, moment;
    cs::vec3<float> t;
    std::string text, moment_form;
    int time_reversal;
  };
  // A moment is an axial vector, so its matrix is the rotation times its determinant times the
  // time reversal. For x,-y,z the determinant is -1 and the moment matrix is the negated rotation,
  // giving +1. For -x,-y,z the determinant is +1 and the matrix is again negated, giving -1.
  const std::vector<magnetic_case> cases{
      {"x,-y,z", "-x,y,-z", {0, 0, 0.5f}, "(x,-y,z+1/2;-u,v,-w)", "x,-y,z+1/2 -mx,my,-mz +1", 1},
      {"-x,-y,z", "x,y,-z", {0, 0, 0}, "(-x,-y,z;u,v,-w)", "-x,-y,z mx,my,-mz -1", -1},
      {"-y,x-y,z", "-y,x-y,z", {0, 0, 1.0f / 3.0f}, "(-y,x-y,z+1/3;-v,u-v,w)", "-y,x-y,z+1/3 -my,mx-my,mz +1", 1},
      {"-y,x-y,z", "y,-x+y,-z", {0, 0, 0}, "(-y,x-y,z;v,-u+v,-w)", "-y,x-y,z my,-mx+my,-mz -1", -1},
  };
  for (const magnetic_case& c : cases) {
    std::string text(60, ' ');
    int tr = 0;
    cs::get_shubnikov_operator_symbol(rot(c.rotation), rot(c.moment), c.t, text, nullptr, &tr);
    EXPECT_EQ(trim(text), c.text);
    EXPECT_EQ(tr, c.time_reversal) << c.text;
    const bool moment_form = true;
    // The option is passed by address, hence the named constant. It replaces the u,v,w form by
    // mx,my,mz and appends the time reversal to the text.
    cs::get_shubnikov_operator_symbol(rot(c.rotation), rot(c.moment), c.t, text, &moment_form);
    EXPECT_EQ(trim(text), c.moment_form);
  }
}

}  // namespace
