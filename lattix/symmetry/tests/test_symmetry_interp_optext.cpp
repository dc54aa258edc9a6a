// Operator texts and codes, and the geometric symbols of operators.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_symmetry_interp_support.h"

namespace {

using namespace interp_test;

// Cuts trailing blanks; the messages compared below keep their leading one.
std::string trimmed(const std::string& s) { return latx_string_utilities::trim(s); }

// With the last argument false, whole-cell translations survive: "z+1" is still "z+1" when written
// back.
cs::Sym_Oper_Type read(const char* text) {
  cs::Sym_Oper_Type o;
  cs::read_xsym(text, 1, o.Rot_Mat, &o.Transl, false);
  return o;
}

// The width sets the size of the string handed in, not a limit on the result, which may come back
// longer.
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
  // A shift of 0.0002 is written as none, while -0.2 becomes the fraction -1/5.
  EXPECT_EQ(trimmed(symbol_text(i.Rot_Mat, {0.0002f, 0.75f, -0.2f})), "x,y+3/4,z-1/5");
  EXPECT_EQ(symbol_text(i.Rot_Mat, {0.5f, 0.0f, 0.0f}, 7), "x+1/2,y,z");  // never cut at the caller's width
  // A component with neither a coefficient nor a translation is written as nothing, so the zero
  // matrix leaves bare commas.
  EXPECT_EQ(trimmed(symbol_text(cs::mat3<int>{}, {0.0f, 0.5f, 0.0f})), ",1/2,");
}

// The second operator acts first: "-y,x,z" after "x+1/4,y,z" gives "-y,x+1/4,z", while the other
// order would put the 1/4 in the first component.
TEST(OperatorTextsAndCodes, ProductsOfTexts) {
  std::string p(30, ' ');
  cs::sym_prod_st("-x+1/2,-y,z+1/2", "-x+1/2,-y,z+1/2", p);
  EXPECT_EQ(trimmed(p), "x,y,z");
  // Squaring this screw axis shifts z by 1/2 + 1/2 = 1. The default call removes that whole cell,
  // and the false argument keeps it.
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
  // Passing the pointer is what puts the axes before the origin; the flag it points to is false
  // and the order changes all the same.
  cs::get_trasfm_symbol(identity, {0.0f, 0.0f, 0.0f}, t, &present);
  EXPECT_EQ(trimmed(t), "(a,b,c; 0,0,0)");
  cs::get_trasfm_symbol(read("x-y,x+y,z").Rot_Mat, {0.5f, 0.0f, -0.25f}, t);
  EXPECT_EQ(trimmed(t), "(1/2,0,-1/4; a-b,a+b,c)");
  // A positive shift is written with a blank in the place of its sign, a negative one with its
  // minus, and a zero with neither.
  cs::get_transl_symbol({0.5f, 0.0f, 0.25f}, t);
  EXPECT_EQ(trimmed(t), "( 1/2,0, 1/4)");
  cs::get_transl_symbol({0.0f, 0.0f, 0.5f}, t);
  EXPECT_EQ(trimmed(t), "(0,0, 1/2)");
  cs::get_transl_symbol({-0.5f, 0.0f, 0.0f}, t);
  EXPECT_EQ(trimmed(t), "(-1/2,0,0)");
}

TEST(OperatorTextsAndCodes, MomentRotations) {
  cs::mat3<int> r;
  // Neither 1 nor -1, so the checks below can pass only if the reader sets it.
  int time = 5;
  // The "MSYM" keyword may be left out, as the next call shows. The fourth field is the time
  // reversal sign.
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
  // The last argument turns on a check of the rotation. "u,u,w" repeats a row, so its determinant
  // is 0 and it is refused here, but accepted by the next call without the argument.
  cs::read_msymm("u,u,w,1", r, time, true);
  EXPECT_EQ(trimmed(cs::err_symm_mess), " The above operator is wrong u,u,w,1");
  cs::read_msymm("u,u,w,1", r, time);
  EXPECT_FALSE(cs::err_symm);
}

