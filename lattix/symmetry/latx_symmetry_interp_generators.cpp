// Operators from generators: the reduced operator list of the group that a
// few generators (rotation and translation each) make, with its lattice
// centring (from the generators that are pure translations), its centre of
// symmetry and its crystal system. Products are formed in exact arithmetic
// on translations counted in units 1/d of a cell edge and reduced into the
// cell, in a table of up to 192 operators, as many as a group has modulo
// whole-cell translations (F m -3 m, whose centring comes of products of
// its generators alone): d is 12, or the least multiple of 12 that every
// translation of the generators is a multiple of 1/d of (a group whose
// origin is shifted by (1/8, 1/5, 1/3) has translations in 120ths);
// generators that make no group in those units are expanded again in
// twelfths.
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_crystallographic_symmetry_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace latx_crystallographic_symmetry {

namespace {

using internal::lattice_reduce;
using internal::negated;
using internal::in_units;
using internal::reduced;
using internal::twelfths_op;
using latx_math_3d::column;
using namespace latx_math_3d::vector_arithmetic;

constexpr int max_table = 192;
// A rotation entry beyond this bound means the generators make no finite
// group (its powers grow without end); products of bounded entries stay inside int.
constexpr int max_entry = 10000;
constexpr std::string_view lattice_letters = "PABCIRFZ";

// Standard centring vectors in twelfths and the lattice flag each sets.
constexpr std::array<vec3<int>, 6> standard_vectors{{{0, 6, 6}, {6, 0, 6}, {6, 6, 0}, {6, 6, 6}, {8, 4, 4}, {4, 8, 8}}};
constexpr std::string_view standard_flags = "ABCIRR";

// A translation component is taken as the fraction p/q when it lies within
// 1e-5 of one with q up to 120 (a decimal of four or five places such as
// 0.0750 or 0.13333), or within the precision of its number of one with q up
// to 999 (1/150 as read); a decimal of three places written for a twelfth
// (0.333) is neither, no such fraction lying as near a twelfth. The unit
// denominator stays below a bound that keeps the products of the table's
// entries (rotation entries up to 10000) inside int.
constexpr int near_denominator = 120;
constexpr double near_tolerance = 1.0e-5;
constexpr int exact_denominator = 999;
constexpr double exact_tolerance = 1.0e-7;
constexpr long max_denominator = 50400;
// A component this near a twelfth (a decimal such as 0.3333) counts as that twelfth.
constexpr double twelfth_tolerance = 2.0e-3;

// The least denominator q of a fraction that the component is taken as; 12
// for a value near a twelfth only; 0 when there is none.
int denominator_of(float value) {
  const double v = value - std::floor(value);
  for (int q = 1; q <= near_denominator; ++q)
    if (std::abs(q * v - std::round(q * v)) <= q * near_tolerance) return q;
  for (int q = near_denominator + 1; q <= exact_denominator; ++q)
    if (std::abs(q * v - std::round(q * v)) <= q * exact_tolerance) return q;
  return std::abs(12.0 * v - std::round(12.0 * v)) <= 12.0 * twelfth_tolerance ? 12 : 0;
}

// The unit denominator of the generators' translations: the least common
// multiple of 12 and the denominators of their components; 12 (translations
// rounded to twelfths) when a component is no such fraction or the multiple
// grows past its bound.
int unit_denominator(std::span<const vec3<float>> translations) {
  long d = 12;
  for (const vec3<float>& t : translations)
    for (const float c : t) {
      const int q = denominator_of(c);
      if (q == 0) return 12;
      d = std::lcm(d, static_cast<long>(q));
      if (d > max_denominator) return 12;
    }
  return static_cast<int>(d);
}

mat3<int> scaled_identity(int s) {
  mat3<int> m;
  for (int i = 1; i <= 3; ++i) m(i, i) = s;
  return m;
}

vec3<float> fractions(const vec3<int>& t, int d) {
  const float f = static_cast<float>(d);
  return {static_cast<float>(t[0]) / f, static_cast<float>(t[1]) / f, static_cast<float>(t[2]) / f};
}

bool bounded(const mat3<int>& r) {
  return std::all_of(r.e.begin(), r.e.end(), [](int a) { return std::abs(a) <= max_entry; });
}

// The product a b with its translation reduced into 0..d-1.
twelfths_op reduced_product(const twelfths_op& a, const twelfths_op& b, int d) {
  twelfths_op p = internal::product(a, b);
  p.t = reduced(p.t, d);
  return p;
}

// One generator as given, or removed (zero rotation and translation).
struct generator {
  mat3<int> rot{};
  vec3<float> t{};
  bool removed() const { return rot == mat3<int>{}; }
  void remove() { *this = generator{}; }
};

// The lattice of the group: its number and the centring vectors in units 1/d.
struct lattice_state {
  int d = 12;                       // the unit denominator, a multiple of 12
  int number = 1;                   // 1 to 8 over "PABCIRFZ"
  std::vector<vec3<int>> centring;  // units 1/d, 0..d-1, without the null vector

  // Reduces t by the centring; true when t is then a whole-cell translation.
  bool reduce(vec3<int>& t) const {
    const char letter = lattice_letters[number - 1];
    if (letter == 'Z') return reduce_z(t);
    lattice_reduce(letter, t, d);
    switch (letter) {
      case 'A': return t[1] == 0 && t[2] == 0;
      case 'B': return t[0] == 0 && t[2] == 0;
      case 'C': return t[0] == 0 && t[1] == 0;
      case 'I': case 'R': case 'F': return t == vec3<int>{0, 0, 0};
      default: return false;
    }
  }

  // The least of t - c over the null vector and the centring vectors c: one
  // representative per coset of the centring translations.
  bool reduce_z(vec3<int>& t) const {
    vec3<int> least = t;
    for (const vec3<int>& c : centring)
      least = std::min(least, reduced(t - c, d));
    t = least;
    return t == vec3<int>{0, 0, 0};
  }

  // The vector (units 1/d, 0..d-1) differs from the null vector by a centring translation.
  bool accepts(const vec3<int>& v) const {
    const char letter = lattice_letters[number - 1];
    if (letter != 'Z') return internal::centring_test(letter, v, d);
    return v == vec3<int>{0, 0, 0} || std::find(centring.begin(), centring.end(), v) != centring.end();
  }
};

// Generators with equal rotations leave a pure translation, the difference
// of their translations (g after the inverse of i); generators with opposite
// rotations leave an inversion.
void pair_generators(std::vector<generator>& g, int d) {
  const mat3<int> identity = scaled_identity(1), inversion = scaled_identity(-1);
  auto special = [&](const generator& x) { return x.removed() || x.rot == identity || x.rot == inversion; };
  for (std::size_t i = 0; i < g.size(); ++i)
    for (std::size_t k = i + 1; k < g.size(); ++k) {
      if (special(g[i]) || special(g[k])) continue;
      const vec3<int> a = in_units(g[i].t, d), b = in_units(g[k].t, d);
      if (g[i].rot == g[k].rot) {
        const vec3<int> difference = reduced(b - a, d);
        if (difference == vec3<int>{0, 0, 0}) g[k].remove();
        else g[k] = {identity, fractions(difference, d)};
      } else if (g[i].rot == negated(g[k].rot)) {
        const vec3<int> s = reduced(a + b, d);
        g[k] = {inversion, reduced(b - a, d) == vec3<int>{0, 0, 0}
                               ? vec3<float>{0.0f, 0.0f, 0.0f}
                               : fractions(s, d)};
      }
    }
}

// Takes the pure translations out of the generators: their vectors, reduced
// into the cell (x+3/2,y+3/2,z is the C centring), and the lattice flags
// they set ("PABCIRFZ").
std::string collect_translations(std::vector<generator>& g, std::vector<vec3<float>>& vectors, int d) {
  std::string flags = "P";
  for (generator& f : g) {
    if (f.rot != scaled_identity(1)) continue;
    const vec3<int> u = reduced(in_units(f.t, d), d);
    if (u != vec3<int>{0, 0, 0}) {
      vectors.push_back(fractions(u, d));
      const int scale = d / 12;
      const auto s = std::find_if(standard_vectors.begin(), standard_vectors.end(), [&](const vec3<int>& v) {
        return u == vec3<int>{scale * v[0], scale * v[1], scale * v[2]};
      });
      flags += s == standard_vectors.end() ? 'Z' : standard_flags[s - standard_vectors.begin()];
    }
    f.remove();
  }
  return flags;
}

// The lattice that the flags make; a Z lattice is completed from the vectors.
lattice_state decide_lattice(const std::string& collected, std::vector<vec3<float>>& vectors, char& letter, int d) {
  auto has = [&](char c) { return collected.find(c) != std::string::npos; };
  bool p = true, a = has('A'), b = has('B'), c = has('C'), i = has('I'), r = has('R'), f = false, z = has('Z');
  if (a + b + c >= 2) {
    f = true;
    p = i = a = b = c = false;
  }
  if (r && (f || i || a || b || c)) z = true;
  if (z) p = a = b = c = i = r = f = false;
  static const std::array<std::vector<vec3<float>>, 7> conventional{{
      {},
      {{0.0f, 0.5f, 0.5f}},
      {{0.5f, 0.0f, 0.5f}},
      {{0.5f, 0.5f, 0.0f}},
      {{0.5f, 0.5f, 0.5f}},
      {{2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}},
      {{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}}}};
  lattice_state lattice;
  lattice.d = d;
  const std::array<bool, 7> set{p, a, b, c, i, r, f};
  for (int k = 0; k < 7; ++k)
    if (set[k]) {
      lattice.number = k + 1;
      letter = lattice_letters[k];
      vectors = conventional[k];
    }
  if (z) {
    lattice.number = 8;
    int count = static_cast<int>(vectors.size());
    latx::barray2<float> columns(3, std::max(count, 192));
    for (int j = 1; j <= count; ++j)
      for (int k = 1; k <= 3; ++k) columns(k, j) = vectors[j - 1][k - 1];
    std::string l(1, ' ');
    get_centring_vectors(count, columns, l);
    letter = l[0];
    vectors.resize(count);
    for (int j = 1; j <= count; ++j) vectors[j - 1] = column(columns, j);
  }
  for (const vec3<float>& v : vectors) lattice.centring.push_back(reduced(in_units(v, d), d));
  return lattice;
}

// Appends to the table; false when it already holds limit entries.
bool append(std::vector<twelfths_op>& table, const twelfths_op& w, int limit) {
  if (static_cast<int>(table.size()) >= limit) return false;
  table.push_back(w);
  return true;
}

// w is an entry of the table, or one up to a centring translation.
bool known(const twelfths_op& w, const std::vector<twelfths_op>& table, const lattice_state& lattice) {
  auto accepts = [&lattice](const vec3<int>& v) { return lattice.accepts(v); };
  return std::any_of(table.begin(), table.end(),
                     [&](const twelfths_op& k) { return internal::repeats(w, k, accepts, lattice.d); });
}

// The powers of each generator entry that the table lacks.
bool add_powers(std::vector<twelfths_op>& table, std::size_t generators, const lattice_state& lattice, int limit) {
  for (std::size_t e = 1; e <= generators; ++e) {
    const twelfths_op g = table[e];
    if (!bounded(g.rot)) return false;
    const int kind = axes_rotation(g.rot);
    const int order = kind == -3 ? 6 : kind == -1 ? 2 : std::abs(kind);
    twelfths_op w{scaled_identity(1), {0, 0, 0}};
    for (int k = 1; k < order; ++k) {
      w = reduced_product(w, g, lattice.d);
      if (!bounded(w.rot)) return false;
      if (known(w, table, lattice)) continue;
      twelfths_op candidate = w;
      if (lattice.reduce(candidate.t)) continue;
      w = candidate;
      if (!append(table, w, limit)) return false;
    }
  }
  return true;
}

// Closes the table under products of an entry with itself or a later one.
bool close_table(std::vector<twelfths_op>& table, const lattice_state& lattice, int limit) {
  for (std::size_t start = 0; start != table.size();) {
    start = table.size();
    for (std::size_t i = 0; i < start; ++i)
      for (std::size_t j = i; j < start; ++j) {
        twelfths_op w = reduced_product(table[i], table[j], lattice.d);
        if (!bounded(w.rot)) return false;
        lattice.reduce(w.t);
        if (!known(w, table, lattice) && !append(table, w, limit)) return false;
      }
  }
  return true;
}

// With the inversion J in the table, the entries that are no product J k of
// an earlier kept entry k come first, the products J k after them, each part
// in table order: the first half of the table is then one operator for each
// pair {k, J k}, as the reduced list of a centric group must be.
void put_cosets_first(std::vector<twelfths_op>& table, const twelfths_op& inversion, const lattice_state& lattice) {
  auto accepts = [&lattice](const vec3<int>& v) { return lattice.accepts(v); };
  std::vector<twelfths_op> kept, partners;
  for (const twelfths_op& e : table) {
    const bool partner = std::any_of(kept.begin(), kept.end(), [&](const twelfths_op& k) {
      twelfths_op p = reduced_product(inversion, k, lattice.d);
      lattice.reduce(p.t);
      return internal::repeats(e, p, accepts, lattice.d);
    });
    (partner ? partners : kept).push_back(e);
  }
  if (kept.size() != partners.size()) return;
  table = kept;
  table.insert(table.end(), partners.begin(), partners.end());
}

// The lattice translations that the table and the inversion generators imply
// and the lattice lacks (units 1/d, 0..d-1). Two entries of one rotation must
// differ by a lattice translation, the product of any two entries must be an
// entry up to one, each rotation must take the centring vectors to lattice
// vectors (x,y,z turned into y,x,z takes an A centring to a B one: the
// lattice is F), and each inversion generator J = (-1, T), which stands
// outside the table, must keep it: J (R, t) = (-R, T - t) is an entry up to
// a lattice translation where the table holds -R, J (R, t) J = (R, T - R T - t)
// is (R, t), and two inversions differ by one. The closure accepts a product
// when the sum of its translation and an entry's is a lattice vector, or the
// difference along the centring's own axes only, and forms the products of
// an entry with itself and the later ones only: a group whose generators
// imply a further translation (two inversions at different places, a product
// whose translation differs from an entry's by a half along one edge) comes
// out of it with a translation missing, which this finds.
std::vector<vec3<int>> missing_translations(const std::vector<twelfths_op>& table,
                                            const std::vector<vec3<int>>& inversions, const lattice_state& lattice) {
  const int d = lattice.d;
  std::vector<vec3<int>> missing;
  auto note = [&](const vec3<int>& v) {
    const vec3<int> r = reduced(v, d);
    if (r == vec3<int>{0, 0, 0} || std::find(lattice.centring.begin(), lattice.centring.end(), r) != lattice.centring.end())
      return;
    if (std::find(missing.begin(), missing.end(), r) == missing.end()) missing.push_back(r);
  };
  auto entry_of = [&](const mat3<int>& rot) {
    return std::find_if(table.begin(), table.end(), [&](const twelfths_op& e) { return e.rot == rot; });
  };
  for (std::size_t i = 0; i < table.size(); ++i) {
    const twelfths_op& a = table[i];
    for (std::size_t j = i + 1; j < table.size(); ++j)
      if (a.rot == table[j].rot) note(table[j].t - a.t);
    for (const twelfths_op& b : table) {
      const twelfths_op p = internal::product(a, b);
      if (const auto k = entry_of(p.rot); k != table.end()) note(p.t - k->t);
    }
    for (const vec3<int>& c : lattice.centring) note(internal::times(a.rot, c));
    for (const vec3<int>& T : inversions) {
      note(T - internal::times(a.rot, T) - 2 * a.t);
      if (const auto k = entry_of(negated(a.rot)); k != table.end()) note(T - a.t - k->t);
    }
  }
  for (std::size_t f = 1; f < inversions.size(); ++f) note(inversions[f] - inversions[0]);
  return missing;
}

// The generation in units 1/d.
void generate(int d, int& system_number, int& centre_code, int& lattice_number, int& operator_count,
              std::span<mat3<int>> rotations, std::span<vec3<float>> translations, std::string& lattice_symbol,
              vec3<float>& centre_coordinates, int& generator_count, std::string& lattice_letter, int* centring_count,
              latx::barray2<float>* centring_vectors, std::vector<vec3<int>>& missing) {
  missing.clear();
  system_number = 0;
  centre_code = 1;
  lattice_number = 0;
  centre_coordinates = {0.0f, 0.0f, 0.0f};
  lattice_symbol.assign(2, ' ');
  latx_string_utilities::set_text(lattice_letter, "");
  Num_Latt_Pts = 0;
  Latt_Vectors.fill(0.0f);
  if (centring_vectors) centring_vectors->deallocate();

  const std::size_t capacity = std::min(rotations.size(), translations.size());
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(operator_count, 0)), capacity);
  std::vector<generator> g(n);
  for (std::size_t k = 0; k < n; ++k) g[k] = {rotations[k], translations[k]};

  pair_generators(g, d);
  std::vector<vec3<float>> vectors;
  const std::string flags = collect_translations(g, vectors, d);
  char letter = 'P';
  const lattice_state lattice = decide_lattice(flags, vectors, letter, d);
  lattice_number = lattice.number;
  latx_string_utilities::set_text(lattice_letter, std::string(1, letter));
  if (centring_count && centring_vectors) {
    *centring_count = static_cast<int>(vectors.size());
    centring_vectors->allocate(latx::bounds{1, 3}, latx::bounds{1, *centring_count});
    for (int j = 1; j <= *centring_count; ++j)
      for (int i = 1; i <= 3; ++i) (*centring_vectors)(i, j) = vectors[j - 1][i - 1];
  }
  latx::barray2<float> columns(3, std::max<int>(static_cast<int>(vectors.size()), 1));
  for (std::size_t j = 0; j < vectors.size(); ++j)
    for (int i = 0; i < 3; ++i) columns(i + 1, static_cast<int>(j) + 1) = vectors[j][i];
  latsym(std::string(1, letter), static_cast<int>(vectors.size()), &columns);

  // The inversion generators' translations, units 1/d, reduced into the
  // cell: -x+1,-y,-z is the inversion at the origin, up to a cell edge.
  std::vector<vec3<int>> inversions;
  for (generator& f : g) {
    if (f.rot != scaled_identity(-1)) continue;
    const vec3<int> t = reduced(in_units(f.t, d), d);
    inversions.push_back(t);
    if (t == vec3<int>{0, 0, 0}) {
      centre_code = 2;
    } else if (centre_code != 2) {
      centre_code = 0;
      centre_coordinates = fractions(t, d);
      for (float& c : centre_coordinates) c *= 0.5f;
    }
    f.remove();
  }
  std::erase_if(g, [](const generator& f) { return f.removed(); });
  generator_count = static_cast<int>(g.size());
  std::fill_n(rotations.begin(), n, mat3<int>{});
  std::fill_n(translations.begin(), n, vec3<float>{});
  for (std::size_t k = 0; k < g.size(); ++k) {
    rotations[k] = g[k].rot;
    translations[k] = g[k].t;
  }

  const int limit = static_cast<int>(std::min<std::size_t>(max_table, capacity));
  std::vector<twelfths_op> table{{scaled_identity(1), {0, 0, 0}}};
  for (const generator& f : g) table.push_back({f.rot, reduced(in_units(f.t, d), d)});
  if (static_cast<int>(table.size()) > limit || !add_powers(table, g.size(), lattice, limit)) {
    set_err_symm(" Dimension of Table exceeded (I)");
    return;
  }
  if (!close_table(table, lattice, limit)) {
    set_err_symm(" Dimension of Table exceeded (II): " + runtime_format::format_line("(I5)", limit + 1));
    return;
  }
  missing = missing_translations(table, inversions, lattice);
  if (!missing.empty()) return;

  operator_count = static_cast<int>(table.size());
  const auto found = std::find_if(table.begin(), table.end(),
                                  [](const twelfths_op& e) { return e.rot == scaled_identity(-1); });
  if (found != table.end()) {
    const twelfths_op inversion = *found;
    put_cosets_first(table, inversion, lattice);
    operator_count /= 2;
    if (centre_code == 1) {
      centre_code = inversion.t == vec3<int>{0, 0, 0} ? 2 : 0;
      if (centre_code == 0) centre_coordinates = fractions(inversion.t, d);
      for (float& c : centre_coordinates) c *= 0.5f;
    }
  }
  for (std::size_t k = 0; k < table.size(); ++k) {
    rotations[k] = table[k].rot;
    translations[k] = fractions(table[k].t, d);
  }
  std::string family(1, ' ');
  get_crystal_system_r_op(operator_count, rotations, system_number, family);
  lattice_symbol = std::string(1, family[0]) + lattice_letters[lattice_number - 1];
}

