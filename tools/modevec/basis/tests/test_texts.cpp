// The texts of the Fourier coefficients: a real constant common to all terms
// of a vector taken out in front, and real and imaginary parts of one vector
// joined into a complex factor.
#include <array>
#include <string>

#include "irreps_basis.h"
#include "latx_string_utilities.h"
#include "suite_testing.h"

namespace {

namespace bas = irreps_basis;
using latx_string_utilities::trim;

TEST(FourierTexts, VectorExpressionTakesOutACommonConstant) {
  const struct {
    std::array<std::string, 3> components;
    const char* expected;
  } cases[] = {
      {{"r0.u", "-r0.v", "0"}, "r0.(u,-v,0)"},      {{"u", "r0.v", "0"}, "(u,r0.v,0)"},
      {{"r0.u-r0.v", "r0.w", "0"}, "r0.(u-v,w,0)"}, {{"-r1.u+r1.v", "0", "r1.w"}, "r1.(-u+v,0,w)"},
      {{"r0.u-v", "r0.w", "0"}, "(r0.u-v,r0.w,0)"}, {{" u", "0", "-2v"}, "( u,0,-2v)"},
  };
  for (const auto& c : cases) {
    std::string out = "previous text";
    bas::Vector_Expression(c.components, out);
    EXPECT_EQ(out.size(), 256u);
    EXPECT_EQ(trim(out), c.expected) << c.expected;
  }
}

TEST(FourierTexts, MergeJoinsPartsOfTheSameVector) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Sk(1):r0.(u,v,0)+ir1.(u,v,0)", "Sk(1): (r0+i.r1).(u,v,0)"},
      {"Sk(3):r0.(-u,v,w)+ir1.(u,-v,-w)", "Sk(3): (r0-i.r1).(-u,v,w)"},
      {"Sk(1):r0.(u,v,0)+ir1.(v,u,0)", "Sk(1):r0.(u,v,0)+ir1.(v,u,0)"},
      {"Sk(1):(u,r0.v,0)+i(w,r0.p,0)", "Sk(1):(u,r0.v,0)+i(w,r0.p,0)"},
      {"Sk(1):ir1.(u,v,0)", "Sk(1):ir1.(u,v,0)"},
      {"Sk(1):(u,0,v)", "Sk(1):(u,0,v)"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    bas::Merge_Re_Im(text);
    EXPECT_EQ(trim(text), c.expected) << c.text;
  }
}

}  // namespace
