// Anomalous-dispersion patterns of the final output: a resonant pattern
// compared with the run's non-resonant reference on a common grid of
// 2 sin(theta)/lambda (.pgf), and the non-resonant counterpart of a resonant
// pattern simulated from the reference's structure factors (.prf and .pgf).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "control_model.h"
#include "final_output.h"
#include "final_output_internal.h"
#include "latx_math_general.h"
#include "latx_random_deviates.h"
#include "latx_string_utilities.h"
#include "profile_arrays.h"
#include "reflection_lists.h"
#include "run_control.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace final_output {

namespace {

using namespace control_model;
using latx_string_utilities::trim;
using work_arrays::REFS;
using work_arrays::TXV;
using work_arrays::Y;
using work_arrays::YC;

// CODE_ir.ext; two patterns below 10 as one digit each, larger numbers in full
// with an underscore between them so that no two pairs share a name.
std::string pair_name(int i, int r, const std::string& ext) {
  // With both numbers below 10, patterns 1 and 2 give "12". Without the underscore the pairs (1,
  // 12) and (11, 2) would both give "112"; with it they become "1_12" and "11_2".
  const std::string pair = i < 10 && r < 10 ? std::to_string(i) + std::to_string(r)
                                            : std::to_string(i) + "_" + std::to_string(r);
  return Code_Name() + "_" + pair + ext;
}

// The pattern's data-file base name without trailing blanks.
std::string data_name(int p) { return trim(run_files::Data_File_Name(p)); }

// "# dd-mm-yyyy  at hh:mm:ss" of the local time now.
std::string time_stamp() {
  const run_messages::Date_Time_Stamp t = run_messages::Read_Date_Time();
  // The stamp holds the year first and the day third, so the indexes run backwards for the date.
  // Element 3 lies between the day and the hour and is not printed.
  return runtime_format::format_line("(A,I2.2,A,I2.2,A,I4.4,A,I2.2,A,I2.2,A,I2.2)", "# ", t[2], "-", t[1], "-", t[0],
                                     "  at ", t[4], ":", t[5], ":", t[6]);
}

// The lines common to the head of both .pgf files after the ranges.
void pgf_fixed_lines(int u) {
  for (const char* l : {"# X AND Y GRADUATIONS:   6  8  5  5",
                        "# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name):   1  1  1  1",
                        "# GRID (X and Y):            0  0",
                        "# FRAME FEATURES:           0.70    3    3    1    4    3",
                        "# DRAW ERROR BARRS       :  N",
                        "# MAIN TITLE COLOR       :  RGB(  0,  0,  0)",
                        "# X LEGEND COLOR         :  RGB(  0,  0,  0)",
                        "# Y LEGEND COLOR         :  RGB(  0,  0,  0)",
                        "# X GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
                        "# Y GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
                        "# BACKGROUND SCREEN COLOR:  RGB(240,202,166)",
                        "# BACKGROUND TEXT COLOR  :  RGB(255,  0,  0)",
                        "# BACKGROUND PLOT COLOR  :  RGB(255,255,255)",
                        "# PLOT FRAME COLOR       :  RGB(  0,  0,  0)"})
    runtime_units::write_line(u, l);
}

void pgf_range_line(int u, const char* what, float lo, float hi) {
  put(u, "(A,4F14.6,2I4)", what, lo, hi, lo, hi, 1, 1);
}

// One curve block of a .pgf file: its head and the points (x, value).
struct Curve_Block {
  // label and title are only the tails of their lines, which pgf_block completes with a fixed
  // prefix, while size, colour and style are whole lines written as they stand.
  const char* label;
  const char* title;
  const char* size;
  const char* colour;
  const char* style;
};

// The point count in the head is the length of v, so x must hold at least as many values. The
// callers build both to the same length.
void pgf_block(int u, int number, const Curve_Block& b, const std::string& files, const std::vector<float>& x,
               const std::vector<float>& v) {
  runtime_units::write_line(u, "#" + std::string(128, '-'));
  put(u, "(A,I6)", "# >>>>>>>> PATTERN #: ", number);
  runtime_units::write_line(u, std::string("#        FILE NAME  : ") + b.label + files);
  runtime_units::write_line(u, std::string("#            TITLE  : ") + b.title);
  put(u, "(A,I10)", "#  NUMBER OF POINTS : ", static_cast<int>(v.size()));
  runtime_units::write_line(u, "#            MARKER : 4");
  runtime_units::write_line(u, b.size);
  runtime_units::write_line(u, b.colour);
  runtime_units::write_line(u, b.style);
  runtime_units::write_line(u, "#         PEN WIDTH : 1");
  runtime_units::write_line(u, "#        DATA: X Y  ");
  for (std::size_t k = 0; k < v.size(); ++k) put(u, "(F10.6,F14.6)", x[k], v[k]);
}

// Opens name for writing on a free unit; 0 when it cannot.
int open_on_free_unit(const std::string& name) {
  int u = -1;
  latx_string_utilities::get_logunit(u);
  // A unit number below 1 and a failed open both end as 0, the one value the callers test before
  // they give up the file.
  return u >= 1 && Open_Replace(u, name) ? u : 0;
}

// The smallest and largest value.
float smallest(const std::vector<float>& v) { return v.empty() ? 0.0f : *std::min_element(v.begin(), v.end()); }
// An empty vector gives 0, since max_element would then return the end iterator, which must not be
// dereferenced.
float largest(const std::vector<float>& v) { return v.empty() ? 0.0f : *std::max_element(v.begin(), v.end()); }

}  // namespace

