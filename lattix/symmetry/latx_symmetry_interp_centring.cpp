// Groups given by generators: the completion of a partial set of centring
// vectors with the lattice type it represents, and the generalised symbol of
// a group built from the texts of its generators.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_crystallographic_symmetry_internal.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"

namespace latx_crystallographic_symmetry {

namespace {

using latx_string_utilities::set_text;
using latx_string_utilities::trim;
using internal::vector_a;
using internal::vector_b;
using internal::vector_c;
using internal::vector_i;
using internal::vector_r1;
using internal::vector_r2;

// Bounds the sum of the three absolute differences, not each one, so 1/3 given as 0.3333 still
// matches the exact fraction.
constexpr float centring_tolerance = 0.0006f;
// A reduced component above this is a whole step blurred by rounding: 3 x 0.3333 gives 0.9999,
// which would otherwise enter the list as a new vector beside 0.
constexpr float whole_step = 0.9994f;
constexpr float origin_tolerance = 0.0002f;
constexpr int centring_capacity = 192;

// Compares the numbers as they stand: (1,0,0) and (0,0,0) differ here, so vectors must be reduced
// into the cell first to match modulo the lattice.
bool equal_vectors(const vec3<float>& u, const vec3<float>& v) {
  return std::fabs(u[0] - v[0]) + std::fabs(u[1] - v[1]) + std::fabs(u[2] - v[2]) < centring_tolerance;
}

bool is_null(const vec3<float>& v) {
  return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]) < centring_tolerance;
}

bool equals_one_of(const vec3<float>& v, std::initializer_list<vec3<float>> refs) {
  return std::any_of(refs.begin(), refs.end(), [&](const vec3<float>& r) { return equal_vectors(v, r); });
}

// Largest nint(1/v_k) over the components that are not negligible.
int vector_order(const vec3<float>& v) {
  // Starting from 0 gives the null vector order 0 and lets negative components add nothing. For
  // (2/3,1/3,1/3) the rounded inverses are 2, 3 and 3, so the result is 3.
  int order = 0;
  for (const float c : v)
    if (std::fabs(c) > centring_tolerance) order = std::max(order, static_cast<int>(std::lround(1.0f / c)));
  return order;
}

// Adds to the list every combination a vi + b vj, reduced into the cell,
// that it does not hold, until nothing is new or capacity is reached.
void close_centring(std::vector<vec3<float>>& list, std::size_t capacity) {
  // Captures the list by reference, so vectors appended earlier in the same pass count as held.
  auto held = [&](const vec3<float>& w) {
    return std::any_of(list.begin(), list.end(), [&](const vec3<float>& v) { return equal_vectors(v, w); });
  };
  // A pass that appends nothing leaves start equal to the size and ends the loop; an empty list
  // ends it at once.
  for (std::size_t start = 0; start != list.size();) {
    start = list.size();
    for (std::size_t i = 0; i < start; ++i) {
      // Taken afresh for each i, so vectors found with earlier i already serve as partners, while
      // those appended during the j loop wait for a later i or pass.
      const std::size_t bound = list.size();
      for (std::size_t j = i; j < bound; ++j) {
        // The list is indexed anew each time because push_back may move its storage, which would
        // invalidate a reference kept across the loops.
        const int order_i = vector_order(list[i]), order_j = vector_order(list[j]);
        // With A (0,1/2,1/2) and B (1/2,0,1/2), a = b = 1 sums to (1/2,1/2,1), which reduces to
        // the C vector (1/2,1/2,0); the three together make F.
        for (int a = 0; a <= order_i; ++a)
          for (int b = 0; b <= order_j; ++b) {
            vec3<float> w{};
            for (int k = 0; k < 3; ++k)
              w[k] = static_cast<float>(a) * list[i][k] + static_cast<float>(b) * list[j][k];
            const latx::barray1<float> m = latx_math_general::modulo_lat(w);
            w = {m(1), m(2), m(3)};
            if (is_null(w) || std::any_of(w.begin(), w.end(), [](float c) { return c > whole_step; }) || held(w))
              continue;
            // Ends every loop at once, so the list never outgrows the columns it is written back
            // to.
            if (list.size() >= capacity) return;
            list.push_back(w);
          }
      }
    }
  }
}

