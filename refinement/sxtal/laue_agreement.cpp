// Agreement factors of a Laue pattern with the final listing, the sorted and
// bad-reflection files, the Fourier lines and the correction file.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_model.h"
#include "integrated_intensities.h"
#include "latx_math_general.h"
#include "laue_intensities.h"
#include "readable_lines.h"
#include "reflection_lists.h"
#include "reflection_merging.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_io.h"
#include "runtime_units.h"
#include "sxtal_intensities.h"
#include "sxtal_internal.h"
#include "work_arrays.h"

namespace laue_intensities {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace si = sxtal_intensities;
using readable_lines::Readable_Line;
using runtime_format::format_line;
using namespace sxtal_intensities::detail;

// Drops the line when the unit is not open, so callers write to optional files without testing for
// them first.
void put(int unit, const std::string& line) {
  if (runtime_units::unit_opened(unit)) runtime_units::write_line(unit, line);
}

// For a string of blanks find_last_not_of gives npos, npos + 1 wraps to 0 and the whole string is
// erased.
std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A counted observation as the final files need it.
struct Row {
  // obs and calc belong to the whole overlap group, ical to the row that closes it. dev is the
  // weighted deviation, 0 for a group that is not counted.
  vec3<int> hkl;
  int v, code;
  float s, obs, calc, ical, sigma, dev;
  std::string text;
  bool counted;
};

// Lists the correction records in the order of their wavelengths. The file is replaced at each
// call, so it ends up with the records of the last final listing.
void write_correction_file() {
  runtime_units::open_options options;
  options.status = "replace";
  if (runtime_units::open(Aux_Unit, "correction_file.inf", options) != 0)
    return run_messages::Output_Not_Written(" => Error opening the file: correction_file.inf", "correction_file.inf");
  put(Aux_Unit, "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction");
  // Entry 0 of Corrections is unused, so the usable count is its size less one; an empty vector
  // gives -1 and just the heading is written.
  const int n = std::min(N_Corr, static_cast<int>(Corrections.size()) - 1);
  if (n >= 1) {
    std::vector<float> lambdas(static_cast<std::size_t>(n));
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) lambdas[static_cast<std::size_t>(i - 1)] = Corrections[static_cast<std::size_t>(i)].lambda;
    latx_math_general::sort_r(lambdas, n, order);
    // The positions returned in order count from 1, which matches the numbering of Corrections and
    // needs no shift.
    for (int i : order) {
      const Correction_Entry& c = Corrections[static_cast<std::size_t>(i)];
      put(Aux_Unit, format_line("(3I4,5F12.5)", c.hkl[0], c.hkl[1], c.hkl[2], c.lambda, c.flux, c.absorption,
                                c.efficiency, c.extinction));
    }
  }
  runtime_units::close(Aux_Unit);
}

}  // namespace

