// Hall symbol interpreter: a symbol such as "-P 2ac 2n" read into the reduced
// operator list of its group (one operator per rotation part, without the
// inversion and the centring translations), with its lattice, centre of
// symmetry and crystal system. The group is closed in exact arithmetic on
// translations counted in twelfths of a cell edge. The symbol is read whole,
// and a change of origin "(1 2 3)" is three whole numbers of twelfths, of
// any number of digits, that moves every operator, the centre of symmetry
// included; a change of basis written as an operator, "(x-z,y,z)", takes
// every operator m to C m C^-1.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_crystallographic_symmetry_internal.h"
#include "latx_string_utilities.h"

namespace latx_crystallographic_symmetry {

namespace {

constexpr int max_table = 24;  // operators of the reduced list
constexpr int max_slots = 4;   // matrix symbols held by the parser

constexpr std::string_view lattice_letters = "PABCIRF";
constexpr std::string_view order_symbols = "12346";
constexpr std::string_view axis_symbols = "XYZ'\"*";
constexpr std::string_view translation_letters = "ABCNUVWD";
constexpr std::array<vec3<int>, 8> translation_vectors{
    {{6, 0, 0}, {0, 6, 0}, {0, 0, 6}, {6, 6, 6}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {3, 3, 3}}};

// The centring vectors of the lattices, in twelfths.
constexpr std::array<std::pair<char, vec3<int>>, 9> centrings{{{'A', {0, 6, 6}},
                                                               {'B', {6, 0, 6}},
                                                               {'C', {6, 6, 0}},
                                                               {'I', {6, 6, 6}},
                                                               {'R', {8, 4, 4}},
                                                               {'R', {4, 8, 8}},
                                                               {'F', {0, 6, 6}},
                                                               {'F', {6, 0, 6}},
                                                               {'F', {6, 6, 0}}}};

using internal::centring_test;
using internal::lattice_reduce;
using internal::product;
using internal::reduced;
using internal::times;
using internal::twelfths_op;

// Axis indices: the cell axes, the face diagonals ' and ", the body diagonal *.
enum hall_axis { no_axis = 0, axis_x = 1, axis_y = 2, axis_z = 3, axis_prime = 4, axis_dprime = 5, axis_star = 6 };

mat3<int> rows(const vec3<int>& r1, const vec3<int>& r2, const vec3<int>& r3) {
  mat3<int> m;
  for (int j = 1; j <= 3; ++j) {
    m(1, j) = r1[j - 1];
    m(2, j) = r2[j - 1];
    m(3, j) = r3[j - 1];
  }
  return m;
}

mat3<int> identity() { return rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}); }

mat3<int> minus_identity() { return rows({-1, 0, 0}, {0, -1, 0}, {0, 0, -1}); }

