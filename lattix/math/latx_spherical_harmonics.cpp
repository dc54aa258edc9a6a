// Module state, associated Legendre functions, real spherical harmonics and
// cubic harmonics.
#include "latx_spherical_harmonics.h"
#include "latx_module_error.h"
#include "runtime_io.h"

#include <cmath>
#include <vector>

namespace latx_spherical_harmonics {

namespace {

// Evaluates real spherical harmonics as an azimuth factor times an associated Legendre function
// times a normalisation, and builds cubic harmonics as fixed sums of them. The cubic functions
// look up a table row by degree and j, then pass each of its terms to the direction or the
// polar-angle version of the harmonic. Arguments outside the supported range give 0 without
// touching the error state. A separate table lists which cubic harmonics each cubic point group
// allows; its lookup is the part that reports errors, through the module's flag and message.
constexpr double deg_to_rad = 0.017453292519943295;

// Density normalisation constants of the cosine harmonics, [l][m], l, m = 0..10.
// The sine constants of m >= 1 are the same (to 2e-7); those of m = 0 are 0.
constexpr double dens_norm_cos[11][11] = {
    {0.28209481},
    {0.65147001, 0.65146995},
    {0.65552908, 0.68646836, 0.68646848},
    {0.65613419, 0.70087814, 0.69189525, 0.71929145},
    {0.65620995, 0.70847464, 0.69879586, 0.70616263, 0.74899834},
    {0.65617186, 0.71306634, 0.70407319, 0.70547533, 0.72266084, 0.77591383},
    {0.65610999, 0.71609592, 0.70801049, 0.70703244, 0.71554822, 0.73945147, 0.80047959},
    {0.65604913, 0.71822089, 0.71099448, 0.70896578, 0.71344924, 0.72696209, 0.75586903,
     0.82308108},
    {0.65599412, 0.71977967, 0.71331161, 0.71081293, 0.71311975, 0.72154731, 0.73882592,
     0.77168250, 0.84402764},
    {0.65595061, 0.72096467, 0.71514851, 0.71247137, 0.71349585, 0.71902430, 0.73046678,
     0.75072247, 0.78682709, 0.86356682},
    {0.65590489, 0.72189069, 0.71663243, 0.71390414, 0.71415144, 0.71787423, 0.72590035,
     0.73974365, 0.76244813, 0.80130792, 0.88188988},
};

// D(l, m, c) of the density normalisation, c = 1 cosine, c = 2 sine; 0 <= m <= l <= 10.
double dens_norm(int l, int m, int c) {
  if (c == 2 && m == 0) return 0.0;
  return dens_norm_cos[l][m];
}

// (2l + 1) (l - m)! / (l + m)!, formed by dividing in turn by l-m+1 .. l+m.
double degree_ratio(int l, int m) {
  double f = 2.0 * l + 1.0;
  // For m = 0 the loop body never runs and the result is 2l + 1. For l = 2, m = 1 it is 5 / 2 / 3
  // = 0.833. Dividing step by step avoids forming large factorials.
  for (int i = l - m + 1; i <= l + m; ++i) f /= i;
  return f;
}

// The real harmonic along u (Real_Spher_Harm_Ang without its l = m = 0 shortcut).
float real_harm_along(int l, int m, int p, const direction& u) {
  float x = u[0], y = u[1], z = u[2];
  const float s = x * x + y * y + z * z;
  // A direction already close to unit length is used as it stands; others are normalised, except
  // one too short to define a direction, which gives 0.
  if (std::fabs(s - 1.0f) > 2.0e-5f) {
    if (s <= 1.0e-5f) return 0.0f;
    const float len = std::sqrt(s);
    x /= len;
    y /= len;
    z /= len;
  }
  // Close to either pole the azimuth is poorly defined, so phi is taken as 0. The azimuth factor
  // is then 1 for a cosine harmonic and 0 for a sine harmonic.
  const bool at_pole = std::fabs(1.0f - z) < 1.0e-5f || std::fabs(1.0f + z) < 1.0e-5f;
  const float phi = at_pole ? 0.0f : std::atan2(y, x);
  const float a = static_cast<float>(m) * phi;
  const float azimuth = p > 0 ? std::cos(a) : std::sin(a);
  const float plm = Assoc_Legendre(l, m, z);
  const double f = degree_ratio(l, m);
  // Harmonics with m > 0 carry an extra factor of sqrt(2), because the square of their cosine or
  // sine averages to one half around the circle. For l = 1 both cases agree: m = 0 gives sqrt(3) /
  // 3.5449 = 0.4886, and m = 1 gives sqrt(1.5 / 2) / 1.77245 = 0.4886.
  const double norm = m == 0 ? std::sqrt(f) / 3.544907808303833
                             : std::sqrt(f / 2.0) / 1.7724539041519165;
  return static_cast<float>((azimuth * plm) * norm);
}

// One term coef C(l,m) (cosine) or coef S(l,m) (sine) of a cubic harmonic.
struct harm_term {
  float coef;
  int m;
  bool sine;
};

// Which j a row of the cubic-harmonic table answers.
enum class j_choice { any, first, other };

// A degree with a single harmonic has one row marked any, which answers whatever j is asked for. A
// degree with two has a first and an other row.
struct cubic_row {
  int l;
  j_choice j;
  std::vector<harm_term> terms;
};

const std::vector<cubic_row>& cubic_table() {
  // Built on the first call and kept until the program ends, so the row pointers handed out by
  // find_cubic_row stay valid. The squares of the coefficients in each row add up to 1 within
  // rounding, for example 0.58333 + 0.41667 for degree 4. This keeps the sum normalised like the
  // single harmonics, so an edited or added row has to keep it too.
  static const std::vector<cubic_row> table = {
      {0, j_choice::any, {{1.0f, 0, false}}},
      {3, j_choice::any, {{1.0f, 2, true}}},
      {4, j_choice::any, {{0.7637626f, 0, false}, {0.6454972f, 4, false}}},
      {6, j_choice::first, {{0.35355338f, 0, false}, {-0.9354144f, 4, false}}},
      {6, j_choice::other, {{0.8291562f, 2, false}, {-0.559017f, 6, false}}},
      {7, j_choice::any, {{0.7359801f, 2, true}, {0.6770032f, 6, true}}},
      {8, j_choice::any, {{0.7180703f, 0, false}, {0.3818813f, 4, false}, {0.5818433f, 8, false}}},
      {9, j_choice::first, {{0.4330127f, 2, true}, {-0.9013878f, 6, true}}},
      {9, j_choice::other, {{0.8416254f, 4, true}, {-0.5400617f, 8, true}}},
      {10, j_choice::first,
       {{0.41142535f, 0, false}, {-0.586302f, 4, false}, {-0.6978389f, 8, false}}},
      {10, j_choice::other,
       {{0.8020157f, 2, false}, {0.15728822f, 6, false}, {-0.5762215f, 10, false}}},
      {12, j_choice::first,
       {{0.69550264f, 0, false}, {0.31412554f, 4, false}, {0.34844953f, 8, false},
        {0.54422796f, 12, false}}},
      {12, j_choice::other,
       {{0.5589794f, 4, false}, {-0.8062675f, 8, false}, {0.193584f, 12, false}}},
      {14, j_choice::any,
       {{0.44009644f, 0, false}, {-0.45768183f, 4, false}, {-0.4911323f, 8, false},
        {-0.59634846f, 12, false}}},
      {16, j_choice::first,
       {{0.6813617f, 0, false}, {0.275868f, 4, false}, {0.29048988f, 8, false},
        {0.32756975f, 12, false}, {0.5176454f, 16, false}}},
      {16, j_choice::other,
       {{0.6370482f, 4, false}, {-0.32999033f, 8, false}, {-0.64798075f, 12, false},
        {0.25572816f, 16, false}}},
      {18, j_choice::first,
       {{0.45791513f, 0, false}, {-0.38645598f, 4, false}, {-0.40209463f, 8, false},
        {-0.43746594f, 12, false}, {-0.5365715f, 16, false}}},
      {18, j_choice::other,
       {{0.1487275f, 4, false}, {-0.63774604f, 8, false}, {0.72334164f, 12, false},
        {-0.21894515f, 16, false}}},
      {20, j_choice::first,
       {{0.671415f, 0, false}, {0.2498262f, 4, false}, {0.25782847f, 8, false},
        {0.27469334f, 12, false}, {0.31248918f, 16, false}, {0.49719957f, 20, false}}},
      {20, j_choice::other,
       {{0.6629954f, 4, false}, {-0.11295259f, 8, false}, {-0.4273844f, 12, false},
        {-0.5281043f, 16, false}, {0.29347435f, 20, false}}},
  };
  return table;
}

// The row of the cubic-harmonic table for (l, j), or nullptr for an unknown degree.
const cubic_row* find_cubic_row(int l, int j) {
  // Any j other than 1, including 0 or a negative value, selects the second harmonic of a degree
  // that has two.
  const j_choice wanted = j == 1 ? j_choice::first : j_choice::other;
  for (const cubic_row& row : cubic_table())
    if (row.l == l && (row.j == j_choice::any || row.j == wanted)) return &row;
  return nullptr;
}

// Sum of coef times harmonic(m, p) over the terms of a row, in single precision.
template <class Harmonic>
float combine(const cubic_row& row, Harmonic harmonic) {
  float sum = 0.0f;
  // The sign passed as p picks the sine (-1) or cosine (1) form. Taking the harmonic as a callable
  // lets the direction and polar-angle versions share the table and this sum.
  for (const harm_term& t : row.terms) sum += t.coef * harmonic(t.m, t.sine ? -1 : 1);
  return sum;
}

// A cubic point group, its allowed (l, j) pairs and the texts of its listing.
struct cubic_group {
  // The count line is fixed text, not formed from the pairs, so a change to the pairs of a group
  // needs the matching word changed here as well.
  const char* symbol;
  const char* heading;
  const char* count_line;
  std::vector<std::array<int, 2>> pairs;
};

const std::vector<cubic_group>& cubic_groups() {
  static const std::vector<cubic_group> groups = {
      {"23", " => Allowed cubic harmonics for point group < T, 23 >", " => Eleven coefficients",
       {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}}},
      {"m3", " => Allowed cubic harmonics for point group < Th, m3 >", " => Seven coefficients",
       {{0, 1}, {4, 1}, {6, 1}, {6, 2}, {8, 1}, {10, 1}, {10, 2}}},
      {"432", " => Allowed cubic harmonics for point group < O, 432 >", " => Six coefficients",
       {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 2}, {10, 1}}},
      {"-43m", " => Allowed cubic harmonics for point group < Td, -43m >",
       " => Eight coefficients", {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
      {"m3m", " => Allowed cubic harmonics for point group < Oh, m3m >", " => Five coefficients",
       {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}}},
  };
  return groups;
}

// Equality of option texts: trailing blanks do not count, case and leading blanks do.
bool same_option(std::string_view text, std::string_view option) {
  // Text that is empty or all blanks gives npos and is compared as an empty string, which matches
  // no group symbol. "m3  " matches "m3", while "M3" and " m3" do not.
  const std::size_t end = text.find_last_not_of(' ');
  return text.substr(0, end == std::string_view::npos ? 0 : end + 1) == option;
}

// Writes the pairs on one record, each as "  (" l j ")" with l and j in 3 columns.
void write_pairs(int lun, const std::vector<std::array<int, 2>>& pairs) {
  std::vector<int> flat;
  for (const auto& [l, j] : pairs) flat.insert(flat.end(), {l, j});
  // The format consumes plain integers, hence the flattening. The colon ends the output once the
  // numbers run out, so no stray opening bracket follows the last pair. The pair (6, 1) appears as
  // "  (  6  1)".
  runtime_io::write_formatted(lun, "(100(:2X,'(',2I3,')'))", flat);
}

// True when lj has rows 1..2 and columns 1..count.
bool holds_pairs(const latx::barray2<int>& lj, int count) {
  return lj.allocated() && lj.lbound(1) <= 1 && lj.ubound(1) >= 2 && lj.lbound(2) <= 1 &&
         lj.ubound(2) >= count;
}

}  // namespace

