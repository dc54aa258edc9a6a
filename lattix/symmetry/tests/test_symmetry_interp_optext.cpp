// Operator texts and codes, and the geometric symbols of operators.
#include <gtest/gtest.h>

#include <string>

#include "test_symmetry_interp_support.h"

namespace {

using namespace interp_test;

std::string trimmed(const std::string& s) { return latx_string_utilities::trim(s); }

cs::Sym_Oper_Type read(const char* text) {
  cs::Sym_Oper_Type o;
  cs::read_xsym(text, 1, o.Rot_Mat, &o.Transl, false);
  return o;
}

std::string symbol_text(const cs::mat3<int>& r, const cs::vec3<float>& t, int width = 50) {
  std::string text(width, ' ');
  cs::get_symsymbi(r, t, text);
  return text;
}

TEST(OperatorTextsAndCodes, IntegerRotations) {
  const struct {
    const char* in;
    const char* out;
  } texts[] = {{"x,y,z", "x,y,z"},           {"-x+1/2,y,z+3/4", "-x+1/2,y,z+3/4"}, {"2x,-2y,z", "2x,-2y,z"},
               {"-x+y,x,-z-1/4", "-x+y,x,-z-1/4"}, {"y,1/2,z+1", "y,1/2,z+1"},        {"x+1/2,y+1/2,z", "x+1/2,y+1/2,z"}};
  for (const auto& t : texts) {
    const cs::Sym_Oper_Type o = read(t.in);
    EXPECT_EQ(trimmed(symbol_text(o.Rot_Mat, o.Transl)), t.out);
  }
  const cs::Sym_Oper_Type i = read("x,y,z");
  EXPECT_EQ(trimmed(symbol_text(i.Rot_Mat, {0.0002f, 0.75f, -0.2f})), "x,y+3/4,z-1/5");
  EXPECT_EQ(symbol_text(i.Rot_Mat, {0.5f, 0.0f, 0.0f}, 7), "x+1/2,y,z");  // never cut at the caller's width
  EXPECT_EQ(trimmed(symbol_text(cs::mat3<int>{}, {0.0f, 0.5f, 0.0f})), ",1/2,");
}

TEST(OperatorTextsAndCodes, ProductsOfTexts) {
  std::string p(30, ' ');
  cs::sym_prod_st("-x+1/2,-y,z+1/2", "-x+1/2,-y,z+1/2", p);
  EXPECT_EQ(trimmed(p), "x,y,z");
  cs::sym_prod_st("-x+1/2,-y,z+1/2", "-x+1/2,-y,z+1/2", p, false);
  EXPECT_EQ(trimmed(p), "x,y,z+1");
  cs::sym_prod_st("-y,x,z", "x+1/4,y,z", p);
  EXPECT_EQ(trimmed(p), "-y,x+1/4,z");
}

TEST(OperatorTextsAndCodes, TransformationAndTranslationTexts) {
  std::string t(40, ' ');
  const cs::mat3<int> identity = read("x,y,z").Rot_Mat;
  cs::get_trasfm_symbol(identity, {0.0f, 0.0f, 0.0f}, t);
  EXPECT_EQ(trimmed(t), "(0,0,0; a,b,c)");
  const bool present = false;
  cs::get_trasfm_symbol(identity, {0.0f, 0.0f, 0.0f}, t, &present);
  EXPECT_EQ(trimmed(t), "(a,b,c; 0,0,0)");
  cs::get_trasfm_symbol(read("x-y,x+y,z").Rot_Mat, {0.5f, 0.0f, -0.25f}, t);
  EXPECT_EQ(trimmed(t), "(1/2,0,-1/4; a-b,a+b,c)");
  cs::get_transl_symbol({0.5f, 0.0f, 0.25f}, t);
  EXPECT_EQ(trimmed(t), "( 1/2,0, 1/4)");
  cs::get_transl_symbol({0.0f, 0.0f, 0.5f}, t);
  EXPECT_EQ(trimmed(t), "(0,0, 1/2)");
  cs::get_transl_symbol({-0.5f, 0.0f, 0.0f}, t);
  EXPECT_EQ(trimmed(t), "(-1/2,0,0)");
}

TEST(OperatorTextsAndCodes, MomentRotations) {
  cs::mat3<int> r;
  int time = 5;
  cs::read_msymm("MSYM -u,-v,w,-1", r, time);
  EXPECT_FALSE(cs::err_symm);
  EXPECT_EQ(r, (cs::mat3<int>{{-1, 0, 0, 0, -1, 0, 0, 0, 1}}));
  EXPECT_EQ(time, -1);
  cs::read_msymm("u,v,w,+1", r, time);
  EXPECT_EQ(r, read("x,y,z").Rot_Mat);
  EXPECT_EQ(time, 1);
  const struct {
    const char* text;
    const char* message;
  } failures[] = {{"u,,w,1", " Blank operator field u,,w,1"},
                  {"u v w", " Blank operator field u v w"},
                  {"u,v,1", " Blank operator field u,v,1"},  // too few components fail rather than repeat a row
                  {"2u,v,w,1", " Invalid character... 2 in Sym. Op."},
                  {"x,y,z,1", " Invalid character... x in Sym. Op."}};
  for (const auto& f : failures) {
    cs::read_msymm(f.text, r, time);
    EXPECT_TRUE(cs::err_symm) << f.text;
    EXPECT_EQ(trimmed(cs::err_symm_mess), f.message);
  }
  cs::read_msymm("u,u,w,1", r, time, true);
  EXPECT_EQ(trimmed(cs::err_symm_mess), " The above operator is wrong u,u,w,1");
  cs::read_msymm("u,u,w,1", r, time);
  EXPECT_FALSE(cs::err_symm);
}

TEST(OperatorTextsAndCodes, TranslationCodes) {
  const struct {
    int op;
    cs::vec3<float> t;
    const char* code;
  } codes[] = {{1, {0, 0, 0}, ""},      {1, {0, 0, 1}, "_1.556"}, {12, {0, 0, 0}, "_12"},
               {0, {1, 0, 0}, ""},      {2, {-1, 0, 0}, "_2.455"}, {3, {-1, 1, 0}, "_3.465"},
               {5, {0.2f, -0.3f, 4.4f}, "_5.559"}};
  for (const auto& c : codes) {
    std::string code(10, 'x');
    cs::write_symtrans_code(c.op, c.t, code);
    EXPECT_EQ(trimmed(code), c.code) << c.op;
    int op = 0;
    cs::vec3<float> t{9, 9, 9};
    cs::read_symtrans_code(code, op, t);
    EXPECT_EQ(op, c.op > 0 ? c.op : 1);
    if (c.op > 0) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(t[i], std::round(c.t[i]));
    }
  }
  int op = 0;
  cs::vec3<float> t{};
  cs::read_symtrans_code("3", op, t);
  EXPECT_EQ(op, 3);
  cs::read_symtrans_code("_5.555", op, t);
  EXPECT_EQ(op, 5);
  EXPECT_EQ(t, (cs::vec3<float>{0, 0, 0}));
}

