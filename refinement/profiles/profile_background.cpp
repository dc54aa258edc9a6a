// Background at a point, background derivatives and Fourier filtering.
#include "profile_background.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "control_model.h"
#include "latx_math_general.h"
#include "profile_arrays.h"
#include "run_messages.h"
#include "work_arrays.h"

namespace profile_background {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;

constexpr double pi = 3.14159265358979;

// Point range of the excluded region [low, high].
std::pair<int, int> region_points(int p, float low, float high) {
  const int n = cm::Patterns(p).NPTS;
  // Both ends are clipped into 1..NPTS, so the caller can index the pattern's arrays with them
  // directly. When low exceeds high, the caller's loop does nothing.
  return {std::max(profile_arrays::Point_Index(p, low), 1), std::min(profile_arrays::Point_Index(p, high), n)};
}

// The spline through the background points of a pattern (Nba -6 and below):
// its knots, the background point whose height each knot takes, the first
// point of the pattern on the spline, and for each background point the
// second derivatives of the spline through its unit height alone. The spline
// is linear in the heights, so that these unit splines are the derivatives of
// the background by the heights. Made from the positions, which no cycle
// changes, once per pattern.
struct Point_Spline {
  std::vector<float> knots;
  std::vector<int> point;
  int first = 1;
  std::vector<std::vector<float>> unit_heights, unit_d2;
  std::vector<float> made_from;  // the positions, Thmin, Thmax and the first point's abscissa it was made from
};

const Point_Spline& point_spline(int p) {
  static std::vector<Point_Spline> splines(81);
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const int n = std::min(pat.Nba, cm::Max_Bck_Points);
  // These values are the cache key: a change in the range, the step, the number of points or a
  // position rebuilds the spline. The heights are left out because the unit splines do not depend
  // on them.
  std::vector<float> from{pat.Thmin, pat.Thmax, pat.Step, static_cast<float>(pat.NPTS)};
  for (int k = 1; k <= n; ++k) from.push_back(pat.Bck_Pos(k));
  Point_Spline& s = splines[static_cast<std::size_t>(p)];
  if (s.made_from == from) return s;
  s = Point_Spline{};
  s.made_from = from;
  for (int k = 1; k <= n; ++k) s.knots.push_back(pat.Bck_Pos(k)), s.point.push_back(k);
  // The added knot borrows the last point's height instead of getting a parameter of its own.
  // Positions 10, 50, 90 with Thmax 120 give knots 10, 50, 90, 120 and point 1, 2, 3, 3.
  if (n >= 1 && pat.Thmax > s.knots.back()) s.knots.push_back(pat.Thmax), s.point.push_back(n);
  if (n >= 1 && s.knots.front() > pat.Thmin && pat.NPTS >= 1) {
    if (pat.ConstStep == 1) {
      // Adding 1.5 before truncation gives the nearest 1-based point. With Thmin 10, Step 0.5 and
      // a first knot at 11.3, 2.6 + 1.5 = 4.1 gives point 4, at 11.5.
      s.first = static_cast<int>((s.knots.front() - pat.Thmin) / pat.Step + 1.5f);
    } else {
      const std::span<const float> x(&wa::TXV(1, p), static_cast<std::size_t>(pat.NPTS));
      s.first = latx_math_general::locate_r(x, pat.NPTS, s.knots.front());
    }
    s.first = std::max(s.first, 1);
  }
  const int m = static_cast<int>(s.knots.size());
  for (int k = 1; k <= n; ++k) {
    std::vector<float> y(static_cast<std::size_t>(m)), d2(static_cast<std::size_t>(m));
    // The last point sets two knots to 1 when the knot at Thmax was added, so its derivative
    // includes the flat end value as well.
    for (int j = 0; j < m; ++j) y[static_cast<std::size_t>(j)] = s.point[static_cast<std::size_t>(j)] == k ? 1.0f : 0.0f;
    // The end conditions must be the same as in Spline_Background, or the derivatives would belong
    // to another curve than the one in BK. With fewer than two knots d2 stays zero.
    if (m >= 2) latx_math_general::spline(s.knots, y, m, 0.99e33f, 0.99e33f, d2);
    s.unit_heights.push_back(std::move(y));
    s.unit_d2.push_back(std::move(d2));
  }
  return s;
}

}  // namespace