// ---------------------------------------------------------------- resampling

void Interpolate_To_Grid(int n, const std::vector<float>& x, std::vector<float>& y, float x0, float h, int m) {
  std::vector<float> t(static_cast<std::size_t>(std::max(m, 0)), 0.0f);
  // j is not reset between grid points, so curve and grid are walked together in a single pass.
  // This needs ascending x and a grid that does not descend. The first grid point must not lie
  // below x[0], or j would run to the end and the whole result would stay 0.
  int j = 1;
  for (int k = 1; k <= m; ++k) {
    const float X = static_cast<float>(k - 1) * h + x0;
    while (j <= n - 1 && !(x[j - 1] <= X && X <= x[j])) ++j;
    if (j > n - 1) continue;  // past the end of the curve: this and every later grid point stay 0
    // Linear interpolation inside the interval found. With x = 1, 2, 3, y = 10, 20, 40 and X =
    // 2.5, j stops at 2 and the value is 20 + 0.5 * 20 / 1 = 30.
    t[k - 1] = y[j - 1] + (X - x[j - 1]) * (y[j] - y[j - 1]) / (x[j] - x[j - 1]);
  }
  // y now has m values on the grid and no longer belongs to x, which is left unchanged so that the
  // caller can resample a second curve with the same abscissae.
  y.assign(t.begin(), t.end());
}

// ---------------------------------------------------------------- resonant minus reference