// Lattice letter of a completed list of centring vectors.
char lattice_letter(const std::vector<vec3<float>>& list) {
  // The null vector is not in the list, so a size of n stands for n + 1 lattice points per cell.
  switch (list.size()) {
    case 0: return 'P';
    case 1:
      if (equal_vectors(list[0], vector_i)) return 'I';
      if (equal_vectors(list[0], vector_a)) return 'A';
      if (equal_vectors(list[0], vector_b)) return 'B';
      if (equal_vectors(list[0], vector_c)) return 'C';
      return 'Z';
    case 2:
      return equals_one_of(list[0], {vector_r1, vector_r2}) && equals_one_of(list[1], {vector_r1, vector_r2}) ? 'R'
                                                                                                              : 'Z';
    case 3:
      return std::all_of(list.begin(), list.end(),
                         [](const vec3<float>& v) { return equals_one_of(v, {vector_a, vector_b, vector_c}); })
                 ? 'F'
                 : 'Z';
    default: return 'Z';
  }
}

// The lattice part of a first generator text ("-C", "I"), empty when none.
std::string lattice_part(std::string_view text) {
  // Signed forms are tried first because "C" is also found inside "-C". The search is
  // case-sensitive and covers the whole text, so "x+1/2,y,z" yields nothing.
  for (const char* s : {"-I", "-A", "-B", "-C", "-R", "-F", "-Z", "-P"})
    if (text.find(s) != std::string_view::npos) return s;
  for (const char* s : {"I", "A", "B", "C", "R", "F", "P", "Z"})
    if (text.find(s) != std::string_view::npos) return s;
  return {};
}

// The compact geometric symbol of one generator ("2", "3(0,0,1/3)", "-4", "m").
std::string compact_symbol(const Sym_Oper_Type& op) {
  std::string y;
  symmetry_symbol_str(op.Rot_Mat, op.Transl, y);
  std::string s(trim(latx_string_utilities::fit_width(y, 40)));
  if (s.empty()) return std::to_string(axes_rotation(op.Rot_Mat));
  // Keeps the screw or glide part and drops the location after it: "3+(0,0,1/3) 0,0,z" becomes
  // "3(0,0,1/3)".
  if (const std::size_t close = s.find(')'); close != std::string::npos) {
    s.erase(close + 1);
    if (const std::size_t plus = s.find('+'); plus != std::string::npos) s[plus] = ' ';
    std::erase(s, ' ');
    return s;
  }
  // Without a parenthesis the symbol ends at the first blank or plus sign, so "4+ 0,0,z" becomes
  // "4".
  s = s.substr(0, s.find(' '));
  return s.substr(0, s.find('+'));
}

// Each component reduced into [0, 1).
vec3<float> in_cell(const vec3<float>& t) {
  const latx::barray1<float> m = latx_math_general::modulo_lat(t);
  return {m(1), m(2), m(3)};
}

mat3<int> scaled_identity(int s) {
  mat3<int> m;
  for (int i = 1; i <= 3; ++i) m(i, i) = s;
  return m;
}

}  // namespace

// Count and Vectors are both input and output: the given columns are replaced by the completed
// list, and columns past the new Count keep their old content. The column extent caps the list, so
// the caller must leave room for vectors that completion adds.
void get_centring_vectors(int& Count, latx::barray2<float>& Vectors, std::string& Lattice_Symbol) {
  set_text(Lattice_Symbol, "P");
  const int capacity = Vectors.extent(2);
  const int n = std::clamp(Count, 0, capacity);
  if (n == 0) {
    Count = 0;
    return;
  }
  // Indexing from the lower bounds makes the routine independent of the base of the caller's
  // array.
  const int r0 = Vectors.lbound(1), c0 = Vectors.lbound(2);
  std::vector<vec3<float>> copy(n);
  for (int j = 0; j < n; ++j) copy[j] = {Vectors(r0, c0 + j), Vectors(r0 + 1, c0 + j), Vectors(r0 + 2, c0 + j)};
  // Later duplicates are overwritten with the null vector, then dropped with the given null
  // vectors when the list is built.
  for (int i = 0; i + 1 < n; ++i) {
    if (copy[i][0] + copy[i][1] + copy[i][2] < centring_tolerance) continue;
    for (int j = i + 1; j < n; ++j)
      if (equal_vectors(copy[i], copy[j])) copy[j] = {0.0f, 0.0f, 0.0f};
  }
  std::vector<vec3<float>> list;
  for (const vec3<float>& v : copy)
    if (!is_null(v)) list.push_back(v);
  close_centring(list, static_cast<std::size_t>(capacity));
  Count = static_cast<int>(list.size());
  for (int j = 0; j < Count; ++j)
    for (int i = 0; i < 3; ++i) Vectors(r0 + i, c0 + j) = list[j][i];
  set_text(Lattice_Symbol, std::string(1, lattice_letter(list)));
}

