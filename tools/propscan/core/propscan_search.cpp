// The propagation-vector search of Propscan and its result report.

#include <algorithm>
#include <cmath>
#include <iterator>

#include "propscan.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace propscan {

// The order matters: of special vectors with equal R the earlier one keeps the first place in the
// solution list, and special_index counts this table from 1. Thirds carry five decimals, so they
// are slightly off the exact fraction and the windows have to take up the difference. The length
// 90 is repeated in the header and in the loop that tests the vectors.
const std::array<std::array<float, 3>, 90> special_k_vectors = {{
    {0, 0, 0},       {0.5, 0, 0},      {0, 0.5, 0},       {0, 0, 0.5},       {0.5, 0.5, 0},     {0.5, 0, 0.5},
    {0, 0.5, 0.5},   {0.5, 0.5, 0.5},  {0.25, 0, 0},      {0, 0.25, 0},      {0, 0, 0.25},      {0.25, 0.25, 0},
    {0.25, 0, 0.25}, {0, 0.25, 0.25},  {0.25, 0.25, 0.25}, {0.5, 0.25, 0.25}, {0.25, 0.5, 0.25}, {0.25, 0.25, 0.5},
    {0.5, 0.5, 0.25}, {0.25, 0.5, 0.5}, {0.5, 0.25, 0.5},  {0.5, 0, 0.25},    {0, 0.5, 0.25},    {0.5, 0.25, 0},
    {0, 0.25, 0.5},  {0.25, 0, 0.5},   {0.25, 0.5, 0},    {1.5, 0, 0},       {0, 1.5, 0},       {0, 0, 1.5},
    {1, 0, 0},       {0, 1, 0},        {0, 0, 1},         {0.33333f, 0, 0},  {0, 0.33333f, 0},  {0, 0, 0.33333f},
    {0.33333f, 0.33333f, 0}, {0.33333f, 0, 0.33333f}, {0, 0.33333f, 0.33333f}, {0.33333f, 0.33333f, 0.33333f},
    {0.33333f, 0.66667f, 0}, {0.66667f, 0.33333f, 0}, {0.66667f, 0.66667f, 0}, {0.66667f, 0, 0.66667f},
    {0, 0.66667f, 0.66667f}, {0.66667f, 0.33333f, 0.66667f}, {0.66667f, 0.66667f, 0.33333f},
    {0.33333f, 0.66667f, 0.66667f},
    {0.125, 0, 0},   {0, 0.125, 0},    {0, 0, 0.125},     {0.125, 0.125, 0}, {0.125, 0, 0.125}, {0, 0.125, 0.125},
    {0.125, 0.125, 0.125}, {0.125, 0.25, 0}, {0.125, 0, 0.25}, {0, 0.125, 0.25}, {0.25, 0.125, 0}, {0.25, 0, 0.125},
    {0, 0.25, 0.125}, {0.25, 0.25, 0.125}, {0.25, 0.125, 0.25}, {0.125, 0.25, 0.25}, {0.125, 0.25, 0.125},
    {0.125, 0.125, 0.25}, {0, 0.5, 0.125}, {0.5, 0, 0.125}, {0.5, 0.125, 0}, {0, 0.125, 0.5}, {0.125, 0, 0.5},
    {0.125, 0.5, 0}, {0.125, 0.5, 0.5}, {0.5, 0.125, 0.5}, {0.5, 0.5, 0.125}, {0.5, 0.125, 0.125},
    {0.125, 0.5, 0.125}, {0.125, 0.125, 0.5},
    {0.33333f, 0.5, 0}, {0.33333f, 0, 0.5}, {0, 0.33333f, 0.5}, {0.5, 0.33333f, 0}, {0.5, 0, 0.33333f},
    {0, 0.5, 0.33333f}, {0.5, 0.33333f, 0.5}, {0.5, 0.5, 0.33333f}, {0.33333f, 0.5, 0.5},
    {0.33333f, 0.5, 0.33333f}, {0.33333f, 0.33333f, 0.5}, {0.5, 0.33333f, 0.33333f},
}};