void Anomalous_Difference_Patterns(int i, int r, int n_i, int n_r) {
  // The common grid takes the point count of the longer pattern. Two points or more in each are
  // needed because interpolation works on intervals and the grid step divides by m - 1.
  const int m = std::max(n_i, n_r);
  if (n_i < 2 || n_r < 2) {
    run_messages::Put_Message(" => Anomalous difference patterns need two points or more in each pattern");
    return;
  }
  std::array<std::vector<float>, 2> x, O, C;
  std::array<float, 2> S{};
  const int pattern[2] = {i, r}, count[2] = {n_i, n_r};
  for (int c = 0; c < 2; ++c) {
    const int p = pattern[c], n = count[c];
    const Pattern_Type& pat = Patterns(p);
    // The arrays have m entries for both patterns, so the shorter one ends in zeros. Later steps
    // must use its own count n, not the vector's size, to find its last real point.
    x[c].assign(m, 0.0f);
    O[c].assign(m, 0.0f);
    C[c].assign(m, 0.0f);
    for (int k = 1; k <= n; ++k) {
      const float theta = (TXV(k, p) - pat.Glb_Par(1)) * 0.5f;
      const float s = latx_math_general::sind_sp(theta), co = latx_math_general::cosd_sp(theta);
      // The zero shift is taken off and the angle halved before this step. The abscissa no longer
      // depends on the wavelength, which lets patterns measured at different wavelengths be
      // subtracted point by point.
      x[c][k - 1] = 2.0f * s / pat.Lambda(1);
      const float R = pat.Rpolarz, c2 = 1.0f - 2.0f * s * s;
      // Lorentz and polarization factor, with c2 = cos(2 theta) obtained from the sine. For theta
      // = 30 degrees and R = 0.5, c2 is 0.5 and L = 0.5 / (0.866 * 0.25) * (0.5 + 0.125), about
      // 1.44. With R = 0 only the Lorentz part remains.
      const float L = 0.5f / (co * s * s) * (1.0f - R + R * c2 * c2);
      O[c][k - 1] = (Y(k, p) - Background(k, p)) / L;
      C[c][k - 1] = YC(k, p) / L;
      S[c] += C[c][k - 1];
    }
  }
  // The factor brings the summed calculated intensity of the resonant pattern to that of the
  // reference: sums of 200 and 300 give 1.5. It multiplies observed and calculated values alike,
  // so their agreement is kept, and it is applied while the curves still stand on their own
  // points.
  const float a = S[0] != 0.0f ? S[1] / S[0] : 1.0f;  // a resonant pattern of no intensity is not rescaled
  for (int k = 0; k < n_i; ++k) O[0][k] *= a, C[0][k] *= a;
  // The grid covers only the range both patterns share. Patterns from 0.1 to 0.9 and from 0.2 to
  // 1.0 with m = 701 give x0 = 0.2, x1 = 0.9 and a step of 0.001. Taking the larger start also
  // meets the condition of Interpolate_To_Grid on its first grid point.
  const float x0 = std::max(x[0][0], x[1][0]);
  const float x1 = std::min(x[0][n_i - 1], x[1][n_r - 1]);
  const float h = (x1 - x0) / static_cast<float>(m - 1);
  Interpolate_To_Grid(n_i, x[0], O[0], x0, h, m);
  Interpolate_To_Grid(n_r, x[1], O[1], x0, h, m);
  Interpolate_To_Grid(n_i, x[0], C[0], x0, h, m);
  Interpolate_To_Grid(n_r, x[1], C[1], x0, h, m);
  std::vector<float> X(m), dO(m), dC(m), D(m), E(m);
  for (int k = 0; k < m; ++k) {
    X[k] = static_cast<float>(k) * h + x0;
    dO[k] = O[0][k] - O[1][k];
    dC[k] = C[0][k] - C[1][k];
  }
  // The offset moves the difference curve away from the other two. A lowest observed difference of
  // -50 gives g = -60, so a point with dO = 5 and dC = 3 is drawn at -58 instead of 2.
  const float g = 1.2f * smallest(dO);
  for (int k = 0; k < m; ++k) {
    D[k] = O[0][k] + g - O[1][k] - C[0][k] + C[1][k];
    E[k] = O[0][k] - O[1][k] - C[0][k] + C[1][k];
  }
  // E is the difference without the offset and is not drawn; its minimum plus g is the lowest
  // point of the shifted curve D, which sets the lower limit of the plot.
  const float y0 = smallest(E) + g, y1 = largest(dO);

  const int u = open_on_free_unit(pair_name(i, r, ".pgf"));
  if (u == 0) return;
  const auto w = [u](const std::string& l) { runtime_units::write_line(u, l); };
  w("");
  w("# .PGF (Lumeo Graphics file) created by Quarvel:");
  w(time_stamp());
  w("#");
  w("# X SPACE:           1  0");
  w("# MAIN LEGEND TEXT:  " + trim(Head.Title));
  w("# X LEGEND TEXT   : SinTheta/Lambda (1/Angtr.)");
  w("# Y LEGEND TEXT   : Dif-Intensity (a.u.)");
  pgf_range_line(u, "# XMIN XMAX: ", x0, x1);
  pgf_range_line(u, "# YMIN YMAX: ", y0, y1);
  pgf_fixed_lines(u);
  // The count is plain text and must be changed together with the pgf_block calls below.
  w("# NUMBER OF PATTERNS:            3          ");
  const std::string files = data_name(i) + " minus " + data_name(r);
  const Curve_Block blocks[3] = {
      {" Observed: ", " Delta{Yobs(res)-Yobs(nres)} ", "#              SIZE : 1.0",
       "#          RGBCOLOR : RGB(  0,  0,255)", "#             STYLE : 0"},
      {" Calculated: ", " Delta{Ycal(res)-Ycal(nres)}", "#              SIZE : 0.0",
       "#          RGBCOLOR : RGB(  0,  0,  0) ", "#             STYLE : 1"},
      {" Difference: ", " Difference {Delta(obs)-Delta(cal)}", "#              SIZE : 0.0",
       "#          RGBCOLOR : RGB(255,  0,  0) ", "#             STYLE : 1"}};
  pgf_block(u, 1, blocks[0], files, X, dO);
  pgf_block(u, 2, blocks[1], files, X, dC);
  pgf_block(u, 3, blocks[2], files, X, D);
  w("# END OF FILE ");
  runtime_units::close(u);
}

