// The microstructure analysis of the final output: per reflection the sample
// part of the broadening turned into an apparent size (Scherrer) and a
// maximum strain (.mic), the averages over the reflections of a phase, and
// the size and strain of the phase's model along every direction (.siz,
// .str) with their 3-D diagrams.
#include <algorithm>
#include <cmath>
#include <string>

#include "control_model.h"
#include "final_output.h"
#include "final_output_internal.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "microstructure.h"
#include "peak_shapes.h"
#include "reflection_lists.h"
#include "resolution_file.h"
#include "run_control.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace final_output {

namespace {

using namespace control_model;
using work_arrays::REFS;

constexpr float Pi = 3.1415927f;
constexpr float Sqrt_Pi_Ln2 = 2.1289341f;      // sqrt(pi / ln 2)
// b is the denominator in breadth, eta/pi + (1 - eta)/sqrt(pi/ln 2). It falls as eta grows, but
// the slope is only used squared in error propagation, so its size is enough.
constexpr float Deta_Breadth = 0.15140873f;    // |d b / d eta| = 1/sqrt(pi/ln2) - 1/pi

// Slots of the profile parameters read here.
constexpr int Slot_U = 3, Slot_Sig1 = 4, Slot_Xi = 33, Slot_GauSiz = 34, Slot_Gam1 = 47, Slot_LStr = 49;
// The first slots of two consecutive runs: direction_file reads 15 strain parameters, slots 18 to
// 32, which end just before Slot_Xi, and 9 size parameters, slots 51 to 59.
constexpr int First_Strain_Slot = 18, First_Size_Slot = 51;

// The integral breadth of a pseudo-Voigt of FWHM H and mixing eta, in the units of H.
float breadth(float H, float eta) { return 0.5f * H / (eta / Pi + (1.0f - eta) / Sqrt_Pi_Ln2); }

// The Thompson-Cox-Hastings width and mixing of (HG, HL), 0 and 0 for two vanishing widths.
void tch(float HG, float HL, float& H, float& eta) {
  // When the two widths together are below 1e-6 the result stays at zero and the width formula is
  // not evaluated. Reflection_Microstructure relies on this and takes a zero H as no broadening of
  // that kind.
  H = eta = 0.0f;
  if (std::abs(HG) + std::abs(HL) >= 1.0e-6f) peak_shapes::Tch_Fwhm_Eta(HG, HL, H, eta);
}

// The metric coefficients Cell_A to Cell_F of phase n in pattern p as the broadening routines take them.
microstructure::mat3<float> metric(int n, int p) {
  // Slots 6 to 11 hold the coefficients in the order A to F, so D goes to (2,3), E to (1,3) and F
  // to (1,2). Only the diagonal and the upper triangle are filled; the lower triangle stays zero.
  const auto& P = Phase_Patterns(n, p).Prof_Par;
  microstructure::mat3<float> Q{};
  Q(1, 1) = P(6), Q(2, 2) = P(7), Q(3, 3) = P(8), Q(2, 3) = P(9), Q(1, 3) = P(10), Q(1, 2) = P(11);
  return Q;
}

// Standard deviation and symbolic name of profile slot s of phase n in pattern p (0 and blanks when fixed).
float slot_sigma(int n, int p, int s) {
  // k is the number of the refined parameter that drives the slot, and 0 means the slot is fixed.
  // The size test comes before ubound so that an array that has not been filled yet gives 0
  // instead of an access outside it.
  const int k = Phase_Patterns(n, p).Prof_Lcode(s);
  return k > 0 && work_arrays::SVALX.size() > 0 && k <= work_arrays::SVALX.ubound(1) ? work_arrays::SVALX(k) : 0.0f;
}
std::string slot_name(int n, int p, int s) {
  const int k = Phase_Patterns(n, p).Prof_Lcode(s);
  std::string name =
      k > 0 && work_arrays::NAMPAR.size() > 0 && k <= work_arrays::NAMPAR.ubound(1) ? work_arrays::NAMPAR(k) : "";
  // Padding or cutting to 20 characters gives a fixed or unnamed parameter a blank field of the
  // same width as a name.
  name.resize(20, ' ');
  return name;
}

// The last non-negative size term of a direction scan.
float last_size_term = 10.0f;

}  // namespace