namespace {

using k_vector = std::array<float, 3>;

constexpr float to_rad = 0.017453292f;

void screen(std::string_view text) { runtime_units::write_line(screen_unit, text); }
void kup(std::string_view text) { runtime_units::write_line(kup_unit, text); }
void both(std::string_view text) {
  screen(text);
  kup(text);
}

// The remainders are only compared with 0, so negative indices need no special care. On hexagonal
// axes (1,0,1) gives 0 and is allowed, while (1,0,0) gives -1 and is not. For F two even sums make
// the third one even as well. Code 1 falls to the default, where every reflection is allowed.
bool lattice_allows(int code, int h, int k, int l) {
  switch (code) {
    case 2: return (-h + k + l) % 3 == 0;
    case 3: return (h + k) % 2 == 0 && (k + l) % 2 == 0;
    case 4: return (h + k + l) % 2 == 0;
    case 5: return (h + k) % 2 == 0;
    case 6: return (k + l) % 2 == 0;
    case 7: return (h + l) % 2 == 0;
    default: return true;
  }
}

// The reciprocal metric of the cell.
struct Metric {
  float g11 = 0, g22 = 0, g33 = 0, g12 = 0, g13 = 0, g23 = 0;

  // The arguments are indices that need not be whole, such as H - k. The absolute value keeps a
  // sum that rounding has carried just below 0, near the origin, from giving no number.
  float length(float x, float y, float z) const {
    return std::sqrt(std::fabs(g11 * x * x + g22 * y * y + g33 * z * z + 2.0f * g12 * x * y + 2.0f * g13 * x * z +
                               2.0f * g23 * y * z));
  }
};

// Index limits, parents and metric from the cell and the largest d*; false,
// with its message, when the limits are beyond the parents that can be held.
bool set_up(const Satellite_Input_Type& in, Search_State& st, Metric& m) {
  const float a = in.cell[0], b = in.cell[1], c = in.cell[2];
  const float ca = std::cos(in.cell[3] * to_rad), cb = std::cos(in.cell[4] * to_rad), cg = std::cos(in.cell[5] * to_rad);
  // The reader has accepted only cells for which this expression is above 0; the metric terms
  // divide by it and the volume takes its root.
  const float U = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  m.g11 = (1.0f - ca * ca) / (a * a * U);
  m.g22 = (1.0f - cb * cb) / (b * b * U);
  m.g33 = (1.0f - cg * cg) / (c * c * U);
  m.g12 = (ca * cb - cg) / (a * b * U);
  m.g13 = (ca * cg - cb) / (a * c * U);
  m.g23 = (cb * cg - ca) / (b * c * U);

  // The absolute value covers a cosine that rounding has carried slightly past 1.
  const auto sine = [](float cosine) { return std::sqrt(std::fabs(1.0f - cosine * cosine)); };
  const float sa = sine(ca), sb = sine(cb), sg = sine(cg);
  const float V = a * b * c * std::sqrt(U);
  // These are the sines of the reciprocal angles, whose cosines follow from the direct ones.
  const float sas = sine((cb * cg - ca) / (sb * sg)), sbs = sine((ca * cg - cb) / (sa * sg)),
              sgs = sine((ca * cb - cg) / (sa * sb));
  // The last observation stands for the largest d*, which is why read_list turns a descending list
  // round.
  const float d = in.dstar(in.nobs);
  // With right angles every sine is 1 and the limits become d a, d b and d c: a = 8 and d* = 0.4
  // give 3.2, hence H = 3.
  const float reach[3] = {std::max(d * V * sbs / (b * c * sg), d * V * sgs / (b * c * sg)),
                          std::max(d * V * sgs / (a * c * sb), d * V * sas / (a * c * sb)),
                          std::max(d * V * sbs / (a * b * sa), d * V * sas / (a * b * sa))};
  // A limit beyond the parent table would fill it with one row of far parents.
  if (!std::all_of(std::begin(reach), std::end(reach), [](float x) { return std::isfinite(x); })) {
    both(" => The cell and the largest d* give no finite index limits H,K,L");
    return false;
  }
  if (!std::all_of(std::begin(reach), std::end(reach), [](float x) { return x >= 0.0f && x <= max_parents; })) {
    both(fitted_line("(A,3ES10.2,A,I0,A)", " => The cell and the largest d* give index limits H,K,L =", reach[0],
                     reach[1], reach[2], ", beyond the ", max_parents, " parent reflections that can be held"));
    return false;
  }
  // Converted only after the tests above, since a float that is not finite or lies beyond the
  // range of int has no defined conversion.
  const int H = static_cast<int>(reach[0]), K = static_cast<int>(reach[1]), L = static_cast<int>(reach[2]);
  kup("");
  kup(fitted_line("(A,3I3)", " => Calculated H,K,L(MAX) =", H, K, L));

  // With a harmonic order both orders of every parent must fit the table of
  // calculated positions.
  const int room = in.harmonic != 0 ? max_parents / 2 : max_parents;
  // The place of a parent in this table is also the place of its position in calculated, and
  // match_list holds that place plus 1, so the table must not be reordered during a search. The
  // test of room stands in all three loops so that a full table ends them all.
  st.parents.clear();
  for (int h = -H; h <= H && static_cast<int>(st.parents.size()) < room; ++h)
    for (int k = -K; k <= K && static_cast<int>(st.parents.size()) < room; ++k)
      for (int l = -L; l <= L && static_cast<int>(st.parents.size()) < room; ++l)
        if (lattice_allows(in.lattice_code, h, k, l)) st.parents.push_back({h, k, l});
  st.n_parents = static_cast<int>(st.parents.size());
  kup(fitted_line("(A,I8)", " => Total number of generated parent reflections: ", st.n_parents));
  return true;
}

// The calculated positions of k (and of n k with the harmonic), their count.
int calculate(const Metric& m, Search_State& st, const k_vector& k, int harmonic) {
  const int P = st.n_parents;
  const int orders = harmonic != 0 ? 2 : 1;
  st.calculated.resize(static_cast<std::size_t>(P) * orders);
  for (int order = 0; order < orders; ++order) {
    const float f = order == 0 ? 1.0f : static_cast<float>(harmonic);
    for (int j = 0; j < P; ++j) {
      const auto& H = st.parents[j];
      st.calculated[static_cast<std::size_t>(order) * P + j] =
          m.length(static_cast<float>(H[0]) - f * k[0], static_cast<float>(H[1]) - f * k[1],
                   static_cast<float>(H[2]) - f * k[2]);
    }
  }
  return P * orders;
}

// A line of a tested vector: on the screen "... k =(" and "R-F:", in the
// listing "...   k =(" and "R-Factor:".
std::string k_line(const char* head, int c, const k_vector& k, bool listing, float R) {
  return fitted_line("(A,I8,A,3F7.4,A,F8.4)", head, c, listing ? "   k =(" : " k =(", k[0], k[1], k[2],
                     listing ? ")    R-Factor: " : ")  R-F: ", R);
}

}  // namespace