// The generation in units 1/d, repeated with each lattice translation that
// the generators imply and the lattice lacks given as a further generator,
// until the table is a group modulo its lattice.
void generate_closed(int d, int& system_number, int& centre_code, int& lattice_number, int& operator_count,
                     std::span<mat3<int>> rotations, std::span<vec3<float>> translations, std::string& lattice_symbol,
                     vec3<float>& centre_coordinates, int& generator_count, std::string& lattice_letter,
                     int* centring_count, latx::barray2<float>* centring_vectors) {
  const std::size_t capacity = std::min(rotations.size(), translations.size());
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(operator_count, 0)), capacity);
  std::vector<mat3<int>> given_rotations(rotations.begin(), rotations.begin() + static_cast<std::ptrdiff_t>(n));
  std::vector<vec3<float>> given_translations(translations.begin(), translations.begin() + static_cast<std::ptrdiff_t>(n));
  std::vector<vec3<int>> missing;
  // Each round adds a translation the lattice lacked; a lattice has fewer
  // than eight steps from P to its largest centring.
  for (int round = 0; round < 8; ++round) {
    generate(d, system_number, centre_code, lattice_number, operator_count, rotations, translations, lattice_symbol,
             centre_coordinates, generator_count, lattice_letter, centring_count, centring_vectors, missing);
    if (err_symm || missing.empty()) return;
    for (const vec3<int>& v : missing) {
      given_rotations.push_back(scaled_identity(1));
      given_translations.push_back(fractions(v, d));
    }
    if (given_rotations.size() > capacity) break;
    std::copy(given_rotations.begin(), given_rotations.end(), rotations.begin());
    std::copy(given_translations.begin(), given_translations.end(), translations.begin());
    operator_count = static_cast<int>(given_rotations.size());
  }
  set_err_symm(" Dimension of Table exceeded (I)");
}

}  // namespace

