/*
 * Measures how well the calculated profile of a pattern fits the observed one and reports the
 * result. Agreement_Sums makes one pass over the points and leaves sums and R-factors in
 * lsq_state, once for all non-excluded points and once for those with Bragg contributions.
 * Pattern_Statistics then adds the values that depend on the number of points and parameters, and
 * List_Agreement_Factors completes the background-corrected factors and writes them out. The three
 * share the two Point_Set_Statistics records of the pattern, so they have to run in that order.
 * Berar_Factor reads the Bragg residual from the same records.
 */
#include "lsq_agreement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "control_model.h"
#include "latx_math_general.h"
#include "listing_fields.h"
#include "lsq_state.h"
#include "profile_arrays.h"
#include "profile_background.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "work_arrays.h"

namespace lsq_agreement {

namespace {

using control_model::Job_Options;
using control_model::Patterns;
using lsq_state::Point_Set_Statistics;
using runtime_io::write_formatted;
using work_arrays::KR;
using work_arrays::VAR;
using work_arrays::Y;
using work_arrays::YC;

constexpr int Rpa_Unit = 2, Listing = 7, Summary = 8;

float background(int i, int p) { return profile_background::Background_At_Point(i, p); }

// A point of KR code k has Bragg contributions.
bool bragg_code(std::int64_t k) { return k != 0 && !profile_arrays::Kr_Excluded(k); }

// The terms of one point that enter the sums.
struct Point_Terms {
  // All terms start at 0, so a term that a point cannot supply, such as a logarithm of a zero
  // count, can be left unset and still be added.
  float t = 0, inv_yc = 0, ydif = 0, residual = 0, yobs = 0, wyobs2 = 0, ycal = 0, ynet = 0, wynet2 = 0, dw = 0;
  void add(const Point_Terms& o) {
    t += o.t, inv_yc += o.inv_yc, ydif += o.ydif, residual += o.residual, yobs += o.yobs, wyobs2 += o.wyobs2;
    ycal += o.ycal, ynet += o.ynet, wynet2 += o.wynet2, dw += o.dw;
  }
};

// A factor whose denominator is 0 (the conventional factors of a pattern
// whose net counts sum to nothing: a flat pattern, all background) is given
// as 0, as the listings give a factor of no observations.
float percent(float part, float whole) { return whole != 0.0f ? 100.0f * part / whole : 0.0f; }
// The guard covers only a zero denominator; a negative quotient would give NaN. With part 4 and
// whole 100 the result is 20.
float root_percent(float part, float whole) { return whole != 0.0f ? 100.0f * std::sqrt(part / whole) : 0.0f; }

// Fills only what follows from the sums themselves. Rexp, Chi2 and the other values that need NmP
// are left to set_statistics, which reads Rwp, Deviance, SumwYobsSQ and SumInvYc6 from here.
void sum_factors(Point_Set_Statistics& s, const Point_Terms& sum) {
  s.SumYdif = sum.ydif;
  s.SumYobs = sum.yobs;
  s.SumYcal = sum.ycal;
  s.SumwYobsSQ = sum.wyobs2;
  s.Residual = sum.residual;
  s.SumYnet = sum.ynet;
  s.SumwYnetSQ = sum.wynet2;
  // The sum holds yo*ln(yo/yc) - (yo - yc) for each point. For yo = 110 and yc = 100 that is
  // 10.484 - 10 = 0.484, doubled to 0.968, close to the 1.0 of (yo - yc)^2/yc.
  s.Deviance = 2.0f * sum.t;
  s.SumInvYc6 = sum.inv_yc / 6.0f;
  s.DW = sum.dw / sum.residual;
  s.Rp = 100.0f * s.SumYdif / s.SumYobs;
  s.Rwp = 100.0f * std::sqrt(s.Residual / s.SumwYobsSQ);
  s.cRp = percent(s.SumYdif, s.SumYnet);
  s.cRwp = root_percent(s.Residual, s.SumwYnetSQ);
}

// Needs sum_factors to have run on the same record. SumwYobsSQ cancels in the ratio of Rwp to
// Rexp, so Pattern_Chi2 equals Residual/NmP. With n = 1000, 20 parameters and a residual of 1960,
// NmP is 980, Chi2 is 2, NsigGoF is sqrt(490) = 22.1 and DWexp is about 1.84.
void set_statistics(Point_Set_Statistics& s, int n, int npar_pattern) {
  s.NmP = static_cast<float>(std::abs(n - npar_pattern));
  s.Rexp = 100.0f * std::sqrt(s.NmP / s.SumwYobsSQ);
  s.Pattern_Chi2 = (s.Rwp / s.Rexp) * (s.Rwp / s.Rexp);
  s.DevStar = s.Deviance / (s.SumInvYc6 + s.NmP);
  s.DWexp = 2.0f * (static_cast<float>(n - 1) / s.NmP - 3.0902f / std::sqrt(static_cast<float>(n + 2)));
  s.NsigGoF = (s.Pattern_Chi2 - 1.0f) * std::sqrt(s.NmP / 2.0f);
}

// Shares the refined parameters equally among the patterns by integer division, so 25 parameters
// over 3 patterns count as 8 for each. The lower bound of 1 avoids a division by zero.
int parameters_per_pattern() { return Job_Options.N_Refined / std::max(run_dimensions::NUM_PATT, 1); }

// The items are evaluated by the caller even when both flags are false; the flags decide only what
// is written.
void write_both(bool listing, bool summary, std::string_view format, const auto&... items) {
  if (listing) write_formatted(Listing, format, items...);
  if (summary) write_formatted(Summary, format, items...);
}

// The R-factor, expected, deviance and GoF lines of one set to the listing.
void list_factor_lines(int p, const Point_Set_Statistics& s, int n) {
  write_formatted(Listing, "(' => R-Factors: ',2G10.3,' Chi2:',G10.3,' DW-Stat.:',F8.4,'   Patt#:',I3)", s.Rp, s.Rwp,
                  s.Pattern_Chi2, s.DW, p);
  write_formatted(Listing, "(' => Expected :          ',G10.3,26(' '),F8.4)", s.Rexp, s.DWexp);
  write_formatted(Listing, "(' => Deviance :',G10.3,'     Dev*: ',G11.4)", s.Deviance, s.DevStar);
  // Divides by the number of points, not by NmP, so this is not the square root of the Chi2
  // printed above: a residual of 1960 gives 1.40 over 1000 points but 1.41 over an NmP of 980.
  write_formatted(Listing, "(' => GoF-index:',G9.2,'     Sqrt(Residual/N)')",
                  std::sqrt(s.Residual / static_cast<float>(n)));
}

// The condition number is a single value in lsq_state, not part of the record, so both point sets
// of a pattern print the same one.
void list_sums(const Point_Set_Statistics& s) {
  write_formatted(Listing,
                  "(/' =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition'/' ',6G14.4/)",
                  s.SumYdif, s.SumYobs, s.SumYcal, s.SumwYobsSQ, s.Residual, lsq_state::Cond_Number);
}

void list_conventional(const Point_Set_Statistics& s) {
  write_formatted(Listing,
                  "(/' => Conventional Rietveld Rp,Rwp,Re and Chi2: ',3G10.3,G11.4/' => (Values obtained using Ynet, "
                  "but true sigma(y))'/' =>  SumYnet, Sum(w Ynet**2): ',2G14.4/)",
                  s.cRp, s.cRwp, s.cRexp, s.cChi2, s.SumYnet, s.SumwYnetSQ);
}

// Prints cRexp and cChi2, so conventional_statistics must have been applied to the record first.
void summary_blocks(int p, const Point_Set_Statistics& s, const std::string& tag) {
  write_formatted(Summary,
                  "(' =>  R-factors (not corrected for background) for Pattern:',I3/' => Rp:',G10.3,' Rwp:',G10.3,"
                  "' Rexp:',F8.2,' Chi2:',G10.3,'  ',A,' refinement')",
                  p, s.Rp, s.Rwp, s.Rexp, s.Pattern_Chi2, tag);
  write_formatted(Summary,
                  "(' => Conventional Rietveld R-factors for Pattern:',I3/' => Rp:',G10.3,' Rwp:',G10.3,' Rexp:',F8.2,"
                  "' Chi2:',G10.3)",
                  p, s.cRp, s.cRwp, s.cRexp, s.cChi2);
  write_formatted(Summary, "(' => Deviance: ',G10.3,'     Dev*  : ',G11.4/' => DW-Stat.: ',F9.4,'     DW-exp: ',F10.4)",
                  s.Deviance, s.DevStar, s.DW, s.DWexp);
}

// Takes cRwp from sum_factors and NmP from set_statistics. SumwYnetSQ cancels in the ratio, so a
// non-zero cChi2 equals Pattern_Chi2 apart from rounding; only the R values change when the
// background is removed.
void conventional_statistics(Point_Set_Statistics& s) {
  s.cRexp = root_percent(s.NmP, s.SumwYnetSQ);
  s.cChi2 = s.cRexp != 0.0f ? (s.cRwp / s.cRexp) * (s.cRwp / s.cRexp) : 0.0f;
}

}  // namespace

namespace {

// The point ranges of the excluded regions of a pattern, found once for a
// pass over its points.
struct Excluded_Points {
  // Pairs of first and last point index, both ends inclusive; ranges may overlap.
  std::vector<std::pair<int, int>> ranges;
  explicit Excluded_Points(int p) {
    const auto& pat = Patterns(p);
    for (int j = 1; j <= pat.Nex; ++j)
      ranges.emplace_back(profile_arrays::Point_Index(p, pat.Excl_Low(j)),
                          profile_arrays::Point_Index(p, pat.Excl_High(j)));
  }
  bool contains(int i) const {
    for (const auto& [low, high] : ranges)
      if (i >= low && i <= high) return true;
    return false;
  }
};

// The same for a pass over all points of pattern p: entry i is 1 where point
// i lies in an excluded region.
std::vector<unsigned char> excluded_mask(int p) {
  // Entry 0 is unused, so that the mask takes the 1-based point index directly. Ranges are clipped
  // to the pattern: with 100 points, a range of 95 to 120 marks 95 to 100.
  const int npts = Patterns(p).NPTS;
  std::vector<unsigned char> mask(static_cast<std::size_t>(std::max(npts, 0)) + 1, 0);
  for (const auto& [low, high] : Excluded_Points(p).ranges)
    for (int i = std::max(low, 1); i <= std::min(high, npts); ++i) mask[static_cast<std::size_t>(i)] = 1;
  return mask;
}

// The point columns of a pattern, indexed by the point i, 1 to NPTS.
struct Point_Columns {
  // Each base pointer is set one element before point 1, so that index i needs no offset. This
  // relies on the points of a pattern lying contiguously in the work arrays, and the pointers are
  // valid only while those arrays stay in place.
  explicit Point_Columns(int p)
      : p(p), y_obs(&Y(1, p) - 1), y_calc(&YC(1, p) - 1), variance(&VAR(1, p) - 1), kr(&KR(1, p) - 1),
        stored(profile_background::Stored_Background(p)) {}
  // The background at point i: the stored one where the pattern keeps it.
  float background(int i) const { return stored != nullptr ? stored[i - 1] : lsq_agreement::background(i, p); }