// Goes through all positions for each observation, and the window includes its ends. ncal has to
// be the count that calculate returned. After a false result the counts of the later observations
// still belong to earlier vectors, so the R-factor may be taken only after true.
bool match_satellites(int ncal, int nobs) {
  Search_State& st = search_state;
  const Satellite_Input_Type& in = satellite_input;
  for (int i = 1; i <= nobs; ++i) {
    int& m = st.match_count(i);
    m = 0;
    // The table has room for max_matches entries per observation, so the pass stops when they are
    // filled. The stored j counts from 1.
    for (int j = 1; j <= ncal && m < max_matches; ++j)
      if (std::fabs(st.calculated[j - 1] - in.dstar(i)) <= in.dstar_error(i)) st.match_list(++m, i) = j;
    if (m == 0) return false;
  }
  return true;
}

float satellite_r_factor(int nobs) {
  const Search_State& st = search_state;
  const Satellite_Input_Type& in = satellite_input;
  float sum = 0.0f;
  for (int i = 1; i <= nobs; ++i) {
    // The first match exists because match_satellites has returned true. Observed d* of 0.2 and
    // 0.25 with closest positions 0.201 and 0.2495 give terms of 0.005 and 0.002, so R is 0.7
    // percent.
    float closest = std::fabs(in.dstar(i) - st.calculated[st.match_list(1, i) - 1]);
    for (int m = 2; m <= st.match_count(i); ++m)
      closest = std::min(closest, std::fabs(in.dstar(i) - st.calculated[st.match_list(m, i) - 1]));
    sum += closest / in.dstar(i);
  }
  return 100.0f * sum;
}

