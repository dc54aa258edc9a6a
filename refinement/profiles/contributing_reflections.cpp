// The reflections contributing to each point, and the pattern passes.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "control_model.h"
#include "latx_math_general.h"
#include "profile_arrays.h"
#include "profile_background.h"
#include "profile_calculation.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "work_arrays.h"

namespace profile_calculation {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace pa = profile_arrays;
namespace rd = run_dimensions;

void listing(const std::string& line) { runtime_io::write_formatted(pa::Listing_Unit, "(a)", line); }

// Reflections of all phases share one numbering within a pattern, so the sum of the phases' counts
// is also the greatest reflection number: phases of 120 and 45 reflections give numbers 1 to 165.
int reflection_count(int p) {
  int n = 0;
  for (int k = 1; k <= cm::Job_Options.Nph; ++k) n += cm::Phase_Patterns(k, p).Nref;
  return n;
}

void reflection_listing(int p, int N) {
  for (int n = 1; n <= N; ++n) {
    const pa::Reflection_Code rc = pa::Decode_Reflection(wa::IREFS(n, p));
    const bool kvec = cm::Phases(rc.phase).Nvk != 0;
    // The remainder is 1 at n = 1, 101, 201 and so on, which repeats the heading before each block
    // of 100 rows.
    if (n % 100 == 1)
      listing(kvec ? " No.  Code    H   K   L  IVK   Phase      Hw           2THETA/TOF "
                   : " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   ");
    std::string line = runtime_format::format_line("(i5,i5,3i4)", n, rc.wavelength, rc.hkl[0], rc.hkl[1], rc.hkl[2]);
    if (kvec) line += runtime_format::format_line("(i5)", wa::IHKL(n, p));
    line += runtime_format::format_line("(i6,6f12.4)", rc.phase, wa::REFS(n, 1, p), wa::REFS(n, 2, p), wa::REFS(n, 3, p),
                                        wa::REFS(n, 4, p), wa::REFS(n, 5, p), wa::REFS(n, 6, p));
    listing(line);
  }
}

void point_listing(int p, const std::vector<int>& first, const std::vector<int>& last) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  static const char* labels[] = {"  2theta  ", " T.O.F. us", "Energy Kev", "  Q-value ", "  S-value "};
  // A Uni outside 0 to 4 would index past the label table, so it falls back to the first label.
  const std::string label = pat.Uni >= 0 && pat.Uni <= 4 ? labels[pat.Uni] : labels[0];
  if (pat.ConstStep == 1)
    listing(" Pattern from " + runtime_format::format_line("(f10.4)", pat.Thmin) + " to" +
            runtime_format::format_line("(f10.4)", pat.Thmax) + " in steps of " +
            runtime_format::format_line("(f10.4)", pat.Step) + " " + label);
  else
    listing("Pattern from " + runtime_format::format_line("(f10.4)", pat.Thmin) + " to " +
            runtime_format::format_line("(f10.4)", pat.Thmax) + " in" + label);
  listing("   " + label + "       Ytotal         Backg" + "         Ynet      Variance  K11  K21");
  for (int i = 1; i <= pat.NPTS; ++i) {
    const float b = profile_background::Background_At_Point(i, p);
    listing(runtime_format::format_line("(f13.4,4f14.2,2i5)", wa::TXV(i, p), wa::Y(i, p), b, wa::Y(i, p) - b,
                                        wa::VAR(i, p), first[i], last[i]));
  }
}

