// Operator texts: reading, writing from real matrices and the generator check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "symmetry_test_groups.h"

namespace cs = latx_crystallographic_symmetry;
using symmetry_test::op;

namespace {

cs::mat3<float> as_real(const cs::mat3<int>& r) {
  cs::mat3<float> m;
  for (int k = 0; k < 9; ++k) m.e[k] = static_cast<float>(r.e[k]);
  return m;
}

std::string text_of(const cs::Sym_Oper_Type& o) {
  std::string text;
  cs::get_symsymbr(as_real(o.Rot_Mat), o.Transl, text);
  return text;
}

struct text_case {
  const char* input;
  const char* written;
};

// A text read and written again gives the text in its usual form, and that
// form reads back as the same operator.
TEST(OperatorTexts, ReadThenWrittenGivesTheSameOperator) {
  const text_case cases[] = {
      {"x,y,z", "x,y,z"},
      {"x,-y,z+1/2", "x,-y,z+1/2"},
      {"-x+1/2,y+1/12,-z", "-x+1/2,y+1/12,-z"},
      {" -X + 1/2 , Y+1/12 ,  -Z ", "-x+1/2,y+1/12,-z"},
      {"1/2-x,y,z", "-x+1/2,y,z"},
      {"-x+1/4,y+0.75,-z", "-x+1/4,y+3/4,-z"},
      {"x-y,x,z+1/6", "x-y,x,z+1/6"},
      {"-y,x-y,z+2/3", "-y,x-y,z+2/3"},
      {"y+3/4,x+1/4,-z+1/4", "y+3/4,x+1/4,-z+1/4"},
      {"x+5/24,y+7/12,z+11/12", "x+5/24,y+7/12,z+11/12"},
      {"2x,y,z", "2x,y,z"},
      {"12x,y,z", "12x,y,z"},
      {"-x*-y*z", "-x,-y,z"},
  };
  for (const text_case& c : cases) {
    const cs::Sym_Oper_Type o = op(c.input);
    const std::string written = text_of(o);
    EXPECT_EQ(written, c.written) << c.input;
    EXPECT_TRUE(cs::equal_symop(op(written), o)) << c.input;
  }
}

// The text of an operator of a group whose origin is moved by fifths and
// eighths: a translation that four decimals give exactly is written so, one
// that they would not give back as a fraction (y+0.6333 was written for
// 19/30, 3e-5 off, so that a control file's group was no group), and a
// decimal that is no such fraction as before.
TEST(OperatorTexts, TranslationsOffTheTwentyFourthsReadBack) {
  const text_case cases[] = {
      {"-y+13/40,x-y+11/40,z", "-y+0.3250,x-y+0.2750,z"},
      {"z+7/24,x+3/40,y+19/30", "z+7/24,x+0.0750,y+19/30"},
      {"-x+1/4,z+7/60,y+23/60", "-x+1/4,z+7/60,y+23/60"},
      {"x-1/30,y+1/90,z", "x+29/30,y+1/90,z"},
      {"-y+2/75,x+1/150,z", "-y+2/75,x+1/150,z"},
      {"x+0.1234,y,z", "x+0.1234,y,z"},
  };
  const auto read = [](std::string_view text) {
    cs::Sym_Oper_Type o;
    cs::read_xsym(text, 1, o.Rot_Mat, &o.Transl);
    EXPECT_FALSE(cs::err_symm) << text;
    for (float& t : o.Transl) t -= std::floor(t);
    return o;
  };
  for (const text_case& c : cases) {
    const cs::Sym_Oper_Type o = read(c.input);
    std::string written(50, ' ');
    cs::get_symsymbi(o.Rot_Mat, o.Transl, written);
    written = latx_string_utilities::trim(written);
    EXPECT_EQ(written, c.written) << c.input;
    const cs::Sym_Oper_Type back = read(written);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back.Transl[k], o.Transl[k], 1.0e-7f) << c.input;
  }
}

TEST(OperatorTexts, ReadsRotationRowsAndTranslation) {
  cs::mat3<int> r;
  cs::vec3<float> t;
  cs::read_xsym("x+1/2,-y,z", 1, r, &t);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(r, (cs::mat3<int>{{1, 0, 0, 0, -1, 0, 0, 0, 1}}));
  EXPECT_EQ(t, (cs::vec3<float>{0.5f, 0.0f, 0.0f}));
  cs::read_xsym("op: x,y,z+1/3", 5, r, &t);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_FLOAT_EQ(t[2], 1.0f / 3.0f);
}