// ---------------------------------------------------------------- simulated non-resonant pattern

namespace {

// The Bragg position of reflection l of phase j in pattern i for the non-resonant profile.
float bragg_position(int i, int j, int l) {
  const Pattern_Type& pat = Patterns(i);
  const float tth = REFS(l, 2, i), d = REFS(l, 4, i), zero = pat.Glb_Par(1);
  // For Uni 1 with profile 10 the listed position is returned as it is, with no zero shift or
  // d-dependent term. The phase j matters only in the last branch of this function, where its own
  // shifts are added.
  if (pat.Uni == 1) return pat.Npr == 10 ? tth : zero + tth + (pat.Dtt2_Eff * d * d + Instrumental_Zero(i));
  if (pat.Uni == 2) {
    const float e = 1.0f / d;
    return zero + Instrumental_Zero(i) + tth + pat.Dtt2_Eff * e * e;
  }
  const auto& par = Phase_Patterns(j, i).Prof_Par;
  const float rad = tth / 57.29578f;
  // The cosine shift takes the full or the half angle according to the flag: at tth = 60 degrees
  // it is 0.5 or 0.866. With the half angle, a zero of 0.02, a cosine coefficient of 0.01 and no
  // other shifts, the position becomes 60 + 0.02 + 0.00866 = 60.02866.
  const float C = pat.Shift_Form_Flag ? std::cos(rad) : std::cos(0.5f * rad);
  return zero + tth + par(Slot_Zero_ph) + (pat.Glb_Par(2) + par(Slot_SyCos_ph)) * C +
         (pat.Glb_Par(3) + par(Slot_SySin_ph)) * std::sin(rad);
}

// The layout-1 calculated-profile file of the two difference curves.
void anomalous_prf(int i, int r, int n, int Ni, const std::vector<float>& dO, const std::vector<float>& dC) {
  const Pattern_Type& pat = Patterns(i);
  const int u = open_on_free_unit(pair_name(i, r, ".prf"));
  if (u == 0) return;
  const int nph = Job_Options.Nph;
  put(u, "(A)", "Anomalous-Difference patterns for : " + Title_Text());
  // the widths of the plotters' packed reader, fewer decimals where a value would not fit after a blank
  runtime_units::write_line(u, "3111   1.0000" + Fixed_Width_Field(pat.Glb_Par(1), 9, 4));
  runtime_units::write_line(u, Fixed_Width_Field(pat.Thmax, 8, 3, 0) + Fixed_Width_Field(pat.Thmin, 8, 3) +
                                   Fixed_Width_Field(pat.Step, 8, 5) + runtime_format::format_line("(2I8)", 8, pat.Uni));
  const float shifts[] = {pat.Lambda(1), pat.Lambda(2), pat.Glb_Par(1), pat.Glb_Par(2), pat.Glb_Par(3)};
  runtime_units::write_line(u, runtime_format::format_line("(I3,I7)", nph, n) + Fixed_Width_Fields(shifts, 10, 5));
  // One line holds the reflection counts of the phases from..to and then their Nvk values, so two
  // phases give four numbers. With ten phases the first line has sixteen numbers and the second
  // four.
  const auto counts = [&](int from, int to) {
    std::vector<int> v;
    for (int j = from; j <= to; ++j) v.push_back(Phase_Patterns(j, i).Nref);
    for (int j = from; j <= to; ++j) v.push_back(Phases(j).Nvk);
    if (!v.empty()) put(u, "(" + std::to_string(v.size()) + "I5)", v);
  };
  if (nph <= 8) {
    counts(1, nph);
  } else {
    counts(1, 8);
    counts(9, nph);
  }
  Fixed_Width_Lines(u, dO, 8, 7, 3, 0, " ");
  Fixed_Width_Lines(u, dC, 8, 7, 3, 0, " ");
  std::vector<int> codes, vk;
  std::vector<float> pos;
  for (int l = 1; l <= Ni; ++l) {
    codes.push_back(work_arrays::IREFS(l, i));
    pos.push_back(REFS(l, 2, i));
    vk.push_back(work_arrays::IHKL(l, i));
  }
  if (Ni > 0) {
    put(u, "(8I10)", codes);
    Fixed_Width_Lines(u, pos, 10, 8, 3);
  }
  put(u, "(I8)", pat.Nex);
  for (int e = 1; e <= pat.Nex; ++e) {
    const float region[] = {pat.Excl_Low(e), pat.Excl_High(e)};
    Fixed_Width_Lines(u, region, 2, 8, 2);
  }
  int nvk = 0;
  // The sum only decides whether the vector block is written. The loop below then runs over all
  // phases, as the counts near the head of the file do.
  for (int j = 1; j <= nph; ++j)
    if (!Phases(j).Phase_Off) nvk += Phases(j).Nvk;
  if (nvk != 0) {
    for (int j = 1; j <= nph; ++j)
      for (int v = 1; v <= Phases(j).Nvk; ++v) put(u, "(3F10.5)", Phases(j).PVK(v, 1), Phases(j).PVK(v, 2), Phases(j).PVK(v, 3));
    if (Ni > 0) put(u, "(24I3)", vk);
  }
  runtime_units::close(u);
}

}  // namespace