// ---------------------------------------------------------------- the .mic file

void Write_Mic_Header(int n, int p) {
  // What is written depends on Uni: time of flight gets a single line saying that the analysis is
  // not available, 0 gets the full explanation and the column titles, and other values get
  // nothing.
  const int u = Mic_Unit;
  const int uni = Patterns(p).Uni;
  if (uni == 1) {
    put(u, "(A)", "!   Microstructural analysis not available at present for T.O.F.");
    return;
  }
  if (uni != 0) return;
  const auto w = [u](const std::string& line) { runtime_units::write_line(u, line); };
  w("!  MICRO-STRUCTURAL ANALYSIS FROM QUARVEL (still under development!)");
  w("!  ==================================================================");
  put(u, "(A,I3,A,I3,1X,A30)", "!  Pattern No:", p, " Phase No: ", n, Phases(n).Phase_Name);
  w("!  Code of PCR-file: " + run_files::codfil);
  std::string date = run_control::Run_Date_Line;
  date.resize(70, ' ');
  w("!  Date and Time   : " + date);
  w("!  Micro-structural analysis based in the parameters used in the input control file PCR");
  w("!  The values are given for each individual reflection in order to take into account"
    " eventual anisotropic broadening");
  w("!  In some cases the comment \"<- Resolution limited\" appears, this means that the "
    "reflection is not broadened");
  // This list describes the short line that Reflection_Microstructure writes for a resolution
  // limited reflection, and its order must match that line.
  w("!  In such a case the items are: s, HGo, HGi, HLo, HLi, HG^2, HL, h, k, l, ivk");
  w("!  If negative values for HG^2 or HL are calculated, the resolution may be wrong");
  w("!   ");
  w("!  A summary of Micro-structural model is given at the end of the file.");
  w("!  FWHM (HG, HL, ...) are given in the same unit as that of the scattering variable");
  w("!  Integral breadths (Beta) are given in reciprocal lattice units (1/angstroms) x 1000");
  w("!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)");
  w("!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)");
  w("!  The strain here correspond to 1/4 of the apparent strain defined by Stokes and Wilson");
  w("!  It is the so-called Maximum (upper limit) strain, related by a constant factor to the ");
  w("!  root-mean-square-strain (RMSS). In case of Gaussian distribution; e(RMS)=SQRT(2/pi) e ");
  w("!");
  w("!  An apparent size equal to 99999 means no size broadening");
  w("!  The following items are output:");
  w("!     s=1/d : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM    ");
  w("!                                    HLo, HLi: observed and instrumental Lorentzian FWHM    ");
  w("!     betaG, betaL, beta: Gaussian, Lorentzian and total Sample Integral Breadth   ");
  w("!      ");
  w("!     \"beta\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)  ");
  w("!     For internal calculations we use beta_TCH  (see below)  ");
  w("!      ");
  w("!     betaVo, HpVo,  eta: Integral Breadth, FWHM and eta values of the total observed"
    " pseudo-Voigt profile ");
  w("!      ");
  w("!     The apparent sizes/strains are calculated for each reflection using the formula:  ");
  w("!      ");
  w("!      App-size (Angstroms) =  1/(Beta-size)");
  w("!      Max-strain (%%) =  1/2 (Beta-strain) * d(hkl) = 1/4 eta(app-strain Stokes-Wilson)");
  w("!      ");
  w("!      (Beta-size) is obtained from the size parameters contributing to the FWHM:");
  w("!              FWHM^2 (G-size) = Hgz^2 = IG/cos^2(theta)");
  w("!              FWHM   (L-size) = Hlz   = ( Y + F(Sz))/cos(theta) ");
  w("!     (Beta-strain) is obtained from the strain parameters contributing to the FWHM: ");
  w("!              FWHM^2 (G-strain) = Hgs^2 =   = (U+[(1-z)DST]^2) tan^2(theta) ");
  w("!              FWHM   (L-strain) = Hls   = (X+ z DST) tan(theta) ");
  w("!      ");
  w("!       In both cases (H,eta) are calculated from TCH formula and then Beta-pV is calculated");
  w("!                beta-pV= 0.5*H/( eta/pi+(1.0-eta)/sqrt(pi/Ln2))");
  w("!      ");
  w("!      The standard deviations appearing in the global average apparent size and strain is");
  w("!      calculated using the different reciprocal lattice directions. ");
  w("!      It is a measure of the degree of anisotropy, not of the estimated error!");
  w("!      ");
  // The titles follow the value order and the field widths of the two full lines in
  // Reflection_Microstructure. A column added or moved there needs the same change here.
  w("!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo"
    "  App-size Max-strain    h     k     l     twtet/TOF       HpVo     eta     Icalc     Iobs   Beta_TCH");
}