// Each digit after the point is 5 plus a whole-cell shift, so (-1,1,0) becomes 465. Shifts are
// rounded first: (0.2,-0.3,4.4) counts as (0,0,4) and gives 559. The identity without a shift, and
// operator 0, give a blank code.
TEST(OperatorTextsAndCodes, TranslationCodes) {
  const struct {
    int op;
    cs::vec3<float> t;
    const char* code;
  } codes[] = {{1, {0, 0, 0}, ""},      {1, {0, 0, 1}, "_1.556"}, {12, {0, 0, 0}, "_12"},
               {0, {1, 0, 0}, ""},      {2, {-1, 0, 0}, "_2.455"}, {3, {-1, 1, 0}, "_3.465"},
               {5, {0.2f, -0.3f, 4.4f}, "_5.559"}};
  for (const auto& c : codes) {
    // Filled with x so that any part of the buffer left unwritten shows up in the comparison.
    std::string code(10, 'x');
    cs::write_symtrans_code(c.op, c.t, code);
    EXPECT_EQ(trimmed(code), c.code) << c.op;
    int op = 0;
    cs::vec3<float> t{9, 9, 9};
    cs::read_symtrans_code(code, op, t);
    EXPECT_EQ(op, c.op > 0 ? c.op : 1);
    // Operator 0 is written as a blank code whatever its shift, so its (1,0,0) cannot come back,
    // and the code reads as operator 1.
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

// The vectors need not be a complete set: two face centrings are enough for "F", and the extra
// (1/4,0,0) does not keep the B centring from being named. Components are compared as given, so
// (0,-1/2,1/2) is not taken for (0,1/2,1/2) and yields "P".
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
    // One column per vector, indexed from 1; the empty set makes an array with no columns.
    latx::barray2<float> v(3, static_cast<int>(s.vectors.size()));
    for (int j = 1; j <= static_cast<int>(s.vectors.size()); ++j)
      for (int i = 1; i <= 3; ++i) v(i, j) = s.vectors[j - 1][i - 1];
    std::string letter(3, 'x');
    cs::max_conv_lattice_type(static_cast<int>(s.vectors.size()), v, letter);
    EXPECT_EQ(letter, s.letter);
  }
}

// A symbol is the kind, then the screw or glide vector in brackets if one is written, then the
// location. For "-x+1/2,y,z" the plane solves 2x = 1/2, hence "m 1/4,y,z". The sense of a
// rotoinversion is that of its proper part: "y,-x,-z" is "-y,x,z" negated, so it is "-4+".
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
    // The two texts that are no crystallographic rotation give a blank symbol without raising the
    // error flag.
    EXPECT_FALSE(cs::err_symm);
  }
  std::string symbol(40, ' ');
  const cs::mat3<int> identity = read("x,y,z").Rot_Mat;
  // Shifts of 0.0002 count as zero, so this is the identity; the 0.001 below is kept and written
  // as a decimal.
  cs::symmetry_symbol_str(identity, {0.0002f, 0.0002f, 0.0002f}, symbol);
  EXPECT_EQ(trimmed(symbol), "1");
  cs::symmetry_symbol_str(identity, {0.0f, 0.0f, 0.001f}, symbol);
  EXPECT_EQ(trimmed(symbol), "t (0,0,0.0010)");
  cs::symmetry_symbol_op(read("-x,-y,z+1/2"), symbol);
  EXPECT_EQ(trimmed(symbol), "2 (0,0,1/2) 0,0,z");
}

// A coordinate of a locus text ("2x", "-x+1/2", "1/3x", "1/4") at the free
// parameters x, y, z; false when the text is none.
bool coordinate_value(const std::string& text, const cs::vec3<double>& free, double& value) {
  value = 0.0;
  std::size_t i = 0;
  if (text.empty()) return false;
  // One signed term per pass, summed. At x = 0.13, "-x+1/2" adds -0.13 and then 0.5, giving 0.37.
  while (i < text.size()) {
    double sign = 1.0;
    if (text[i] == '+' || text[i] == '-') sign = text[i++] == '-' ? -1.0 : 1.0;
    const std::size_t start = i;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '/' || text[i] == '.')) ++i;
    // A letter without digits before it has the coefficient 1.
    double number = 1.0;
    if (i > start) {
      const std::string n = text.substr(start, i - start);
      const std::size_t slash = n.find('/');
      // "1/3" is split at its slash, since atof alone would stop there and return 1.
      number = slash == std::string::npos ? std::atof(n.c_str()) : std::atof(n.substr(0, slash).c_str()) / std::atof(n.substr(slash + 1).c_str());
    }
    if (i < text.size() && (text[i] == 'x' || text[i] == 'y' || text[i] == 'z')) {
      // The letters x, y and z have consecutive codes, so the difference is the index 0, 1 or 2.
      number *= free[text[i++] - 'x'];
    } else if (i == start) {
      // Neither a number nor a letter was found. Returning here also guarantees an end to the
      // loop, because any other pass consumes at least one character.
      return false;
    }
    value += sign * number;
  }
  return true;
}