// Walks the points in ascending order and calls reflection for each newly reached reflection
// before point is called for the point that needs it. It reads the ranges that
// Order_Contributing_Reflections stored in KR, so that function must have run for this pattern
// first.
template <class Point, class Reflection>
void pattern_pass(int p, bool& flagG, bool& flagL, Reflection reflection, Point point) {
  const int npts = cm::Patterns(p).NPTS;
  int next = 1;
  for (int i = 1; i <= npts; ++i) {
    const float x = wa::TXV(i, p);
    const std::int64_t K = wa::KR(i, p);
    // Excluded points leave before the counters, so PointsVisited does not include them.
    if (pa::Kr_Excluded(K)) continue;
    const int first = pa::Kr_First(K), last = pa::Kr_Last(K);
    ++pa::PointsVisited(p);
    // The range is published in shared arrays before either callback runs, and also for points
    // that no reflection reaches.
    pa::FirstRefl(p) = first, pa::LastRefl(p) = last;
    // A 0 at either end means that no reflection reaches the point; it is then evaluated only if
    // AllPoints asks for it, and does not count among PointsWithPeaks.
    if (first == 0 || last == 0) {
      if (pa::AllPoints(p)) point(i, p, x);
      continue;
    }
    ++pa::PointsWithPeaks(p);
    // next is the lowest reflection not yet calculated, so each one is calculated once however
    // many points it reaches. With ranges 1 to 3 and then 2 to 5, the first point calculates 1, 2,
    // 3 and the second only 4 and 5. Starting at next and not at first also picks up reflections
    // that fall between two ranges.
    if (next <= last) {
      for (int n = next; n <= last; ++n) reflection(n, p, flagG, flagL);
      next = last + 1;
    }
    point(i, p, x);
  }
  pa::Flush_Normal_Equations();
}

}  // namespace

// The scattering variable decides first, and CalcMode matters only for the remaining patterns. The
// split of CalcMode (1 and 5, 10 and above, the rest) is the one Cw_Pattern_Pass uses, so a new
// mode has to be added in both places.
void Reflection_Widths(int p) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const int N = reflection_count(p);
  for (int n = 1; n <= N; ++n) {
    if (pat.Uni == 1)
      Reflection_Widths_Tof(n, p);
    else if (pat.Uni == 2)
      Reflection_Widths_Edx(n, p);
    else if (pat.CalcMode == 1 || pat.CalcMode == 5)
      Reflection_Widths_Cw_Opt(n, p);
    else
      Reflection_Widths_Cw(n, p, pat.CalcMode >= 10);
  }
}