TEST(OperatorTextsAndCodes, ConventionalLatticeOfCentringVectors) {
  const struct {
    std::vector<cs::vec3<float>> vectors;
    const char* letter;
  } sets[] = {{{{0.5f, 0.5f, 0.0f}, {0.0f, 0.5f, 0.5f}}, "F"},
              {{{0.5f, 0.5f, 0.5f}}, "I"},
              {{{2.0f / 3, 1.0f / 3, 1.0f / 3}, {1.0f / 3, 2.0f / 3, 2.0f / 3}}, "R"},
              {{}, "P"},
              {{{0.0f, -0.5f, 0.5f}}, "P"},
              {{{0.5f, 0.0f, 0.5f}, {0.25f, 0.0f, 0.0f}}, "B"}};
  for (const auto& s : sets) {
    latx::barray2<float> v(3, static_cast<int>(s.vectors.size()));
    for (int j = 1; j <= static_cast<int>(s.vectors.size()); ++j)
      for (int i = 1; i <= 3; ++i) v(i, j) = s.vectors[j - 1][i - 1];
    std::string letter(3, 'x');
    cs::max_conv_lattice_type(static_cast<int>(s.vectors.size()), v, letter);
    EXPECT_EQ(letter, s.letter);
  }
}

TEST(GeometricSymbols, SymbolsOfOperators) {
  const struct {
    const char* op;
    const char* symbol;
  } symbols[] = {
      {"x,y,z", "1"},
      {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
      {"x,-y,z+1/2", "c x,0,z"},
      {"-x+1/2,y,z", "m 1/4,y,z"},
      {"x+1/2,y+1/2,-z", "n (1/2,1/2,0) x,y,0"},
      {"x+1/4,y+1/4,-z", "d (1/4,1/4,0) x,y,0"},
      {"x-1/2,-y,z", "g (-1/2,0,0) x,0,z"},
      {"-x+1/2,y+1/2,z", "b 1/4,y,z"},
      {"y,x,z", "m x,x,z"},
      {"-x,-y,z+1/2", "2 (0,0,1/2) 0,0,z"},
      {"-x,-y,z", "2 0,0,z"},
      {"-x+1/2,-y,z", "2 1/4,0,z"},
      {"-y,x,z", "4+ 0,0,z"},
      {"y,-x,z", "4- 0,0,z"},
      {"-y,x-y,z+1/3", "3+ (0,0,1/3) 0,0,z"},
      {"z,x,y", "3+ x,x,x"},
      {"x-y,x,z", "6+ 0,0,z"},
      {"y,-x,-z", "-4+ 0,0,z; 0,0,0"},
      {"-y,x,-z", "-4- 0,0,z; 0,0,0"},
      {"-x,-y,-z", "-1 0,0,0"},
      {"-x+1/2,-y,-z", "-1 1/4,0,0"},
      {"2x,y,z", ""},
      {"x,x,z", ""},
  };
  for (const auto& s : symbols) {
    std::string symbol(40, ' ');
    cs::symmetry_symbol_xyz(s.op, symbol);
    EXPECT_EQ(trimmed(symbol), s.symbol) << s.op;
    EXPECT_FALSE(cs::err_symm);
  }
  std::string symbol(40, ' ');
  const cs::mat3<int> identity = read("x,y,z").Rot_Mat;
  cs::symmetry_symbol_str(identity, {0.0002f, 0.0002f, 0.0002f}, symbol);
  EXPECT_EQ(trimmed(symbol), "1");
  cs::symmetry_symbol_str(identity, {0.0f, 0.0f, 0.001f}, symbol);
  EXPECT_EQ(trimmed(symbol), "t (0,0,0.0010)");
  cs::symmetry_symbol_op(read("-x,-y,z+1/2"), symbol);
  EXPECT_EQ(trimmed(symbol), "2 (0,0,1/2) 0,0,z");
}

TEST(GeometricSymbols, LocusTexts) {
  const struct {
    cs::vec3<float> x, c;
    cs::vec3<int> p;
    const char* text;
  } loci[] = {{{0, 0, 0}, {0, 0, 1}, {0, 0, 3}, "0,0,z"},
              {{0, 0, 0.25f}, {1, 1, 0}, {1, 1, 0}, "x,x,1/4"},
              {{0, 0, 0}, {1, -1, 0}, {1, 1, 0}, "x,-x,0"},
              {{0.25f, 0.25f, 0.25f}, {0, 0, 0}, {0, 0, 0}, "1/4,1/4,1/4"},
              {{0, 0, 0}, {1, 0.5f, 0}, {1, 1, 0}, "2x,x,0"},
              {{0, 0, 0}, {1, 1.0f / 3, 0}, {1, 1, 0}, "x,1/3x,0"},
              {{0.5f, 0, 0}, {-1, 0, 0}, {1, 0, 0}, "-x+1/2,0,0"}};
  for (const auto& l : loci) {
    std::string text(30, ' ');
    cs::get_string_resolv(l.x, l.c, l.p, text);
    EXPECT_EQ(trimmed(text), l.text);
  }
}

}  // namespace