// The list keeps its nsol entries in ascending R, and an insertion moves the worse ones down and
// drops the last. The search passes r_best itself as Rbest, so that value and entry 0 stay equal.
void insert_solution(float R, float& Rbest, const k_vector& k, bool first_on_tie) {
  Search_State& st = search_state;
  const int n = static_cast<int>(st.solution_r.size());
  if (R < Rbest || (first_on_tie && R == Rbest)) {
    for (int p = n - 1; p >= 1; --p) {
      st.solution_k[p] = st.solution_k[p - 1];
      st.solution_r[p] = st.solution_r[p - 1];
    }
    st.solution_k[0] = k;
    st.solution_r[0] = R;
    Rbest = R;
    // The next vector tested overwrites the matches and positions, so the report of the best one
    // depends on these copies.
    st.best_match_count = st.match_count;
    st.best_match_list = st.match_list;
    st.best_calculated.assign(st.calculated.begin(),
                              st.calculated.begin() + std::min<std::size_t>(st.calculated.size(), max_parents));
    st.best_filled = true;
    return;
  }
  // Starts at 1 because R does not displace entry 0. The comparison is strict, so an equal R goes
  // behind the earlier ones, and an R with nothing greater in the list is dropped. With 1.0, 2.0
  // and 30 in the list, an R of 1.5 leaves 1.0, 1.5 and 2.0.
  for (int p = 1; p < n; ++p)
    if (st.solution_r[p] > R) {
      for (int q = n - 1; q > p; --q) {
        st.solution_k[q] = st.solution_k[q - 1];
        st.solution_r[q] = st.solution_r[q - 1];
      }
      st.solution_k[p] = k;
      st.solution_r[p] = R;
      return;
    }
}