void init_err_spher() {
  latx::clear_error(err_spher, err_spher_mess);
}

float Assoc_Legendre(int l, int m, float x) {
  // This check also keeps the square root below from a negative argument and lets the recurrence
  // assume 0 <= m <= l.
  if (m < 0 || m > l || std::fabs(x) > 1.0f) return 0.0f;
  // The factored form keeps its accuracy near x = 1 and x = -1, where 1 - x * x would lose digits.
  const float sin_th = std::sqrt((1.0f - x) * (1.0f + x));
  float p_mm = 1.0f;
  // Starts from P(m,m), the product of -(2i - 1) * sin(theta) for i = 1..m; an m of 0 leaves it at
  // 1.
  for (int i = 1; i <= m; ++i) p_mm *= -static_cast<float>(2 * i - 1) * sin_th;
  if (l == m) return p_mm;
  float p_k1 = x * static_cast<float>(2 * m + 1) * p_mm;
  if (l == m + 1) return p_k1;
  float p_k2 = p_mm;
  float p_k = 0.0f;
  // Climbs in degree at fixed m, each value needing the two before it. For l = 2, m = 0, x = 0.5
  // the start values are 1 and 0.5, and the single step gives (0.5 * 3 * 0.5 - 1 * 1) / 2 =
  // -0.125.
  for (int k = m + 2; k <= l; ++k) {
    p_k = (x * static_cast<float>(2 * k - 1) * p_k1 - static_cast<float>(k + m - 1) * p_k2) /
          static_cast<float>(k - m);
    p_k2 = p_k1;
    p_k1 = p_k;
  }
  return p_k;
}

