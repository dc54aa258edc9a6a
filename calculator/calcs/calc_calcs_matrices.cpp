// The transformation matrices of the calculator: the built-in and user list,
// the current matrix with its determinant, inverse and inverse transposed,
// their printouts and the small 3 x 3 arithmetic shared by the transformations.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "calc_calcs.h"
#include "calc_calcs_text.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"

namespace calc_calcs {

namespace cs = calc_state;
namespace sh = calc_shell;
namespace lsu = latx_string_utilities;

namespace {

// Holds the numbered matrix list and the current matrix with the quantities derived from it.
// set_transformation_matrices_list fills the list, built-in entries first and user slots after
// them; the printouts and the inversion then work on cs::current_matrix, and leave determinant,
// inverse and inverse transposed in shared variables. These follow the current matrix only when
// they are computed again, so a caller that changes it must call get_matrice_inverse_transposee
// and heed its result before using the inverse. The 3 x 3 functions below keep no state and return
// new values.
struct Builtin {
  const char* label;
  float m[9];  // row by row
};

// Used by #9, the inverse of #8. As floats the thirds are rounded, so products with them reach
// whole numbers only within a small tolerance.
constexpr float t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;

// Each row gives one new axis in terms of the old ones: #3 has the rows a, -c, b. The position in
// the table is the matrix number less one, and the user slots start right after it, so a new entry
// would also move the 34, 35 and 39 written out in the functions below.
const Builtin builtin[34] = {
    {" #1: a b c  ==>  a  b  c", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    {" #2: a b c  ==> -a -b -c", {-1, 0, 0, 0, -1, 0, 0, 0, -1}},
    {" #3: a b c  ==>  a -c  b", {1, 0, 0, 0, 0, -1, 0, 1, 0}},
    {" #4: a b c  ==>  b  a -c", {0, 1, 0, 1, 0, 0, 0, 0, -1}},
    {" #5: a b c  ==> -c  b  a", {0, 0, -1, 0, 1, 0, 1, 0, 0}},
    {" #6: a b c  ==>  b  c  a", {0, 1, 0, 0, 0, 1, 1, 0, 0}},
    {" #7: a b c  ==>  c  a  b", {0, 0, 1, 1, 0, 0, 0, 1, 0}},
    {" #8: P      ==>  R", {1, -1, 0, 0, 1, -1, 1, 1, 1}},
    {" #9: R      ==>  P", {t2, t1, t1, -t1, t1, t1, -t1, -t2, t1}},
    // Each label numbers its own entry: MAT #n takes the matrix labelled #n.
    {"#10: R_reverse  ==>  O_obverse", {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
    {"#11: R_obverse  ==>  R_reverse", {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
    {"#12: P      ==>  A", {-1, 0, 0, 0, -1, 1, 0, 1, 1}},
    {"#13: A      ==>  P", {-1, 0, 0, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f}},
    {"#14: P      ==>  B", {-1, 0, 1, 0, -1, 0, 1, 0, 1}},
    {"#15: B      ==>  P", {-0.5f, 0, 0.5f, 0, -1, 0, 0.5f, 0, 0.5f}},
    {"#16: P      ==>  C", {1, 1, 0, 1, -1, 0, 0, 0, -1}},
    {"#17: C      ==>  P", {0.5f, 0.5f, 0, 0.5f, -0.5f, 0, 0, 0, -1}},
    {"#18: P      ==>  F    (ex : rhomb. ==> cubic F)", {-1, 1, 1, 1, -1, 1, 1, 1, -1}},
    {"#19: F      ==>  P    (ex : cubic F ==> rhomb.)", {0, 0.5f, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0.5f, 0}},
    {"#20: P      ==>  I    (ex : rhomb.  ==> cubic I)", {0, 1, 1, 1, 0, 1, 1, 1, 0}},
    {"#21: I      ==>  P    (ex : cubic I ==> rhomb.)", {-0.5f, 0.5f, 0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 0.5f, -0.5f}},
    {"#22: a b c  ==> -a-b    b  c  (hexa. setting)", {-1, -1, 0, 1, 0, 0, 0, 0, 1}},
    {"#23: a b c  ==>    b -a-b  c  (hexa. setting)", {0, 1, 0, -1, -1, 0, 0, 0, 1}},
    {"#24: a b c  ==>   -a  a+b -c  (hexa. setting)", {-1, 0, 0, 1, 1, 0, 0, 0, -1}},
    {"#25: a b c  ==>   -b   -a -c  (hexa. setting)", {0, -1, 0, -1, 0, 0, 0, 0, -1}},
    {"#26: a b c  ==>  a+b   -b -c  (hexa. setting)", {1, 1, 0, 0, -1, 0, 0, 0, -1}},
    {"#27: a b c  ==> -a-c    b   a   (mono. setting)", {-1, 0, -1, 0, 1, 0, 1, 0, 0}},
    {"#28: a b c  ==>    c    b  -a-c (mono. setting)", {0, 0, 1, 0, 1, 0, -1, 0, -1}},
    {"#29: a b c  ==>   -a   -b   a+c (mono. setting)", {-1, 0, 0, 0, -1, 0, 1, 0, 1}},
    {"#30: a b c  ==>   -c   -b  -a   (mono. setting)", {0, 0, -1, 0, -1, 0, -1, 0, 0}},
    {"#31: a b c  ==>  a+c   -b  -c   (mono. setting)", {1, 0, 1, 0, -1, 0, 0, 0, -1}},
    {"#32: a b c  ==>    c   -b   a   (mono. setting)", {0, 0, 1, 0, -1, 0, 1, 0, 0}},
    {"#33: a b c  ==>    a   -b  -a-c (mono. setting)", {1, 0, 0, 0, -1, 0, -1, 0, -1}},
    // A change of setting keeps the hand of the axes (determinant +1): -a-c, -b, c
    // gives the cell of #28 and #31, as -a-c, b, c would with the axes inverted.
    {"#34: a b c  ==>   -a-c -b   c   (mono. setting)", {-1, 0, -1, 0, -1, 0, 0, 0, 1}},
};

using text::f;
void out(const std::string& line) { sh::write_screen_and_log(lsu::trim(line)); }

// M^-1 and Q from M; false (with the message) when M is singular.
bool invert_current() {
  cs::matrix_determinant = determinant_3x3(cs::current_matrix);
  // The built-in matrices stay far from this limit, the smallest determinant being 0.25 for #19.
  // On failure the determinant is already the new one, while the inverse and its transpose still
  // belong to the previous matrix.
  if (std::fabs(cs::matrix_determinant) < 1.0e-4f) {
    sh::write_screen_and_log("");
    sh::write_screen_and_log("  !!! matrix determinant equal to zero !!!");
    return false;
  }
  // The inverse is the transposed cofactor matrix over the determinant, and the transpose on the
  // last step needs it complete.
  const mat3<float> adj = transpose_3x3(cofactor_matrix_3x3(cs::current_matrix));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) matrix_inverse(i, j) = adj(i, j) / cs::matrix_determinant;
  matrix_inverse_transposed = transpose_3x3(matrix_inverse);
  return true;
}

// The entries first to last of the list, each with its inverse.
void list_entries(int first, int last) {
  // Each entry is made the current matrix so that invert_current can work on it; after the listing
  // the shared matrix, determinant and inverse are those left by the last entry. A range with last
  // below first prints nothing.
  for (int k = first; k <= last; ++k) {
    cs::current_matrix = cs::matrix_list(k);
    const bool ok = invert_current();
    sh::write_screen_and_log("");
    out("  " + lsu::trim(matrix_label(k)));
    sh::write_screen_and_log("");
    sh::write_screen_and_log("        Direct matrix:                       Inverse matrix:");
    for (int i = 1; i <= 3; ++i) {
      std::string line = "  ";
      for (int j = 1; j <= 3; ++j) line += f(cs::current_matrix(i, j), 10, 5);
      line += "     ";
      // A singular matrix has no inverse: its columns are left blank.
      if (ok)
        for (int j = 1; j <= 3; ++j) line += f(matrix_inverse(i, j), 10, 5);
      out(line);
    }
    out("          > det = " + f(cs::matrix_determinant, 5, 2));
  }
}

}  // namespace

// Expansion along the first row; the middle term carries the minus sign of its cofactor.
float determinant_3x3(const mat3<float>& A) {
  return A(1, 1) * (A(2, 2) * A(3, 3) - A(3, 2) * A(2, 3)) - A(1, 2) * (A(2, 1) * A(3, 3) - A(2, 3) * A(3, 1)) +
         A(1, 3) * (A(2, 1) * A(3, 2) - A(2, 2) * A(3, 1));
}

mat3<float> cofactor_matrix_3x3(const mat3<float>& A) {
  mat3<float> C{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // Picks the two rows and columns other than i and j, in rising order. For i = 1, j = 2 these
      // are rows 2, 3 and columns 1, 3; since i + j is odd, the minor A21 A33 - A23 A31 changes
      // sign.
      const int r1 = i == 1 ? 2 : 1, r2 = i == 3 ? 2 : 3, c1 = j == 1 ? 2 : 1, c2 = j == 3 ? 2 : 3;
      const float minor = A(r1, c1) * A(r2, c2) - A(r1, c2) * A(r2, c1);
      C(i, j) = ((i + j) % 2 == 0) ? minor : -minor;
    }
  return C;
}

mat3<float> transpose_3x3(const mat3<float>& A) {
  mat3<float> T{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) T(i, j) = A(j, i);
  return T;
}

// The matrix counts from 1 and the vector from 0, hence the i - 1.
vec3<float> matrix_times_vector_3x3(const mat3<float>& A, const vec3<float>& v) {
  vec3<float> r{};
  for (int i = 1; i <= 3; ++i)
    r[std::size_t(i - 1)] = A(i, 1) * v[0] + A(i, 2) * v[1] + A(i, 3) * v[2];
  return r;
}

mat3<float> matrix_product_3x3(const mat3<float>& A, const mat3<float>& B) {
  // The sums below add into P, so it has to start at zero. Applied to a vector, the product acts
  // as B first and then A.
  mat3<float> P{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) P(i, j) += A(i, k) * B(k, j);
  return P;
}

void set_transformation_matrices_list() {
  for (int k = 1; k <= 34; ++k) {
    mat3<float> m{};
    // Turns the flat index into row and column: e = 5 gives row 2, column 3.
    for (int e = 0; e < 9; ++e) m(e / 3 + 1, e % 3 + 1) = builtin[k - 1].m[e];
    cs::matrix_list(k) = m;
    matrix_labels[std::size_t(k - 1)] = builtin[k - 1].label;
  }
  mat3<float> identity{};
  identity(1, 1) = identity(2, 2) = identity(3, 3) = 1.0f;
  // User slots 35 to 39 start as the identity, so an unset one changes nothing. A call also resets
  // user matrices and names already stored, so it has to come before they are filled.
  for (int s = 1; s <= 5; ++s) {
    cs::matrix_list(34 + s) = identity;
    char b[64];
    std::snprintf(b, sizeof b, "#%02d: user matrix #%d", 34 + s, s);
    matrix_labels[std::size_t(33 + s)] = b;
    // The "#u" start marks a name as not set: matrix_label tests for it and falls back to the
    // numbered label.
    std::snprintf(b, sizeof b, "#u%2d: user matrix #%d", s, s);
    cs::user_matrix_names[std::size_t(s - 1)] = b;
  }
}

// A transformation by a singular matrix is refused.
bool get_matrice_inverse_transposee() {
  // invert_current has already printed the reason; here the refusal is only counted, and the
  // caller must stop on false.
  if (invert_current()) return true;
  sh::count_refused_request();
  return false;
}

std::string matrix_label(int k) {
  // k counts from 1. User matrix 36 has its name at index 1, and a name such as "mine" comes back
  // as "#36: mine".
  if (k < 35 || k > 39) return matrix_labels[std::size_t(k - 1)];
  // A user matrix by the label its settings line gives it.
  const std::string name = lsu::trim(cs::user_matrix_names[std::size_t(k - 35)]);
  if (name.empty() || name == "?" || name.starts_with("#u")) return matrix_labels[std::size_t(k - 1)];
  char b[16];
  std::snprintf(b, sizeof b, "#%02d: ", k);
  return b + name;
}

void write_user_matrices() {
  if (cs::debug_state.on) sh::write_debug_trace(1, "write_user_matrices");
  sh::write_screen_and_log("");
  sh::write_screen_and_log("  > User transformation matrices of the settings file: ");
  sh::write_screen_and_log("");
  // The clamp keeps the range inside the five slots: a count of 2 lists 35 and 36, and a count of
  // 0 gives 35 to 34, which is empty.
  list_entries(35, 34 + std::clamp(cs::user_matrix_count, 0, 5));
}

void write_matrice() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "write_matrice");
  // A number outside the list has no label, so the matrix is printed without one.
  if (cs::matrix_number >= 1 && cs::matrix_number <= 39) {
    sh::write_screen_and_log("");
    out("  " + lsu::trim(matrix_label(cs::matrix_number)));
  }
  sh::write_screen_and_log("");
  sh::write_screen_and_log("  Transformation matrix for metrics:");
  const mat3<float>& M = cs::current_matrix;
  for (int i = 1; i <= 3; ++i) out("          |" + f(M(i, 1), 9, 4) + f(M(i, 2), 9, 4) + f(M(i, 3), 9, 4) + "|");
  // Only the determinant is brought up to date here, not the inverse.
  cs::matrix_determinant = determinant_3x3(M);
  out("  > Matrix determinant: " + f(cs::matrix_determinant, 8, 3));
  sh::write_screen_and_log("");
}

void write_list_matrice() {
  if (cs::debug_state.level_2) sh::write_debug_trace(2, "write_list_matrice");
  sh::write_screen_and_log("");
  sh::write_screen_and_log("  > List of transformation matrices implemented in TABULON: ");
  sh::write_screen_and_log("");
  list_entries(1, 34 + std::clamp(cs::user_matrix_count, 0, 5));
}

}  // namespace calc_calcs