// The point of a locus text "a,b,c" at the free parameters, and the letters it holds.
bool locus_point(const std::string& text, const cs::vec3<double>& free, cs::vec3<double>& point, std::set<char>& letters) {
  std::stringstream in(text);
  std::string part;
  int k = 0;
  while (std::getline(in, part, ',')) {
    // The test of k comes first, so a fourth part is refused before it could be stored past the
    // end of the point.
    if (k == 3 || !coordinate_value(part, free, point[k])) return false;
    for (char c : part)
      if (c == 'x' || c == 'y' || c == 'z') letters.insert(c);
    ++k;
  }
  // Fewer than three parts are refused as well.
  return k == 3;
}

// Every operator of the 530 settings that python3-cctbx builds
// (tests/data/operator_symbols.txt, scripts/gen_operator_symbols_fixture.py):
// the symbol names the kind of its rotation part, its screw or glide part and
// the sense of its rotation about its axis as cctbx analyses them, and every
// point of the location written (a point, a line along cctbx's axis, a plane)
// is left in place by the operator without its screw or glide part.
TEST(GeometricSymbols, EveryOperatorOfTheSettingsAgreesWithCctbx) {
  std::ifstream in(SUITE_TEST_DATA "/operator_symbols.txt");
  ASSERT_TRUE(in) << "operator_symbols.txt";
  // The two parameter sets differ by exactly 1 in each coordinate, so the difference of two locus
  // points is the vector of coefficients: "2x,x,0" gives (2,1,0). That is what makes it usable as
  // the axis direction further down.
  const cs::vec3<double> p0{0.13, 0.29, 0.41}, p1{1.13, 1.29, 1.41};
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string text;
    int kind = 0, sense = 0;
    cs::vec3<double> axis{}, t{}, s{};
    int r[9] = {};
    fields >> text >> kind >> sense >> axis[0] >> axis[1] >> axis[2];
    for (int& v : r) fields >> v;
    // The fixture stores the full translation t and then its screw or glide part s as numbers of
    // 24ths.
    for (double* v : {&t[0], &t[1], &t[2], &s[0], &s[1], &s[2]}) {
      fields >> *v;
      *v /= 24.0;
    }
    // A short or malformed line leaves the stream failed and ends the test here, before half-read
    // values are compared.
    ASSERT_TRUE(fields) << line;
    SCOPED_TRACE(text);
    std::string symbol(100, ' ');
    cs::symmetry_symbol_xyz(text, symbol);
    symbol = trimmed(symbol);
    const std::size_t blank = symbol.find(' ');
    const std::string head = symbol.substr(0, blank);
    std::string rest = blank == std::string::npos ? "" : symbol.substr(blank + 1);
    // the kind, the sense written, and the screw or glide part
    int ours = 0, our_sense = 0;
    cs::vec3<double> part{};
    const std::string letters = "abcmndg";
    if (head == "1" || head == "t") {
      ours = 1;
    } else if (head.size() == 1 && letters.find(head[0]) != std::string::npos) {
      ours = -2;
      // Axial glides are written without a vector, so the half translation along their own axis is
      // filled in here. The letters n, d and g carry theirs in brackets, and m has none.
      if (head[0] >= 'a' && head[0] <= 'c') part[head[0] - 'a'] = 0.5;
    } else {
      // atoi stops at the trailing sense sign, so "4+" gives 4 and "-4-" gives -4.
      ours = std::atoi(head.c_str());
      if (head.back() == '+' || head.back() == '-') our_sense = head.back() == '+' ? 1 : -1;
    }
    ASSERT_EQ(ours, kind) << symbol;
    if (!rest.empty() && rest[0] == '(') {
      const std::size_t close = rest.find(')');
      ASSERT_NE(close, std::string::npos) << symbol;
      std::set<char> none;
      ASSERT_TRUE(locus_point(rest.substr(1, close - 1), {}, part, none)) << symbol;
      // Skips the bracket and the blank after it. A pure translation ends at the bracket and
      // leaves nothing.
      rest = close + 2 <= rest.size() ? rest.substr(close + 2) : "";
    }
    // The identity and pure translations have no location, so the bracket is compared with the
    // full translation and the remaining checks are skipped.
    if (kind == 1) {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(part[i], t[i], 1e-4) << symbol;
      ++checked;
      continue;
    }
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(part[i], s[i], 1e-4) << symbol << " (screw or glide part)";
    // the location: the axis (or plane, or point) before "; ", the inversion point after it
    const std::size_t semicolon = rest.find("; ");
    const std::string locus = rest.substr(0, semicolon);
    // Applies the operator without its screw or glide part, and a second time if asked. A
    // rotoinversion carries a point on its axis to the opposite side of the inversion point, so it
    // takes two applications to bring the point back.
    const auto image = [&](const cs::vec3<double>& x, bool twice) {
      cs::vec3<double> y{};
      for (int i = 0; i < 3; ++i) y[i] = r[3 * i] * x[0] + r[3 * i + 1] * x[1] + r[3 * i + 2] * x[2] + t[i] - s[i];
      if (!twice) return y;
      cs::vec3<double> z{};
      for (int i = 0; i < 3; ++i) z[i] = r[3 * i] * y[0] + r[3 * i + 1] * y[1] + r[3 * i + 2] * y[2] + t[i];
      return z;
    };
    const bool rotoinversion = kind <= -3;
    std::set<char> free;
    cs::vec3<double> x0{}, x1{};
    // Both calls add to the same set of letters, which is then the set of free parameters of the
    // locus.
    ASSERT_TRUE(locus_point(locus, p0, x0, free) && locus_point(locus, p1, x1, free)) << symbol;
    // A point has no free parameter, a plane two and an axis one.
    EXPECT_EQ(static_cast<int>(free.size()), kind == -1 ? 0 : kind == -2 ? 2 : 1) << symbol;
    // The operator is affine, so leaving two points of a line in place means leaving the whole
    // line in place.
    for (const cs::vec3<double>& x : {x0, x1}) {
      const cs::vec3<double> y = image(x, rotoinversion);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(y[i], x[i], 1e-4) << symbol << " (location)";
    }
    if (rotoinversion) {
      std::set<char> point_free;
      cs::vec3<double> centre{};
      // Must come before the substr below, where adding 2 to npos would wrap around to a small
      // offset.
      ASSERT_NE(semicolon, std::string::npos) << symbol;
      ASSERT_TRUE(locus_point(rest.substr(semicolon + 2), p0, centre, point_free)) << symbol;
      EXPECT_TRUE(point_free.empty()) << symbol;
      // The inversion point itself stays in place under a single application, unlike the rest of
      // the axis.
      const cs::vec3<double> y = image(centre, false);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(y[i], centre[i], 1e-4) << symbol << " (inversion point)";
    }
    // Mirrors and glides are left out because their locus is a plane, so the difference of two of
    // its points is no axis.
    if (std::abs(kind) >= 2 && kind != -2) {
      // the axis written runs along cctbx's, and the sense is the same about the same direction
      const cs::vec3<double> d{x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]};
      const cs::vec3<double> cross{d[1] * axis[2] - d[2] * axis[1], d[2] * axis[0] - d[0] * axis[2],
                                   d[0] * axis[1] - d[1] * axis[0]};
      // A zero cross product accepts either direction along the axis, since the symbol may run
      // opposite to the fixture.
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(cross[i], 0.0, 1e-4) << symbol << " (axis direction)";
      const double along = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
      if (std::abs(kind) >= 3) {
        // Reversing an axis reverses the sense of rotation about it. If the written direction runs
        // against the fixture's, the written sign is flipped before the comparison.
        EXPECT_EQ(our_sense * (along > 0 ? 1 : -1), sense) << symbol << " (sense)";
      }
    }
    ++checked;
  }
  // The loop would pass without checking anything on an empty or truncated fixture, so the number
  // of operators is fixed here and has to follow any change to that file.
  EXPECT_EQ(checked, 882);
}

// In p, each coordinate names its free parameter: 0 for none, then 1, 2 and 3 for x, y and z.
// Coefficients (1,1/2,0) on x are doubled to "2x,x,0", while (1,1/3,0) keeps its fraction as
// "x,1/3x,0".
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