int Signed_Nba(int p) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  return pat.Nba_Sign < 0 ? -pat.Nba : pat.Nba;
}

namespace {
// Nba holds the magnitude and Nba_Sign the sign, so option -1 also has Nba equal to 1 and only the
// sign separates it from the stored profile.
bool stored_background(const cm::Pattern_Type& pat) { return pat.Nba != 1 || pat.Nba_Sign < 0; }
}  // namespace

const float* Stored_Background(int p) { return stored_background(cm::Patterns(p)) ? &wa::BK(1, p) : nullptr; }

float Background_At_Point(int i, int p) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  if (stored_background(pat)) return wa::BK(i, p);
  const float s0 = pat.Glb_Par(14), b1 = pat.Glb_Par(15), s2 = pat.Glb_Par(16), z3 = pat.Glb_Par(17);
  const float x = wa::TXV(i, p), xt = (1.0f + s2) * x + z3;
  float v = 1.0f;
  // v is a fractional 1-based index into the stored profile. With Thmin 10, Step 0.5 and xt 12.25,
  // v = 5.5, halfway between BK(5) and BK(6).
  if (pat.ConstStep == 1) v = (xt - pat.Thmin) / pat.Step + 1.0f;
  else if (i >= 2) v = static_cast<float>(i - 1) * (xt - pat.Thmin) / (x - pat.Thmin) + 1.0f;
  int j = static_cast<int>(v);
  // Only j is limited, so that j + 1 stays within the pattern. v is not, so an abscissa beyond
  // either end is extrapolated along the nearest end interval.
  j = std::max(std::min(j, pat.NPTS - 1), 1);
  return (wa::BK(j, p) + (wa::BK(j + 1, p) - wa::BK(j, p)) * (v - static_cast<float>(j))) * s0 + b1;
}

// nn must be a power of two, since both the reordering and the doubling stages rely on it. The
// work is done in a double copy, with index 0 unused to keep the 1-based indexing.
void Complex_Fft(latx::barray1<float>& y, int nn, int isign) {
  const int n = 2 * nn;
  std::vector<double> d(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) d[i] = y(i);
  for (int i = 1, j = 1; i < n; i += 2) {
    // Bit-reversal reordering; the test j > i swaps each pair once, as a second swap would undo
    // the first. For nn = 4 only the second and third complex values change places.
    if (j > i) std::swap(d[j], d[i]), std::swap(d[j + 1], d[i + 1]);
    int m = nn;
    while (m >= 2 && j > m) j -= m, m >>= 1;
    j += m;
  }
  for (int mmax = 2; n > mmax; mmax *= 2) {
    const int istep = 2 * mmax;
    const double theta = isign * (2.0 * pi / mmax), wt = std::sin(0.5 * theta);
    // wpr is cos(theta) - 1 written through the half angle, which keeps its digits when theta is
    // small. The recurrence below then turns the factor by theta at each step without further sine
    // calls.
    const double wpr = -2.0 * wt * wt, wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int m = 1; m < mmax; m += 2) {
      for (int i = m; i <= n; i += istep) {
        const int j = i + mmax;
        const double tr = wr * d[j] - wi * d[j + 1], ti = wr * d[j + 1] + wi * d[j];
        d[j] = d[i] - tr, d[j + 1] = d[i + 1] - ti;
        d[i] += tr, d[i + 1] += ti;
      }
      // The old real part is kept because the update of wi needs it after wr has been overwritten.
      const double w0 = wr;
      wr = w0 * wpr - wi * wpi + wr;
      wi = wi * wpr + w0 * wpi + wi;
    }
  }
  for (int i = 1; i <= n; ++i) y(i) = static_cast<float>(d[i]);
}