// Takes the instrumental widths off the observed ones and prints the resulting sample breadths.
// The size and strain columns come from another route: they are computed from the model parameters
// of the phase. Usable values are added to sums; no_size and no_strain tell the caller that a
// reflection gave none. The counts that Mic_Summary divides by are not touched here.
void Reflection_Microstructure(int p, int r, float Icalc, float Iobs, Micro_Sums& sums, int& no_size,
                               int& no_strain) {
  no_size = no_strain = 0;
  const Pattern_Type& pat = Patterns(p);
  const int code = work_arrays::IREFS(r, p);
  const int n = reflection_lists::Reflection_Phase(code);
  const auto hkl = reflection_lists::Reflection_Indices(code);
  const int ivk = work_arrays::IHKL(r, p);
  // A satellite has its indices shifted by row ivk of PVK, so (1 0 0) with a row (0, 0, 0.5)
  // becomes (1, 0, 0.5). The shifted values go into the broadening models and the full output
  // line, while the resolution limited line prints the integer indices together with ivk.
  const bool satellite = ivk != 0 && Phases(n).Nvk != 0;
  float h[3] = {float(hkl[0]), float(hkl[1]), float(hkl[2])};
  if (satellite)
    for (int i = 0; i < 3; ++i) h[i] += Phases(n).PVK(ivk, i + 1);
  const float d = REFS(r, 4, p), s = 1.0f / d;
  const float pos = REFS(r, 2, p), H = REFS(r, 1, p), eta = work_arrays::GAM(r, p);
  float HGo = work_arrays::HALFG(r, p), HGi = 0.0f, HLi = 0.0f;
  const float HLo = work_arrays::HALFL(r, p);
  // The stored quantities differ with Uni. For 0 the instrumental Gaussian part is kept as a
  // square and needs a root, while the Lorentzian part is already a width.
  if (pat.Uni == 0) {
    HGi = std::sqrt(std::abs(work_arrays::GGI(r, p)));
    HLi = work_arrays::CCI(r, p);
  } else if (pat.Uni == 1) {
    const auto& res = resolution_file::Resolution_Data(p);
    // For time of flight the Gaussian part is a variance, and 2.35482 = sqrt(8 ln 2) turns its
    // root into a FWHM. The instrumental variance is a polynomial in d^2 and the Lorentzian width
    // one in d.
    HGo = 2.35482f * std::sqrt(std::abs(HGo));
    HGi = 2.35482f * std::sqrt(std::abs(d * d * (res.Sigma[0] * d * d + res.Sigma[1]) + res.Sigma[2]));
    HLi = res.Gamma[1] * d + res.Gamma[2] + res.Gamma[0] * d * d;
  }
  // Gaussian widths subtract as squares and Lorentzian widths directly. HGo = 0.10 and HGi = 0.08
  // leave G2 = 0.0036, a sample width of 0.06; HLo = 0.05 and HLi = 0.02 leave L = 0.03.
  const float G2 = HGo * HGo - HGi * HGi, L = HLo - HLi;
  const float betaVo0 = breadth(H, eta);
  float Hs = 0.0f, etas = 0.0f;
  tch(std::sqrt(std::abs(G2)), L, Hs, etas);
  const float beta_tch0 = breadth(Hs, etas);
  // A negative remainder in either part means the peak is narrower than the instrument function
  // allows. The reflection then gets the short line, both flags are set and nothing is added to
  // the sums. The root of the absolute value above only keeps the earlier calculation defined; its
  // result is not used in this case.
  if (G2 < 0.0f || L < 0.0f) {
    put(Mic_Unit, "(7F8.4,4I6,A)", s, HGo, HGi, HLo, HLi, G2, L, hkl[0], hkl[1], hkl[2], ivk,
        " <- Resolution limited");
    no_size = no_strain = 1;
    return;
  }
  const auto Q = metric(n, p);
  float DST2 = 0.0f, FSz = 0.0f;
  microstructure::STRAIN(p, r, h[0], h[1], h[2], n, DST2, s * s, Q);
  microstructure::Size_Broadening(p, r, 1, h[0], h[1], h[2], n, FSz, s * s, Q);
  const auto& P = Phase_Patterns(n, p).Prof_Par;
  // Reflections marked in SPEC_REF take two extra terms from the profile slots that ICOD points
  // to: cG is added to the Gaussian strain term and cL to the Lorentzian size term. g = 0 stands
  // for no extra terms.
  const int g = work_arrays::SPEC_REF(r, p) ? work_arrays::ICOD(r, p) : 0;
  const float cG = g ? P(g + 3) : 0.0f, cL = g ? P(g + 4) : 0.0f;
  if (pat.Uni != 0) return;

  // pos is 2theta in degrees, so it is halved. Strain widths grow with tan(theta) and size widths
  // with 1/cos(theta), which is how the two effects are kept apart below.
  const float ct = latx_math_general::cosd_sp(0.5f * pos), tt = latx_math_general::tand_sp(0.5f * pos);
  const float z = P(Slot_Xi);
  // The mixing parameter z shares the anisotropic strain between the two shapes: z times its root
  // goes to the Lorentzian width and (1 - z)^2 times its square to the Gaussian one. With z = 1 it
  // is wholly Lorentzian.
  const float Hls = (P(Slot_X) + z * std::sqrt(std::abs(DST2))) * tt;
  const float Hgs = tt * std::sqrt(std::abs(P(Slot_U) + cG + (1.0f - z) * (1.0f - z) * DST2));
  const float Hlz = (P(Slot_Y) + FSz + cL) / ct;
  const float Hgz = std::sqrt(std::abs(P(Slot_GauSiz))) / ct;
  float Hst, etast, Hsz, etasz;
  tch(Hgs, Hls, Hst, etast);
  tch(Hgz, Hlz, Hsz, etasz);
  const float lambda = pat.Lambda(1);
  // From s = 2 sin(theta)/lambda, a breadth in 2theta becomes one in 1/d when multiplied by
  // cos(theta)/lambda; Qr also converts degrees to radians. With cos(theta) = 0.95 and lambda =
  // 1.54, a breadth of 0.1 degrees becomes 0.00108, which corresponds to a size of about 929.
  const float q = ct / lambda, Qr = 0.017453292f * q;
  // The factors turn a FWHM in degrees into an integral breadth in radians: pi/180 times
  // sqrt(pi/ln 2)/2 for the Gaussian here, and pi/180 times pi/2 for the Lorentzian on the next
  // line.
  float betaG = std::sqrt(std::abs(std::pow(0.018578455f * HGo, 2.0f) - std::pow(0.018578455f * HGi, 2.0f))) * q;
  float betaL = 0.027415568f * L * q;
  float beta = betaL;
  // The combined breadth needs the ratio of the two parts, so a vanishing Gaussian part is left
  // out and beta is then the Lorentzian breadth alone. At the other end, betaL = 0 gives k = 0, a
  // denominator of 0.5 * sqrt(4) = 1 and beta = betaG.
  if (betaG > 1.0e-8f) {
    const float k = std::abs(betaL / (1.7724539f * betaG));
    beta = betaG / ((-0.88622695f - 0.234f * std::exp(-2.176f * k)) * k + 0.5f * std::sqrt(3.1415927f * k * k + 4.0f));
  }
  float betaVo = betaVo0 * Qr;
  const float beta_strain = Hst > 0.0f ? breadth(Hst, etast) * Qr : 0.0f;
  const float beta_size = Hsz > 0.0f ? breadth(Hsz, etasz) * Qr : 0.0f;
  float beta_tch = beta_tch0 * Qr;
  // These are the values printed when a reflection shows no size or strain effect. They stay out
  // of the sums, as 99999 would swamp the average. The limit of 1e-5 on the size breadth
  // corresponds to a size of 100000.
  float size = 99999.0f, strain = 0.0f;
  if (beta_size < 1.0e-5f) {
    no_size = 1;
  } else {
    size = 1.0f / beta_size;
    sums.size_sum += size;
    sums.size_sq_sum += size * size;
  }
  if (beta_strain < 1.0e-5f) {
    no_strain = 1;
  } else {
    // Half the breadth times d, scaled by 10000: beta_strain = 0.002 at s = 0.5 gives 20.
    strain = 0.5f * beta_strain / s * 10000.0f;
    sums.strain_sum += strain;
    sums.strain_sq_sum += strain * strain;
  }
  // The scaling by 1000 is for printing only and must come after the size and strain, which are
  // computed from the unscaled breadths.
  betaG *= 1000.0f, betaL *= 1000.0f, beta *= 1000.0f, betaVo *= 1000.0f, beta_tch *= 1000.0f;
  // Satellites have fractional indices and are printed with 3F6.2, other reflections with 3I6.
  // Both take 18 columns, so the lines stay aligned.
  if (satellite)
    put(Mic_Unit, "(9F10.4,F10.2,F10.4,3F6.2,2X,3F8.4,2F10.2,F10.4)", s, HGo, HGi, HLo, HLi, betaG, betaL, beta, betaVo,
        size, strain, h[0], h[1], h[2], pos, H, eta, Icalc, Iobs, beta_tch);
  else
    put(Mic_Unit, "(9F10.4,F10.2,F10.4,3I6,2X,3F8.4,2F10.2,F10.4)", s, HGo, HGi, HLo, HLi, betaG, betaL, beta, betaVo,
        size, strain, hkl[0], hkl[1], hkl[2], pos, H, eta, Icalc, Iobs, beta_tch);
}

