// The propagation-vector search: a grid of k in the Brillouin zone (or in
// given ranges) is scanned; a point at which every observed satellite lies
// within its window of some position H - k (or H - n k for the harmonic
// order n) gets an R-factor in percent, and the best points are listed.

#include "ovl_mod.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "wovl_lat.h"

#include <array>
#include <cmath>
#include <numbers>

namespace overlatt_var {

using runtime_format::format_line;
using window_module::mess;

namespace {

// Matches observed d* values against satellites computed at each grid point, taking cell,
// observations and options from the shared state(), which must be filled first. The search builds
// the reciprocal metric and the parent list st.hkl, settles the grid, scans it, and reports from a
// copy of the best point made during the scan. Parent r keeps the index r in the position table,
// and its harmonic sits NRef further on, so st.hkl must not change between scan and report.
// Progress goes to the window and the lasting record to the listing, while the tolerance dialogue
// reads on in the input file, so both units must be open.
constexpr float to_rad = std::numbers::pi_v<float> / 180.0f;
constexpr float to_deg = 180.0f / std::numbers::pi_v<float>;

void put(const std::string& line) { runtime_units::write_line(listing_unit, line); }

// Tests the centring condition for the lattice code. Comparing the remainder with 0 also works for
// negative sums. Code 3 needs only two tests, since h + k and k + l even make h + l even: (1,1,1)
// passes and (1,0,0) fails. Code 1 and unlisted codes accept every reflection.
bool lattice_allows(int ilat, int h, int k, int l) {
  switch (ilat) {
    case 2: return (-h + k + l) % 3 == 0;
    case 3: return (h + k) % 2 == 0 && (k + l) % 2 == 0;
    case 4: return (h + k + l) % 2 == 0;
    case 5: return (h + k) % 2 == 0;
    default: return true;
  }
}

struct Best_Place {
  std::array<float, 3> k{};
  // The start value doubles as a ceiling: a point with an R-factor above 30 never enters the list,
  // and a place left unfilled prints as k = 0 with 30.
  float r = 30.0f;
};

// Candidates of every observation among the satellite positions, kept for
// the best point.
struct Point_Record {
  // Indexed by observation from 1, with element 0 unused; the entries are indices from 0 into
  // positions.
  std::vector<std::vector<int>> candidates;
  std::vector<float> positions;
};

}  // namespace

// Returns true even when nothing was found; the caller tells that case by st.k_written being 0.
// The early returns through refuse_input are for a bad new tolerance.
bool propscan() {
  Overlatt_State& st = state();

  // Reciprocal metric of the basic cell.
  const float ca = std::cos(st.alpha * to_rad), cb = std::cos(st.beta * to_rad), cg = std::cos(st.gamma * to_rad);
  const float sa = std::sin(st.alpha * to_rad), sb = std::sin(st.beta * to_rad), sg = std::sin(st.gamma * to_rad);
  // Squared volume of a cell with these angles and unit edges, 1 when all angles are 90 degrees.
  // It divides every metric term below, so it must be above 0.
  const float D = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  const float V = st.a * st.b * st.c * std::sqrt(D);
  const float as = st.b * st.c * sa / V, bs = st.a * st.c * sb / V, cs = st.a * st.b * sg / V;
  const float cosas = (cb * cg - ca) / (sb * sg), cosbs = (ca * cg - cb) / (sa * sg), cosgs = (ca * cb - cg) / (sa * sb);
  // The absolute value keeps a rounding error just below zero from turning the root into NaN.
  const float sinas = std::sqrt(std::fabs(1.0f - cosas * cosas)), sinbs = std::sqrt(std::fabs(1.0f - cosbs * cosbs)),
              sings = std::sqrt(std::fabs(1.0f - cosgs * cosgs));
  const float g11 = (1.0f - ca * ca) / (st.a * st.a * D), g22 = (1.0f - cb * cb) / (st.b * st.b * D),
              g33 = (1.0f - cg * cg) / (st.c * st.c * D);
  const float g12 = (ca * cb - cg) / (st.a * st.b * D), g13 = (ca * cg - cb) / (st.a * st.c * D),
              g23 = (cb * cg - ca) / (st.b * st.c * D);

  // Parent reflections up to the last observation; with a harmonic both
  // orders must fit in the satellite table.
  const float s_last = st.s_obs(st.NOBS);
  const int hmax = std::max(static_cast<int>(s_last / as * sings), static_cast<int>(s_last / as * sinbs));
  const int kmax = std::max(static_cast<int>(s_last / bs * sinas), static_cast<int>(s_last / bs * sings));
  const int lmax = std::max(static_cast<int>(s_last / cs * sinas), static_cast<int>(s_last / cs * sinbs));
  put("");
  put(format_line("(A,3I3)", " => Calculated H,K,L(MAX) =", hmax, kmax, lmax));
  const int parent_limit = st.N_harmonic != 0 ? max_ref / 2 : max_ref;
  st.hkl.clear();
  st.NRef = 0;
  for (int h = -hmax; h <= hmax && st.NRef < parent_limit; ++h)
    for (int k = -kmax; k <= kmax && st.NRef < parent_limit; ++k)
      for (int l = -lmax; l <= lmax && st.NRef < parent_limit; ++l)
        if (lattice_allows(st.ILAT, h, k, l)) {
          // (0,0,0) is kept on purpose, because its satellite is k itself: in a cubic cell of 4
          // angstrom, k = (1/2,0,0) gives d* = 0.125 from it.
          st.hkl.push_back({h, k, l});
          ++st.NRef;
        }
  put(format_line("(A,I5)", " => Total number of generated parent reflections: ", st.NRef));

  const int places = std::max(0, std::min(st.Nsol, max_sol));
  // One element more than the places, so that place p is best[p]; the shifts below rely on element
  // 0 staying unused.
  std::vector<Best_Place> best(places + 1);  // places 1..Nsol
  float best_r = 30.0f;

  // The grid.
  int n_a = 0, n_b = 0, n_c = 0;
  std::array<float, 3> start = {0.0f, 0.0f, 0.0f}, width = {1.0f, 1.0f, 1.0f};
  if (st.ICOND == 0) {
    float T = 1000.0f;
    // The narrowest observation window sets the first tolerance, as the grid must be fine enough
    // for the strictest observation.
    for (int i = 1; i <= st.NOBS; ++i) T = std::min(T, st.s_err(i));
    for (;;) {
      // The added 1 makes up for rounding down, so a step along the axis is shorter than T: a* =
      // 0.25 with T = 0.01 gives 26 divisions of about 0.0096.
      st.ndiv_a = static_cast<int>(std::lround(as / T)) + 1;
      st.ndiv_b = static_cast<int>(std::lround(bs / T)) + 1;
      st.ndiv_c = static_cast<int>(std::lround(cs / T)) + 1;
      // These are the last step numbers, not point counts: the loops include both ends, and 0
      // leaves a single point on the axis.
      n_a = st.ndiv_a, n_b = st.ndiv_b, n_c = st.ndiv_c;
      if (st.IAXE == 1) n_b = n_c = 0;
      if (st.IAXE == 2) n_a = n_c = 0;
      if (st.IAXE == 3) n_a = n_b = 0;
      if (st.IX0 == 1) n_a = 0;
      if (st.IY0 == 1) n_b = 0;
      if (st.IZ0 == 1) n_c = 0;
      // Only the last step shrinks; st.ndiv_a to st.ndiv_c stay whole, so the step length is
      // unchanged. With 26 divisions the scan ends at step 14, just past 1/2, and three such axes
      // give 15 x 15 x 15 = 3375 points.
      if (st.ILAT == 1) {
        // About half the zone: k and -k give the same satellites.
        if (n_a != 0) n_a = n_a / 2 + 1;
        if (n_b != 0) n_b = n_b / 2 + 1;
        if (n_c != 0) n_c = n_c / 2 + 1;
      }
      const long points = static_cast<long>(n_a + 1) * (n_b + 1) * (n_c + 1);
      mess(format_line("(A,I10,A,F6.4)", " => The number of points is ", points, " for tolerance ", T));
      mess(" => Do you want to chage the tolerance? (y/n): ");
      // The answers come from the input file, as raw lines.
      std::string answer;
      // A missing line or any answer not starting with y accepts the grid just computed; a new
      // tolerance goes round the loop and computes it again.
      if (runtime_units::read_line(input_unit, answer) != runtime_iostat::iostat_ok) break;
      ++st.input_line;
      if (answer.empty() || (answer[0] != 'y' && answer[0] != 'Y')) break;
      mess(" => New tolerance in (1/Angstroms): ");
      std::string value;
      if (runtime_units::read_line(input_unit, value) != runtime_iostat::iostat_ok) break;
      ++st.input_line;
      float new_t = T;
      std::string message;
      if (runtime_format::read_list(value, &message, new_t) == runtime_iostat::iostat_bad_field)
        return refuse_input("new tolerance: " + message);
      // Written as a negation so that NaN is refused along with zero and negative values; T is a
      // divisor at the top of the loop.
      if (!(new_t > 0.0f))
        return refuse_input("new tolerance: " + runtime_format::free_form(new_t) + " is not above 0");
      T = new_t;
    }
    put("");
    put(format_line("(A,I8,A)", " => Brillouin Zone divided in ", st.ndiv_a, " steps along a*"));
    put(format_line("(A,I8,A)", " => Brillouin Zone divided in ", st.ndiv_b, " steps along b*"));
    put(format_line("(A,I8,A)", " => Brillouin Zone divided in ", st.ndiv_c, " steps along c*"));
    put("");
  } else {
    width = {st.Kxmax - st.Kxmin, st.Kymax - st.Kymin, st.Kzmax - st.Kzmin};
    start = {st.Kxmin, st.Kymin, st.Kzmin};
    // A range narrower than 1e-6 is held at its lower end, whatever its division count.
    n_a = width[0] >= 1e-6f ? st.ndiv_a : 0;
    n_b = width[1] >= 1e-6f ? st.ndiv_b : 0;
    n_c = width[2] >= 1e-6f ? st.ndiv_c : 0;
  }
  const long points = static_cast<long>(n_a + 1) * (n_b + 1) * (n_c + 1);
  const std::string total = format_line("(A,I8)", " =>  Total number of points in the grid :", points);
  mess(total);
  put("");
  put(total);
  const bool ranges = st.ICOND != 0;
  put(format_line("(5X,A,I5,A,I5,A,2F8.4,A)", "I from", 0, " to", n_a, "  for (Kxmin, Kxmax) = (",
                  ranges ? st.Kxmin : 0.0f, ranges ? st.Kxmax : 1.0f, ")"));
  put(format_line("(5X,A,I5,A,I5,A,2F8.4,A)", "J from", 0, " to", n_b, "  for (Kymin, Kymax) = (",
                  ranges ? st.Kymin : 0.0f, ranges ? st.Kymax : 1.0f, ")"));
  put(format_line("(5X,A,I5,A,I5,A,2F8.4,A)", "K from", 0, " to", n_c, "  for (Kzmin, Kzmax) = (",
                  ranges ? st.Kzmin : 0.0f, ranges ? st.Kzmax : 1.0f, ")"));
  put("");

  // The scan.
  const int orders = st.N_harmonic != 0 ? 2 : 1;
  std::vector<float> positions(static_cast<std::size_t>(st.NRef) * orders);
  std::vector<std::vector<int>> candidates(st.NOBS + 1);
  Point_Record record;
  long visited = 0;
  int explained = 0, written = 0;
  const std::array<int, 3> divisor = {st.ndiv_a, st.ndiv_b, st.ndiv_c};
  for (int i = 0; i <= n_a; ++i)
    for (int j = 0; j <= n_b; ++j)
      for (int l = 0; l <= n_c; ++l) {
        // Counted before the ties between axes are tested, because points includes the skipped
        // ones too; the percentage shown would otherwise fall short.
        ++visited;
        if (!((st.IXY != 1 || i == j) && (st.IYZ != 1 || j == l) && (st.IXZ != 1 || i == l))) continue;
        // A division count of 0 (only possible with explicit ranges) fixes the component at its start.
        const auto component = [&](int axis, int step) {
          return divisor[axis] == 0 ? start[axis]
                                    : start[axis] + width[axis] * static_cast<float>(step) / static_cast<float>(divisor[axis]);
        };
        // With the full zone and 26 divisions, step 13 gives 0.5.
        const std::array<float, 3> kv = {component(0, i), component(1, j), component(2, l)};
        for (int order = 0; order < orders; ++order) {
          const float m = order == 0 ? 1.0f : static_cast<float>(st.N_harmonic);
          for (int r = 0; r < st.NRef; ++r) {
            const float dh = static_cast<float>(st.hkl[r][0]) - m * kv[0];
            const float dk = static_cast<float>(st.hkl[r][1]) - m * kv[1];
            const float dl = static_cast<float>(st.hkl[r][2]) - m * kv[2];
            // Length of H - m k in the reciprocal metric. For a cubic cell of 4 angstrom g11 is
            // 0.0625, so (1,1,1) with k = (1/2,0,0) gives the root of 0.0625 x (0.25 + 1 + 1),
            // which is 0.375.
            positions[static_cast<std::size_t>(order) * st.NRef + r] =
                std::sqrt(std::fabs(g11 * dh * dh + g22 * dk * dk + g33 * dl * dl + 2.0f * g12 * dh * dk +
                                    2.0f * g13 * dh * dl + 2.0f * g23 * dk * dl));
          }
        }
        bool all = true;
        float sum = 0.0f;
        // Stops at the first observation without a candidate. Later lists then still hold an
        // earlier point's entries, which does no harm because such a point is dropped before
        // anything is copied.
        for (int n = 1; n <= st.NOBS && all; ++n) {
          std::vector<int>& list = candidates[n];
          list.clear();
          float smallest = 0.0f;
          for (std::size_t p = 0; p < positions.size(); ++p) {
            if (std::fabs(positions[p] - st.s_obs(n)) <= st.s_err(n)) {
              if (static_cast<int>(list.size()) == max_cand) break;
              // The window test is absolute but the deviation is relative: 0.376 against an
              // observed 0.375 adds about 0.00267 to the sum, or 0.267 percent to the R-factor.
              // The sum is not divided by the number of observations.
              const float dev = std::fabs(st.s_obs(n) - positions[p]) / st.s_obs(n);
              if (list.empty() || dev < smallest) smallest = dev;
              list.push_back(static_cast<int>(p));
            }
          }
          if (list.empty()) all = false;
          sum += smallest;
        }
        if (!all) continue;
        const float rf = 100.0f * sum;
        ++explained;
        mess(format_line("(F7.2,A,I5,A,3F7.4,A,F8.4,A,F8.4)",
                         static_cast<float>(visited) * 100.0f / static_cast<float>(points), "%  S:", explained,
                         " k =(", kv[0], kv[1], kv[2], ")  R-F: ", rf, "   R-best:", best_r));
        // Points above R_admis still count in explained, so the solution numbers in the listing
        // can have gaps.
        if (rf > st.R_admis) continue;
        put(format_line("(A,I5,A,3F7.4,A,F8.4)", "  Solution: ", explained, "   k =(", kv[0], kv[1], kv[2],
                        ")    R-Factor: ", rf));
        ++written;
        // Equality counts as better, so among equal points the last one scanned takes first place
        // and the earlier ones move down.
        if (rf <= best_r) {
          best_r = rf;
          for (int p = places; p >= 2; --p) best[p] = best[p - 1];
          if (places >= 1) best[1] = {kv, rf};
          // Copied now, since the next grid point overwrites both tables.
          record.candidates = candidates;
          record.positions = positions;
        } else {
          // Place 1 needs no test, as rf is above best_r here. The strict comparison puts a point
          // behind those with an equal R-factor.
          for (int p = 2; p <= places; ++p)
            if (best[p].r > rf) {
              for (int q = places; q > p; --q) best[q] = best[q - 1];
              best[p] = {kv, rf};
              break;
            }
        }
      }

  // Reports.
  st.k_written = written;
  if (written == 0) {
    const std::string line =
        format_line("(A,F8.5)", " => No solution found within the given tolerance: Error <", st.TOL);
    mess(line);
    put(line);
    return true;
  }
  mess("");
  const std::string head = format_line("(A,I2,A,I2,A)", " => List of the best ", st.Nsol, " solutions for ", st.NOBS,
                                       " satellites");
  mess(head);
  put("");
  put(head);
  mess("     Kx        Ky        Kz       R-factor ");
  put("");
  put("     Kx        Ky        Kz       R-factor ");
  for (int p = 1; p <= places; ++p) {
    const std::string line = format_line("(3F10.4,F12.4)", best[p].k[0], best[p].k[1], best[p].k[2], best[p].r);
    mess(line);
    put(line);
  }
  const std::array<float, 3> k1 = places >= 1 ? best[1].k : std::array<float, 3>{};
  put("");
  put(" => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:");
  put("");
  put(format_line("(5X,A,F6.4,5X,A,F6.4,5X,A,F6.4)", "       Kx=", k1[0], "Ky=", k1[1], "Kz=", k1[2]));
  put("");
  put("     H  K  L   n     D*(cal)     D*(obs)    2Th(cal)    2Th(obs)  2Th(obs-cal) ");
  put("     ------------------------------------------------------------------------- ");
  // The record stays empty when every written point had an R-factor above 30, and the table then
  // has no rows.
  for (int n = 1; n <= st.NOBS && !record.candidates.empty(); ++n) {
    const std::vector<int>& list = record.candidates[n];
    if (list.empty()) continue;
    const int position = list.back() + 1;  // numbered from 1
    // Positions past NRef belong to the harmonic block: with 500 parents, position 620 is the
    // harmonic of parent 120.
    const bool harmonic = position > st.NRef;
    const int parent = harmonic ? position - st.NRef : position;
    const float s = record.positions[list.back()];
    // Bragg's law with s = 1/d: for 1.5406 angstrom and s = 0.375 the sine is 0.2889, which gives
    // a 2theta of about 33.58 degrees.
    const float tth_cal = 2.0f * std::asin(st.lambda * s / 2.0f) * to_deg;
    const std::array<int, 3>& h = st.hkl[parent - 1];
    put(format_line("(3X,3I3,I4,4X,F8.4,4X,F8.4,4X,F8.4,4X,F8.4,4X,F8.4)", h[0], h[1], h[2],
                    harmonic ? st.N_harmonic : 1, s, st.s_obs(n), tth_cal, st.tth_obs(n), st.tth_obs(n) - tth_cal));
  }
  put("");
  put(format_line("(A,F8.4,A)", " =>  Best R-factor:", best_r, " %  for propagation vector: "));
  put(format_line("(A,3F8.4,A)", "                                   k  = (", k1[0], k1[1], k1[2], ") "));
  if (st.N_harmonic != 0) {
    const float m = static_cast<float>(st.N_harmonic);
    put(format_line("(A,I2,A,3F8.4,A)", "     and its harmonic of order ", st.N_harmonic, ", kn = (", m * k1[0],
                    m * k1[1], m * k1[2], ") "));
  }
  return true;
}

}  // namespace overlatt_var