float Real_Spher_Harm_Polar(int l, int m, int p, float theta, float phi) {
  if (m < 0 || m > l) return 0.0f;
  const float x = static_cast<float>(std::cos(theta * deg_to_rad));
  // With m = 0 the angle is 0, so a p of 0 or less gives a harmonic that vanishes everywhere.
  const double a = static_cast<float>(m) * phi * deg_to_rad;
  const float azimuth = static_cast<float>(p > 0 ? std::cos(a) : std::sin(a));
  const float plm = Assoc_Legendre(l, m, x);
  const double f = degree_ratio(l, m);
  const double norm =
      m == 0 ? std::sqrt(f / 12.566370614359172) : std::sqrt(f / 6.283185307179586);
  return static_cast<float>((azimuth * plm) * norm);
}

float Real_Spher_Harm_Ang(int l, int m, int p, const direction& u) {
  // Tested before anything looks at the direction, so even a zero vector gives the constant.
  if (l == 0 && m == 0) return 0.2820947766304016f;
  if (m < 0 || m > l) return 0.0f;
  return real_harm_along(l, m, p, u);
}

float Real_Spher_Harm_Dens(int l, int m, int p, const direction& u) {
  // These limits keep l and m inside the constant table that dens_norm indexes.
  if (l > 10 || m > 10 || m > l || m < 0 || p > 2) return 0.0f;
  const float y = l == 0 ? 0.2820947766304016f : real_harm_along(l, m, p, u);
  // Any p below 1 reads the sine column. That column is 0 for m = 0, so p = 2 with m = 0 gives 0
  // although its azimuth factor is a cosine.
  const int c = p < 1 ? 2 : p;
  return static_cast<float>(y * dens_norm(l, m, c));
}

