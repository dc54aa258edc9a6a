// The scans of the crystal systems of one pass, volume domain by volume
// domain: 400 cubic angstrom slices without density, one domain per number
// of formula units with it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "celfind_console.h"
#include "celfind_run.h"
#include "celfind_search.h"
#include "celfind_shared.h"
#include "runtime_format.h"

namespace celfind_run {

using namespace celfind_shared;
using celfind_console::write_screen_line;
using runtime_format::format_line;

namespace {

// Degrees to radians, used by scan_monoclinic on the limits of beta.
constexpr float r = 3.14159265f / 180.0f;

// References, not copies: an assignment through js or ss changes the shared state that the
// searches read.
job_settings_type& js = job_settings;
search_state_type& ss = search_state;

// Starts each pass at VOLMAX and can then only fall: with CELFIND06_OPTION 0, the scans lower it
// to vol_ceiling between systems.
float upper = 0.0f;  // upper volume of the next system

// Counted from START_TIME, which no scan resets, so the times printed after successive systems are
// cumulative.
float elapsed() { return static_cast<float>(clock_seconds() - START_TIME); }

// Runs a search once, or once per tolerated number of unindexed lines.
void wrapped(const std::function<void()>& search) {
  // A negative N_IMP asks for the stepwise mode, hence the absolute value. With -2 the loop below
  // runs k = 0, 1, 2 and sets unindexed_now1 to 1, 2, 3; with +2 there is a single search at 3.
  const int n_imp = std::abs(js.N_IMP);
  // Cuts the domain at the current volume ceiling after a search, so that the next k, or the next
  // lattice scanned in the same domain, does not look above it.
  const auto after = [] {
    if (js.CELFIND06_OPTION == 0) ss.vol_high = std::min(ss.vol_ceiling, ss.vol_high);
  };
  if (ss.unindexed_stepwise == 0) {
    ss.unindexed_now1 = n_imp + 1;
    search();
    after();
    return;
  }
  // A solution at one k does not end the loop; the larger counts are still tried unless the run is
  // stopped.
  for (int k = 0; k <= n_imp && !run_stopped; ++k) {
    ss.unindexed_now1 = k + 1;
    const std::string text = format_line("(5X,A,I3)", " NUMBER OF UNINDEXED LINES =", k);
    write_listing("");
    write_listing("");
    write_listing(text);
    write_listing("");
    write_listing("");
    write_screen_line("");
    write_screen_line(text);
    write_screen_line("");
    search();
    after();
  }
}

// Runs the search of a domain and tells whether it found a solution.
bool found_by(const std::function<void()>& search, float tolerance) {
  // The searches return nothing, so success is read from a move of vol_ceiling. The value must be
  // taken before wrapped, and the comparison covers all its repetitions together.
  const float before = ss.vol_ceiling;
  wrapped(search);
  return std::fabs(ss.vol_ceiling - before) > tolerance;
}

void search_heading(const std::string& name, bool empty_screen_line) {
  const std::string title = "SEARCH OF " + name + " SOLUTION(S)";
  write_listing("");
  write_listing(std::string(18, ' ') + title);
  write_listing(std::string(18, ' ') + std::string(title.size(), '*'));
  if (empty_screen_line) write_screen_line("");
  celfind_console::show_search_header(name);
}

void end_line(const std::string& text) {
  write_listing("");
  write_listing("  " + text);
  write_listing("  " + std::string(text.size(), '-'));
}

// Prints the bounds held in ss, so a caller has to set both vol_low and vol_high first.
void domain_lines() {
  write_listing("");
  write_listing("  VOLUME DOMAIN BEING SCANNED :");
  write_listing("  " + std::string(27, '='));
  write_listing(format_line("(13X,A,F10.2,A,5X,A,F10.2,A)", "LOWER BOUND = ", ss.vol_low, " A**3", "HIGHER BOUND = ",
                            ss.vol_high, " A**3"));
  celfind_console::show_volume_domain(ss.vol_low, ss.vol_high);
}

void no_solution() { write_listing(std::string(36, ' ') + "NO SOLUTION"); }

void time_line(const std::string& symmetry) {
  write_listing("");
  write_listing(format_line("(2X,A,A,A,F10.3,A)", "--- TIME FOR SEARCH DOWN TO ", symmetry, " SYMMETRY:", elapsed(), " SEC"));
  write_listing("");
}

// Scans the domains from VOLMIN up to upper: slices of 400 without density,
// the domains of Z = 1..50 with it; search_domain returns true on a solution.
bool scan_domains(const std::function<bool()>& search_domain) {
  if (ss.density_mode == 1) {
    // The extra slice takes the remainder: 0 to 2500 gives 6 + 1 = 7 slices, the last from 2400 to
    // 2500. For an exact multiple such as 2400 the seventh would be empty, and the test against
    // upper ends the loop first.
    const int n = static_cast<int>((js.VOLMAX - js.VOLMIN) / 400.0f) + 1;
    ss.vol_low = js.VOLMIN;
    for (int k = 1; k <= n && !run_stopped; ++k) {
      if (upper <= ss.vol_low) break;
      ss.vol_high = std::min(upper, ss.vol_low + 400.0f);
      domain_lines();
      if (search_domain()) return true;
      ss.vol_low = ss.vol_high;
    }
    return false;
  }
  // The highest density gives the smallest volume per formula unit. With mol_volume 300, DENS 2.5
  // and DELDEN 0.5, v1 is 100 and v2 is 150, so Z = 1 covers 100 to 150 and Z = 2 covers 200 to
  // 300; the gap between them is not scanned.
  const float v1 = ss.mol_volume / (js.DENS + js.DELDEN), v2 = ss.mol_volume / (js.DENS - js.DELDEN);
  float p = js.VOLMIN;
  for (int Z = 1; Z <= 50 && !run_stopped; ++Z) {
    // p is the end of the previous domain, so overlapping domains are not scanned twice. In the
    // example above Z = 3 ends at 450, and Z = 4, nominally 400 to 600, starts at 450.
    const float lo = std::max(p, Z * v1), hi = Z * v2;
    if (hi < lo || hi < js.VOLMIN) {
      // This can put p below VOLMIN, which is why vol_low is clamped to VOLMIN again further down.
      p = hi;
      continue;
    }
    ss.z_current = Z;
    ss.vol_high = std::min(upper, hi);
    if (lo >= upper) break;
    ss.vol_low = std::max(js.VOLMIN, lo);
    domain_lines();
    if (search_domain()) return true;
    p = hi;
    if (p >= upper - 1e-8f) break;
  }
  return false;
}

// Both limits are smaller than the spacing of floats from 16 upwards (about 1.9e-6), so for
// volumes of that size any move of the ceiling counts as a solution.
float tolerance() { return ss.density_mode == 1 ? 1e-12f : 1e-6f; }

void scan_cubic() {
  search_heading("CUBIC", false);
  const auto domain = [] {
    const bool found = found_by([] { celfind_search::CUBIC_SEARCH(ss.edge1_min, js.AMAX, ss.n_steps_a); }, tolerance());
    if (!found) no_solution();
    return found;
  };
  // Without density the cubic system is searched over the whole volume range as one domain, not in
  // slices of 400.
  if (ss.density_mode == 1) {
    ss.vol_low = js.VOLMIN;
    ss.vol_high = js.VOLMAX;
    domain_lines();
    domain();
  } else {
    scan_domains(domain);
  }
  // The tetragonal and hexagonal scan uses upper as it finds it, so a cubic result has to be
  // passed on here. The later systems lower upper themselves on entry.
  if (js.CELFIND06_OPTION == 0) upper = std::min(upper, ss.vol_ceiling);
  end_line("END OF SEARCH FOR CUBIC SOLUTION(S)");
}

void scan_tetragonal_hexagonal() {
  search_heading("TETRAGONAL AND/OR HEXAGONAL", true);
  // Both lattices are tried in a domain before the scan moves on: a tetragonal solution does not
  // skip the hexagonal search, but a solution of either kind ends the scan after this domain.
  scan_domains([] {
    bool found = false;
    const auto lattice = [&](const char* name, int kind) {
      if (run_stopped) return;
      write_listing(std::string(8, ' ') + name + " SYSTEM");
      // The 7 is the length of " SYSTEM", so TETRAGONAL is underlined with 17 dashes.
      write_listing(std::string(8, ' ') + std::string(std::string(name).size() + 7, '-'));
      celfind_console::show_system_heading(name);
      const bool here = found_by(
          [&] { celfind_search::TETRA_HEXA_SEARCH(ss.edge_min, ss.n_steps_a2, ss.n_steps_c, kind); }, tolerance());
      if (!here) no_solution();
      found = found || here;
    };
    if (js.JT != 0) lattice("TETRAGONAL", -1);
    if (js.JH != 0) lattice("HEXAGONAL", 1);
    return found;
  });
  end_line("END OF SEARCH FOR TETRAGONAL AND/OR HEXAGONAL SOLUTION(S)");
  if (js.JO != 0) time_line("TETRAGONAL AND/OR HEXAGONAL");
}

void scan_orthorhombic() {
  if (js.CELFIND06_OPTION == 0) upper = std::min(upper, ss.vol_ceiling);
  search_heading("ORTHORHOMBIC", true);
  scan_domains([] {
    const bool found = found_by(
        [] {
          celfind_search::ORTHO_SEARCH(ss.edge1_min, ss.edge2_min, ss.edge_min, ss.n_steps_a, ss.n_steps_b,
                                       ss.n_steps_c);
        },
        tolerance());
    if (!found) no_solution();
    return found;
  });
  end_line("END OF SEARCH FOR ORTHORHOMBIC SOLUTION(S)");
  if (js.JM != 0) {
    celfind_console::show_search_time(elapsed(), "ORTHORHOMBIC");
    time_line("ORTHORHOMBIC");
  }
}

void scan_monoclinic() {
  if (js.CELFIND06_OPTION == 0) upper = std::min(upper, ss.vol_ceiling);
  search_heading("MONOCLINIC", true);
  // Values above 89 are taken as degrees: 90 becomes 1.5708 and 125 becomes 2.1817. The converted
  // values stay below 89, so another pass over the same settings does not convert them twice.
  if (js.BEMIN > 89.0f) js.BEMIN *= r;
  if (js.BEMAX > 89.0f) js.BEMAX *= r;
  // The search works on the projected lengths a sin beta and c sin beta. For beta from 90 degrees
  // up the sine is smallest at BEMAX, so that one serves the lower bounds and the sine at BEMIN
  // the upper ones.
  const float sin_max = std::sin(js.BEMAX), s = std::sin(js.BEMIN);
  const float a_low = ss.edge2_min * sin_max, b_low = 2.5f;
  // Rounds excess / 0.4 up to a whole k, so that c_low lies on the 0.4 grid of a_low and not above
  // 2.5 sin_max. With sin_max 1 and a_low 3.4, excess is 0.9, lround gives 2, the correction makes
  // it 3, and c_low is 2.2.
  const float excess = a_low - 2.5f * sin_max;
  int k = static_cast<int>(std::lround(excess / 0.4f));
  if (excess > 0.4f * static_cast<float>(k)) ++k;
  const float c_low = a_low - 0.4f * static_cast<float>(k);
  const float A = js.AMAX * s, C = js.CMAX * s;
  float a_limit = A, b_limit = js.BMAX, c_limit = C;
  if (js.CELFIND06_OPTION == 0) {
    // The first round is held to a smaller box derived from the first line: a Q of 0.01 after
    // subtracting its error gives L = 2 / 0.1 + 0.5 = 20.5.
    const float L = 2.0f / std::sqrt(Q_OBS(1) - Q_ERR(1)) + 0.5f;
    a_limit = std::min(A, s * L);
    b_limit = std::min(js.BMAX, L);
    // Keeps c at or below a, here and at every extension; exchanging the two axes describes the
    // same monoclinic lattice.
    c_limit = std::min(C, a_limit);
  }
  ss.mono_limited = 1;
  // Division by the sine turns projected limits back into edge lengths for display.
  const float shown_a = std::min(a_limit / s, js.AMAX), shown_c = std::min(c_limit / s, js.CMAX);
  write_listing("");
  write_listing("   SEARCH OF MONOCLINIC SOLUTION(S) WITHIN THE LIMITS ON LINEAR PARAMETERS");
  write_listing("   " + std::string(71, '*'));
  write_listing(format_line("(3X,A,A,F7.3,A,F7.3,A,F7.3)", "(SLIGHT TOLERANCE ACCEPTED):", "  AMAX=", shown_a,
                            "   BMAX=", b_limit, "   CMAX=", shown_c));
  celfind_console::show_monoclinic_limits(shown_a, b_limit, shown_c);
  // Each round scans all volume domains within the present length limits. It ends on a solution,
  // after one round with CELFIND06_OPTION 1, which starts from the full limits, or once all three
  // limits are reached.
  while (!run_stopped) {
    ss.n_steps_a = static_cast<int>((a_limit - a_low) / 0.4f);
    ss.n_steps_b = static_cast<int>((b_limit - b_low) / 0.4f);
    ss.n_steps_c = static_cast<int>((c_limit - c_low) / 0.4f);
    ss.mono_a_limit = std::min(js.AMAX, a_limit / sin_max);
    const float c_value = std::min(js.CMAX, c_limit / sin_max);
    if (ss.mono_limited == 0) {
      write_listing("");
      write_listing(std::string(12, ' ') + "====> EXTENSION OF THE SEARCH OF MONOCLINIC SOLUTION(S)");
      write_listing(std::string(20, ' ') + "WITHIN THE LIMITS ON LINEAR PARAMETERS :");
      write_listing(format_line("(14X,A,F8.3,6X,A,F8.3,6X,A,F8.3)", "A MAX =", ss.mono_a_limit, "B MAX =", b_limit,
                                "C MAX =", c_value));
      celfind_console::show_monoclinic_extension(ss.mono_a_limit, b_limit, c_value);
    }
    const bool found = scan_domains([&] {
      const bool here = found_by(
          [&] {
            celfind_search::MONO_SEARCH(a_low, ss.n_steps_a, ss.n_steps_b, c_low, ss.n_steps_c, js.BEMAX, js.BEMIN,
                                        b_low);
          },
          tolerance());
      if (!here) no_solution();
      return here;
    });
    if (found || js.CELFIND06_OPTION == 1) break;
    if (a_limit >= A && b_limit >= js.BMAX && c_limit >= C) break;
    // The limits of the finished round have to be saved before they grow by up to 8: with BMAX 25,
    // a b_limit of 16 goes to 24 and then to 25.
    PREV_A_MAX = a_limit, PREV_B_MAX = b_limit, PREV_C_MAX = c_limit;
    a_limit = std::min(A, a_limit + 8.0f);
    b_limit = std::min(js.BMAX, b_limit + 8.0f);
    c_limit = std::min({C, a_limit, c_limit + 8.0f});
    ss.mono_limited = 0;
  }
  end_line("END OF SEARCH FOR MONOCLINIC SOLUTIONS");
  if (js.JTR != 0) {
    time_line("MONOCLINIC");
    if (ss.density_mode == 1) celfind_console::show_search_time(elapsed(), "MONOCLINIC");
  }
}

// One triclinic domain [lo, hi]; true when it gave a solution.
bool triclinic_domain(float lo, float hi) {
  ss.vol_low = lo;
  ss.vol_high = hi;
  celfind_console::show_system_heading("TRICLINIC");
  domain_lines();
  const float before = ss.vol_ceiling;
  // The upper bound is passed by reference and may come back lowered, so callers keep their own
  // bounds and do not read ss.vol_high for the next domain.
  celfind_search::TRICLINIC_SEARCH(ss.vol_low, ss.vol_high);
  const bool found = std::fabs(ss.vol_ceiling - before) > 1e-6f;
  if (!found) no_solution();
  return found;
}

// The range [from, to] cut into domains of width w; true on a solution.
bool triclinic_range(float from, float to, float w) {
  const float R = to - from;
  if (R <= 0) return false;
  // A remainder gets a domain of its own: a range of 1000 with w = 400 gives 2, then 3, the last
  // one 200 wide. The 1e-6 keeps rounding from adding an empty sliver.
  int n = static_cast<int>(R / (w - 1e-8f));
  if (static_cast<float>(n) * w + 1e-6f < R) ++n;
  for (int k = 0; k < n && !run_stopped; ++k) {
    const float lo = from + static_cast<float>(k) * w;
    if (triclinic_domain(lo, std::min(to, lo + w))) return true;
  }
  return false;
}

void scan_triclinic() {
  if (js.CELFIND06_OPTION == 0) upper = std::min(upper, ss.vol_ceiling);
  search_heading("TRICLINIC", false);
  const float V = ss.V_est;
  if (ss.density_mode == 2) {
    const float v1 = ss.mol_volume / (js.DENS + js.DELDEN), v2 = ss.mol_volume / (js.DENS - js.DELDEN);
    // The volumes within 30 percent of the estimate are tried first: for V = 1000 the window is
    // 700 to 1300, clipped to the allowed range.
    const float w_lo = std::max(js.VOLMIN, 0.7f * V), w_hi = std::min(upper, 1.3f * V);
    bool scanned[51] = {};
    bool found = false;
    for (int Z = 1; Z <= 50 && !found && !run_stopped; ++Z) {
      const float lo = Z * v1, hi = Z * v2;
      // Both bounds grow with Z, so domains below the window are skipped and the first one above
      // it ends the loop.
      if (hi < w_lo) continue;
      if (lo > w_hi) break;
      ss.z_current = Z;
      scanned[Z] = true;
      found = triclinic_domain(std::max(lo, js.VOLMIN), std::min(hi, upper));
    }
    // The second round takes the Z values not yet scanned. It is left out when the window already
    // spans the whole range from VOLMIN to upper.
    if (!found && !(w_lo <= js.VOLMIN && w_hi >= upper))
      for (int Z = 1; Z <= 50 && !found && !run_stopped; ++Z) {
        const float lo = std::max(Z * v1, js.VOLMIN), hi = std::min(Z * v2, upper);
        if (scanned[Z] || hi < lo) continue;
        if (lo >= upper) break;
        ss.z_current = Z;
        found = triclinic_domain(lo, hi);
      }
  } else if (1.3f * V < js.VOLMIN || 0.7f * V > js.VOLMAX) {
    // The window misses the allowed volumes altogether, so the estimate is dropped in favour of
    // plain slices.
    triclinic_range(js.VOLMIN, js.VOLMAX, 400.0f);
  } else {
    const float lo = std::max(js.VOLMIN, 0.7f * V), hi = std::min(upper, 1.3f * V);
    // Happens when earlier solutions have pulled upper below the window: V = 1000 and upper = 500
    // give lo 700 and hi 500. What is left is scanned as one domain.
    if (lo > hi) {
      triclinic_domain(js.VOLMIN, upper);
    } else if (!triclinic_domain(lo, hi) && !run_stopped) {
      bool found = false;
      // Volumes above the window come next, then those below it in narrower domains. With V = 1000
      // and a range of 0 to 2500 these are 1300 to 2500 in steps of 400, then 0 to 700 in steps of
      // 200, the last one 100 wide.
      if (hi < upper) found = triclinic_range(hi, upper, std::min(400.0f, upper - hi));
      if (!found && lo > js.VOLMIN && !run_stopped) triclinic_range(js.VOLMIN, lo, std::min(200.0f, lo - js.VOLMIN));
    }
  }
  end_line("END OF SEARCH FOR TRICLINIC SOLUTIONS");
}

}  // namespace

void scan_crystal_systems() {
  // Has to be reset here, since the previous pass may have left it lowered. The order of the calls
  // matters too: each system can lower the volume limit for those after it, and a solution in one
  // does not skip the next.
  upper = js.VOLMAX;
  if (js.JC != 0 && !run_stopped) scan_cubic();
  if ((js.JT != 0 || js.JH != 0) && !run_stopped) scan_tetragonal_hexagonal();
  if (js.JO != 0 && !run_stopped) scan_orthorhombic();
  if (js.JM != 0 && !run_stopped) scan_monoclinic();
  if (js.JTR != 0 && !run_stopped) scan_triclinic();
}

}  // namespace celfind_run