void Real_Fft(latx::barray1<float>& y, int n, int isign) {
  double theta = pi / (n / 2);
  double c2 = -0.5;
  // The forward transform runs the half-length complex transform first and then separates the even
  // and odd samples. The inverse recombines them first and runs the complex transform at the end.
  if (isign == 1) Complex_Fft(y, n / 2, 1);
  else c2 = 0.5, theta = -theta;
  const double c1 = 0.5, wt = std::sin(0.5 * theta);
  const double wpr = -2.0 * wt * wt, wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  // Each pass handles a frequency and its mirror together. For n = 8 only i = 2 runs, on y(3),
  // y(4) and y(7), y(8); the middle pair y(5), y(6) is its own mirror and already correct.
  for (int i = 2; i <= n / 4; ++i) {
    const int i1 = 2 * i - 1, i2 = i1 + 1, i3 = n + 3 - i2, i4 = i3 + 1;
    const double h1r = c1 * (y(i1) + y(i3)), h1i = c1 * (y(i2) - y(i4));
    const double h2r = -c2 * (y(i2) + y(i4)), h2i = c2 * (y(i1) - y(i3));
    y(i1) = static_cast<float>(h1r + wr * h2r - wi * h2i);
    y(i2) = static_cast<float>(h1i + wr * h2i + wi * h2r);
    y(i3) = static_cast<float>(h1r - wr * h2r + wi * h2i);
    y(i4) = static_cast<float>(-h1i + wr * h2i + wi * h2r);
    const double w0 = wr;
    wr = w0 * wpr - wi * wpi + wr;
    wi = wi * wpr + w0 * wpi + wi;
  }
  // The zero and the highest frequency are both purely real, so they share the first pair: y(1)
  // holds the former and y(2) the latter. Fourier_Smooth relies on this packing.
  const float h1r = y(1);
  if (isign == 1) {
    y(1) = h1r + y(2), y(2) = h1r - y(2);
  } else {
    y(1) = static_cast<float>(c1 * (h1r + y(2))), y(2) = static_cast<float>(c1 * (h1r - y(2)));
    Complex_Fft(y, n / 2, -1);
  }
}

void Fourier_Smooth(latx::barray1<float>& y, int n, float pts, int nmax) {
  // For n = 1000 and pts = 20 the length must reach 1040, so m becomes 2048. The zeros beyond n
  // keep one end of the data from leaking into the other, as the transform treats them as
  // periodic.
  int m = 2;
  while (m < static_cast<int>(static_cast<float>(n) + 2.0f * pts)) m *= 2;
  if (m > nmax) {
    run_messages::Stop_Warning("=> Too many points for Fourier filtering!", 1);
    return;
  }
  for (int i = n + 1; i <= m; ++i) y(i) = 0.0f;
  Real_Fft(y, m, 1);
  // Dividing by half in the factors below cancels the m/2 that the unscaled inverse transform
  // introduces.
  const float half = static_cast<float>(m / 2), c = (pts / static_cast<float>(m)) * (pts / static_cast<float>(m));
  y(1) /= half;
  float f = 1.0f;
  for (int k = 1; k <= m / 2 - 1; ++k) {
    // The factor falls steadily with k, so once it reaches zero all higher frequencies are cleared
    // without computing it. With pts 20 and m 2048 this happens from k = 103.
    if (std::abs(f) > 1.0e-8f) {
      f = std::max(0.0f, (1.0f - c * static_cast<float>(k) * static_cast<float>(k)) / half);
      y(2 * k + 1) *= f, y(2 * k + 2) *= f;
    } else {
      y(2 * k + 1) = 0.0f, y(2 * k + 2) = 0.0f;
    }
  }
  // This is the factor at k = m/2, where (pts k/m)^2 becomes pts^2/4; it is zero for any window of
  // 2 or more.
  y(2) *= std::max(0.0f, (1.0f - 0.25f * pts * pts) / half);
  Real_Fft(y, m, -1);
}

