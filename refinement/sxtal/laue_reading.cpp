// Reading of the Laue reflection files, the observed-wavelength histogram and
// the assignment of the observations to symmetry-unique reflections.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "control_model.h"
#include "latx_math_general.h"
#include "latx_reflections_utilities.h"
#include "laue_intensities.h"
#include "reflection_lists.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_iostat.h"
#include "runtime_units.h"
#include "sxtal_intensities.h"
#include "sxtal_internal.h"
#include "work_arrays.h"

namespace laue_intensities {

namespace {

namespace cm = control_model;
namespace wa = work_arrays;
namespace rd = run_dimensions;
namespace lru = latx_reflections_utilities;
using runtime_format::format_line;
using sxtal_intensities::detail::Aux_Unit;
using sxtal_intensities::detail::Laue_Unit;
using sxtal_intensities::detail::Listing_Unit;

// Text is dropped while the listing unit is closed, so callers write without testing the unit
// first.
void listing(const std::string& line) {
  if (runtime_units::unit_opened(Listing_Unit)) runtime_units::write_line(Listing_Unit, line);
}

// The numbers of a data line (blanks or commas between them); empty when a word is not a number.
std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> values;
  std::string word;
  // The loop takes one step past the end and sees a blank there, which closes the last word like
  // the others.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const char c = i < line.size() ? line[i] : ' ';
    if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
      // A run of separators counts as one, so an empty field is skipped and not read as zero:
      // "1,,2" gives two values.
      if (word.empty()) continue;
      double x = 0.0;
      // One unreadable or non-finite word empties the whole result, which parse() then rejects as
      // too short.
      if (runtime_format::read_list(word, x) != runtime_iostat::iostat_ok || !std::isfinite(x)) return {};
      values.push_back(x);
      word.clear();
    } else {
      word += c;
    }
  }
  return values;
}

// One reflection of a Laue file.
struct Laue_Line {
  vec3<int> hkl{};
  int v = 0;
  float obs = 0, sigma = 0, a1 = 0, d = 0, a2 = 0, a3 = 0, lambda = 0, a4 = 0, a5 = 0;
  // Keeps the value 1 unless the file is multiphase, since parse() fills it only then.
  int phase = 1;
};

// Parses a data line; false at the end of the data.
bool parse(const std::string& line, bool vectors, bool multiphase, Laue_Line& r) {
  const std::vector<double> x = numbers_of(line);
  // A line needs 12 numbers, one more with vectors and one more when multiphase. Further numbers
  // are ignored, and a blank line yields none, so it also ends the data.
  const std::size_t need = (vectors ? 4u : 3u) + 9u + (multiphase ? 1u : 0u);
  if (x.size() < need) return false;
  std::size_t i = 0;
  for (int j = 0; j < 3; ++j) {
    if (x[i] != std::trunc(x[i])) return false;
    r.hkl[j] = static_cast<int>(x[i++]);
  }
  r.v = vectors ? static_cast<int>(x[i++]) : 0;
  // Without vectors v is 0, so 0 0 0 ends the data. With vectors, 0 0 0 and a non-zero vector
  // number is a valid satellite.
  if (r.hkl[0] == 0 && r.hkl[1] == 0 && r.hkl[2] == 0 && r.v == 0) return false;
  // The order of this array is the column order in the file; moving an entry sends columns to the
  // wrong fields.
  float* reals[] = {&r.obs, &r.sigma, &r.a1, &r.d, &r.a2, &r.a3, &r.lambda, &r.a4, &r.a5};
  for (float* value : reals) *value = static_cast<float>(x[i++]);
  if (multiphase) r.phase = static_cast<int>(std::trunc(x[i]));
  // Indices from -127 to 127 become 1 to 255 once 128 is added, so each fits the 8 bits it gets in
  // packed_code(). Both d and lambda are divisors in the caller and must be positive.
  return std::abs(r.hkl[0]) < 128 && std::abs(r.hkl[1]) < 128 && std::abs(r.hkl[2]) < 128 && r.d > 0.0f &&
         r.lambda > 0.0f;
}