// Returns true for every search that ran, even one without a solution; false comes only from
// set_up. The special vectors go first, and the grid adds to the same solution list and the same
// counts.
bool search_propagation_vector() {
  const Satellite_Input_Type& in = satellite_input;
  Search_State& st = search_state;
  // Clears an earlier search, and has to precede set_up, which stores the parents in this state.
  st = Search_State{};
  Metric m;
  if (!set_up(in, st, m)) return false;
  st.solution_k.assign(static_cast<std::size_t>(in.nsol), k_vector{});
  // An entry of 30 is an empty place. The value must agree with the starting r_best; an R above it
  // finds no greater entry and is not listed.
  st.solution_r.assign(static_cast<std::size_t>(in.nsol), 30.0f);
  st.r_best = 30.0f;

  // The special vectors.
  screen(" => Testing 90 internal k-vectors");
  for (int n = 1; n <= 90; ++n) {
    const k_vector& k = special_k_vectors[n - 1];
    // With a primitive lattice this skips the vectors with a component of 0.66667, 1 or 1.5, while
    // 0.51 lets 0.5 pass. In an F lattice (1,0,0) is no allowed reflection, so k = (1,0,0) differs
    // from k = 0 and is tested.
    if (in.lattice_code == 1 && std::max({k[0], k[1], k[2]}) > 0.51f) continue;
    // The order 0 leaves the harmonic out, so special vectors are judged by k alone even when
    // HARMONIC was given.
    if (!match_satellites(calculate(m, st, k, 0), in.nobs)) continue;
    ++st.candidates;
    const float R = satellite_r_factor(in.nobs);
    screen(k_line("     Solution:", st.candidates, k, false, R));
    if (R > in.r_threshold) continue;
    kup(k_line("     Solution: ", st.candidates, k, true, R));
    ++st.solutions;
    if (R <= st.r_best) {
      st.special_index = n;
      st.special_r = R;
    }
    insert_solution(R, st.r_best, k, false);
  }
  // candidates counts the vectors that match every satellite, solutions those that also pass the R
  // threshold; this message goes by the first.
  if (st.candidates >= 1) {
    both(" => Special k-vector solutions found! ");
    if (in.commensurate_only) {
      write_propagation_report();
      return true;
    }
    kup("    Try these solutions before others with better R-factors!");
    screen("    Try these solutions before others with better R-factors!");
  } else if (in.commensurate_only) {
    both(" => No solutions found! for commensurate special k-vectors");
    both("    Remove the keyword K_COMMENSURATE in the input file and give k_range & k_ndiv!");
    return true;
  }
  screen(" => End special k-vectors test ... continuing with general k-vectors");

  // The grid.
  std::array<int, 3> N{};
  std::array<float, 3> range{};
  for (int i = 0; i < 3; ++i) {
    range[i] = in.kmax[i] - in.kmin[i];
    // An axis of zero or negative range gets a single point at its lower end. The default of 200
    // divisions makes 201 points per axis, 8120601 in all.
    N[i] = range[i] < 1e-6f ? 0 : in.ndiv[i];
  }
  const long total = static_cast<long>(N[0] + 1) * (N[1] + 1) * (N[2] + 1);
  const std::string points = fitted_line("(A,I12)", " =>  Total number of points in the grid :", total);
  screen(points);
  kup("");
  kup(points);
  kup("");
  const char* axes[] = {"I from", "J from", "K from"};
  const char* names[] = {"  for (Kxmin, Kxmax) = (", "  for (Kymin, Kymax) = (", "  for (Kzmin, Kzmax) = ("};
  for (int i = 0; i < 3; ++i)
    kup(fitted_line("(5X,A,I5,A,I9,A,2F8.4,A)", axes[i], 0, " to", N[i], names[i], in.kmin[i], in.kmax[i], ")"));
  kup("");

  // A coordinate of the grid; a division count of 0 (given for an axis of
  // nonzero range) keeps the coordinate at its lower end.
  const auto coordinate = [&](int axis, int step) {
    if (in.ndiv[axis] == 0) return in.kmin[axis];
    // Worked out from the step number each time instead of by adding increments, so rounding
    // errors do not pile up along an axis.
    return static_cast<float>(step) * range[axis] / static_cast<float>(in.ndiv[axis]) + in.kmin[axis];
  };
  long visited = 0;
  int progress = 0;
  for (int I = 0; I <= N[0]; ++I)
    for (int J = 0; J <= N[1]; ++J)
      for (int K = 0; K <= N[2]; ++K) {
        ++visited;
        const k_vector k = {coordinate(0, I), coordinate(1, J), coordinate(2, K)};
        // Here the harmonic takes part: each satellite may be matched at k or at n k.
        if (!match_satellites(calculate(m, st, k, in.harmonic), in.nobs)) continue;
        ++st.candidates;
        const float R = satellite_r_factor(in.nobs);
        const float percent = 100.0f * static_cast<float>(visited) / static_cast<float>(total);
        const std::string line = fitted_line("(F7.2,A,I8,A,3F7.4,A,F8.4,A,F8.4)", percent, "%  S:", st.candidates,
                                             " k =(", k[0], k[1], k[2], ")  R-F: ", R, "   R-best:", st.r_best);
        const bool solution = R <= in.r_threshold;
        if (in.long_output) {
          screen(line);
          if (solution) kup(k_line("  Solution: ", st.candidates, k, true, R));
        } else if (in.short_output) {
          // progress counts matching vectors, not grid points. Each hundredth goes to the screen,
          // and the one before it to the listing if it is a solution. The solution list does not
          // depend on this, as every solution is still offered to it below.
          if (++progress == 100) {
            screen(line);
            progress = 0;
          }
          if (progress == 99 && solution) kup(k_line("  Solution: ", st.candidates, k, true, R));
        }
        if (!solution) continue;
        ++st.solutions;
        // With true a grid vector of equal R takes over the first place, even from a special
        // vector, while special_index goes on naming the special one.
        insert_solution(R, st.r_best, k, true);
      }
  write_propagation_report();
  return true;
}

