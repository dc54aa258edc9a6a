// Geometric symbols of operators: the kind of symmetry element of an
// operator (1, -1, m, a, b, c, n, d, g, t, rotations and rotoinversions), its
// sense, screw or glide part and location ("2 (0,0,1/2) 0,0,z",
// "-4+ 0,0,z; 0,0,0"), and the text of a point, line or plane given as a
// particular solution with free parameters.
#include <cmath>
#include <string>

#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "latx_string_utilities.h"

namespace latx_crystallographic_symmetry {

namespace {

using latx_string_utilities::set_text;

constexpr float tolerance = 0.0002f;
// Bounds the sum of the three absolute translation components in the test for the identity,
// whereas the other comparisons bound each component on its own.
constexpr float identity_tolerance = 0.00059999997f;  // three times the tolerance, in single precision

// Fraction text of v ("+1/2", "-1/4", "0", "+0.0010").
std::string fraction_text(float v) {
  std::string f;
  latx_string_utilities::get_fraction_2dig(v, f);
  return f;
}

std::string without_plus(std::string s) {
  if (!s.empty() && s.front() == '+') s.erase(0, 1);
  return s;
}

bool is_zero(const vec3<float>& v) {
  return std::fabs(v[0]) <= tolerance && std::fabs(v[1]) <= tolerance && std::fabs(v[2]) <= tolerance;
}

bool equals(const vec3<float>& v, float x, float y, float z) {
  return std::fabs(v[0] - x) <= tolerance && std::fabs(v[1] - y) <= tolerance && std::fabs(v[2] - z) <= tolerance;
}

// Matrix indices run from 1 and vector indices from 0, hence the i - 1 and j - 1.
vec3<float> times(const mat3<int>& w, const vec3<float>& v) {
  vec3<float> r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r[i - 1] += static_cast<float>(w(i, j)) * v[j - 1];
  return r;
}

using namespace latx_math_3d::vector_arithmetic;

// The sums accumulate in p, so this relies on a new mat3 starting at zero.
mat3<int> product(const mat3<int>& a, const mat3<int>& b) {
  mat3<int> p;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) p(i, j) += a(i, k) * b(k, j);
  return p;
}

mat3<int> less_identity(mat3<int> w) {
  for (int i = 1; i <= 3; ++i) w(i, i) -= 1;
  return w;
}

// The solutions of a linear system, as resolv_sist_3x3 gives them.
struct locus {
  vec3<float> particular{};
  vec3<float> coefficients{};
  // Component i of a solution is particular[i] + coefficients[i] * parameter, where free[i] names
  // the parameter (1 to 3 for x, y, z); 0 marks a constant component.
  vec3<int> free{};
};

// The locus of (w - I) X = -b.
locus fixed_points(const mat3<int>& w, const vec3<float>& b) {
  locus l;
  latx_math_3d::resolv_sist_3x3(less_identity(w), -b, l.particular, l.coefficients, l.free);
  return l;
}

std::string locus_text(const locus& l) {
  std::string text;
  get_string_resolv(l.particular, l.coefficients, l.free, text);
  return latx_string_utilities::trim(latx_string_utilities::fit_width(text, 80));
}

// With all coefficients zero, every component prints as a constant, as in "0,0,1/2".
std::string point_text(const vec3<float>& p) { return locus_text({p, {}, {}}); }

// Two points of the axis, a third point Q off it, and the handedness of
// the turn of Q about the axis under (w, t): "+" or "-" for a proper rotation.
char rotation_sense(const locus& axis, const mat3<int>& w, const vec3<float>& t, bool rotoinversion) {
  // The free parameters are 0 for p0 and 1 for p1. For the axis 0,0,z this gives p0 = (0,0,0) and
  // p1 = (0,0,1).
  vec3<float> p0{0.0f, 0.0f, 0.0f}, p1{1.0f, 1.0f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    const int f = axis.free[i];
    if (f == 0) {
      p0[i] = p1[i] = axis.particular[i];
    } else {
      p0[i] = axis.particular[i] + axis.coefficients[i] * p0[f - 1];
      p1[i] = axis.particular[i] + axis.coefficients[i] * p1[f - 1];
    }
  }
  // k becomes the first positive component of p1, or failing that the first nonzero one, because q
  // is found by dividing by p1[k]. If p1 is null, k ends at 3 and q keeps its starting value.
  int k = 0;
  while (k < 3 && !(p1[k] > 0.0f)) ++k;
  if (k == 3) {
    k = 0;
    while (k < 3 && p1[k] == 0.0f) ++k;
  }
  vec3<float> q{0.5f, 0.7f, 0.9f};
  // Each form makes the scalar product of q and p1 zero, solving for component k.
  if (k == 0) q = {-(0.7f * p1[1] * p1[1] + 0.5f * p1[2] * p1[2]) / p1[0], 0.7f * p1[1], 0.5f * p1[2]};
  else if (k == 1) q = {0.5f * p1[0], -(0.5f * p1[0] * p1[0] + 0.7f * p1[2] * p1[2]) / p1[1], 0.7f * p1[2]};
  else if (k == 2) q = {0.5f * p1[0], 0.7f * p1[1], -(0.5f * p1[0] * p1[0] + 0.7f * p1[1] * p1[1]) / p1[2]};
  // Coordinates of q that coincide with p0 are shifted by unequal amounts to take q off the axis:
  // for 0,0,z, q comes out null and becomes (0.5, 1, 1.5).
  static constexpr vec3<float> offsets{0.5f, 1.0f, 1.5f};
  for (int i = 0; i < 3; ++i)
    if (std::fabs(q[i] - p0[i]) <= tolerance) q[i] = q[i] * q[i] + offsets[i];
  // t may still hold a screw part. It lies along the axis, so it only adds a multiple of the first
  // row to the third and leaves the determinant unchanged.
  const vec3<float> image = times(w, q) + t;
  mat3<float> rows;
  const vec3<float> r1 = p1 - p0, r2 = q - p0, r3 = image - p0;
  for (int j = 1; j <= 3; ++j) {
    rows(1, j) = r1[j - 1];
    rows(2, j) = r2[j - 1];
    rows(3, j) = r3[j - 1];
  }
  // For a fourfold turn taking x,y,z to -y,x,z, the rows (0,0,1), (0.5,1,1.5) and (-1,0.5,1.5)
  // have determinant 1.25, so the sense is "+".
  const bool positive = latx_math_3d::determ_a_r(rows) > 0.0f;
  // The inversion in a rotoinversion reverses the image of q and with it the sign of the
  // determinant, so the reading is swapped.
  return positive != rotoinversion ? '+' : '-';
}

// Letter of a glide plane with glide vector v.
char glide_letter(const vec3<float>& v) {
  // Stays 'g' when v matches none of the vectors below.
  char letter = 'g';
  if (equals(v, 0.5f, 0.0f, 0.0f)) letter = 'a';
  else if (equals(v, 0.0f, 0.5f, 0.0f)) letter = 'b';
  else if (equals(v, 0.0f, 0.0f, 0.5f)) letter = 'c';
  static constexpr float n_vectors[7][3] = {{0.5f, 0.5f, 0.0f}, {0.0f, 0.5f, 0.5f},  {0.5f, 0.0f, 0.5f},
                                            {0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                            {0.5f, 0.5f, -0.5f}};
  for (const auto& n : n_vectors)
    if (equals(v, n[0], n[1], n[2])) letter = 'n';
  vec3<float> r{};
  for (int i = 0; i < 3; ++i) {
    // Adding 10 keeps small negative values positive before the whole part is dropped. The
    // components end between -1/2 and 1/2, so 3/4 becomes -1/4 and can match a d vector.
    r[i] = (v[i] + 10.0f) - std::trunc(v[i] + 10.0f);
    if (r[i] > 0.5f) r[i] -= 1.0f;
  }
  constexpr float q = 0.25f;
  static constexpr float d_vectors[15][3] = {
      {q, q, 0}, {q, -q, 0}, {0, q, q},  {0, q, -q}, {q, 0, q},   {-q, 0, q}, {q, q, q},   {q, q, -q},
      {-q, q, q}, {q, -q, q}, {-q, q, -q}, {-q, -q, q}, {q, -q, -q}, {q, q, -q}, {q, -q, q}};
  for (const auto& d : d_vectors)
    if (equals(r, d[0], d[1], d[2])) letter = 'd';
  return letter;
}

std::string reflection_symbol(const mat3<int>& w, const vec3<float>& t) {
  // Applying the reflection twice cancels the part of t normal to the plane and doubles the part
  // within it. For x,-y+1/2,z+1/2 the sum is (0,0,1), the glide (0,0,1/2), and the remaining
  // (0,1/2,0) puts the plane at y = 1/4.
  const vec3<float> twice_glide = times(w, t) + t;
  if (is_zero(twice_glide)) return "m " + locus_text(fixed_points(w, t));
  const vec3<float> v = 0.5f * twice_glide;
  const std::string plane = locus_text(fixed_points(w, t - v));
  const char letter = glide_letter(v);
  // These letters fix the glide vector, so it is left out; n, d and g each cover several vectors
  // and print theirs.
  if (letter == 'a' || letter == 'b' || letter == 'c') return std::string(1, letter) + " " + plane;
  return std::string(1, letter) + " (" + point_text(v) + ") " + plane;
}

std::string rotation_symbol(int n, const mat3<int>& w, const vec3<float>& t) {
  // s adds up t, w t, ... w^(n-1) t, the translation of the n-th power of the operator, whose
  // rotation part is the identity. It is null when there is no screw part.
  vec3<float> s = t, term = t;
  for (int k = 1; k < n; ++k) {
    term = times(w, term);
    s = s + term;
  }
  const std::string order = std::to_string(n);
  if (is_zero(s)) {
    const locus axis = fixed_points(w, t);
    const std::string sense = n == 2 ? "" : std::string(1, rotation_sense(axis, w, t, false));
    return order + sense + " " + locus_text(axis);
  }
  // For -x+1/2,-y,z+1/2, s is (0,0,1) and the screw (0,0,1/2); the remaining (1/2,0,0) puts the
  // axis at 1/4,0,z.
  const vec3<float> screw = (1.0f / static_cast<float>(n)) * s;
  const locus axis = fixed_points(w, t - screw);
  const std::string sense = n == 2 ? "" : std::string(1, rotation_sense(axis, w, t, false));
  return order + sense + " (" + point_text(screw) + ") " + locus_text(axis);
}

std::string rotoinversion_symbol(int n, const mat3<int>& w, const vec3<float>& t) {
  const locus centre = fixed_points(w, t);
  // The operator itself fixes only the centre. Its square is a proper rotation about the same
  // axis, with translation w t + t, so the fixed points of the square give the whole line.
  const locus axis = fixed_points(product(w, w), times(w, t) + t);
  return std::to_string(n) + rotation_sense(axis, w, t, true) + " " + locus_text(axis) + "; " + locus_text(centre);
}

}  // namespace

void get_string_resolv(const vec3<float>& Particular_Solution, const vec3<float>& Coefficients,
                       const vec3<int>& Free_Parameters, std::string& Locus_Text) {
  // Doubling all coefficients together only rescales the free parameters and leaves the locus the
  // same: 1/2, 1, 0 prints as x,2x,0.
  vec3<float> c = Coefficients;
  for (const float ci : Coefficients)
    if (fraction_text(ci).find("1/2") != std::string::npos) {
      c = 2.0f * Coefficients;
      break;
    }
  std::string text;
  for (int i = 0; i < 3; ++i) {
    const float x = Particular_Solution[i];
    if (std::fabs(c[i]) <= tolerance) {
      text += without_plus(fraction_text(x));
    } else {
      std::string coefficient = fraction_text(c[i]);
      // A coefficient of 1 or -1 loses its digit, giving "x" or "-x"; others keep it, as in "2x".
      if (std::fabs(std::fabs(c[i]) - 1.0f) > tolerance) coefficient = without_plus(coefficient);
      else if (coefficient.starts_with("+1")) coefficient.erase(0, 2);
      else if (coefficient.starts_with("-1")) coefficient.erase(1, 1);
      const int p = Free_Parameters[i];
      text += coefficient + (p >= 1 && p <= 3 ? "xyz"[p - 1] : ' ');
      // The fraction text brings its own sign, as in "x+1/4".
      if (x != 0.0f) text += fraction_text(x);
    }
    if (i < 2) text += ", ";
  }
  std::erase(text, ' ');
  set_text(Locus_Text, text);
}

void symmetry_symbol_str(const mat3<int>& Rotation, const vec3<float>& Translation, std::string& Element_Symbol) {
  set_text(Element_Symbol, "");
  init_err_symm();
  // The sign of n tells proper from improper operators, and -2 stands for a reflection.
  const int n = axes_rotation(Rotation);
  const vec3<float>& t = Translation;
  std::string symbol;
  switch (n) {
    case 1:
      symbol = std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) <= identity_tolerance ? "1"
                                                                                          : "t (" + point_text(t) + ")";
      break;
    // The inversion -X + t fixes X = t/2, so a translation of 1/2,0,0 puts the centre at 1/4,0,0.
    case -1: symbol = "-1 " + point_text(0.5f * t); break;
    case -2: symbol = reflection_symbol(Rotation, t); break;
    case 2: case 3: case 4: case 6: symbol = rotation_symbol(n, Rotation, t); break;
    case -3: case -4: case -6: symbol = rotoinversion_symbol(n, Rotation, t); break;
    // For any other value the symbol stays empty.
    default: break;
  }
  set_text(Element_Symbol, symbol);
}

void symmetry_symbol_op(const Sym_Oper_Type& Operator, std::string& Element_Symbol) {
  symmetry_symbol_str(Operator.Rot_Mat, Operator.Transl, Element_Symbol);
}

void symmetry_symbol_xyz(std::string_view Text, std::string& Element_Symbol) {
  Sym_Oper_Type op;
  read_xsym(Text, 1, op.Rot_Mat, &op.Transl, false);
  symmetry_symbol_str(op.Rot_Mat, op.Transl, Element_Symbol);
}

}  // namespace latx_crystallographic_symmetry