void Fourier_Filter_Background(int p, int n) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  latx::barray1<float> D(std::max(n, 2 * pat.NPTS));
  D.fill(0.0f);
  // YC must already hold the current calculated pattern. The second half of the 2 NPTS values
  // passed on stays zero.
  for (int i = 1; i <= pat.NPTS; ++i) D(i) = wa::Y(i, p) - wa::YC(i, p) - wa::BK(i, p);
  for (int e = 1; e <= std::min(pat.Nex, 30); ++e) {
    if (!(pat.Thmin < pat.Excl_High(e))) continue;
    const auto [lo, hi] = region_points(p, pat.Excl_Low(e), pat.Excl_High(e));
    for (int i = lo; i <= hi; ++i) D(i) = 0.0f;
    // A region reaching the last point ends the search, so the regions are expected in ascending
    // order.
    if (hi == pat.NPTS) break;
  }
  Fourier_Smooth(D, 2 * pat.NPTS, pat.Window_Fourier, n);
  for (int i = 1; i <= pat.NPTS; ++i) wa::BK(i, p) += 2.0f * D(i);
}

void Spline_Background(int p) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const Point_Spline& s = point_spline(p);
  const int m = static_cast<int>(s.knots.size());
  if (m < 2) return;
  std::vector<float> heights(static_cast<std::size_t>(m)), d2(static_cast<std::size_t>(m));
  for (int j = 0; j < m; ++j) heights[static_cast<std::size_t>(j)] = pat.Glb_Par(13 + s.point[static_cast<std::size_t>(j)]);
  latx_math_general::spline(s.knots, heights, m, 0.99e33f, 0.99e33f, d2);
  // Both loops write point s.first and the spline value, written second, stands.
  // Background_Derivatives draws the same border with i < s.first, so the two must change
  // together.
  for (int i = 1; i <= std::min(s.first, pat.NPTS); ++i) wa::BK(i, p) = heights[0];
  for (int i = s.first; i <= pat.NPTS; ++i) latx_math_general::splint(s.knots, heights, d2, m, wa::TXV(i, p), wa::BK(i, p));
}

