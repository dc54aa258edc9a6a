// The intensity threshold of a structure, the engine's uniform generator, and
// the numerical tests of the diffraction symmetry: rotation axes along c* and
// vertical mirrors, accepted when the intensities at random points and at
// their images agree within the tolerance.
#include <cmath>
#include <string>
#include <vector>

#include "faults_engine.h"
#include "faults_engine_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"

namespace faults_engine {

namespace lsu = latx_string_utilities;
using detail::say;
using detail::say_format;

// ---------------------------------------------------------------- the generator

namespace {

// State of a subtractive generator. The table holds whole numbers below big_m, entry 0 stays
// unused, and next and next2 are the two read positions that walk round entries 1 to 55.
struct subtractive_state {
  double table[56] = {};  // entries 1..55
  int started = 0;
  int next = 0, next2 = 0;
};
// One state serves all callers, so draws made by different tests come from one running sequence.
// The seed argument merely decides whether that sequence restarts.
subtractive_state random_state;

constexpr double big_m = 4000000.0;

}  // namespace

// Returns a number from 0 up to but not including 1. A negative seed, or the first call, rebuilds
// the table and sets seed to 1, so passing the same variable again continues the sequence.
double RANDOM_UNIFORM(int& seed) {
  subtractive_state& s = random_state;
  if (seed < 0 || s.started == 0) {
    s.started = 1;
    double mj = std::fmod(1618033.0 - std::abs(seed), big_m);
    s.table[55] = mj;
    double mk = 1.0;
    for (int i = 1; i <= 54; ++i) {
      // 21 and 55 share no factor, so ii visits each of 1 to 54 once, in the order 21, 42, 8 and
      // so on. Entry 55 was filled before the loop.
      const int ii = (21 * i) % 55;
      s.table[ii] = mk;
      mk = mj - mk;
      if (mk < 0.0) mk += big_m;
      mj = s.table[ii];
    }
    for (int pass = 1; pass <= 4; ++pass)
      for (int i = 1; i <= 55; ++i) {
        // The partner index stays within 1 to 55: entry 1 uses entry 32, entry 24 uses 55 and
        // entry 25 wraps to 1.
        s.table[i] -= s.table[1 + (i + 30) % 55];
        if (s.table[i] < 0.0) s.table[i] += big_m;
      }
    s.next = 0;
    // The first draw reads entries 1 and 32. Both positions wrap from 55 to 1, so their distance
    // of 31 round the table is kept.
    s.next2 = 31;
    seed = 1;
  }
  if (++s.next == 56) s.next = 1;
  if (++s.next2 == 56) s.next2 = 1;
  double mj = s.table[s.next] - s.table[s.next2];
  if (mj < 0.0) mj += big_m;
  // The difference replaces the entry just read, which feeds it back into later draws.
  s.table[s.next] = mj;
  // 2.5e-7 is 1 / big_m, so the largest value, 3999999, gives 0.99999975 and the result cannot
  // reach 1.
  return mj * 2.5e-7;
}

// ---------------------------------------------------------------- threshold

namespace {

// 2-theta of (h, k, l); NaN beyond the limiting sphere, which every test refuses.
double two_theta(int h, int k, double l) { return 2.0 * std::asin(0.5 * lambda * std::sqrt(detail::q2(h, k, l))); }

bool within_sample(int h, int k, double l) { return two_theta(h, k, l) <= th2_sample_max; }

// Draws a whole number from 0 to bound inclusive. With bound 2 the product stays below 3, so
// truncation gives 0, 1 or 2; negative indices arise just in the images.
int draw_index(int bound, int& seed) { return static_cast<int>((bound + 1) * RANDOM_UNIFORM(seed)); }

}  // namespace

// Finds the highest indices that th2_sample_max allows, from the reciprocal cell constants, which
// must be set already. The halved lambda stays in force on return. With sqrt(recip_aa) = 0.3333,
// lambda = 1.5406 and a limit of 45 degrees, the bound is 1.49; one halving makes it 2.98, hence
// h_bound = 2.
bool THRESH_BOUNDS() {
  const double g = 2.0 * std::sin(th2_sample_max / 2.0);
  // The sample's bound along an axis, capped at 10 before it becomes an integer.
  const auto bound = [&](double recip) { return std::min(g / (lambda * std::sqrt(recip)), 10.0); };
  // Halving the wavelength 64 times reaches every cell down to 2^-64 of the
  // wavelength; a smaller one is refused.
  for (int halvings = 0; !(bound(recip_aa) >= 2.0 && bound(recip_bb) >= 2.0); ++halvings) {
    // The loop condition negates the comparison, so a NaN bound also keeps halving and ends here
    // in a refusal instead of being converted to an integer.
    if (halvings == 64) return false;
    lambda *= 0.5;
  }
  h_bound = static_cast<int>(bound(recip_aa));
  k_bound = static_cast<int>(bound(recip_bb));
  // l is drawn as a continuous value, so its bound stays a double and has no part in the halving
  // condition.
  l_bound = std::floor(bound(recip_cc));
  return true;
}

// Sets threshold to 1e-5 of the mean intensity at n_trials random points; a mean of 2000 gives
// 0.02. It also sets the sampling limit and the index bounds that TST_ROT and TST_MIR read, so it
// has to run before them. When an intensity fails, threshold keeps its former value.
void THRESH(bool& ok) {
  th2_sample_max = pi / 4.0;
  if (!THRESH_BOUNDS()) {
    say(" => ERROR: the cell is too small for the sample of THRESH: no wavelength reaches two rows of h and k");
    ok = false;
    return;
  }
  // The negative seed restarts the generator, so repeated runs draw the same points.
  int seed = -1;
  double sum = 0.0;
  for (int n = 1; n <= n_trials; ++n) {
    int h = 0, k = 0;
    double l = 0.0;
    // The bounds describe a box whose corners lie outside the sampled sphere. All three indices
    // are redrawn together until the point falls inside.
    do {
      h = draw_index(h_bound, seed);
      k = draw_index(k_bound, seed);
      l = l_bound * RANDOM_UNIFORM(seed);
    } while (!within_sample(h, k, l));
    const double I = PNTINT(h, k, l, ok);
    if (!ok) {
      say(" ERROR in intensity calculation in THRESH");
      say(runtime_format::list_directed("   at h,k,l = ", h, ",", k, ",", l));
      return;
    }
    sum += I;
  }
  threshold = n_trials > 0 ? sum * 1.0e-5 / n_trials : 0.0;
}

// Walks up the rod from l = 0 in steps of dl to the first intensity of at least 1e-4, then tells
// whether the intensity has dropped below half at a nearby l. dl must be positive for the walk to
// advance.
bool SHARP_PEAK_TEST(int h, int k, double dl) {
  bool ok = true;
  double l = 0.0;
  double I = 0.0;
  for (;;) {
    I = PNTINT(h, k, l, ok);
    if (!ok) return false;
    if (I >= 1.0e-4) break;
    const double theta = std::asin(0.5 * lambda * std::sqrt(detail::q2(h, k, l + dl)));
    // Beyond the limiting sphere asin gives NaN, and the negated comparison treats that as the end
    // of the rod. The test looks at l + dl, before the step is taken.
    if (!(theta < pi / 2.0)) return false;
    l += dl;
  }
  const double theta = std::asin(0.5 * lambda * std::sqrt(detail::q2(h, k, l)));
  // The step is cut so that theta + step does not pass half of th2_max.
  const double step = std::min(d_theta, th2_max / 2.0 - theta);
  const double l_B = detail::l_of_theta(h, k, theta + step);
  const double I2 = PNTINT(h, k, l + 0.01 * l_B, ok);
  if (!ok) return false;
  return 2.0 * I2 < I;
}

// ---------------------------------------------------------------- symmetry tests

namespace {

bool rectangular() { return std::abs(cell_gamma - pi / 2.0) < (pi / 2.0) * 1.0e-6; }
bool hexagonal() { return std::abs(cell_gamma - 2.0 * pi / 3.0) < (2.0 * pi / 3.0) * 1.0e-6; }
bool equal_edges() { return std::abs(cell_a - cell_b) <= (cell_a + cell_b) * 5.0e-7; }

// An image needs no l of its own, because the axes along c* and the vertical mirrors leave l
// unchanged.
struct hk_image {
  int h, k;
};

// Whether the intensities of (h, k, l) and of its images agree; false with ok
// false when an intensity fails (reported under the test's name).
bool point_agrees(int h, int k, double l, const std::vector<hk_image>& images, bool& ok, const char* failure) {
  std::vector<double> I;
  I.push_back(PNTINT(h, k, l, ok));
  for (std::size_t m = 0; ok && m < images.size(); ++m) I.push_back(PNTINT(images[m].h, images[m].k, l, ok));
  if (!ok) {
    say(failure);
    say_format("(A,I3,A,I3,A,F7.2)", "    at h,k,l = ", h, ",", k, ",", l);
    return false;
  }
  double mean = 0.0;
  for (double v : I) mean += v;
  mean /= static_cast<double>(I.size());
  double mean_dev = 0.0;
  for (double v : I) mean_dev += std::abs(v - mean);
  mean_dev /= static_cast<double>(I.size());
  // Weak points are judged by the absolute threshold, strong ones relative to their mean. With
  // tolerance 0.01, intensities 100 and 103 have mean 101.5 and limit 1.015, so their deviation of
  // 1.5 is refused. Weak points leave max_deviation alone, since their ratios would say little.
  double limit = threshold;
  if (mean >= threshold) {
    limit = tolerance * mean;
    if (mean > 0.0) max_deviation = std::max(max_deviation, mean_dev / mean);
  }
  bool agrees = true;
  for (double v : I) agrees = agrees && std::abs(v - mean) < limit;
  return agrees;
}

// l of a test point of the 2- and 4-fold axes and of the mirrors: redrawn while |l| <= 0.01.
double draw_l_away_from_zero(int& seed) {
  // At l = 0 the two-fold image is the inverse of the point, and Friedel's law can make the two
  // equal without any axis.
  double l = 0.0;
  do {
    l = l_bound * RANDOM_UNIFORM(seed);
  } while (std::abs(l) <= 0.01);
  return l;
}

}  // namespace

// True when all n_trials accepted points agree with their images. The loop goes on after a
// disagreement, so max_deviation covers the whole sample; an intensity failure ends it at once
// with ok false.
bool TST_ROT(int n, int& seed, bool& ok) {
  if (n != 2 && n != 3 && n != 4) return false;
  if (n_trials < 1) return false;
  bool all = true;
  for (int accepted = 0; accepted < n_trials;) {
    int h = 0, k = 0;
    // The point (0, 0) is its own image under a rotation and would agree trivially.
    do {
      h = draw_index(h_bound, seed);
      k = draw_index(k_bound, seed);
    } while (h == 0 && k == 0);
    const double l = n == 3 ? l_bound * RANDOM_UNIFORM(seed) : draw_l_away_from_zero(seed);
    if (!within_sample(h, k, l)) continue;
    ++accepted;
    std::vector<hk_image> images;
    if (n == 2) images = {{-h, -k}};
    if (n == 4) images = {{-h, -k}, {-k, h}, {k, -h}};
    // The images cycle h, k and -h - k: (1, 0) gives (-1, 1) and (0, -1).
    if (n == 3) images = {{-h - k, h}, {k, -h - k}};
    const bool agrees = point_agrees(h, k, l, images, ok, " => ERROR in intensity calculation in TST_ROT");
    if (!ok) return false;
    all = all && agrees;
  }
  return all;
}

// Type 1 reverses k, type 2 reverses h and type 3 exchanges them. The result is false, with ok
// untouched, for another type, a cell that is neither rectangular nor hexagonal, or no trials.
bool TST_MIR(int type, int& seed, bool& ok) {
  if (type < 1 || type > 3) return false;
  // These angle limits, about 0.045 and 0.06 degrees, are wider than those of rectangular() and
  // hexagonal().
  const bool rect = std::abs(cell_gamma - pi / 2.0) < 2.5e-4 * pi;
  const bool hexa = std::abs(cell_gamma - 2.0 * pi / 3.0) < 5.0e-4 * (2.0 * pi / 3.0);
  if (!rect && !hexa) return false;
  if (n_trials < 1) return false;
  bool all = true;
  for (int accepted = 0; accepted < n_trials;) {
    int h = 0, k = 0;
    if (type == 1) {
      h = draw_index(h_bound, seed);
      // Points on the mirror itself, k = 0 here, are their own images and are redrawn.
      // THRESH_BOUNDS makes the bounds at least 2, so other values can be drawn.
      do k = draw_index(k_bound, seed);
      while (k == 0);
    } else {
      k = draw_index(k_bound, seed);
      do h = draw_index(h_bound, seed);
      while (type == 2 ? h == 0 : h == k);
    }
    const double l = draw_l_away_from_zero(seed);
    if (!within_sample(h, k, l)) continue;
    ++accepted;
    hk_image image{k, h};
    // On the hexagonal cell a reversed index changes the other one too: (1, 1) goes to (2, -1),
    // which keeps h*h + h*k + k*k at 3.
    if (type == 1) image = rect ? hk_image{h, -k} : hk_image{h + k, -k};
    if (type == 2) image = rect ? hk_image{-h, k} : hk_image{-h, h + k};
    const bool agrees = point_agrees(h, k, l, {image}, ok, " ERROR in intensity calculation in TST_MIR");
    if (!ok) return false;
    all = all && agrees;
  }
  return all;
}

namespace {

void set_symbol(const char* symbol) { point_group_symbol = lsu::fit_width(symbol, 12); }

// Runs a test with max_deviation saved and restored when the element is not found.
template <class Test>
bool keep_deviation_if_found(Test test) {
  const double saved = max_deviation;
  const bool found = test();
  if (!found) max_deviation = saved;
  return found;
}

// The tolerance line of a report: one part in 1/dev.
void tolerance_line(double dev, const char* text, const char* better) {
  // A deviation of 0.02 prints 50 and one of 0.25 prints 4.0. Values up to 1e-6, zero included,
  // take the last branch and are never divided into 1.
  if (dev > 1.0e-6 && dev <= 0.1)
    say_format("(A,A,I6)", " ", text, detail::nint(1.0 / dev));
  else if (dev > 0.1)
    say_format("(A,A,F4.1)", " ", text, 1.0 / dev);
  else
    say(std::string(" ") + better);
}

}  // namespace

// Returns a group code from 1 to 10, or 0 with ok false when an intensity fails, and stores the
// matching symbol. max_deviation ends as the largest deviation among the elements that were found.
int GET_SYM(bool& ok) {
  int seed = -1;
  max_deviation = 0.0;
  bool two_fold = TST_ROT(2, seed, ok);
  if (!ok) {
    say(" ERROR in GET_SYM: error returned by TST_ROT");
    say_format("(A,I2,A)", "       while testing for ", 2, "-fold axis.");
    return 0;
  }
  if (!two_fold) max_deviation = 0.0;
  const bool rect = rectangular(), hexa = hexagonal();
  if (!rect && !hexa) {
    set_symbol(two_fold ? "2/M(1)" : "-1");
    return two_fold ? 2 : 1;
  }
  bool three_fold = false, four_fold = false;
  if (equal_edges()) {
    if (hexa) {
      three_fold = keep_deviation_if_found([&] { return TST_ROT(3, seed, ok); });
      if (!ok) {
        say(" ERROR in GET_SYM: error returned by TST_ROT");
        say_format("(A,I2,A)", "       while testing for ", 3, "-fold axis.");
        return 0;
      }
    }
    // A four-fold axis contains the two-fold one, so without the latter the test is not run.
    if (two_fold && rect) {
      four_fold = keep_deviation_if_found([&] { return TST_ROT(4, seed, ok); });
      if (!ok) {
        say(" ERROR in GET_SYM: error returned by TST_ROT");
        say_format("(A,I2,A)", "       while testing for ", 4, "-fold axis.");
        return 0;
      }
    }
  }
  const bool six_fold = two_fold && three_fold;
  static const char* const planes[] = {"", "    while testing for mirror about the a - c plane",
                                       "    while testing for mirror about the b - c plane", ""};
  bool* flags[] = {nullptr, &mirror_h_l, &mirror_k_l, &mirror_h_eq_k};
  for (int type = 1; type <= 3; ++type) {
    *flags[type] = keep_deviation_if_found([&] { return TST_MIR(type, seed, ok); });
    if (!ok) {
      say(" ERROR in GET_SYM: error returned by TST_MIR");
      if (type < 3) say(planes[type]);
      return 0;
    }
  }
  // mirror_k_l can be left out: the branch below handles the case where it differs from
  // mirror_h_l, and after that the two are equal.
  const bool mirror = mirror_h_l || mirror_h_eq_k;
  int code = 2;
  if (mirror_h_l != mirror_k_l)
    code = two_fold ? 2 : 3;
  else if (six_fold)
    code = mirror ? 10 : 9;
  else if (four_fold)
    code = mirror ? 8 : 7;
  else if (three_fold)
    code = mirror ? 6 : 5;
  else if (!two_fold)
    code = 1;
  else if (mirror && rect)
    code = 4;
  static const char* const symbols[] = {"",    "-1",  "2/M(1)", "2/M(2)", "MMM",  "-3",
                                        "-3M", "4/M", "4/MMM",  "6/M",    "6/MMM"};
  set_symbol(symbols[code]);
  return code;
}

// Checks the cell against the stated sym_group. If edges and angle fit, the tests measure the
// deviation to report; if not, GET_SYM determines the group afresh.
void CHK_SYM(bool& ok) {
  const std::string symbol = lsu::trim(point_group_symbol);
  int seed = -1;
  bool edges_fail = false, angle_fail = false;
  const int code = sym_group;
  if (code >= 5 && !equal_edges()) edges_fail = true;
  if (!edges_fail) {
    if ((code == 4 || code == 7 || code == 8) && !rectangular()) angle_fail = true;
    if ((code == 5 || code == 6 || code == 9 || code == 10) && !hexagonal()) angle_fail = true;
  }
  // Code 11 needs equal edges and nothing else, so it returns without sampling a point.
  if (code == 11 && !edges_fail) return;

  if (!edges_fail && !angle_fail) {
    max_deviation = 0.0;
    // run returns ok and not the verdict of the test, so the && chains below stop at an intensity
    // failure but not at a disagreement.
    auto run = [&](auto test) {
      test();
      return ok;
    };
    bool first_mirror = false;
    switch (code) {
      case 2: run([&] { return TST_ROT(2, seed, ok); }); break;
      case 3: run([&] { return TST_MIR(1, seed, ok); }) && run([&] { return TST_MIR(2, seed, ok); }); break;
      case 4:
        run([&] { return TST_ROT(2, seed, ok); }) && run([&] { return TST_MIR(1, seed, ok); }) &&
            run([&] { return TST_MIR(2, seed, ok); });
        break;
      case 5:
      case 6:
        run([&] { return TST_ROT(3, seed, ok); }) && run([&] { return TST_MIR(1, seed, ok); }) &&
            run([&] { return TST_MIR(3, seed, ok); });
        break;
      case 7: run([&] { return TST_ROT(4, seed, ok); }); break;
      case 8:
        if (run([&] { return TST_ROT(4, seed, ok); })) {
          // The diagonal mirror is tried just when the a - c mirror is not found.
          first_mirror = TST_MIR(1, seed, ok);
          if (ok && !first_mirror) TST_MIR(3, seed, ok);
        }
        break;
      case 9: run([&] { return TST_ROT(2, seed, ok); }) && run([&] { return TST_ROT(3, seed, ok); }); break;
      case 10:
        if (run([&] { return TST_ROT(2, seed, ok); }) && run([&] { return TST_ROT(3, seed, ok); })) {
          first_mirror = TST_MIR(1, seed, ok);
          if (ok && !first_mirror) TST_MIR(3, seed, ok);
        }
        break;
      default: break;
    }
    if (!ok) {
      say(" ERROR in CHK_SYM");
      return;
    }
    say(" => The diffraction data fits the point group symmetry '" + symbol + "'");
    tolerance_line(max_deviation, "   with a tolerance of one part in ",
                   "   with a tolerance better than one part in a million.");
    return;
  }
  if (edges_fail) {
    say_format("(A,A,F7.3,A,F7.3,A)", " ", "The cell a and b dimensions, ", cell_a, " Angstroms by ", cell_b,
               " Angstroms,");
    say("    are inconsistent with point group symmetry '" + symbol + "'");
    max_deviation = 0.0;
  } else {
    say_format("(A,A,F7.3,A)", " ", "The cell angle of", cell_gamma * rad2deg, " degrees,");
    say("  is inconsistent with point group symmetry '" + symbol + "'");
  }
  say(" Re-evaluating diffraction symmetry");
  const int found = GET_SYM(ok);
  if (!ok) {
    say(" ERROR in CHK_SYM");
    return;
  }
  // The stated group is replaced after success alone; a failed evaluation leaves sym_group as it
  // was.
  sym_group = found;
  say(" Diffraction point symmetry is found to be '" + lsu::trim(point_group_symbol) + "'");
  // This line reports the tolerance that was applied, whereas the report for a fitting group gives
  // the measured deviation.
  tolerance_line(tolerance, "  with a tolerance of one part in ", "  with a tolerance better than one part in a million.");
}

}  // namespace faults_engine