// Walks the phase's rows from the top down, adding calculated intensities until a row with a
// non-negative FOBS closes the group, then compares the group sum with that observation. FF and
// CORR must come from a preceding intensity pass, and SumF2, SumF and Nobserv must already be set;
// just the weighted sums SumF2w are rebuilt here. Mode 1 also writes the listings and files.
float Laue_R_Factors(int Ipat, int Iph, int mode, int redraw) {
  const int p = Ipat, k = Iph;
  const cm::Phase_Type& ph = cm::Phases(k);
  cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(k, p);
  const cm::Pattern_Type& pat = cm::Patterns(p);
  const bool final_mode = mode == 1, simulation = cm::Job_Options.Cry == 4;
  const int fou = std::abs(pat.Fou);

  // Domain fractions: the first n - 1 are parameters in slots 2 onwards and the last is what
  // remains of 1. With three domains and 0.5 and 0.3 given, the third is 0.2; a single domain gets
  // 1.
  std::vector<float> F(25, 0.0f);
  const int n_dom = ph.N_Domains;
  if (n_dom > 0) {
    float sum = 0.0f;
    for (int i = 1; i < n_dom && i <= 24; ++i) sum += F[static_cast<std::size_t>(i)] = pp.Prof_Par(si::Scale_Slot(i + 1));
    if (n_dom <= 24) F[static_cast<std::size_t>(n_dom)] = 1.0f - sum;
  }
  // With domains the scale is the overall scale times the fraction of domain c, otherwise c
  // selects a scale slot of its own. Codes above 24 share number 24.
  const auto scale = [&](int c) {
    c = std::min(c, 24);
    return n_dom > 0 ? pp.Prof_Par(1) * F[static_cast<std::size_t>(c)] : pp.Prof_Par(si::Scale_Slot(c));
  };

  bool prf = false, bad = false;
  if (final_mode) {
    if (!simulation) {
      runtime_units::open_options options;
      options.status = "unknown";
      bad = runtime_units::open(Bad_Unit, Run_Code() + "_bad_refl.hkl", options) == 0;
      put(Bad_Unit, "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
      put(Bad_Unit, "  ------------------------------------------------------------");
      put(Bad_Unit, "  => PCR-file:" + Run_Code() + ".pcr");
      put(Bad_Unit, "  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
      put(Bad_Unit, "   h   k   l ivk   cod       Iobs          Ical       Dif/sig   ");
    }
    if (pat.Prf != 0) {
      run_files::Open_File_By_Code(11, p, -k);
      if (run_files::Run_Error_Flag != 0) run_messages::Stop_Warning(run_files::Run_Error_Text, 1);
      prf = true;
      put(Prf_Unit, Title(true));
      put(Prf_Unit, std::string(" Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv") +
                        "        Additional information            ");
    }
    if ((fou == 1 || fou == 2) && run_files::Fourier_Phase_Line(fou))
      put(Fou_Unit, format_line("(A,I3,1X,A)", " Phase no.: ", k, ph.Phase_Name.substr(0, 30)));
    put(Listing_Unit, " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
    put(Listing_Unit, std::string("   h   k   l ivk   cod      Iobs         Ical       Ical(mag)") +
                          "     Dif/sig  Flux.Ext.Abs.Eff    Sinthet/lamb     Lambda ");
  }
  const bool fourier = final_mode && fou >= 1 && fou <= 5 && cm::Job_Options.Cry != 0 &&
                       runtime_units::unit_opened(Fou_Unit);

  // The weights depend on the current calculated values, so these denominators have to restart
  // together with the sums A, B and C.
  pp.SumF2w = pp.SumF2w_Fund = pp.SumF2w_Sat = 0.0f;
  float A = 0, B = 0, C = 0, C_given = 0, A_f = 0, B_f = 0, C_f = 0, A_s = 0, B_s = 0, C_s = 0, E = 0;
  int group_first = 0, npts = 0;
  // Read before the end of the function stores a new value, so that one and the same Chi2 scales
  // the variances of all reflections in this call.
  const float chi2_prev = si::Chi2_Phase(k, p);
  const bool feed_plot = pat.Ls2 == 4 && pat.Ipr >= 0;
  std::vector<Row> rows;
  // The descending order matters: members with negative FOBS precede the row that carries the
  // measured total. If rows 7 and 6 are negative and row 5 holds 120, E sums rows 7, 6 and 5
  // before it is compared with 120.
  for (int f = si::Block_Top(k, p); f >= si::Block_Bottom(k, p); --f) {
    const vec3<int> hkl = reflection_lists::Reflection_Indices(wa::IREFS(f, p));
    const int v = wa::IHKL(f, p), c = std::abs(wa::ICOD(f, p));
    const float s = wa::REFS(f, 4, p), lambda = wa::REFS(f, 5, p);
    float ical = 0.0f, imag = 0.0f;
    std::string marker = " Excl";
    if (c != 0) {
      const float U = scale(c);
      ical = U * wa::FF(f, p) * wa::CORR(f, p);
      imag = U * si::Magnetic_Part(f, p) * wa::CORR(f, p);
      marker = "     ";
      // The calculated intensity takes the place of the observation. A row with ical >= 0
      // therefore closes its group at once, with deviation 0 when it is alone.
      if (simulation) wa::FOBS(f, p) = ical;
    }
    E += ical;
    const std::string h5 = format_line("(4I4,I6)", hkl[0], hkl[1], hkl[2], v, wa::ICOD(f, p));
    const std::string member = h5 + Readable_Line("(13X,F13.4,F14.4,14X,F12.5)", ical, imag, wa::CORR(f, p)) + marker +
                               Readable_Line("(2F14.5)", s, lambda);
    // A negative FOBS marks a member whose measured sum comes further down. The continue skips the
    // reset at the end of the loop, so E and the first row of the group are carried on.
    if (wa::FOBS(f, p) < 0.0f) {
      if (group_first == 0) group_first = f;
      if (final_mode) put(Listing_Unit, member + "  " + trimmed(wa::Sx_Info(f, p)));
      continue;
    }
    const float Z = wa::FOBS(f, p), sigma = wa::SIGM(f, p);
    float O = Z - E, K = 1.0e20f, q = 1.0f;
    // The test uses the code of the closing row; an earlier member with code 0 has merely added 0
    // to E.
    const bool counted = Z >= pp.RMub * sigma && c != 0;
    marker = " Excl";
    if (!counted) {
      O = 0.0f;
    } else {
      // Points beyond the extent of Y are left out of the plot but still enter the sums below.
      if (feed_plot && npts < wa::Y.extent(1)) {
        ++npts;
        wa::Y(npts, p) = Z;
        wa::YC(npts, p) = E;
        wa::TXV(npts, p) = s;
      }
      // The RF sums compare amplitudes, the RF2 sums intensities: Z = 100 and E = 81 add 1 to B
      // and 19 to A. The absolute value keeps the root defined for a negative E.
      const float dF = std::abs(std::sqrt(Z) - std::sqrt(std::abs(E)));
      B += dF;
      A += std::abs(O);
      (v != 0 ? B_s : B_f) += dF;
      (v != 0 ? A_s : A_f) += std::abs(O);
      K = Variance(p, k, sigma, Z, E, s, 0.04f, q);
      // The previous Chi2 is applied only when RMuc asks for it and a usable value exists; on a
      // first pass with Chi2 0 the factor is 1.
      const float rescale = pp.RMuc > 0.9f && chi2_prev > 0.1f ? chi2_prev : 1.0f;
      K *= rescale;
      C += q * O * O / K;
      // Multiplying by rescale undoes the scaling already contained in K. With O = 4, q = 1, a
      // given variance of 4 and rescale 2, K is 8, so C gains 2 and C_given gains 4.
      C_given += q * O * O / K * rescale;
      (v != 0 ? C_s : C_f) += q * O * O / K;
      pp.SumF2w += q * Z * Z / K;
      (v != 0 ? pp.SumF2w_Sat : pp.SumF2w_Fund) += q * Z * Z / K;
      marker = "     ";
    }
    // The square of D is the reflection's term in C; uncounted groups show 0.
    const float D = counted ? O * std::sqrt(q / K) : 0.0f;
    if (final_mode) {
      if (pp.ipow != 1) {
        put(Listing_Unit, h5 + Readable_Line("(2F13.4,2F14.4,F12.5)", Z, ical, imag, D, wa::CORR(f, p)) + marker +
                              Readable_Line("(2F14.5)", s, lambda));
      } else {
        put(Listing_Unit, member + "  " + trimmed(wa::Sx_Info(f, p)));
        put(Listing_Unit, Readable_Line("(22X,2F13.4,14X,F14.4)", Z, E, D));
      }
      // Additional information longer than 60 characters is cut here; the padding of shorter text
      // is trimmed again on writing.
      std::string text = "  " + wa::Sx_Info(f, p);
      text.resize(60, ' ');
      rows.push_back({hkl, v, wa::ICOD(f, p), s, Z, E, ical, sigma, D, text, counted});
      if (fourier) {
        // The calculated amplitudes are scaled by the group's ratio: Z = 144 and E = 100 give r =
        // 1.2, so each member gets Fo = 1.2 Fc. Without a positive E, Fo equals Fc.
        const float r = E > 0.0f ? std::sqrt(Z / E) : 1.0f;
        // Goes back over the whole group from its first row to the closing one; a reflection on
        // its own has group_first 0 and starts at f.
        for (int j = group_first != 0 ? group_first : f; j >= f; --j) {
          const int cj = std::abs(wa::ICOD(j, p));
          if (cj == 0) continue;
          const vec3<int> hj = reflection_lists::Reflection_Indices(wa::IREFS(j, p));
          const float Fc = std::sqrt(std::max(wa::FF(j, p), 0.0f)), Fo = r * Fc;
          const float uc = scale(cj) * wa::CORR(j, p);
          // The group's measured F^2 shared in proportion to the calculated
          // ones: F^2 of member j r^2 FF_j with the deviation sigma FF_j / E,
          // sigma / uc for a reflection on its own.
          const float s2 = E > 0.0f ? sigma * wa::FF(j, p) / E : (uc != 0.0f ? sigma / uc : 0.0f);
          // The deviation is at least 0.1 % of Fo, which keeps it above zero for any non-zero
          // amplitude.
          const float sigF = std::max(0.001f * Fo, integrated_intensities::Amplitude_Deviation(Fo, s2));
          const float phi = wa::FHASEN(j, p) * 57.29578f, sj = wa::REFS(j, 4, p);
          const std::string h3 = format_line(fou == 1 ? "(3I5)" : "(3I4)", hj[0], hj[1], hj[2]);
          switch (fou) {
            case 1: put(Fou_Unit, h3 + format_line("(4F10.4)", Fc, phi, Fo, sigF)); break;
            case 2: put(Fou_Unit, h3 + format_line("(2F8.2)", Fo, sigF)); break;
            case 3: put(Fou_Unit, h3 + format_line("(3F10.4,F8.5)", wa::ASFA(j, p), wa::BSFA(j, p), Fo, sj)); break;
            case 4: put(Fou_Unit, h3 + format_line("(3F12.4)", Fo, Fc, phi)); break;
            case 5: put(Fou_Unit, h3 + format_line("(5F14.6)", Fc, phi, Fo, sigF, sj)); break;
            default: break;
          }
        }
      }
    }
    // Reached by closing rows alone, counted or not, so the next group starts from nothing.
    group_first = 0;
    E = 0.0f;
  }

  if (final_mode) {
    float dmax = 0.0f;
    // The largest deviation must be known before the first bad reflection can be picked, which is
    // why the rows were collected. With a maximum of 5, a deviation of -3.5 is listed and one of
    // 3.0 is not.
    for (const Row& r : rows) dmax = std::max(dmax, std::abs(r.dev));
    std::vector<float> svals;
    std::vector<const Row*> sorted;
    for (const Row& r : rows) {
      if (bad && pp.ipow != 1 && std::abs(r.dev) > 0.6f * dmax)
        put(Bad_Unit, format_line("(4I4,I6,2F13.4,F14.4)", r.hkl[0], r.hkl[1], r.hkl[2], r.v, r.code, r.obs, r.ical, r.dev));
      if (r.counted) {
        svals.push_back(r.s);
        // Pointers into rows stay valid because nothing is added to rows after the main loop.
        sorted.push_back(&r);
      }
    }
    if (prf) {
      std::vector<int> order(svals.size());
      if (!svals.empty()) latx_math_general::sort_r(svals, static_cast<int>(svals.size()), order);
      for (int i : order) {
        const Row& r = *sorted[static_cast<std::size_t>(i - 1)];
        put(Prf_Unit, format_line("(F12.5,4F12.2,3I4,I5)", r.s, r.obs, r.calc, r.sigma, r.dev, r.hkl[0], r.hkl[1], r.hkl[2],
                                  r.v) +
                          trimmed(r.text));
      }
    }
    // Phases share the Fourier unit, so merging waits for the last one, and the flush puts the
    // written lines in the file first. The sign of Fou counts here: -5 writes the same lines but
    // is not merged.
    if (pat.Fou == 5 && cm::Job_Options.Cry != 0 && k == cm::Job_Options.Nph && runtime_units::unit_opened(Fou_Unit)) {
      runtime_units::flush(Fou_Unit);
      reflection_merging::Merge_Fourier_Reflections(Fou_Unit, 1);
      runtime_units::close(Fou_Unit);
    }
    if (bad) runtime_units::close(Bad_Unit);
    if (prf) runtime_units::close(Prf_Unit);
    if ((std::abs(ph.Jbt) == 1 || std::abs(ph.Jbt) == 5) && ph.Mag_Merge) {
      float rf = 0.0f;
      reflection_merging::Merge_Magnetic_Reflections(p, k, rf);
    }
  }

  // A factor over an empty sum (a simulation reads no observations) is 0, not 0/0.
  const auto percent = [](float part, float whole) { return whole > 0.0f ? 100.0f * part / whole : 0.0f; };
  const float RF2 = percent(A, pp.SumF2), RF = percent(B, pp.SumF),
              RF2w = pp.SumF2w > 0.0f ? 100.0f * std::sqrt(C / pp.SumF2w) : 0.0f;
  // When the parameters are as many as the observations or more, the undivided sum serves as Chi2.
  const int freedom = pp.Nobserv - si::Npar_Atoms(k);
  const float chi2 = freedom > 0 ? C / static_cast<float>(freedom) : C;
  // the Chi2 of the variances as given, which the next pass scales them by (Rmuc)
  si::Chi2_Phase(k, p) = freedom > 0 ? C_given / static_cast<float>(freedom) : C_given;
  pp.R_Bragg = RF2;
  if (final_mode) {
    // A half whose amplitude sum is not above 1 keeps its zeros, which avoids dividing by an empty
    // sum.
    float v6[6] = {0, 0, 0, 0, 0, 0};
    if (ph.Nvk != 0) {
      if (pp.SumF_Fund > 1.0f) {
        v6[0] = 100.0f * A_f / pp.SumF2_Fund;
        v6[1] = 100.0f * B_f / pp.SumF_Fund;
        v6[2] = 100.0f * std::sqrt(C_f / pp.SumF2w_Fund);
      }
      if (pp.SumF_Sat > 1.0f) {
        v6[3] = 100.0f * A_s / pp.SumF2_Sat;
        v6[4] = 100.0f * B_s / pp.SumF_Sat;
        v6[5] = 100.0f * std::sqrt(C_s / pp.SumF2w_Sat);
      }
    }
    const std::string dash = "     " + std::string(53, '-');
    for (int unit : {Listing_Unit, Summary_Unit}) {
      put(unit, "");
      put(unit, dash);
      put(unit, format_line("(A,I3)", "     R-Factors and Chi2 for Integrated Intensity Pattern #", p));
      put(unit, dash);
    }
    for (int unit : {Summary_Unit, Listing_Unit}) {
      if (!runtime_units::unit_opened(unit)) continue;
      if (std::abs(pp.ipow) < 2)
        runtime_io::write_formatted(unit,
                                    "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  -factor : ',g10.3/' =>    Chi2(Intens): ',g10.3)",
                                    k, RF2, RF2w, RF, chi2);
      else
        runtime_io::write_formatted(unit,
                                    "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    Chi2(Intens): ',g10.3)",
                                    k, RF2, RF2w, chi2);
    }
    if (std::abs(pp.ipow) < 2 && ph.Nvk != 0) {
      const char* labels[6] = {" =>    RF2 - fundamental reflections: ", " =>    RF  - fundamental reflections: ",
                               " =>    RF2w- fundamental reflections: ", " =>    RF2 - satellite   reflections: ",
                               " =>    RF  - satellite   reflections: ", " =>    RF2w- satellite   reflections: "};
      // Prints entries 0 to 2, the fundamental reflections, to both units before entries 3 to 5,
      // the satellites.
      for (int half = 0; half < 2; ++half)
        for (int unit : {Summary_Unit, Listing_Unit})
          for (int i = 3 * half; i < 3 * half + 3; ++i) put(unit, format_line("(A,G10.3)", labels[i], v6[i]));
    }
    write_correction_file();
  }
  // Outside the final-mode branch, so the plot is also refreshed by silent calls.
  if (feed_plot) si::detail::Show_Intensity_Plot(p, npts, redraw);
  return chi2;
}

}  // namespace laue_intensities