// Packs the phase and h, k, l into one integer, one byte per index. Phase 1 with (1, 0, -2) gives
// 65536*129 + 256*128 + 126 + 2^24 + 2^27 = 159481982. Phases above 8 reuse q from 1 and are told
// apart by a negative sign, so a decoder must take the absolute value first.
int packed_code(int k, const vec3<int>& h) {
  const int q = k <= 8 ? k : k - 8;
  const int g = k <= 8 ? 1 : -1;
  return g * (65536 * (h[0] + 128) + 256 * (h[1] + 128) + (h[2] + 128) + (1 << 24) + (1 << 27) * q);
}

std::string reflection_text(const Laue_Line& r, int set) {
  return " -> Reflection: (" + format_line("(3I4)", r.hkl[0], r.hkl[1], r.hkl[2]) + ") with intensity:" +
         format_line("(F12.2)", r.obs) + "(" + format_line("(F12.2)", r.sigma) + ")  of set " +
         format_line("(I2)", set);
}

}  // namespace

// Must run before a new round of reading: a Laue_Read flag left true would make
// Read_Laue_Intensities() skip the files of that pattern.
void Reset_Laue_State() {
  for (int k = 1; k <= rd::NPHT; ++k) {
    Unique(k) = Unique_List{};
    Laue_Phase_Flag(k) = 0;
  }
  for (int p = 1; p <= rd::Max_Patterns; ++p) Laue_Read(p) = false;
  N_Laue_Phases = 0;
  Corrections.clear();
  N_Corr = 0;
}