  int p;
  const float *y_obs, *y_calc, *variance;
  const std::int64_t* kr;
  // Null where the pattern keeps no stored background; background() then computes the value for
  // the point.
  const float* stored;
};

}  // namespace

// Rebuilds the ranges on every call, which suits a single query; loops over a whole pattern use
// excluded_mask instead.
bool In_Excluded_Region(int p, int i) { return Excluded_Points(p).contains(i); }

void Agreement_Sums(int p, int cycle, int final_code) {
  const int npts = Patterns(p).NPTS;
  Point_Terms all, outside;
  float d_prev = 0.0f;
  // Counts the points used so far, because the first of them has no predecessor for the
  // Durbin-Watson difference.
  int k = 0;
  const std::vector<unsigned char> excluded = excluded_mask(p);
  const Point_Columns c(p);
  for (int i = 1; i <= npts; ++i) {
    if (excluded[static_cast<std::size_t>(i)] != 0) continue;
    ++k;
    const float yo = c.y_obs[i], yb = c.background(i), var = c.variance[i];
    // The calculated column holds no background, so it is added here. D is the raw difference and
    // d the same in units of sigma, which requires a positive variance.
    const float yc = yb + c.y_calc[i], D = yo - yc, d = D / std::sqrt(var), ynet = yo - yb;
    Point_Terms t;
    // The predecessor is the last point used, so the difference after an excluded region spans the
    // gap.
    if (k > 1) t.dw = (d - d_prev) * (d - d_prev);
    d_prev = d;
    // The absolute value keeps the logarithm defined when the counts differ in sign; a point where
    // either count is practically zero leaves the deviance term at 0.
    if (std::abs(yc) > 1.0e-10f && std::abs(yo) > 1.0e-10f) t.t = yo * std::log(std::abs(yo / yc)) - D;
    // A point whose calculated count is zero (a background that crosses zero) adds nothing, as to the deviance.
    if (std::abs(yc) > 1.0e-10f) t.inv_yc = 1.0f / yc;
    t.ydif = std::abs(D);
    t.residual = D * D / var;
    t.yobs = yo;
    t.wyobs2 = yo * yo / var;
    t.ycal = yc;
    t.ynet = ynet;
    t.wynet2 = ynet * ynet / var;
    all.add(t);
    // Points without Bragg contributions are summed apart, so that the Bragg set can be had by
    // subtraction after the loop.
    if (!bragg_code(c.kr[i])) outside.add(t);
  }
  sum_factors(lsq_state::Stats_All(p), all);
  // The dw term belongs to the later point of each pair, so the Bragg sum also keeps differences
  // from a Bragg point back to a non-Bragg one.
  Point_Terms bragg = all;
  bragg.t -= outside.t, bragg.inv_yc -= outside.inv_yc, bragg.ydif -= outside.ydif;
  bragg.residual -= outside.residual, bragg.yobs -= outside.yobs, bragg.wyobs2 -= outside.wyobs2;
  bragg.ycal -= outside.ycal, bragg.ynet -= outside.ynet, bragg.wynet2 -= outside.wynet2, bragg.dw -= outside.dw;
  sum_factors(lsq_state::Stats_Bragg(p), bragg);
  // The sums are refreshed on every call, but SCOR is computed and printed only in the last cycle
  // or for this final code. It has to follow the Bragg sum_factors call, whose Residual is the
  // divisor in Berar_Factor.
  if (cycle != Job_Options.NCY && final_code != 123) return;
  lsq_state::SCOR(p) = Berar_Factor(p);
  write_formatted(Summary, "(A,F7.4)", " => Scor:", lsq_state::SCOR(p));
  write_formatted(Listing, "(/,A,F7.4,/,A,/,A,/,A,/)", "   Standard deviations have to be multiplied by:",
                  lsq_state::SCOR(p), "   (correlated residuals) See references:",
                  "   -J.F.Berar & P.Lelann, J. Appl. Cryst. 24, 1-5 (1991)",
                  "   -J.F.Berar, Acc. in Pow. Diff. II,NIST Sp.Pub. 846, 63 (1992)");
}

// Compares the residual sum with one in which neighbours of equal sign are partly added before
// squaring. Where signs alternate, each point handled adds just D*D/V and the factor stays near 1;
// long runs of one sign raise it. Each step accounts for the previous point, not the current one.
float Berar_Factor(int p) {
  const int npts = Patterns(p).NPTS;
  // With prev at 0 the first point used takes the else branch and adds nothing to S or H.
  float prev = 0.0f, prev_var = 1.0f, H = 0.0f, S = 0.0f;
  bool in_run = false;
  const std::vector<unsigned char> excluded = excluded_mask(p);
  const Point_Columns c(p);
  for (int i = 2; i <= npts; ++i) {
    if (!bragg_code(c.kr[i]) || excluded[static_cast<std::size_t>(i)] != 0) continue;
    const float D = c.y_obs[i] - c.background(i) - c.y_calc[i], V = c.variance[i];
    if (prev * D > 0.0f) {
      if (!in_run) {
        // H still holds the lone point before the run, so it is squared into S before the run
        // starts its own sum.
        S += H * H;
        H = 0.0f;
        in_run = true;
      }
      // Within this block c is the squared normalised residual of the previous point and hides the
      // point columns of the same name.
      const float c = prev * prev / prev_var;
      const float s = std::sqrt(6.2831855f * (D * D / V + c));
      const float rho = s / (2.0f + s);
      // The share rho is added linearly and squared when the run ends, the rest goes in as a
      // square. For normalised residuals 1, 1, 1, rho is 0.639 in both steps, giving 1.279^2 +
      // 2*0.591 = 2.82 where independent points would give 2.
      H += std::sqrt(c) * rho;
      S += c * (1.0f - rho * rho);
    } else {
      // A sign change closes the run or lone point held in H, then H takes up the previous point,
      // which no step has counted yet.
      S += H * H;
      in_run = false;
      H = std::abs(prev) / std::sqrt(prev_var);
    }
    prev = D;
    prev_var = V;
  }
  // Adds the run or point still pending when the pattern ends.
  S += H * H;
  return std::sqrt(S / lsq_state::Stats_Bragg(p).Residual);
}

// The point counts come from lsq_state and must match the points that Agreement_Sums used, since
// they are combined with its sums.
void Pattern_Statistics(int p) {
  const int P = parameters_per_pattern();
  set_statistics(lsq_state::Stats_All(p), lsq_state::Pattern_Nused(p), P);
  set_statistics(lsq_state::Stats_Bragg(p), lsq_state::Pattern_Nfit(p), P);
}

// Lprint sends output to the listing and Lfinal to the summary, while the messages for the
// all-points set go out in any case. The records are taken by reference, and their conventional
// factors are updated even when nothing is printed.
void List_Agreement_Factors(int p, bool Lprint, bool Lfinal, int cycle, std::span<const std::string> Method_Tag) {
  using run_messages::Put_Message;
  Point_Set_Statistics& a = lsq_state::Stats_All(p);
  Point_Set_Statistics& b = lsq_state::Stats_Bragg(p);
  const int P = parameters_per_pattern();
  const int n = lsq_state::Pattern_Nused(p), nb = lsq_state::Pattern_Nfit(p);
  // Patterns count from 1 and the tags from 0; a pattern without a tag is labelled as least
  // squares.
  const std::string tag = p >= 1 && p <= static_cast<int>(Method_Tag.size()) ? Method_Tag[p - 1] : "L.S.";
  const bool rpa = Lfinal && Job_Options.Rpa > 0;
  const char* title_a = " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:";
  if (Lprint) {
    write_formatted(Listing, "(/A,I3/)", title_a, p);
    list_factor_lines(p, a, n);
  }
  Put_Message(runtime_format::format_line(
      "(' => R-Factors: ',2G10.3,' Chi2:',G10.3,' DW-Stat.:',F8.4,'   Patt#:',I3)", a.Rp, a.Rwp, a.Pattern_Chi2, a.DW, p));
  Put_Message(runtime_format::format_line("(' => Expected :          ',G10.3,26(' '),F8.4)", a.Rexp, a.DWexp));
  if (Lfinal) write_formatted(Summary, "(/A,I3//2(A,I3))", title_a, p, "  => Cycle:", cycle, " => MaxCycle:", Job_Options.NCY);
  // Printed with its sign, unlike NmP, which is an absolute value: 10 points and 12 parameters
  // show -2 here while the statistics use 2.
  write_both(Lprint, Lfinal, "(' => N-P+C: ',I5)", n - P);
  if (Lprint) list_sums(a);
  // Must come before list_conventional, the messages and summary_blocks, all of which read cRexp
  // and cChi2.
  conventional_statistics(a);
  if (Lprint) list_conventional(a);
  run_messages::Put_Message_Values(" Conventional Rietveld R-factors for Pattern:", p, 0.0f, 1);
  Put_Message(runtime_format::format_line("(A,G10.3,A,G10.3,A,F8.2,A,G10.3)", " => Rp:", a.cRp, " Rwp:", a.cRwp, " Rexp:",
                                          a.cRexp, "                        Chi2:", a.cChi2));
  if (Lfinal) summary_blocks(p, a, tag);
  if (rpa) {
    write_formatted(Rpa_Unit, "(A,4G11.4)", "RFAR ", a.Rp, a.Rwp, a.Rexp, a.Pattern_Chi2);
    write_formatted(Rpa_Unit, "(A,4G11.4,I8)", "RFAC ", a.cRp, a.cRwp, a.cRexp, a.cChi2, n - P);
    write_formatted(Rpa_Unit, "(A,4G11.4)", "DEVA ", a.Deviance, a.DevStar, a.DW, a.DWexp);
  }
  // Passing Lfinal for both flags writes this line to the listing and the summary together,
  // whatever Lprint says.
  write_both(Lfinal, Lfinal, "(A,A)", " => N-sigma of the GoF: ", listing_fields::Fitted_Field(a.NsigGoF, 8, 3, 0));

  const char* title_b = " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:";
  if (Lprint) {
    write_formatted(Listing, "(/A,I3/)", title_b, p);
    list_factor_lines(p, b, nb);
  }
  if (Lfinal) write_formatted(Summary, "(/A,I3/)", title_b, p);
  write_both(Lprint, Lfinal, "(' => N-P+C: ',I5)", nb - P);
  if (Lprint) list_sums(b);
  // The Bragg record needs its own call, as the earlier one changed only the all-points record.
  conventional_statistics(b);
  if (Lprint) list_conventional(b);
  if (Lfinal) summary_blocks(p, b, tag);
  if (rpa) {
    write_formatted(Rpa_Unit, "(A,4G11.4)", "RFBR ", b.Rp, b.Rwp, b.Rexp, b.Pattern_Chi2);
    write_formatted(Rpa_Unit, "(A,4G11.4,I8)", "RFBC ", b.cRp, b.cRwp, b.cRexp, b.cChi2, nb - P);
    write_formatted(Rpa_Unit, "(A,4G11.4)", "DEVB ", b.Deviance, b.DevStar, b.DW, b.DWexp);
  }
  write_both(Lfinal, Lfinal, "(A,A)", " => N-sigma of the GoF: ", listing_fields::Fitted_Field(b.NsigGoF, 12, 3, 0));
}

}  // namespace lsq_agreement