// Denominators and coefficients of more than one digit are whole numbers.
TEST(OperatorTexts, MultiDigitDenominatorsAndCoefficients) {
  cs::mat3<int> r;
  cs::vec3<float> t;
  cs::read_xsym("x+1/12,y-5/24,12x-z", 1, r, &t);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_FLOAT_EQ(t[0], 1.0f / 12.0f);
  EXPECT_FLOAT_EQ(t[1], -5.0f / 24.0f);
  EXPECT_FLOAT_EQ(t[2], 0.0f);
  EXPECT_EQ(r(3, 1), 12);
  EXPECT_EQ(r(3, 3), -1);
}

struct error_case {
  const char* input;
  bool det_test;
  const char* message;
};

TEST(OperatorTexts, Failures) {
  const error_case cases[] = {
      {"x,,z", true, " Blank operator field"},
      {"x,y,w", true, " Invalid character... w in operator string"},
      {"x,y,x", true, " The above operator is wrong: x,y,x"},
      {"x+1/0,y,z", true, " The above operator is wrong: x+1/0,y,z"},
      {"", true, " Blank operator field"},
      // Too few components: the last one is not read again for the missing rows.
      {"x,y", true, " Blank operator field"},
      {"x,y", false, " Blank operator field"},
      // A sign stands before one term: two in a row, or one that ends a component, are no term.
      {"1/2+x,y,1/2--z", true, " The above operator is wrong: 1/2+x,y,1/2--z"},
      {"x,y,---z", true, " The above operator is wrong: x,y,---z"},
      {"x,+-y,z", true, " The above operator is wrong: x,+-y,z"},
      {"x-,y,z", true, " The above operator is wrong: x-,y,z"},
      {"x,y,z+", true, " The above operator is wrong: x,y,z+"},
  };
  for (const error_case& c : cases) {
    cs::mat3<int> r;
    cs::read_xsym(c.input, 1, r, nullptr, c.det_test);
    EXPECT_TRUE(cs::err_symm) << c.input;
    EXPECT_EQ(latx_string_utilities::trim(cs::err_symm_mess), c.message) << c.input;
    EXPECT_EQ(cs::err_symm_mess.size(), 150u);
  }
  cs::mat3<int> r;
  cs::read_xsym("x,0,0", 1, r, nullptr, false);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(r(1, 1), 1);
}

// Numbers far outside any operator: a huge coefficient is refused, a long
// denominator only makes a tiny translation.
TEST(OperatorTexts, MalformedNumbers) {
  const char* refused[] = {"Z44444444444X9,+X,ZX91/6", "101x,y,z", "x,y,99999999999999999999999999999999999999999z"};
  for (const char* text : refused) {
    cs::mat3<int> r;
    cs::read_xsym(text, 1, r, nullptr, false);
    EXPECT_TRUE(cs::err_symm) << text;
    EXPECT_EQ(latx_string_utilities::trim(cs::err_symm_mess), std::string(" The above operator is wrong: ") + text);
  }
  cs::mat3<int> r;
  cs::vec3<float> t;
  cs::read_xsym("100x,y,z+1/99999999999999999999999999", 1, r, &t, false);
  EXPECT_FALSE(cs::err_symm) << cs::err_symm_mess;
  EXPECT_EQ(r(1, 1), 100);
  EXPECT_NEAR(t[2], 0.0f, 1e-20f);
}

// A number of a translation reads whole or the operator is wrong: the parts
// of "1/1.2.3" are no further terms to add up.
TEST(OperatorTexts, NumbersReadWhole) {
  for (const char* text : {"1/2+x,y,1/1.2.3-z", "x+1.2.3,y,z", "x+1/2.5,y,z", "x+1/,y,z", "x+/2,y,z", "x+.,y,z",
                           "x,y+1/2/,z"}) {
    cs::mat3<int> r;
    cs::vec3<float> t;
    cs::read_xsym(text, 1, r, &t);
    EXPECT_TRUE(cs::err_symm) << text;
    EXPECT_EQ(latx_string_utilities::trim(cs::err_symm_mess), std::string(" The above operator is wrong: ") + text);
  }
  struct read_case {
    const char* text;
    float t1, t2, t3;
  };
  for (const read_case& c : {read_case{"x+.5,y-0.25,z", 0.5f, -0.25f, 0.0f}, read_case{"x + 1 / 2,y,1/4-z", 0.5f, 0.0f, 0.25f},
                             read_case{"x+1.5/3,y+1/2/2,z+5.", 0.5f, 0.25f, 5.0f}}) {
    cs::mat3<int> r;
    cs::vec3<float> t;
    cs::read_xsym(c.text, 1, r, &t);
    EXPECT_FALSE(cs::err_symm) << c.text << ": " << cs::err_symm_mess;
    EXPECT_EQ(t, (cs::vec3<float>{c.t1, c.t2, c.t3})) << c.text;
  }
}