// Stores the reflections of a pattern from row MaxREFLX downwards, phase after phase. The start
// row depends on the Nref_Int of the lower phases, so the phases of a pattern have to be read in
// ascending order.
void Read_Laue_Intensities(int Ipat, int Iph) {
  const int p = Ipat, k = Iph;
  const cm::Phase_Type& ph = cm::Phases(k);
  cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(k, p);
  const cm::Pattern_Input_Type& in = cm::Pattern_Inputs(p);
  int P = 0, G = 0;
  for (int j = 1; j < k; ++j) {
    P += cm::Phase_Patterns(j, p).Nref_Int;
    G += cm::Phase_Patterns(j, p).Nref_Gen;
  }
  // n counts the rows used in the pattern, earlier phases included. With 100 reflections from
  // phase 1, the first one of phase 2 goes to row MaxREFLX - 100.
  int n = P;
  pp.Nobserv = 0;
  pp.SumF2 = pp.SumF2_Fund = pp.SumF2_Sat = pp.SumF2w = pp.SumF2w_Fund = pp.SumF2w_Sat = 0.0f;
  pp.SumF = pp.SumF_Fund = pp.SumF_Sat = 0.0f;
  pp.Itypdata = 0;
  float sum_sig2 = 0.0f;
  const float dmin = pp.Dlim;
  const float nobs = pp.RMub;
  listing("");
  listing(" => Reading Laue (or monochromatic) raw intensity data:");
  if (dmin > 0.001f) listing(" => Only reflections with d > dmin: " + format_line("(F7.4)", dmin) + " Angstroms are considered");
  // a window of zero width (no spectrum line in the control file) excludes nothing
  const bool window = in.Lambda_max > in.Lambda_min;
  const int jbt = ph.Jbt;
  // The files are read once per pattern. A later phase finds the flag set, keeps n == P and ends
  // with Nref_Int 0.
  if (!Laue_Read(p)) {
    for (int set = 1; set <= in.Laue_Sets && set <= in.Int_File.extent(1); ++set) {
      std::string name = in.Int_File(set);
      // Strips the trailing blanks. For an all-blank name the search gives npos, npos + 1 wraps to
      // 0, and the name becomes empty.
      name.erase(name.find_last_not_of(' ') + 1);
      runtime_units::open_options options;
      options.status = "old";
      options.action = "read";
      if (runtime_units::open(Laue_Unit, name, options) != 0) {
        run_messages::Stop_Warning(" Error opening the Laue reflection file: " + name, 1);
        continue;
      }
      std::string line;
      if (runtime_units::read_line(Laue_Unit, line) != 0) {  // no title line: nothing to read
        runtime_units::close(Laue_Unit);
        continue;
      }
      run_messages::Put_Message(" => Reading Laue intensities from file " + name);
      while (runtime_units::read_line(Laue_Unit, line) == 0) {
        if (line.size() > 200) line.resize(200);
        // Comment lines are recognised by their first character only; a mark after a blank is
        // parsed as data.
        if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
        Laue_Line r;
        // The first line that parse() rejects ends the reading of this file; the next set is still
        // read.
        if (!parse(line, ph.Nvk != 0, in.Laue_Multiphase, r)) break;
        // Tested before n grows, so these reflections take no row, unlike the forbidden or
        // out-of-window ones, which are stored with code 0.
        if (r.d < dmin) continue;
        ++n;
        // When the rows run out, the surplus reflections all land in row 1 while n goes on
        // counting. The writes stay inside the arrays and the limit test after the loop sees the
        // full count.
        const int row = std::max(rd::MaxREFLX - n + 1, 1);
        wa::IREFS(row, p) = packed_code(k, r.hkl);
        wa::FOBS(row, p) = r.obs;
        // Replaces a missing deviation before it is stored, which also keeps the division by sigma
        // below finite.
        if (r.sigma < 1.0e-8f) r.sigma = 2.0f;
        wa::SIGM(row, p) = r.sigma;
        // A phase number outside 1..Nph falls back to the phase being read when the reflection
        // kind is worked out.
        const bool own_phase = in.Laue_Multiphase && r.phase >= 1 && r.phase <= cm::Job_Options.Nph;
        wa::IHKL(row, p) = reflection_lists::Integrated_Reflection_Kind(own_phase ? r.phase : k, r.hkl, r.v);
        if (in.Laue_Multiphase) wa::Set_Phase_Code(row, p, r.phase);
        // Code 1 is a normal reflection, 0 an excluded one, and -1 one that the space group
        // forbids but a magnetic phase may still show. Code -1 counts in the sums below.
        int code = 1;
        if (lru::hkl_absenti(r.hkl, ph.Space_Group) && (jbt == 0 || jbt == 4 || jbt == 10)) {
          if (ph.Mag_Symbol_Flag == 1 || ph.MagMat != 0) {
            code = -1;
          } else {
            listing(reflection_text(r, set) + " is forbidden (excluded)");
            code = 0;
          }
        }
        // Comes after the absence test so that it can also turn a code of -1 into 0.
        if (window && (r.lambda < in.Lambda_min || r.lambda > in.Lambda_max)) {
          code = 0;
          listing(reflection_text(r, set) + " is excluded");
          listing("    because it is outside then considered wavelength range. Observed Lambda =" +
                  format_line("(F8.5)", r.lambda));
        }
        wa::ICOD(row, p) = code;
        wa::IWW(row, p) = set;
        // By Bragg's law lambda = 2d sin(theta), so this is 1/sin^2(theta): d = 2 and lambda = 2
        // give 4, for sin(theta) = 0.5.
        wa::REFS(row, 3, p) = 4.0f * (r.d / r.lambda) * (r.d / r.lambda);
        // This is sin(theta)/lambda, the value that Laue_Pattern_Histogram() compares with the s
        // of the unique reflections.
        wa::REFS(row, 4, p) = 0.5f / r.d;
        wa::REFS(row, 5, p) = r.lambda;
        wa::HALFG(row, p) = r.a1;
        wa::HALFL(row, p) = r.d;
        wa::ALFI(row, p) = r.a2;
        wa::BETI(row, p) = r.a3;
        wa::SL_I(row, p) = r.a4;
        wa::DL_I(row, p) = r.a5;
        // Weak or excluded reflections keep their row but stay out of the sums. The SumF loop
        // further down repeats this test on the stored values, so both must change together.
        if (r.obs >= nobs * r.sigma && code != 0) {
          const float w2 = (r.obs / r.sigma) * (r.obs / r.sigma);
          pp.SumF2 += r.obs;
          pp.SumF2w += w2;
          (r.v == 0 ? pp.SumF2_Fund : pp.SumF2_Sat) += r.obs;
          (r.v == 0 ? pp.SumF2w_Fund : pp.SumF2w_Sat) += w2;
          ++pp.Nobserv;
          sum_sig2 += r.sigma * r.sigma;
        }
      }
      runtime_units::close(Laue_Unit);
    }
  }
  // The generated reflections of the earlier phases count against the same limit. This exit comes
  // before Laue_Read and Nref_Int are set.
  if (n + G > rd::MaxREFLX) {
    listing(format_line("(A,I8)", " -> Too many reflections!!! More than :", rd::MaxREFLX));
    run_messages::Put_Message_Values(" Too many reflections, more than :", rd::MaxREFLX, 0.0f, 1);
    run_messages::Put_Message(" => MaxREFLX limits them: raise it in the file quarvel.dim (working folder, or the folder named by QUARVEL)");
    run_messages::Stop_Warning(" Too many reflections ", 1);
    return;
  }
  if (n <= 0) {
    run_messages::Stop_With_Reasons({" => No reflection read: Probably the format given in the INT file is wrong"},
                                    " Zero reflections!! ");
  }
  Laue_Read(p) = true;
  // Later phases add this count up to find their start row, so it holds the reflections of this
  // phase alone.
  pp.Nref_Int = n - P;
  for (int row = rd::MaxREFLX - n + 1; row <= rd::MaxREFLX; ++row) {
    if (wa::FOBS(row, p) < nobs * wa::SIGM(row, p) || wa::ICOD(row, p) == 0) continue;
    // A negative intensity can pass the test above when the threshold is negative; it then adds 0
    // instead of a NaN.
    const float root = std::sqrt(std::max(wa::FOBS(row, p), 0.0f));
    pp.SumF += root;
    (wa::IHKL(row, p) == 0 ? pp.SumF_Fund : pp.SumF_Sat) += root;
  }
  // a phase that observed nothing (the second phase of a shared pattern) keeps a mean variance of 0
  pp.MeanVariance = pp.Nobserv > 0 ? sum_sig2 / static_cast<float>(pp.Nobserv) : 0.0f;
  // The mean variance is 0 when nothing was observed, and the test avoids dividing by it.
  if (cm::Patterns(p).Iwg == 1 && pp.MeanVariance > 0.0f) {
    pp.SumF2w /= pp.MeanVariance;
    if (ph.Nvk != 0) {
      pp.SumF2w_Fund /= pp.MeanVariance;
      pp.SumF2w_Sat /= pp.MeanVariance;
    }
  }
  listing(" -> Reflections included only when F2>" + format_line("(F4.1)", nobs) + "* sF2");
  listing(format_line("(A,I6,A,I10)", " -> Nobserv (I>n*sigma): ", pp.Nobserv, " -> Total Number of reflections: ", n));
  listing(format_line("(A,F12.1,A,F12.1,A,F12.1)", " -> SumF:", pp.SumF, " SumF2:", pp.SumF2, " SumF2w:", pp.SumF2w));
  listing("");
  listing(" => Weighting Scheme:");
  switch (cm::Patterns(p).Iwg) {
    case 1:
      listing(" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
      listing(format_line("(A,F12.1)", "    Mean Variance for unit Weighting:", pp.MeanVariance));
      break;
    case 2:
      listing(" => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
      listing("");
      break;
    default:
      listing(" => Conventional weight: w(H)=1.0/Variance(GobsH)");
      listing("");
  }
}

// Builds the list of unique reflections for each phase that contributes to a Laue pattern, then
// matches the observations to it. The rows must have been read before.
void Wavelength_Histogram() {
  const int nph = cm::Job_Options.Nph;
  N_Laue_Phases = 0;
  float V = 0.0f;
  int m = 1 << 30;
  for (int k = 1; k <= nph; ++k) {
    Laue_Phase_Flag(k) = 0;
    Unique(k) = Unique_List{};
    // The largest volume and the smallest multiplicity over all phases give one list size meant to
    // be enough for any of them.
    V = std::max(V, cm::Cells.Phase_Cell(k).volume);
    m = std::min(m, cm::Phases(k).Space_Group.Multiplicity);
  }
  // Starting values for a minimum and a maximum. They stay reversed when no phase is flagged, and
  // M is then set to 0 without using them.
  float s_min = 50.0f, s_max = 0.0f;
  for (int p = 1; p <= rd::NUM_PATT; ++p) {
    if (cm::Patterns(p).Uni != 10) continue;
    for (int k = 1; k <= nph; ++k) {
      if (cm::Phase_Patterns(k, p).Cont == 0) continue;
      Laue_Phase_Flag(k) = 1;
      s_min = std::min(s_min, cm::Patterns(p).Thmin);
      s_max = std::max(s_max, cm::Patterns(p).Thmax);
    }
  }
  for (int k = 1; k <= nph; ++k) N_Laue_Phases += Laue_Phase_Flag(k);
  const int M = N_Laue_Phases > 0 ? std::max(lru::get_maxnumref(s_max, V, s_min, m), 0) : 0;
  for (int k = 1; k <= nph; ++k) {
    if (Laue_Phase_Flag(k) == 0 || M == 0) continue;
    latx::barray1<latx_reflections_utilities::Reflect_Type> list(M);
    int num = 0;
    lru::hkl_uni_reflect(cm::Cells.Phase_Cell(k), cm::Phases(k).Space_Group, true, s_min, s_max, "s", num, list);
    Unique_List& u = Unique(k);
    // The entries are copied from a list of M elements, so a larger count is cut to M.
    u.N = std::min(num, M);
    // One extra element lets the arrays be indexed from 1 to N, which leaves 0 free to mean "no
    // match" in KR.
    u.hkl.assign(static_cast<std::size_t>(u.N) + 1, vec3<int>{});
    u.s.assign(static_cast<std::size_t>(u.N) + 1, 0.0f);
    for (int j = 1; j <= u.N; ++j) {
      u.hkl[static_cast<std::size_t>(j)] = list(j).h;
      u.s[static_cast<std::size_t>(j)] = list(j).s;
    }
    u.measured.assign(static_cast<std::size_t>(u.N) + 1, false);
    u.ivk.assign(static_cast<std::size_t>(u.N) + 1, 0);
    u.F2.assign(static_cast<std::size_t>(u.N) + 1, 0.0f);
    u.magnetic.assign(static_cast<std::size_t>(u.N) + 1, 0.0f);
  }
  for (int p = 1; p <= rd::NUM_PATT; ++p) Laue_Pattern_Histogram(p);
}

// Hist_Edge, Hist_Count and Corrections are filled anew on each call, whereas the measured flags
// of Unique(k) carry over from one pattern to the next.
void Laue_Pattern_Histogram(int p) {
  const cm::Pattern_Input_Type& in = cm::Pattern_Inputs(p);
  Hist_Edge.assign(101, 0.0f);
  Hist_Count.assign(101, 0);
  // A hundred edges need 99 steps: a range from 0.8 to 2.78 gives dL = 0.02, with edge 1 at 0.8
  // and edge 100 at 2.78.
  const float dL = (in.Lambda_max - in.Lambda_min) / 99.0f;
  for (int i = 1; i <= 100; ++i) Hist_Edge[static_cast<std::size_t>(i)] = in.Lambda_min + static_cast<float>(i - 1) * dL;
  N_Corr = cm::Phase_Patterns(1, p).Nref_Int;
  // The vector grows but does not shrink here; N_Corr, not its size, tells how many entries belong
  // to this pattern.
  if (static_cast<int>(Corrections.size()) < N_Corr + 1) Corrections.resize(static_cast<std::size_t>(N_Corr) + 1);
  for (int i = 1; i <= N_Corr; ++i) Corrections[static_cast<std::size_t>(i)] = Correction_Entry{};
  const std::span<const float> edges(Hist_Edge.data() + 1, 100);
  for (int k = 1; k <= cm::Job_Options.Nph; ++k) {
    const auto& pp = cm::Phase_Patterns(k, p);
    Unique_List& u = Unique(k);
    // Skipping an empty list also protects the percentage below, which divides by u.N.
    if (!(std::abs(pp.Irf) == 4 || cm::Job_Options.Cry == 4) || u.N == 0) continue;
    int assigned = 0, unassigned = 0;
    const std::span<const float> svals(u.s.data() + 1, static_cast<std::size_t>(u.N));
    const float D = in.Delta_SinT_L;
    for (int r = sxtal_intensities::Block_Top(k, p); r >= sxtal_intensities::Block_Bottom(k, p); --r) {
      // Only fundamental reflections of this phase are matched; the KR of the other rows is left
      // untouched.
      if (wa::IHKL(r, p) != 0 || wa::Phase_Code(r, p) != k) continue;
      // Undoes packed_code(). The phase part and the 2^24 offset are multiples of 2^24, so they
      // vanish in the remainders: 159481982 gives back (1, 0, -2).
      const int code = std::abs(wa::IREFS(r, p));
      const vec3<int> h{(code / 65536) % 256 - 128, (code / 256) % 256 - 128, code % 256 - 128};
      const float lambda = wa::REFS(r, 5, p), s = wa::REFS(r, 4, p);
      ++Hist_Count[static_cast<std::size_t>(latx_math_general::locate_r(edges, 100, lambda))];
      // Looks only at unique reflections with s within D of the observed one, which relies on u.s
      // being in order. The limits are clamped to 1..N for values beyond either end of the list.
      const int lo = std::max(latx_math_general::locate_r(svals, u.N, s - D), 1);
      const int hi = std::min(latx_math_general::locate_r(svals, u.N, s + D), u.N);
      int match = 0;
      // The first equivalent reflection wins and ends the loop.
      for (int j = lo; j <= hi && match == 0; ++j)
        if (lru::hkl_equivi(h, u.hkl[static_cast<std::size_t>(j)], cm::Phases(k).Space_Group, true)) match = j;
      wa::KR(r, p) = match;
      if (match != 0) {
        u.measured[static_cast<std::size_t>(match)] = true;
        ++assigned;
      } else {
        ++unassigned;
      }
    }
    int U = 0;
    // Flags set by earlier patterns count as measured too, so U is what no pattern has covered so
    // far.
    for (int j = 1; j <= u.N; ++j) U += u.measured[static_cast<std::size_t>(j)] ? 0 : 1;
    run_messages::Put_Message(format_line("(A,I5)", " => Unasigned    reflections: ", unassigned));
    run_messages::Put_Message(format_line("(A,I5)", " => Asigned      reflections: ", assigned));
    run_messages::Put_Message(format_line("(A,I5)", " => Non measured reflections: ", U));
    run_messages::Put_Message(format_line("(A,F8.3)", " => Non measured reflections% ", 100.0f * U / u.N));
  }
  runtime_units::open_options options;
  options.status = "replace";
  if (runtime_units::open(Aux_Unit, "exp_wavelength_histogram.dat", options) != 0)
    return run_messages::Output_Not_Written(" => Error opening the file: exp_wavelength_histogram.dat", "exp_wavelength_histogram.dat");
  runtime_units::write_line(Aux_Unit, format_line("(3F12.5)", in.Lambda_min, dL, in.Lambda_max) +
                                          "  !  Histogram of observed wavelengths");
  for (int row = 0; row < 10; ++row) {
    std::string line;
    // Ten bins per line: row 3 starts with bin 31. Slot 0 of the counts is not written.
    for (int i = 1; i <= 10; ++i) line += format_line("(I8)", Hist_Count[static_cast<std::size_t>(10 * row + i)]);
    runtime_units::write_line(Aux_Unit, line);
  }
  runtime_units::close(Aux_Unit);
}

// Runs the whole sequence: clear the state, read each contributing phase in ascending order, then
// build the unique lists and histograms once all patterns are in.
void Prepare_Laue_Patterns() {
  bool any = false;
  Reset_Laue_State();
  for (int p = 1; p <= rd::NUM_PATT; ++p) {
    if (cm::Patterns(p).Uni != 10) continue;
    any = true;
    for (int k = 1; k <= cm::Job_Options.Nph; ++k)
      if (std::abs(cm::Phase_Patterns(k, p).Irf) == 4 && cm::Phase_Patterns(k, p).Cont != 0) Read_Laue_Intensities(p, k);
  }
  if (any) Wavelength_Histogram();
}

}  // namespace laue_intensities