void write_propagation_report() {
  const Satellite_Input_Type& in = satellite_input;
  const Search_State& st = search_state;
  if (st.solutions == 0) {
    both(fitted_line("(A,F12.4)", " => No solution found within the given tolerance: Error <", in.tolerance));
    return;
  }
  screen("");
  kup("");
  both(fitted_line("(A,I2,A,I2,A)", " => List of the best ", in.nsol, " solutions for ", in.nobs, " satellites"));
  screen("");
  kup("");
  both("       Kx          Ky          Kz         R-factor ");
  // Empty places hold 30, so the limit of 29 ends the table there when fewer than nsol solutions
  // were found.
  for (int p = 0; p < in.nsol && st.solution_r[p] <= 29.0f; ++p)
    both(fitted_line("(3F12.6,F14.6)", st.solution_k[p][0], st.solution_k[p][1], st.solution_k[p][2],
                     st.solution_r[p]));
  if (st.special_index > 0) {
    const k_vector& ks = special_k_vectors[st.special_index - 1];
    screen("");
    kup("");
    both(fitted_line("(A,3F8.4,A)", " => A probable solution is the special kvector ks =(", ks[0], ks[1], ks[2], ")"));
    both(fitted_line("(A,F12.4)", " => The corresponding R-factor is: ", st.special_r));
    screen("");
    kup("");
  }
  const k_vector& k = st.solution_k[0];
  kup("");
  kup(" => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:");
  kup("");
  kup(fitted_line("(4X,A,F7.4,4X,A,F7.4,4X,A,F7.4)", "       Kx=", k[0], "Ky=", k[1], "Kz=", k[2]));
  kup("");
  if (in.cw) {
    kup("     H  K  L   n     D*(cal)     D*(obs)    2Th(cal)    2Th(obs)  2Th(obs-cal) ");
    kup("     ------------------------------------------------------------------------- ");
  } else {
    kup("     H  K  L   n      D*(cal)     D*(obs)     TOF(cal)      TOF(obs)  TOF(obs-cal) ");
    kup("     ----------------------------------------------------------------------------- ");
  }
  // best_filled stays false when every solution had an R above 30, and then there are no copies to
  // read.
  for (int i = 1; st.best_filled && i <= in.nobs; ++i) {
    const int j = st.best_match_list(st.best_match_count(i), i);
    // A number above n_parents comes from the harmonic block: with 1000 parents, j = 1005 is
    // parent 5 at order n. A best vector from the special table was matched without a harmonic, so
    // its numbers stay within the first block.
    const bool first_order = j <= st.n_parents;
    const auto& H = st.parents[(first_order ? j : j - st.n_parents) - 1];
    const int n = first_order ? 1 : in.harmonic;
    const float ds = st.best_calculated[j - 1];
    if (in.cw) {
      // The factor is 360 / pi: it doubles theta and turns radians into degrees.
      const float tth = 114.59156f * std::asin(in.wavelength * ds / 2.0f);
      kup(fitted_line("(3X,3I3,I4,4X,F8.4,4X,F8.4,4X,F8.4,4X,F8.4,4X,F8.4)", H[0], H[1], H[2], n, ds, in.dstar(i),
                      tth, in.position(i), in.position(i) - tth));
    } else {
      const float tof = in.dtt1 / ds;
      kup(fitted_line("(3X,3I3,I4,4X,F8.4,4X,F8.4,2X,F12.3,2X,F12.3,2X,F12.3)", H[0], H[1], H[2], n, ds, in.dstar(i),
                      tof, in.position(i), in.position(i) - tof));
    }
  }
  kup("");
  kup(fitted_line("(A,F8.4,A)", " =>  Best R-factor:", st.r_best, " %  for propagation vector: "));
  kup(fitted_line("(A,3F8.4,A)", "                                   k  = (", k[0], k[1], k[2], ") "));
  if (in.harmonic != 0) {
    // The product is shown as it is and not reduced by whole numbers: a component of 0.4 at order
    // 3 appears as 1.2.
    const float f = static_cast<float>(in.harmonic);
    kup(fitted_line("(A,I2,A,3F8.4,A)", "     and its harmonic of order ", in.harmonic, ", kn = (", f * k[0], f * k[1],
                    f * k[2], ") "));
  }
}

}  // namespace propscan