void Anomalous_Simulated_Difference_Patterns(int i, int r, int n, int /*points_of_pattern_1*/) {
  const Pattern_Type& pat = Patterns(i);
  if (n < 1) return;
  std::vector<float> B(n), O(n), Cres(n), Cnr(n, 0.0f), Onr(n);
  for (int k = 1; k <= n; ++k) {
    B[k - 1] = Background(k, i);
    O[k - 1] = Y(k, i) - B[k - 1];
  }
  const float top = largest(O);
  // The negated test also returns when top is not a number, which a plain comparison with <= would
  // let through to the division.
  if (!(top > 0.0f)) {
    run_messages::Put_Message(" => Anomalous simulated patterns: no observed intensity above the background");
    return;
  }
  const float f = 100.0f / top;
  for (int k = 0; k < n; ++k) {
    O[k] *= f;
    Cres[k] = f * YC(k + 1, i);
  }
  // The partner of each reflection of pattern i in the reference list, searched
  // forward from a little behind the last partner found.
  int Ni = 0, Nr = 0;
  for (int j = 1; j <= Job_Options.Nph; ++j)
    if (!Phases(j).Phase_Off) Ni += Phase_Patterns(j, i).Nref, Nr += Phase_Patterns(j, r).Nref;
  // M is indexed from 1, hence the extra entry, and 0 marks a reflection without a partner; the
  // profile sum leaves such reflections out.
  std::vector<int> M(static_cast<std::size_t>(std::max(Ni, 0)) + 1, 0);
  int s = 1;
  for (int t = 1; t <= Ni && s <= Nr; ++t) {
    for (int k = s; k <= Nr; ++k)
      if (work_arrays::IREFS(k, r) == work_arrays::IREFS(t, i)) {
        M[t] = k;
        // Stepping back five places tolerates small differences in order between the lists. A
        // partner at 20 makes the next search start at 15, so one at 14 would not be found. After
        // a failed search s stays where it was.
        s = k >= 6 ? k - 5 : 1;
        break;
      }
  }
  const float wdt2 = pat.Wdt * pat.Wdt;
  for (int j = 1; j <= Job_Options.Nph; ++j) {
    const Phase_Pattern_Type& pp = Phase_Patterns(j, i);
    const float scale = pp.Prof_Par(Slot_Scale);
    for (int k = 1; k <= n; ++k) {
      const std::int64_t kr = work_arrays::KR(k, i);
      if (profile_arrays::Kr_Excluded(kr)) continue;
      const int first = profile_arrays::Kr_First(kr), last = profile_arrays::Kr_Last(kr);
      if (first == 0 || last == 0) continue;
      const float x = TXV(k, i);
      float S = 0.0f;
      // The upper bound Ni keeps l inside M. The range can mix reflections of several phases, so
      // those not belonging to phase j are skipped and get their turn in that phase's pass.
      for (int l = first; l <= std::min(last, Ni); ++l) {
        if (reflection_lists::Reflection_Phase(work_arrays::IREFS(l, i)) != j || M[l] == 0) continue;
        const float H = REFS(l, 1, i), tth = REFS(l, 2, i);
        const float P = bragg_position(i, j, l);
        const float delta = x - P;
        const float w = pp.Npr == 11 && delta > 0.0f ? work_arrays::HALFL(l, i) : H;
        // The squared distance in units of the width is compared with the squared cutoff, which
        // needs no root. A width of 0.1 and a distance of 0.3 give q = 9, kept when Wdt is 8
        // because 9 is below 64.
        const float q = delta * delta / (w * w);
        if (q > wdt2) continue;
        Peak_Shape_State st = Reflection_Shape(i, j, l, P);
        const bool asym = pat.Uni != 1 && tth <= pat.AsyLim;
        const float A = asym ? Asymmetry_Factor(i, j, tth, delta, H) : 1.0f;
        const float omega = Shape_Value(st, pp.Npr, q, delta);
        // Only FF comes from the reference r, through the partner index. Scale, multiplying
        // factors, position, width and shape are those of pattern i, so the result differs from
        // its own profile through the structure factors.
        S += scale * REFS(l, 3, i) * work_arrays::CORR(l, i) * work_arrays::FF(M[l], r) * omega * A;
      }
      Cnr[k - 1] = S + Cnr[k - 1];
    }
  }
  const int seed[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  run_control::Set_Random_Seed(seed);
  for (int k = 0; k < n; ++k) {
    // The draw must come before the scaling by f, because Poisson noise depends on the count
    // itself. A mean of 400 scatters by about 20, or 5 percent; scaled first by 0.04 to 16 it
    // would scatter by 4, or 25 percent. The background is part of the mean and is taken off
    // afterwards.
    const int N = latx_random_deviates::random_Poisson(Cnr[k] + B[k]);
    Onr[k] = static_cast<float>(N) - B[k];
    Cnr[k] *= f;
    Onr[k] *= f;
  }
  std::vector<float> dO(n), dC(n), E(n), F(n), X(n);
  for (int k = 0; k < n; ++k) {
    X[k] = TXV(k + 1, i);
    dO[k] = O[k] - Onr[k];
    dC[k] = Cres[k] - Cnr[k];
  }
  const float g = 1.2f * smallest(dO);
  for (int k = 0; k < n; ++k) {
    F[k] = O[k] - Onr[k] - Cres[k] + Cnr[k];
    E[k] = Cres[k] + g - Cnr[k];
  }
  const float y0 = smallest(F) + g, y1 = largest(dO);

  // The two files are independent: if the .prf file cannot be opened, the .pgf file is still
  // tried. The simulated observations enter only the .prf file, through dO; the .pgf file draws
  // the noise-free Cnr.
  anomalous_prf(i, r, n, Ni, dO, dC);
  const int u = open_on_free_unit(pair_name(i, r, ".pgf"));
  if (u == 0) return;
  const auto w = [u](const std::string& l) { runtime_units::write_line(u, l); };
  w("");
  w("# .PGF (Lumeo Graphics file) created by Quarvel:");
  w(time_stamp());
  w("#");
  w("# X SPACE:           1  0");
  w("# MAIN LEGEND TEXT:  " + trim(Head.Title));
  w("# MAIN LEGEND TEXT:  Anomalous dispersion patterns for : " + Title_Text());
  w("# X LEGEND TEXT   : 2Theta (degrees)");
  w("# Y LEGEND TEXT   : Dif-Intensity (a.u.)");
  pgf_range_line(u, "# XMIN XMAX: ", pat.Thmin, pat.Thmax);
  pgf_range_line(u, "# YMIN YMAX: ", y0, y1);
  pgf_fixed_lines(u);
  w("# NUMBER OF PATTERNS:            4          ");
  const std::string files = data_name(i) + " minus " + data_name(r);
  const Curve_Block blocks[4] = {
      {" Observed: ", " Yobs(res) ", "#              SIZE : 1.5", "#          RGBCOLOR : RGB(  0,  0,255)",
       "#             STYLE : 0"},
      {" Observed: ", " Ycal(res) ", "#              SIZE : 0.0", "#          RGBCOLOR : RGB(  0,  0,255)",
       "#             STYLE : 1"},
      {" Observed: ", " Ycal(non-res) ", "#              SIZE : 0.0", "#          RGBCOLOR : RGB(  255,  0,0)",
       "#             STYLE : 1"},
      {" Calculated: ", "  Ycal(res)-Ycal(non-res)", "#              SIZE : 0.0",
       "#          RGBCOLOR : RGB(  0,  0,  0) ", "#             STYLE : 1"}};
  pgf_block(u, 1, blocks[0], files, X, O);
  pgf_block(u, 2, blocks[1], files, X, Cres);
  pgf_block(u, 3, blocks[2], files, X, Cnr);
  pgf_block(u, 4, blocks[3], files, X, E);
  w("# END OF FILE ");
  runtime_units::close(u);
}

}  // namespace final_output