struct real_case {
  cs::mat3<float> rot;
  cs::vec3<float> tr;
  const char* written;
};

// Operators with fractional coefficients, such as those of transformed settings.
TEST(OperatorTexts, WritesRealCoefficients) {
  const real_case cases[] = {
      {{{-1, 0, 0, 0, 1, 0, 0, 0, -1}}, {0.5f, 0.5f, 0.0f}, "-x+1/2,y+1/2,-z"},
      {{{1, 2, 0, 0, 0, 0, 0, 0, 0}}, {0.0f, 0.0f, 0.25f}, "x,2x,1/4"},
      {{{0.5f, 0, 0, 0, 1, 0, 0, 0, 1}}, {0.0f, 0.0f, -0.25f}, "x/2,y,z-1/4"},
      {{{1, 0.5f, 0, 0, 1, 0, 0, 0, 1}}, {0.0f, 0.0f, 0.0f}, "x,x/2+y,z"},
      {{{2.0f / 3.0f, -1, 0, 0, 1, 0, 0, 0, 1}}, {0.0f, 0.0f, 0.0f}, "2x/3,-x+y,z"},
      {{{11.0f / 12.0f, 0, 0, 0, 1, 0, 0, 0, 1}}, {0.0f, 0.0f, 0.0f}, "11x/12,y,z"},
      {{{1, 0, 0, 0, 0, 0, 0, 0, 0}}, {0.0f, 0.0f, 0.0f}, "x,0,0"},
  };
  for (const real_case& c : cases) {
    std::string text(5, ' ');  // never cut to the text passed in
    cs::get_symsymbr(c.rot, c.tr, text);
    EXPECT_EQ(text, c.written);
  }
}

struct generator_case {
  const char* text;
  bool valid;
  const char* order;
  const char* message;
};

TEST(OperatorTexts, GeneratorCheck) {
  const generator_case cases[] = {
      {"-x,-y,z+1/2", true, "2 or 21  [undet. loc.]", ""},
      {"-y,x-y,z+1/3", true, "3 or 31/32  [undet. loc.]", ""},
      {"-x,-y,-z", true, "-1  [undet. loc.]", ""},
      {"1/2-x,1/2-y,z", true, "2 or 21  [undet. loc.]", ""},
      {"x-y,x,z+1/6", true, "6 or 61,62,...  [undet. loc.]", ""},
      {"-y+1/2,x,z+1/4", true, "4 or 41,42...  [undet. loc.]", ""},
      {"x,-y+1/2,z", true, "m or g  [undet. loc.]", ""},
      {"X , Y , Z", true, "1  [undet. loc.]", ""},
      {"x,y,x", false, "",
       "The matrix corresponding to a generator has a determinant with absolute value different of 1.0"},
      {"x/2,y,z", false, "", "The matrix corresponding to a generator has non-integer values!"},
  };
  for (const generator_case& c : cases) {
    bool valid = !c.valid;
    std::string order(40, ' ');
    cs::check_generator(c.text, valid, &order);
    EXPECT_EQ(valid, c.valid) << c.text;
    EXPECT_EQ(cs::err_symm, !c.valid) << c.text;
    EXPECT_EQ(latx_string_utilities::trim(cs::err_symm_mess), c.message) << c.text;
    if (c.valid) {
      EXPECT_EQ(latx_string_utilities::trim(order), c.order) << c.text;
    }
  }
}

TEST(SymmetryErrorState, InitClearsFlagAndBlanksMessage) {
  cs::mat3<int> r;
  cs::read_xsym("x,y,w", 1, r);
  ASSERT_TRUE(cs::err_symm);
  cs::init_err_symm();
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(cs::err_symm_mess, std::string(150, ' '));
}

}  // namespace