float Cubic_Harm_Ang(int l, int j, const direction& u) {
  const cubic_row* row = find_cubic_row(l, j);
  if (!row) return 0.0f;
  return combine(*row, [&](int m, int p) { return Real_Spher_Harm_Ang(l, m, p, u); });
}

float Cubic_Harm_Polar(int l, int j, float theta, float phi) {
  // Degrees above 10 are refused here although the table has rows for them; Cubic_Harm_Ang does
  // use those rows.
  const cubic_row* row = l <= 10 ? find_cubic_row(l, j) : nullptr;
  if (!row) return 0.0f;
  return combine(*row,
                 [&](int m, int p) { return Real_Spher_Harm_Polar(l, m, p, theta, phi); });
}

void pikout_lj_cubic(std::string_view group, latx::barray2<int>& lj, int& ncoef,
                     std::optional<int> lun) {
  init_err_spher();
  for (const cubic_group& g : cubic_groups()) {
    if (!same_option(group, g.symbol)) continue;
    ncoef = static_cast<int>(g.pairs.size());
    // An array that is already large enough is kept, so its columns beyond ncoef still hold their
    // old values; callers must read only up to ncoef.
    if (!holds_pairs(lj, ncoef)) lj.allocate(latx::bounds{1, 2}, latx::bounds{1, ncoef});
    for (int i = 1; i <= ncoef; ++i) {
      lj(1, i) = g.pairs[i - 1][0];
      lj(2, i) = g.pairs[i - 1][1];
    }
    if (lun && *lun >= 1) {
      runtime_units::write_line(*lun, g.heading);
      runtime_units::write_line(*lun, g.count_line);
      write_pairs(*lun, g.pairs);
    }
    return;
  }
  // Reached only when no symbol matched, since a match returns from inside the loop.
  latx::raise_error(err_spher, err_spher_mess, " Wrong cubic point group passed to subroutine: pikout_lj_cubic ");
}

}  // namespace latx_spherical_harmonics