void Mic_Summary(int n, int p) {
  // Finishes the .mic file of a phase from the totals in the shared Micro. The averages are
  // written only for Npr = 7, but the unit is closed in every case.
  const int u = Mic_Unit;
  const Micro_Sums& m = Micro;
  if (Phase_Patterns(n, p).Npr == 7) {
    if (m.size_count < 1) {
      put(u, "(/,A)", "  Average apparent size cannot be calculated (no size broadening)! ");
      put(u, "(A)", "  Possible reasons: (1) The broadening of reflections is resolution limited");
      put(u, "(A)", "                    (2) No size parameter has been refined");
      put(u, "(A)", "                    (3) The resolution function is not properly given");
    } else {
      // The spread is the root of the mean square minus the squared mean. Sizes of 90 and 110 give
      // a mean of 100 and sqrt(10100 - 10000) = 10. The absolute value covers a slightly negative
      // difference from rounding when the values are nearly equal.
      const float N = static_cast<float>(m.size_count), mean = m.size_sum / N;
      put(u, "(/,A,F9.2,A,F9.2,A)", "  Average apparent size   and standard deviation (anisotropy): ", mean, " (",
          std::sqrt(std::abs(m.size_sq_sum / N - mean * mean)), ")");
    }
    if (m.strain_count < 1) {
      put(u, "(/,A)", "  Average apparent strain cannot be calculated! ");
      put(u, "(A)", "  Possible reasons: (1) The broadening of reflections is resolution limited");
      put(u, "(A)", "                    (2) No strain parameter has been refined");
      put(u, "(A)", "                    (3) The resolution function is not properly given");
    } else {
      const float N = static_cast<float>(m.strain_count), mean = m.strain_sum / N;
      put(u, "(A,F9.4,A,F9.4,A)", "  Average maximum strain and standard deviation (anisotropy): ", mean, " (",
          std::sqrt(std::abs(m.strain_sq_sum / N - mean * mean)), ")");
    }
  }
  // The unit has to be released here because the .siz and .str files below are written on the same
  // Mic_Unit.
  runtime_units::close(u);
  // The direction files belong to Jvi = 5 or -5, and each is written only when at least one
  // reflection was counted for that effect.
  if (std::abs(Phases(n).Jvi) == 5) {
    if (m.size_count >= 1) Write_Siz_File(n, p);
    if (m.strain_count >= 1) Write_Str_File(n, p);
  }
}