// The rotation of order and axis (first_axis the axis of the first matrix
// symbol, which chooses the face diagonal); false for a refused combination.
bool hall_rotation(int order, int axis, int first_axis, mat3<int>& r) {
  if (order == 1) {
    r = identity();
    return axis <= axis_z;
  }
  if (axis >= axis_x && axis <= axis_z) {
    static const std::array<std::array<mat3<int>, 3>, 4> proper{{
        {rows({1, 0, 0}, {0, -1, 0}, {0, 0, -1}), rows({-1, 0, 0}, {0, 1, 0}, {0, 0, -1}),
         rows({-1, 0, 0}, {0, -1, 0}, {0, 0, 1})},
        {rows({1, 0, 0}, {0, 0, -1}, {0, 1, -1}), rows({-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}),
         rows({0, -1, 0}, {1, -1, 0}, {0, 0, 1})},
        {rows({1, 0, 0}, {0, 0, -1}, {0, 1, 0}), rows({0, 0, 1}, {0, 1, 0}, {-1, 0, 0}),
         rows({0, -1, 0}, {1, 0, 0}, {0, 0, 1})},
        {rows({1, 0, 0}, {0, 1, -1}, {0, 1, 0}), rows({0, 0, 1}, {0, 1, 0}, {-1, 0, 1}),
         rows({1, -1, 0}, {1, 0, 0}, {0, 0, 1})}}};
    const int row = order == 2 ? 0 : order == 3 ? 1 : order == 4 ? 2 : 3;
    r = proper[row][axis - 1];
    return true;
  }
  if (order == 3 && axis == axis_star) {
    r = rows({0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    return true;
  }
  if (order != 2) return false;
  if (axis == axis_prime) {
    if (first_axis == axis_x) r = rows({-1, 0, 0}, {0, 0, -1}, {0, -1, 0});
    else if (first_axis == axis_y) r = rows({0, 0, -1}, {0, -1, 0}, {-1, 0, 0});
    else if (first_axis == axis_z || first_axis == axis_star) r = rows({0, -1, 0}, {-1, 0, 0}, {0, 0, -1});
    else return false;
    return true;
  }
  if (axis == axis_dprime) {
    if (first_axis == axis_x) r = rows({-1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    else if (first_axis == axis_y) r = rows({0, 0, 1}, {0, -1, 0}, {1, 0, 0});
    else if (first_axis == axis_z) r = rows({0, 1, 0}, {1, 0, 0}, {0, 0, -1});
    else return false;
    return true;
  }
  return false;
}

// The working text of the symbol: upper case, left-adjusted, the matrix
// symbols before the change of origin apart from it.
class hall_text {
 public:
  explicit hall_text(std::string_view symbol) {
    std::string s = latx_string_utilities::u_case(symbol);
    const std::size_t first = s.find_first_not_of(' ');
    text_ = first == std::string::npos ? std::string() : s.substr(first);
    const std::size_t open = text_.find('(');
    if (open != std::string::npos) {
      basis_ = latx_string_utilities::trim(text_.substr(open));
      written_basis_ = latx_string_utilities::trim(std::string(symbol).substr(first + open));
    }
    n_ = latx_string_utilities::len_trim(std::string_view(text_).substr(0, open));
  }
  // Character at position p (from 1); a blank beyond the last position read.
  char at(int p) const { return p >= 1 && p <= n_ ? text_[p - 1] : ' '; }
  // The last position of the matrix symbols, before any change of origin.
  int n() const { return n_; }
  void cut(int n) { n_ = std::clamp(n, 0, n_); }
  // The change of origin from its "(" to the end, empty when none is given.
  const std::string& basis() const { return basis_; }
  // The change of basis as the symbol writes it, for messages.
  const std::string& written_basis() const { return written_basis_; }
  // Position of the last "-1" of the matrix symbols, 0 when none.
  int centre_position() const {
    const std::size_t q = std::string_view(text_).substr(0, n_).rfind("-1");
    return q == std::string_view::npos ? 0 : static_cast<int>(q) + 1;
  }

 private:
  std::string text_;
  std::string basis_, written_basis_;
  int n_ = 0;
};

// The parsed generators and their bookkeeping.
struct hall_generators {
  std::vector<twelfths_op> slots;
  int first_order = 0;
  int first_axis = no_axis;
};

// Default axis of matrix symbol k (from 1) of the given order.
int default_axis(int k, int order, int first_order) {
  if (k == 2) return order == 2 && (first_order == 3 || first_order == 6) ? axis_prime : axis_x;
  if (k == 3) return order == 3 ? axis_star : axis_x;
  return axis_x;
}

// Reads the matrix symbol of positions i..end; false on a malformed symbol.
bool read_matrix_symbol(const hall_text& text, int i, int end, hall_generators& g) {
  const int k = static_cast<int>(g.slots.size()) + 1;
  if (k > max_slots) return false;
  const bool improper = text.at(i) == '-';
  const int order_pos = improper ? i + 1 : i;
  const std::size_t o = order_symbols.find(text.at(order_pos));
  if (o == std::string_view::npos) return false;
  const int order = text.at(order_pos) - '0';
  const bool order_last = order_pos >= end;
  int axis = k == 1 ? axis_z : no_axis;
  vec3<int> t{};
  for (int p = order_last ? order_pos : order_pos + 1; p <= end; ++p) {
    const char c = text.at(p);
    if (const std::size_t a = axis_symbols.find(c); a != std::string_view::npos) axis = static_cast<int>(a) + 1;
    if (axis == no_axis) axis = default_axis(k, order, g.first_order);
    if (order_last) continue;
    if (const std::size_t l = translation_letters.find(c); l != std::string_view::npos) {
      for (int j = 0; j < 3; ++j) t[j] += translation_vectors[l][j];
    } else if (c >= '1' && c <= '5') {
      if (order < 3 || axis > axis_z) return false;
      t = {0, 0, 0};
      t[axis - 1] = 12 * (c - '0') / order;
    }
  }
  mat3<int> r;
  if (!hall_rotation(order, axis, k == 1 ? axis : g.first_axis, r)) return false;
  if (improper)
    for (int& e : r.e) e = -e;
  if (k == 1) {
    g.first_order = order;
    g.first_axis = axis;
  }
  g.slots.push_back({r, t});
  return true;
}

// The change-of-basis vector of a change of origin "(a b c)": three whole
// numbers of twelfths, signed or not, of one or more digits, apart by blanks
// (reduced into 0..11 as they are read). False when the text is none.
bool read_change_of_basis(const std::string& basis, vec3<int>& v) {
  if (basis.size() < 2 || basis.front() != '(' || basis.back() != ')') return false;
  v = {0, 0, 0};
  int component = 0;
  for (std::size_t p = 1; p + 1 < basis.size();) {
    if (basis[p] == ' ') {
      ++p;
      continue;
    }
    if (component == 3) return false;
    int sign = 1;
    if (basis[p] == '-' || basis[p] == '+') sign = basis[p++] == '-' ? -1 : 1;
    const std::size_t digits = p;
    int value = 0;
    for (; p + 1 < basis.size() && basis[p] >= '0' && basis[p] <= '9'; ++p) value = (10 * value + (basis[p] - '0')) % 12;
    if (p == digits || (p + 1 < basis.size() && basis[p] != ' ')) return false;
    v[component++] = reduced(sign * value);
  }
  return component == 3;
}

// True when the change of basis is written as an operator, "(x-z,y,z)".
bool operator_form(const std::string& basis) {
  return basis.find(',') != std::string::npos && basis.find_first_of("XYZ") != std::string::npos;
}

// The translations of a change of basis are counted in 144ths of a cell
// edge: an origin moved by eighths (origin choice 1 of the d-glide groups),
// sixteenths or ninths. The operators it gives the group are held in twelfths
// again, which is the rule their translations must meet.
constexpr int basis_units = 144;
constexpr int twelfths_per_basis_unit = basis_units / 12;

// The change of basis written as an operator "(x-z,y,z)", "(x+1/8,y,z)": an
// integer rotation of determinant +-1 and a translation of whole 144ths,
// with its inverse (translations in 144ths). False when the text is none.
bool read_change_of_basis(const std::string& basis, twelfths_op& c, twelfths_op& inverse) {
  if (basis.size() < 2 || basis.front() != '(' || basis.back() != ')') return false;
  vec3<float> t{};
  read_xsym(basis.substr(1, basis.size() - 2), 1, c.rot, &t);
  if (err_symm) return false;
  for (int j = 0; j < 3; ++j) {
    const float units = static_cast<float>(basis_units) * t[j];
    c.t[j] = static_cast<int>(std::lround(units));
    if (std::abs(units - static_cast<float>(c.t[j])) > 1.0e-2f) return false;
  }
  const mat3<int>& r = c.rot;
  const int det = latx_math_3d::determ_a_i(r);
  if (det != 1 && det != -1) return false;
  // The inverse of a unimodular matrix: its adjugate times its determinant.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const int a = j % 3 + 1, b = (j + 1) % 3 + 1, p = i % 3 + 1, q = (i + 1) % 3 + 1;
      inverse.rot(i, j) = det * (r(a, p) * r(b, q) - r(a, q) * r(b, p));
    }
  const vec3<int> rt = times(inverse.rot, c.t);
  inverse.t = {-rt[0], -rt[1], -rt[2]};
  return true;
}

// Moves every generator's origin by v: S M S^-1 with S the translation v.
void change_basis(const vec3<int>& v, hall_generators& g) {
  for (twelfths_op& s : g.slots) {
    const vec3<int> rv = times(s.rot, v);
    for (int j = 0; j < 3; ++j) s.t[j] += v[j] - rv[j];
  }
}

// The operator m (translation in twelfths) in the new basis, C m C^-1, its
// translation in 144ths as those of C and its inverse.
twelfths_op in_basis(const twelfths_op& c, const twelfths_op& inverse, const twelfths_op& m) {
  twelfths_op fine = m;
  for (int& t : fine.t) t *= twelfths_per_basis_unit;
  return product(product(c, fine), inverse);
}

// The operator fine (translation in 144ths) in twelfths, into m; false when
// its translation is no whole number of twelfths.
bool in_twelfths(const twelfths_op& fine, twelfths_op& m) {
  for (const int t : fine.t)
    if (t % twelfths_per_basis_unit != 0) return false;
  m.rot = fine.rot;
  for (int j = 0; j < 3; ++j) m.t[j] = fine.t[j] / twelfths_per_basis_unit;
  return true;
}

// Reads the matrix symbols from position start; false on a malformed symbol.
bool read_matrix_symbols(const hall_text& text, int start, hall_generators& g) {
  for (int i = start; i <= text.n();) {
    int end = i;
    if (text.at(i) != ' ')
      while (end < text.n() && text.at(end + 1) != ' ') ++end;
    if (!read_matrix_symbol(text, i, end, g)) return false;
    i = end + 2;
  }
  return true;
}

// The translation t (twelfths, 0..11) is a lattice translation: null or a
// centring vector of the lattice.
bool lattice_translation(char lattice, const vec3<int>& t) {
  if (t == vec3<int>{0, 0, 0}) return true;
  return std::any_of(centrings.begin(), centrings.end(),
                     [&](const auto& c) { return c.first == lattice && c.second == t; });
}

// True when the change of basis takes every centring vector of the lattice to
// one of the same lattice, so that the lattice letter still describes it.
bool keeps_lattice(char lattice, const twelfths_op& c) {
  for (const auto& [letter, v] : centrings)
    if (letter == lattice && !lattice_translation(lattice, reduced(times(c.rot, v)))) return false;
  return true;
}

// Closes the table under products; false when it would exceed limit entries.
bool close_table(std::vector<twelfths_op>& table, char lattice, int limit) {
  auto is_centring = [lattice](const vec3<int>& v) { return centring_test(lattice, v); };
  for (std::size_t start = 0; start != table.size();) {
    start = table.size();
    for (std::size_t j = 0; j < start; ++j)
      for (std::size_t k = j; k < start; ++k) {
        twelfths_op p = product(table[j], table[k]);
        p.t = reduced(p.t);
        lattice_reduce(lattice, p.t);
        if (std::any_of(table.begin(), table.end(),
                        [&](const twelfths_op& e) { return internal::repeats(p, e, is_centring); }))
          continue;
        if (static_cast<int>(table.size()) >= limit) return false;
        table.push_back(p);
      }
  }
  return true;
}

}  // namespace

void get_so_from_hall(int& system_number, int& centre_code, int& lattice_number, int& operator_count,
                      std::span<mat3<int>> rotations, std::span<vec3<float>> translations,
                      std::string& lattice_symbol, vec3<float>& centre_coordinates, int& generator_count,
                      std::string_view hall_symbol) {
  system_number = 0;
  lattice_number = 0;
  operator_count = 0;
  centre_code = 1;
  std::fill(rotations.begin(), rotations.end(), mat3<int>{});
  std::fill(translations.begin(), translations.end(), vec3<float>{});
  lattice_symbol.assign(2, ' ');
  centre_coordinates = {0.0f, 0.0f, 0.0f};
  generator_count = 1;
  init_err_symm();

  hall_text text(hall_symbol);
  int letter_pos = 1;
  // The translation of the inversion, in twelfths, when the group has one.
  vec3<int> inversion{};
  if (text.at(1) == '-') {
    centre_code = 2;
    letter_pos = 2;
  } else if (const int q = text.centre_position()) {
    vec3<int> sum{};
    for (int p = q + 2; p <= text.n(); ++p)
      if (const std::size_t l = translation_letters.find(text.at(p)); l != std::string_view::npos)
        for (int j = 0; j < 3; ++j) sum[j] += translation_vectors[l][j];
    sum = {sum[0] % 12, sum[1] % 12, sum[2] % 12};
    for (int j = 0; j < 3; ++j) centre_coordinates[j] = static_cast<float>(sum[j]) / 12.0f * 0.5f;
    if (sum != vec3<int>{0, 0, 0}) {
      centre_code = 0;
      inversion = sum;
      text.cut(q - 2);
    } else {
      centre_code = 2;
    }
  }

  const char letter = text.at(letter_pos);
  const std::size_t l = letter == ' ' ? std::string_view::npos : lattice_letters.find(letter);
  if (l == std::string_view::npos) {
    set_err_symm(" IBRAVL is Equal Zero");
    return;
  }
  lattice_number = static_cast<int>(l) + 1;

  hall_generators g;
  if (!read_matrix_symbols(text, letter_pos + 2, g)) {
    set_err_symm("");
    return;
  }
  generator_count = static_cast<int>(g.slots.size());
  vec3<int> v{};
  if (operator_form(text.basis())) {
    twelfths_op c, inverse;
    if (!read_change_of_basis(text.basis(), c, inverse)) {
      set_err_symm(" The change of basis " + text.written_basis() +
                   " of a Hall symbol is no operator of whole coefficients of determinant 1 or -1 with a translation "
                   "in 144ths, as (x-z,y,z) or (x+1/8,y,z)");
      return;
    }
    if (!keeps_lattice(letter, c)) {
      set_err_symm(" The change of basis " + text.written_basis() + " of a Hall symbol changes the centring of its lattice " +
                   std::string(1, letter));
      return;
    }
    // The rule of twelfths is the group's operators': a change of basis that
    // gives one of them a finer translation gives no group of the tables.
    const auto take = [&](twelfths_op& m) {
      const twelfths_op fine = in_basis(c, inverse, m);
      if (in_twelfths(fine, m)) return true;
      vec3<float> t{};
      for (int j = 0; j < 3; ++j) t[j] = static_cast<float>(fine.t[j]) / static_cast<float>(basis_units);
      std::string written;
      get_symsymbi(fine.rot, t, written);
      set_err_symm(" The change of basis " + text.written_basis() + " of a Hall symbol gives the operator " +
                   latx_string_utilities::trim(written) + ", whose translation is no whole number of twelfths");
      return false;
    };
    for (twelfths_op& s : g.slots)
      if (!take(s)) return;
    if (centre_code != 1) {
      twelfths_op centre{minus_identity(), inversion};
      if (!take(centre)) return;
      inversion = reduced(centre.t);
      const bool at_origin = lattice_translation(letter, inversion);
      centre_code = at_origin ? 2 : 0;
      for (int j = 0; j < 3; ++j) centre_coordinates[j] = at_origin ? 0.0f : static_cast<float>(inversion[j]) / 24.0f;
    }
  } else if (!text.basis().empty()) {
    if (!read_change_of_basis(text.basis(), v)) {
      set_err_symm(" The change of origin " + text.written_basis() +
                   " of a Hall symbol is not three whole numbers of twelfths, as (0 0 1)");
      return;
    }
    change_basis(v, g);
  }
  // The change of basis moves the centre of symmetry with the other
  // operators: the inversion -x + i becomes -x + i + 2v, whose centre is at
  // the origin when that translation is one of the lattice.
  if (centre_code != 1 && v != vec3<int>{0, 0, 0}) {
    for (int j = 0; j < 3; ++j) inversion[j] = reduced(inversion[j] + 2 * v[j]);
    const bool at_origin = lattice_translation(letter, inversion);
    centre_code = at_origin ? 2 : 0;
    for (int j = 0; j < 3; ++j) centre_coordinates[j] = at_origin ? 0.0f : static_cast<float>(inversion[j]) / 24.0f;
  }

  std::vector<twelfths_op> table{{identity(), {0, 0, 0}}};
  const bool identity_alone = g.slots.size() == 1 && g.first_order == 1;
  if (!identity_alone)
    for (const twelfths_op& s : g.slots) table.push_back({s.rot, reduced(s.t)});
  const int limit = static_cast<int>(std::min<std::size_t>({max_table, rotations.size(), translations.size()}));
  if (static_cast<int>(table.size()) > limit || (table.size() > 1 && !close_table(table, letter, limit))) {
    set_err_symm(" Dimension of Table exceeded (II)");
    return;
  }

  operator_count = static_cast<int>(table.size());
  for (std::size_t k = 0; k < table.size(); ++k) {
    rotations[k] = table[k].rot;
    for (int j = 0; j < 3; ++j) translations[k][j] = static_cast<float>(table[k].t[j]) / 12.0f;
  }
  std::string family(1, ' ');
  get_crystal_system_r_op(operator_count, rotations, system_number, family);
  lattice_symbol = std::string(1, family[0]) + letter;
  latsym(std::string(1, letter));
}

}  // namespace latx_crystallographic_symmetry