// Turns each reflection's window into a range of points, reduces the windows to a first and last
// reflection per point, overlays the excluded regions and stores the result in KR. The checks that
// follow can stop the run, and some of them return after the codes are already written.
void Order_Contributing_Reflections(int p) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const int N = reflection_count(p), npts = pat.NPTS;
  run_messages::Put_Message_Values(" Ordering reflections contributing to each point for pattern:", p, 0.0f, 1);
  // Sorting has to precede the listing and the windows, because KR holds reflection numbers that a
  // later reordering would make stale. The service is optional, and with a single phase it is not
  // called.
  if (cm::Job_Options.Nph >= 2 && pa::Services.Sort_Reflections) pa::Services.Sort_Reflections(p, rd::MaxREFLX, 1000);
  // One extra element lets the vectors be indexed by point number from 1. The initial 0 stands for
  // a point that no window covers.
  std::vector<int> first(static_cast<std::size_t>(npts) + 1, 0), last(static_cast<std::size_t>(npts) + 1, 0);
  if (pat.Ls3 != 0) reflection_listing(p, N);
  // the points of each reflection's window
  struct Window {
    int lo, hi, n;
  };
  std::vector<Window> windows;
  windows.reserve(static_cast<std::size_t>(std::max(N, 0)));
  for (int n = 1; n <= N; ++n) {
    const int iph = pa::Reflection_Phase(wa::IREFS(n, p));
    const latx::barray1<float>& P = cm::Phase_Patterns(iph, p).Prof_Par;
    const int code = cm::Phase_Patterns(iph, p).Npr;
    float left = pat.Wdt * wa::REFS(n, 1, p);
    // Profile 11 has a right side of its own from HALFL; the other profiles start out symmetric.
    float right = code == 11 ? pat.Wdt * wa::HALFL(n, p) : left;
    float e = 0.0f;
    if (pat.Uni == 0) {
      const float T = wa::REFS(n, 2, p);
      // The offset adds the pattern's and the phase's parameters term by term. At T = 90 degrees
      // the sine term counts in full and the cosine term, taken at T/2, by 0.707.
      e = (pat.Glb_Par(2) + P(96)) * latx_math_general::cosd_sp(T / 2) + pat.Glb_Par(1) + P(95) +
          (pat.Glb_Par(3) + P(97)) * latx_math_general::sind_sp(T);
    } else if (pat.Uni == 1) {
      const float d = wa::REFS(n, 4, p);
      const float alpha = wa::REFS(n, 5, p), beta = wa::REFS(n, 6, p);
      // This test must stay ahead of the two divisions by alpha and beta below, which would
      // otherwise give infinite, negative or undefined window widths.
      if (code != 7 && !(std::isfinite(alpha) && std::isfinite(beta) && alpha > 0.0f && beta > 0.0f)) {
        // an exponential of rate 0, of a negative rate (one that grows without
        // bound) or of no finite rate makes no peak
        run_messages::Stop_With_Reasons(
            {runtime_format::format_line("(a,i6,a,2g14.6)", " => Reflection", n, ": time-of-flight alpha, beta =", alpha,
                                         beta),
             " => Give the exponentials (alph0, beta0, alph1, beta1 and for profile 10 the thermal ones) in the phase"
             " or in the resolution file"},
            " A rise or decay rate of the time-of-flight peaks is 0, negative or not finite");
      }
      if (code != 7) {
        // A slow rise widens the window to the left and a slow decay widens it to the right. With
        // Wdt = 10 and alpha = 0.5 the extra width on the left is 10 * 1.3862944 / 0.5, about
        // 27.7.
        left = pat.Wdt * (wa::REFS(n, 1, p) + 1.3862944f / alpha);
        right = pat.Wdt * (wa::REFS(n, 1, p) + 1.3862944f / beta);
      }
      // (the position of profile 10 is the whole time of flight)
      if (code != 10) e = pat.Dtt2_Eff * d * d + Pattern_Zero(p);
    } else if (pat.Uni == 2) {
      const float v = 1.0f / wa::REFS(n, 4, p);
      e = pat.Dtt2_Eff * v * v + Pattern_Zero(p);
    }
    const float lo = wa::REFS(n, 2, p) - left + e, hi = wa::REFS(n, 2, p) + right + e;
    // Only the lower end is raised to 1. If the index of hi falls below 1, ihi stays less than ilo
    // and the window is dropped.
    const int ilo = std::min(std::max(pa::Point_Index(p, lo), 1), npts);
    const int ihi = std::min(pa::Point_Index(p, hi), npts);
    if (ilo <= ihi) windows.push_back({ilo, ihi, n});
  }
  // Each point's first and last reflection are the least and the greatest
  // whose window holds it: the windows laid over the points in turn, from
  // the greatest reflection down for the first (the least is laid last) and
  // from the least up for the last. The points covered are no more than the
  // entries the points' ranges of reflections take in a pass.
  for (auto w = windows.rbegin(); w != windows.rend(); ++w)
    std::fill(first.begin() + w->lo, first.begin() + w->hi + 1, w->n);
  // With window 1 over points 1 to 5 and window 2 over points 3 to 8, point 4 gets first 1 and
  // last 2, and point 7 gets 2 and 2. As windows differ in width, a range can also include
  // reflections whose own window misses the point.
  for (const Window& w : windows) std::fill(last.begin() + w.lo, last.begin() + w.hi + 1, w.n);
  for (int k = 1; k <= std::min(pat.Nex, cm::Max_Excl_Regions); ++k) {
    if (pat.Thmin >= pat.Excl_High(k)) continue;
    const int ilo = std::max(pa::Point_Index(p, pat.Excl_Low(k)), 1);
    const int ihi = std::min(pa::Point_Index(p, pat.Excl_High(k)), npts);
    // The pair 0, 1 sets an excluded point apart from the pair 0, 0 of an uncovered one. This must
    // follow the filling of the windows, which would overwrite it.
    for (int i = ilo; i <= ihi; ++i) first[i] = 0, last[i] = 1;
    if (ihi >= npts) break;
  }
  for (int i = 1; i <= npts; ++i)
    if (first[i] >= 2) {
      // Only the first point whose range starts above 1 is changed. A range of 3 to 5 becomes 1 to
      // 5, and the overlap check below then counts five reflections there, not three.
      first[i] = 1;
      break;
    }
  std::int64_t* const kr = npts > 0 ? &wa::KR(1, p) : nullptr;  // the pattern's column, points 1 to npts
  // (and the first point that more reflections reach than a point may take)
  int crowded = 0;
  for (int i = 1; i <= npts; ++i) {
    kr[i - 1] = pa::Kr_Code(first[i], last[i]);
    // Testing first against 0 leaves out excluded points, whose pair 0, 1 would count as two
    // reflections. The stop waits until all codes are stored and the point listing is printed, so
    // that the listing can show where the crowding lies.
    if (crowded == 0 && first[i] != 0 && last[i] - first[i] + 1 > rd::MaxOVERL) crowded = i;
  }
  if (pat.Ls2 == 1) point_listing(p, first, last);
  if (crowded != 0) {
    const int i = crowded, count = last[i] - first[i] + 1;
    run_messages::Put_Message(" Excessive peak overlap! (see *.OUT)");
    listing(" => Excessive peak overlap for pattern " + runtime_format::format_line("(i3)", p));
    listing("    at the " + runtime_format::format_line("(i6)", i) + "th step there are " +
            runtime_format::format_line("(i6)", count) + " reflections");
    listing(" => Solutions: ");
    listing("    Decrease the value of *WDT* which is now " + runtime_format::format_line("(f8.3)", pat.Wdt));
    listing("    Perhaps the FWHM parameters give too broad peaks");
    listing("    Change the starting values of FWHM parameters!");
    listing("    The maximun allowed number of reflections contributing");
    listing("    to a single point is: " + runtime_format::format_line("(i6)", rd::MaxOVERL));
    run_messages::Stop_Warning(" Excessive peak overlap", 1);
    return;
  }
  int found = 0;
  // Finds the first point that is neither excluded nor uncovered. If there is none, the stop below
  // also keeps KR(0, p) from being read.
  for (int i = 1; i <= npts && found == 0; ++i)
    if (kr[i - 1] != 0 && !pa::Kr_Excluded(kr[i - 1])) found = i;
  if (found == 0) {
    run_messages::Stop_Warning(" NO REFLECTIONS FOUND -> Check your input data", 1);
    return;
  }
  const float P0 = wa::REFS(pa::Kr_First(wa::KR(found, p)), 2, p);
  // P0 is the position of the first reflection at the first usable point. The test applies to Uni
  // 0 alone and looks at the codeword of phase 1 only.
  if (P0 >= pat.AsyLim && cm::Phase_Patterns(1, p).Prof_Lcode(14) != 0 && pat.Uni == 0) {
    run_messages::Stop_With_Reasons({" Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!"},
                                    " Asymmetry parameters usage invalid !!");
  }
  for (int k = 1; k <= cm::Job_Options.Nph; ++k) {
    const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(k, p);
    // A nonzero codeword on slot 13 is refused when slots 12 and 13 are both zero to within 1e-7.
    if (std::abs(kp.Prof_Par(12)) <= 1.0e-7f && std::abs(kp.Prof_Par(13)) <= 1.0e-7f && kp.Prof_Lcode(13) != 0) {
      listing(" => Preferred orientation usage invalid !!");
      run_messages::Put_Message(" Preferred orientation usage invalid !!");
      run_messages::Stop_Warning(" Preferred orientation usage invalid !!", 1);
      return;
    }
  }
}

// Chooses a matching pair of callbacks: the reflection function prepares what its point function
// uses, so the two must not be mixed between modes.
void Cw_Pattern_Pass(int p, bool& flagG, bool& flagL) {
  const int mode = cm::Patterns(p).CalcMode;
  if (mode == 1 || mode == 5)
    pattern_pass(p, flagG, flagL, Reflection_Profile_Cw_Opt, Point_Profile_Cw_Opt);
  else if (mode >= 10)
    pattern_pass(p, flagG, flagL, Reflection_Profile_Cw_Opt_Tch, Point_Profile_Cw_Opt_Tch);
  else
    pattern_pass(p, flagG, flagL, Reflection_Profile_Cw, Point_Profile_Cw);
}

void Tof_Pattern_Pass(int p, bool& flagG, bool& flagL) {
  pattern_pass(p, flagG, flagL, Reflection_Profile_Tof, Point_Profile_Tof);
}

void Edx_Pattern_Pass(int p, bool& flagG, bool& flagL) {
  pattern_pass(p, flagG, flagL, Reflection_Profile_Edx, Point_Profile_Edx);
}

}  // namespace profile_calculation