void Background_Derivatives(int i, int p, float x, Variable variable, Interval_State& state) {
  namespace pa = profile_arrays;
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const latx::barray1<int>& num = pat.Glb_Lcode;
  const latx::barray1<float>& par = pat.Glb_Par;
  // The codes of the background's coefficients and DERIV, looked up once for the point.
  const int* const codes = &num(14);
  auto bck = [codes](int m) { return codes[m]; };
  float* const deriv = wa::DERIV.data();
  auto add = [deriv](int n, float value) {
    // Code 0 marks a parameter that is not refined. Values are added, not assigned, because
    // parameters may share a code and DERIV also holds the Bragg part.
    if (n != 0) deriv[n - 1] += value;
  };
  if (pa::AllPoints(p)) {
    if (pat.BkPoints && pat.Nba_Sign < 0) {
      const Point_Spline& s = point_spline(p);
      const int m = static_cast<int>(s.knots.size());
      if (m >= 2)
        for (std::size_t k = 0; k < s.unit_d2.size(); ++k) {
          const int n = num(14 + static_cast<int>(k));
          if (n == 0) continue;
          // Before the first knot the background equals the first height, so only that height has
          // a derivative there.
          float weight = i < s.first ? (k == 0 ? 1.0f : 0.0f) : 0.0f;
          if (i >= s.first) latx_math_general::splint(s.knots, s.unit_heights[k], s.unit_d2[k], m, x, weight);
          add(n, weight);
        }
    } else if (pat.BkPoints) {
      // A point lower than the last one seen means a new pass, so the search restarts at the first
      // interval.
      if (i < state.last(p)) state.interval(p) = 1;
      int j = state.interval(p);
      // The interval moves on by at most one per call, so the points must come in ascending order.
      // The bound on j + 2 keeps j + 1 a valid position after the step.
      if (j + 1 <= cm::Max_Bck_Points && pat.Bck_Pos(j + 1) < x && j + 2 <= cm::Max_Bck_Points) state.interval(p) = ++j;
      // With points at 20 and 30 and x = 23, t = 0.3: the left height gets 0.7 and the right one
      // 0.3.
      const float t = (x - pat.Bck_Pos(j)) / (pat.Bck_Pos(j + 1) - pat.Bck_Pos(j));
      add(num(13 + j), 1.0f - t);
      add(num(14 + j), t);
      state.last(p) = i;
    } else {
      add(bck(0), 1.0f);
      const int nba = Signed_Nba(p);
      if (nba == -4) {
        // Flight times are scaled so that Thmax falls at 180 degrees; with Thmax 20000, x = 5000
        // becomes 45 degrees. The other variables enter the cosine as degrees unchanged.
        const float f = (variable == Variable::time_of_flight) ? 180.0f / pat.Thmax : 1.0f;
        for (int j = 1; j <= 17; ++j) add(bck(j), latx_math_general::cosd_sp(f * x * static_cast<float>(j)));
      } else if (nba == -5) {
        // The range Thmin..Thmax is mapped onto -1..1, where cos(j phi) is the Chebyshev
        // polynomial of order j. The clamp keeps rounding at the ends from taking acos outside its
        // domain.
        const float u = std::clamp(2.0f * (x - (pat.Thmin + pat.Thmax) / 2) / (pat.Thmax - pat.Thmin), -1.0f, 1.0f);
        const float phi = std::acos(u);
        for (int j = 1; j <= 23; ++j) add(bck(j), std::cos(static_cast<float>(j) * phi));
      } else {
        const float t = x / pat.Bkpos - 1.0f;
        const int powers = variable == Variable::two_theta ? 8 : 11;
        float tp = 1.0f;
        for (int j = 1; j <= powers; ++j) tp *= t, add(bck(j), tp);
        // For two_theta, coefficients 9 to 11 multiply x^-1 to x^-3 instead of higher powers of t.
        // The code test spares the pow call for unrefined ones.
        if (variable == Variable::two_theta)
          for (int j = 9; j <= 11; ++j)
            if (bck(j) != 0) add(bck(j), std::pow(x, static_cast<float>(8 - j)));
        if (nba == -1) {
          float Q = 0.0f;
          if (variable == Variable::two_theta) Q = 12.566371f * std::sin(x / 114.59156f) / pat.Lambda(1);
          else if (variable == Variable::time_of_flight) Q = 6.2831853f * pat.Dtt1_Eff / x;
          else Q = 6.2831853f * x / pat.Dtt1_Eff;
          // sin(qR)/(qR) and its derivative by R tend to 1 and 0 as qR goes to 0
          for (int j = 0; j <= 5; ++j) {
            const float qd = Q * par(14 + 18 + j);
            add(bck(12 + j), std::abs(qd) < 1.0e-4f ? 1.0f : std::sin(qd) / qd);
          }
          for (int j = 0; j <= 5; ++j) {
            const float d = par(14 + 18 + j), qd = Q * d;
            add(bck(18 + j), std::abs(qd) < 1.0e-4f ? 0.0f : par(14 + 12 + j) * (std::cos(qd) * qd - std::sin(qd)) / qd / d);
          }
        }
      }
    }
  }
  if (pa::BkFileScaled(p)) {
    const int a = i < pat.NPTS ? i : i - 1;  // the last point takes the slope of the interval before it
    const float B = Background_At_Point(i, p);
    const float slope = (Background_At_Point(a + 1, p) - Background_At_Point(a, p)) / (wa::TXV(a + 1, p) - wa::TXV(a, p));
    // Removing the offset and the scale leaves the bare interpolated profile, the derivative by
    // the scale; par(14) must not be zero.
    add(bck(0), (B - par(15)) / par(14));
    add(bck(1), 1.0f);
    add(bck(2), x * par(14) * slope);
    add(bck(3), par(14) * slope);
  }
  // These extra profiles enter linearly, so the derivative by each coefficient is the profile's
  // own value at the point.
  if ((pat.Patt_More == 2 || pat.Patt_More == 3) && pa::BKPROF.allocated())
    for (int j = 1; j <= std::min(pat.N_Add_Back, 10); ++j) add(num(290 + j), pa::BKPROF(i, j, p));
}

}  // namespace profile_background