// ---------------------------------------------------------------- size and strain along directions

namespace {

// The size or strain file of phase n in pattern p; one routine for both kinds.
void direction_file(int n, int p, bool size) {
  // Writes the parameters with their deviations, then scans a half sphere in steps of one degree
  // and evaluates the same size or strain model that the reflections use. For each direction the
  // widths are combined into H and eta, turned into a size or strain with its deviation, printed,
  // and stored in a table for the 3-D diagram.
  const Pattern_Type& pat = Patterns(p);
  const auto& P = Phase_Patterns(n, p).Prof_Par;
  const auto& cellp = Phase_Patterns(n, p).Cell_Par;
  const auto& cell = Cells.Phase_Cell(n);
  const std::string phase_number = std::to_string(n);
  const std::string base = Code_Name() + (size ? "_size_" : "_strain_") + phase_number;
  runtime_units::open_options options;
  options.status = "unknown";
  options.position = "rewind";
  options.action = "write";
  const int u = Mic_Unit;
  // Mic_Unit is shared with the .mic file, so whatever is still connected is closed first. If the
  // new file cannot be opened, the failure is reported and no diagram is made either.
  runtime_units::close(u);
  if (runtime_units::open(u, base + (size ? ".siz" : ".str"), options) != 0) {
    run_messages::Output_Not_Written(" => Error opening the file: " + base + (size ? ".siz" : ".str"), base + (size ? ".siz" : ".str"));
    return;
  }
  // The strain constants of the scattering variable.
  float U0 = 0.0f, sU0 = 0.0f, L0 = 0.0f, sL0 = 0.0f, c = 0.0f, K = 0.0f;
  if (!size) {
    if (pat.Uni == 0) {
      U0 = P(Slot_U), sU0 = slot_sigma(n, p, Slot_U), L0 = P(Slot_X), sL0 = slot_sigma(n, p, Slot_X);
      // c converts the Gaussian term to a FWHM and is 1 here because U0 is already a squared FWHM.
      // K gathers the constants of strain = beta * d / 2 in units of 1e-4: 0.125 * pi/180 * 10000
      // = 21.8166. The angle drops out, as the factor tan(theta) in the width cancels against
      // cos(theta) in the breadth and sin(theta) in d.
      c = 1.0f, K = 21.816616f;
    } else {
      L0 = P(Slot_Gam1) + P(Slot_LStr);
      sL0 = Phase_Patterns(n, p).Prof_Lcode(Slot_LStr) != 0 ? slot_sigma(n, p, Slot_LStr) : slot_sigma(n, p, Slot_Gam1);
      if (pat.Uni == 1) U0 = P(Slot_Sig1), sU0 = slot_sigma(n, p, Slot_Sig1), c = 2.35482f, K = 1250.0f;
    }
  }
  const int npar = size ? 9 : 15;
  const int first_slot = size ? First_Size_Slot : First_Strain_Slot;
  put(u, "(A)", size ? "  FILE containing size/correlation length (Angstroms) along any direction in space"
                     : "  FILE containing strain along any direction in space");
  put(u, "(A)", size ? "  " + std::string(80, '-') : "  " + std::string(51, '-'));
  put(u, "(A)", "  ");
  put(u, "(A)", " => Unit cell parameters: ");
  put(u, "(6F10.4)", cellp(1), cellp(2), cellp(3), cellp(4), cellp(5), cellp(6));
  const float xi = P(Slot_Xi), sxi = slot_sigma(n, p, Slot_Xi);
  if (size) {
    put(u, "(A)", " => Size parameters:  ");
    put(u, "(A,F10.6,A,F10.6)", "        Isotropic   Gaussian size parameter: ", P(Slot_GauSiz), "   +/-",
        slot_sigma(n, p, Slot_GauSiz));
    put(u, "(A,F10.6,A,F10.6)", "        Isotropic Lorentzian size parameter: ", P(Slot_Y), "   +/-",
        slot_sigma(n, p, Slot_Y));
    put(u, "(A)", "    Anisotropic size parameters  : ");
  } else {
    put(u, "(A)", " => Strain parameters:  ");
    put(u, "(A,F10.6,A,F10.6)", "        Isotropic   Gaussian strain: ", U0, "   +/-", sU0);
    put(u, "(A,F10.6,A,F10.6)", "        Isotropic Lorentzian strain: ", L0, "   +/-", sL0);
    put(u, "(A,F10.6,A,F10.6)", "    Anisotropic mixing parameter Xi: ", xi, "   +/-", sxi);
    put(u, "(A)", "    Anisotropic strain parameters  : ");
  }
  // It has 21 elements, as many as the derivative loops below run over, although only npar of them
  // are set. The others stay zero and add nothing to the variances.
  std::array<float, 21> sig{};
  for (int i = 1; i <= npar; ++i) {
    const int slot = first_slot + i - 1;
    sig[i - 1] = slot_sigma(n, p, slot);
    put(u, "(A,I2,A,F12.6,A,F12.6,A,A)", "             P(", i, ")  : ", P(slot), "   +/-", sig[i - 1], "    ",
        slot_name(n, p, slot));
  }
  // P = G Orth_Cr_cel: Cartesian components to components along the reciprocal axes.
  latx_math_3d::mat3<float> M{};
  // The sum relies on M starting at zero, which its empty braces provide.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) M(i, j) += cell.GD(i, k) * cell.Orth_Cr_cel(k, j);
  put(u, "(/,A)", "    Matrix converting Cartesian to Reciprocal components : ");
  for (int i = 1; i <= 3; ++i) put(u, "(5X,3F14.6)", M(i, 1), M(i, 2), M(i, 3));
  put(u, "(/,A)", size ? "  Theta     Phi    Size       Sigma      h       k       l             Hc       Kc       Lc"
                       : "  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc");
  put(u, "(A)", " " + std::string(92, '-'));

  const auto Q = metric(n, p);
  // pi/360 divided by lambda: the conversion from degrees to radians combined with the factor 0.5
  // of breadth. No cosine is needed, because the size widths below are used without their division
  // by cos(theta), and the two would cancel.
  const float a = 0.008726646f / pat.Lambda(1);
  const float IG = P(Slot_GauSiz), HG_size = std::sqrt(std::abs(IG));
  // The deviation of a root is that of its argument divided by twice the root. Near zero that
  // quotient would blow up, so it is set to 0. The Gaussian size term is isotropic, so it is
  // computed once, outside the scan.
  const float sHG_size = HG_size > 1.0e-9f ? slot_sigma(n, p, Slot_GauSiz) * 0.5f / HG_size : 0.0f;
  const float sY = slot_sigma(n, p, Slot_Y);
  // Reset for each file, so that a scan does not start with a value left by an earlier one.
  last_size_term = 10.0f;
  // Indexed directly by whole degrees, theta from 0 to 90 and phi from 0 to 360. Phi = 360 repeats
  // phi = 0, which closes the surface.
  latx::barray2<float> table(latx::bounds{0, 90}, latx::bounds{0, 360});
  float largest = 0.0f;
  for (int it = 0; it <= 90; ++it) {
    for (int ip = 0; ip <= 360; ++ip) {
      const float st = latx_math_general::sind_sp(float(it)), ctt = latx_math_general::cosd_sp(float(it));
      // A unit vector in the Cartesian frame with theta measured from z: theta = 90 and phi = 0
      // give (1, 0, 0). M turns it into the real-valued indices hk.
      const float u3[3] = {st * latx_math_general::cosd_sp(float(ip)), st * latx_math_general::sind_sp(float(ip)), ctt};
      float hk[3];
      for (int i = 0; i < 3; ++i) hk[i] = M(i + 1, 1) * u3[0] + M(i + 1, 2) * u3[1] + M(i + 1, 3) * u3[2];
      microstructure::Micro_Derivatives der{};
      float HG, sHG, HL, sHL;
      if (size) {
        float F = 0.0f;
        // The squared reciprocal length is passed as 1.0 because u3 is a unit vector, where
        // Reflection_Microstructure passes s*s. The derivatives come back in der for the error
        // estimate.
        microstructure::Size_Broadening(p, 1, 1, hk[0], hk[1], hk[2], n, F, 1.0f, Q, &der);
        // A negative size term is replaced by the last non-negative one of the scan, or by 10 if
        // there was none yet. The result therefore depends on the order of the two loops.
        if (F < 0.0f) F = last_size_term;
        else last_size_term = F;
        // The variances of the single parameters are added up, each times its squared derivative;
        // correlations between them are not taken into account.
        double v = double(sY) * sY;
        for (int i = 0; i < 21; ++i) v += std::pow(double(der[i]) * sig[i], 2);
        HG = HG_size, sHG = sHG_size, HL = P(Slot_Y) + F, sHL = static_cast<float>(std::sqrt(v));
      } else {
        float D = 0.0f;
        microstructure::STRAIN(p, 1, hk[0], hk[1], hk[2], n, D, 1.0f, Q, &der);
        const float R = std::sqrt(std::abs(D));
        double v = 0.0;
        for (int i = 0; i < 21; ++i) v += std::pow(double(der[i]) * sig[i], 2);
        // The variance of R = sqrt(D) is that of D divided by 4D, which has no meaning at D = 0,
        // so it is set to 0 there.
        const float sR2 = D > 0.0f ? static_cast<float>(v * 0.25 / D) : 0.0f;
        HL = xi * R + L0;
        sHL = std::sqrt(xi * xi * sR2 + D * sxi * sxi + sL0 * sL0);
        const float w = (1.0f - xi) * (1.0f - xi);
        HG = c * std::sqrt(std::abs(U0 + w * D));
        sHG = HG > 0.0f ? 0.5f * c * std::sqrt(std::abs(w * (w * sR2 + 4.0f * sxi * sxi * D * D) + sU0 * sU0)) / HG : 0.0f;
      }
      float H = 0.0f, eta = 0.0f, sH = 0.0f, seta = 0.0f;
      // With no broadening at all, H and its deviations stay zero: the size then comes out as
      // 99999 and the strain as 0. b cannot vanish in that case, since eta = 0 leaves
      // 1/Sqrt_Pi_Ln2.
      if (std::abs(HL) + std::abs(HG) >= 1.0e-6f) {
        peak_shapes::Tch_Fwhm_Eta(HG, HL, H, eta);
        float dHG, dHL, deG, deL;
        peak_shapes::Tch_Fwhm_Eta_Deriv(HG, HL, H, dHG, dHL, deG, deL);
        sH = std::sqrt(std::pow(dHG * sHG, 2.0f) + std::pow(dHL * sHL, 2.0f));
        seta = std::sqrt(std::pow(deG * sHG, 2.0f) + std::pow(deL * sHL, 2.0f));
      }
      const float b = eta / Pi + (1.0f - eta) / Sqrt_Pi_Ln2;
      float value, sigma;
      if (size) {
        // The same limit and the same 99999 as in Reflection_Microstructure. With lambda = 1.54, H
        // = 0.1 and eta = 1, beta is 0.00567 * 0.1 / 0.3183 = 0.00178 and the size about 562.
        const float beta = a * H / b;
        if (beta < 1.0e-5f) {
          value = 99999.0f, sigma = 0.0f;
        } else {
          value = 1.0f / beta;
          // Propagates the deviations of H and eta through b/(a H). The slope in H is b/(a H^2)
          // and the one in eta is Deta_Breadth/(a H). The limit on beta above keeps H away from
          // zero here.
          sigma = std::sqrt(std::pow(sH * b / (a * H * H), 2.0f) + std::pow(seta * Deta_Breadth / (a * H), 2.0f));
        }
      } else {
        value = K * H / b;
        sigma = std::sqrt(std::pow(sH * K / b, 2.0f) + std::pow(seta * Deta_Breadth * K * H / (b * b), 2.0f));
      }
      table(it, ip) = value;
      largest = std::max(largest, value);
      put(u, "(2F8.2,2F10.4,3F8.3,6X,3F9.5)", float(it), float(ip), value, sigma, hk[0], hk[1], hk[2], u3[0], u3[1],
          u3[2]);
    }
  }
  runtime_units::close(u);
  // The scaling happens after the file is closed and affects only the diagram: the largest value
  // becomes 1/1.05, about 0.95, which leaves a small margin. A table without positive values is
  // passed on unscaled, avoiding a division by zero.
  if (largest > 0.0f)
    for (float& v : table) v /= 1.05f * largest;
  Write_Size_Strain_Diagram(n, table, base, size ? "size" : "strain");
}

}  // namespace

void Write_Siz_File(int n, int p) { direction_file(n, p, true); }

void Write_Str_File(int n, int p) { direction_file(n, p, false); }

}  // namespace final_output