// Generators whose translations are exact fractions off the twelfths are
// expanded in the units of their denominator; when they make no group there
// (decimals written for twelfths, 0.33 for 1/3, whose powers do not close),
// they are expanded again in twelfths, each translation rounded to them.
void get_so_from_gener(int& system_number, int& centre_code, int& lattice_number, int& operator_count,
                       std::span<mat3<int>> rotations, std::span<vec3<float>> translations,
                       std::string& lattice_symbol, vec3<float>& centre_coordinates, int& generator_count,
                       std::string& lattice_letter, int* centring_count, latx::barray2<float>* centring_vectors) {
  const std::size_t capacity = std::min(rotations.size(), translations.size());
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(operator_count, 0)), capacity);
  const int d = unit_denominator(std::span<const vec3<float>>(translations.data(), n));
  if (d != 12) {
    const std::vector<mat3<int>> given_rotations(rotations.begin(), rotations.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<vec3<float>> given_translations(translations.begin(),
                                                      translations.begin() + static_cast<std::ptrdiff_t>(n));
    const int given_count = operator_count;
    generate_closed(d, system_number, centre_code, lattice_number, operator_count, rotations, translations,
                    lattice_symbol, centre_coordinates, generator_count, lattice_letter, centring_count,
                    centring_vectors);
    if (!err_symm) return;
    std::copy(given_rotations.begin(), given_rotations.end(), rotations.begin());
    std::copy(given_translations.begin(), given_translations.end(), translations.begin());
    operator_count = given_count;
    init_err_symm();
  }
  generate_closed(12, system_number, centre_code, lattice_number, operator_count, rotations, translations,
                  lattice_symbol, centre_coordinates, generator_count, lattice_letter, centring_count,
                  centring_vectors);
}

}  // namespace latx_crystallographic_symmetry
