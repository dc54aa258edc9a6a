// Lattice centring: the module's current lattice from a letter, lattice
// translations of a lattice, the letter of a set of centring vectors and the
// allocation of a centring record.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "latx_crystallographic_symmetry.h"
#include "latx_crystallographic_symmetry_internal.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"

namespace latx_crystallographic_symmetry {

namespace {

namespace strings = latx_string_utilities;

using internal::twelfths;
using internal::vector_a;
using internal::vector_b;
using internal::vector_c;
using internal::vector_i;
using internal::vector_r1;
using internal::vector_r2;
using latx_math_3d::column;
using namespace latx_math_3d::vector_arithmetic;

// Column j (counted from 1) of a 3-row matrix, whatever its declared bounds.
vec3<float> nth_column(const latx::barray2<float>& m, int j) { return column(m, m.lbound(2) + j - 1); }

// Column j must already exist in Latt_Vectors; nothing is checked or enlarged here.
void set_lattice_vector(int j, const vec3<float>& v) {
  for (int i = 1; i <= 3; ++i) Latt_Vectors(i, j) = v[i - 1];
}

// Sets the current lattice to a conventional letter with its centring vectors.
void set_lattice(char letter, int code, std::initializer_list<vec3<float>> vectors) {
  Latt_Letter.assign(1, letter);
  Latt_Code = code;
  // Column 1 belongs to the null vector, which latsym writes, so the count starts at 1 and the
  // first centring vector goes to column 2. For F the count ends at 4.
  Num_Latt_Pts = 1;
  for (const vec3<float>& v : vectors) set_lattice_vector(++Num_Latt_Pts, v);
}

// Sets the current lattice Z from the first n columns of vectors.
void set_lattice_z(int n, const latx::barray2<float>& vectors) {
  const int count = std::clamp(n, 0, vectors.extent(2));
  // One column more than count is needed because the null vector takes the first. The array only
  // grows here, so Num_Latt_Pts, not its extent, tells how many columns are in use.
  if (Latt_Vectors.extent(2) < count + 1) Latt_Vectors.allocate(latx::bounds{1, 3}, latx::bounds{1, count + 1});
  // This must precede the loop, as it resets Num_Latt_Pts to 1; three vectors then fill columns 2
  // to 4.
  set_lattice('Z', 8, {});
  for (int j = 1; j <= count; ++j) set_lattice_vector(++Num_Latt_Pts, nth_column(vectors, j));
}

// c - v is an integer vector.
bool differ_by_integers(const vec3<float>& c, const vec3<float>& v) {
  return latx_math_general::zbelongv(c - v);
}

bool any_differ_by_integers(std::initializer_list<vec3<float>> cs, const vec3<float>& v) {
  return std::any_of(cs.begin(), cs.end(), [&](const vec3<float>& c) { return differ_by_integers(c, v); });
}

bool current_lattice_translation(const vec3<float>& v) {
  // Column 1, the null vector, is skipped: lattice_trans has already accepted whole-cell vectors
  // before calling this.
  for (int j = 2; j <= Num_Latt_Pts; ++j) {
    const vec3<float> c{Latt_Vectors(1, j), Latt_Vectors(2, j), Latt_Vectors(3, j)};
    if (differ_by_integers(c, v)) return true;
  }
  return false;
}

}  // namespace

// Replaces the module's current lattice, which lattice_trans later reads for the letter Z. The
// error state is cleared first, so an earlier error does not survive the call.
void latsym(std::string_view Latt_Symb, std::optional<int> n, const latx::barray2<float>* Vectors) {
  init_err_symm();
  const std::string symbol = strings::trim(strings::adjustl(Latt_Symb));
  // Leading minus signs and blanks are passed over, so "-P" selects the same lattice as "P". A
  // symbol with nothing else leaves a blank letter and ends in the default error.
  const std::size_t at = symbol.find_first_not_of("- ");
  const char letter = at == std::string::npos ? ' ' : symbol[at];
  set_lattice_vector(1, {0.0f, 0.0f, 0.0f});
  Num_Latt_Pts = 1;
  switch (letter) {
    case 'P': case 'p': set_lattice('P', 1, {}); return;
    case 'A': case 'a': set_lattice('A', 2, {vector_a}); return;
    case 'B': case 'b': set_lattice('B', 3, {vector_b}); return;
    case 'C': case 'c': set_lattice('C', 4, {vector_c}); return;
    case 'I': case 'i': set_lattice('I', 5, {vector_i}); return;
    case 'R': case 'r': set_lattice('R', 6, {vector_r1, vector_r2}); return;
    case 'F': case 'f': set_lattice('F', 7, {vector_c, vector_b, vector_a}); return;
    case 'Z': case 'z': case 'X': case 'x':
      // Both the count and the vectors are needed; with either absent the call sets an error. When
      // they are present, X is stored as letter Z too.
      if (n && Vectors) {
        set_lattice_z(*n, *Vectors);
        return;
      }
      Latt_Letter.assign(1, letter);
      set_err_symm("Unconventional Lattice Symbol Z needs centring vectors");
      return;
    default:
      Latt_Letter.assign(1, letter);
      set_err_symm(std::string("Wrong Lattice Symbol ") + letter);
  }
}

// For a centred lattice, v passes when it differs from a centring vector by whole cells. With C, v
// = (1/2,-1/2,0) gives (0,1,0) as the difference and is accepted.
bool lattice_trans(const vec3<float>& v, std::string_view Letter) {
  // Tested before the letter is read, so whole-cell vectors pass for every letter, and P, which
  // has no case below, accepts nothing else.
  if (latx_math_general::zbelongv(v)) return true;
  const std::string l = strings::trim(Letter);
  if (l.size() != 1) return false;
  switch (l.front()) {
    case 'A': case 'a': return differ_by_integers(vector_a, v);
    case 'B': case 'b': return differ_by_integers(vector_b, v);
    case 'C': case 'c': return differ_by_integers(vector_c, v);
    case 'I': case 'i': return differ_by_integers(vector_i, v);
    // Both vectors are needed, as neither is a whole-cell shift of the other; the negative of one
    // is: (1/3,2/3,2/3) minus (-2/3,-1/3,-1/3) is (1,1,1).
    case 'R': case 'r': return any_differ_by_integers({vector_r1, vector_r2}, v);
    case 'F': case 'f': return any_differ_by_integers({vector_a, vector_b, vector_c}, v);
    case 'Z': return current_lattice_translation(v);
    default: return false;
  }
}

void get_lattice_type(int n, const latx::barray2<float>& Vectors, std::string& Letter) {
  const int count = std::min(n, Vectors.extent(2));
  // More than three vectors give Z unread, since F, the richest conventional lattice here, has
  // three besides the null vector. No vectors give P.
  if (n > 3 || count <= 0) {
    strings::set_text(Letter, n > 3 ? "Z" : "P");
    return;
  }
  bool seen_a = false, seen_b = false, seen_c = false, seen_i = false, seen_r = false;
  for (int j = 1; j <= count; ++j) {
    // Rounding to twelfths makes the comparisons exact: 0.3333 becomes 4. Nothing is reduced into
    // the cell, so a component of -1/2 becomes -6, matches no pattern and gives Z.
    const vec3<int> t = twelfths(nth_column(Vectors, j));
    if (t == vec3<int>{0, 6, 6}) seen_a = true;
    else if (t == vec3<int>{6, 0, 6}) seen_b = true;
    else if (t == vec3<int>{6, 6, 0}) seen_c = true;
    else if (t == vec3<int>{6, 6, 6}) seen_i = true;
    else if (t == vec3<int>{8, 4, 4} || t == vec3<int>{4, 8, 8}) seen_r = true;
    else {
      strings::set_text(Letter, "Z");
      return;
    }
  }
  const char* letter = "P";
  // Two different face vectors are enough for F because their sum is the third: (0,6,6) + (6,0,6)
  // = (6,6,12), which is (6,6,0) modulo 12. This test must come before those for single faces.
  if (seen_a + seen_b + seen_c >= 2) letter = "F";
  else if (seen_r) letter = "R";
  else if (seen_i) letter = "I";
  else if (seen_c) letter = "C";
  else if (seen_b) letter = "B";
  else if (seen_a) letter = "A";
  strings::set_text(Letter, letter);
}

// Makes room for n vectors of three or four rows but writes none of them, so Vect_Set starts at 0.
// A negative n is taken as zero.
void allocate_lattice_centring(Lattice_Centring_Type& L, int n, bool four) {
  L.LTr.allocate(latx::bounds{1, four ? 4 : 3}, latx::bounds{1, std::max(n, 0)});
  L.Num_Vect = std::max(n, 0);
  L.Vect_Set = 0;
}

}  // namespace latx_crystallographic_symmetry