// Strips the lattice, the pure translations and the first inversion from the generators, then
// appends the symbols of the rest in the given order.
void get_gensymb_from_gener(std::span<const std::string> Generators, int Count, std::string& Symbol) {
  set_text(Symbol, "");
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(Count, 0)), Generators.size());
  if (n == 0) return;
  std::string symbol = lattice_part(Generators[0]);
  const bool lattice_given = !symbol.empty();
  // The last character skips the sign, so "-C" gives 'C'.
  char letter = lattice_given ? symbol.back() : 'P';

  std::vector<Sym_Oper_Type> ops;
  std::vector<bool> removed;
  for (std::size_t k = lattice_given ? 1 : 0; k < n; ++k) {
    Sym_Oper_Type op;
    read_xsym(Generators[k], 1, op.Rot_Mat, &op.Transl);
    ops.push_back(op);
    removed.push_back(false);
  }
  // Pure translations are absorbed into the letter only here; with a lattice text given they stay
  // in the list and get symbols of their own.
  if (!lattice_given) {
    // A centring translation typed with a whole-cell offset (x+3/2,y+3/2,z)
    // is the one in the cell.
    std::vector<vec3<float>> centring;
    for (std::size_t k = 0; k < ops.size(); ++k)
      if (ops[k].Rot_Mat == scaled_identity(1)) {
        centring.push_back(in_cell(ops[k].Transl));
        removed[k] = true;
      }
    if (!centring.empty()) {
      int count = static_cast<int>(centring.size());
      // Columns beyond the given count leave room for the vectors that completion adds.
      latx::barray2<float> vectors(3, std::max(count, centring_capacity));
      for (int j = 1; j <= count; ++j)
        for (int i = 1; i <= 3; ++i) vectors(i, j) = centring[j - 1][i - 1];
      std::string l;
      get_centring_vectors(count, vectors, l);
      letter = l[0];
    }
  }
  std::string centre_text;
  // Stops at the first inversion, or at ops.size() when there is none; a further inversion is
  // written like an ordinary generator.
  std::size_t inversion = 0;
  while (inversion < ops.size() && (removed[inversion] || ops[inversion].Rot_Mat != scaled_identity(-1))) ++inversion;
  if (inversion < ops.size()) {
    removed[inversion] = true;
    // Reduction makes -x+1,-y,-z count as the inversion at the origin.
    const vec3<float> c = in_cell(ops[inversion].Transl);
    if (std::fabs(c[0]) + std::fabs(c[1]) + std::fabs(c[2]) < origin_tolerance) {
      symbol = std::string("-") + letter;
    } else {
      std::string position;
      // The inversion x -> -x + c leaves c/2 fixed, so -x+1/2,-y,-z has its centre at (1/4,0,0).
      latx_string_utilities::frac_trans_2dig({0.5f * c[0], 0.5f * c[1], 0.5f * c[2]}, position);
      // An inversion away from the origin puts no minus sign on the letter; its text is held back
      // to close the symbol.
      centre_text = trim("-1" + position).substr(0, 20);
      if (!lattice_given) symbol = std::string(1, letter);
    }
  } else if (!lattice_given) {
    symbol = std::string(1, letter);
  }
  for (std::size_t k = 0; k < ops.size(); ++k)
    if (!removed[k]) symbol = trim(symbol) + " " + compact_symbol(ops[k]);
  // The outer text is trimmed first, so exactly one blank separates it from the centre text.
  set_text(Symbol, trim(symbol) + " " + trim(centre_text));
}

}  // namespace latx_crystallographic_symmetry
