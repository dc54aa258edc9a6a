// The peak constants of time-of-flight and energy-dispersive patterns that
// make no peak, refused before the first cycle: a d-spacing constant Dtt1
// (StE1) of 0 or below, a rise or decay rate of 0 or below at a reflection,
// and a negative moderator constant Kappa of profile 13. Each refusal says
// in the listing and on the screen which value it is, where it comes from
// and what to give.
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "profile_arrays.h"
#include "resolution_file.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "setup_internal.h"
#include "work_arrays.h"

namespace run_setup::detail {

namespace {

namespace wa = work_arrays;
namespace rs = resolution_file;

bool tof_or_energy(int p) {
  const cm::Pattern_Type& pat = cm::Patterns(p);
  return (pat.Uni == 1 || pat.Uni == 2) && !pat.Int;
}

std::string resolution_name(int p) { return lsu::trim(run_files::Resolution_File_Name(p)); }

// The reason in the listing, the summary and on the screen, then the stop.
[[noreturn]] void refuse(const std::vector<std::string>& reasons, std::string_view stop_text) {
  run_messages::Stop_With_Reasons(reasons, stop_text);
}

bool positive_rate(float r) { return std::isfinite(r) && r > 0.0f; }

// What makes a rate of profile 13 or 10 not above 0: the sum it is the
// reciprocal of, when that is 0 (no finite rise or decay) or negative, or,
// for profile 10, the form of its reciprocals. Profile 9 adds its terms.
std::vector<std::string> reciprocal_reasons(int p, int k, int code, float d, float alpha, float beta) {
  std::vector<std::string> reasons;
  if (code == 10) {
    reasons.push_back(" => Profile 10 takes alpha and beta as the reciprocals of n (alph0 + alph1 d) + (1 - n) (alph0t"
                      " - alph1t/d) and n (beta0 + beta1 d) + (1 - n) (beta0t - beta1t/d): a sum of 0 gives no finite"
                      " rate, a negative sum a negative one");
    return reasons;
  }
  if (code != 13) return reasons;
  const rs::Resolution_Type& irf = rs::Irf_Values(p);
  const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(k, p);
  const float alph0 = kp.Prof_Par(14) + irf.Alfbe[0], beta0 = kp.Prof_Par(35) + irf.Alfbe[1];
  const float alph1 = kp.Prof_Par(36) + irf.Alfbe[2];
  const float lambda = 2.0f * std::sin(0.5f * cm::Patterns(p).Bank_2Theta * 0.017453292f) * d;
  const auto say = [&](const char* rate, const char* sum, float value, const char* what) {
    reasons.push_back(format_line("(a,a,a,a,a,a,f12.5,a,a)", " => For profile 13 ", rate, " is 1/(", sum, ")",
                                  ": " + std::string(sum) + " is", value,
                                  value == 0.0f ? ", which gives no finite " : ", which gives a negative ", what));
  };
  if (!positive_rate(alpha) && !(alph0 + alph1 * lambda > 0.0f))
    say("alpha", "alph0 + alph1 lambda", alph0 + alph1 * lambda, "rise");
  if (!positive_rate(beta) && !(beta0 > 0.0f)) say("beta", "beta0", beta0, "decay");
  return reasons;
}

}  // namespace

void Check_Conversion_Constants() {
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
    if (!tof_or_energy(p)) continue;
    const cm::Pattern_Type& pat = cm::Patterns(p);
    if (pat.Dtt1_Eff > 0.0f) continue;
    const bool tof = pat.Uni == 1;
    const char* const name = tof ? "Dtt1" : "StE1";
    const float in_file = cm::Lsq_Patterns(p).Dtt1_i;
    std::string line = format_line("(a,i2,a,a,a,f12.4,a,a,a,f12.4)", " => Pattern#", p, ": ", name, " =",
                                   pat.Dtt1_Eff, ", the control file's ", name, ":", pat.Glb_Par(2));
    if (pat.Res != 0) line += format_line("(a,a,a,f12.4)", " with the resolution file ", resolution_name(p), "'s ZD2TOF",
                                          in_file);
    refuse({line, tof ? " => The time of flight is Zero + Dtt1 d + Dtt2 d^2: give Dtt1 above 0 (ZD2TOF in the "
                        "resolution file, or the control file's Dtt1)"
                      : " => The energy is Zero + StE1/d + StE2/d^2: give StE1 above 0 (ZD2TOF in the resolution "
                        "file, or the control file's StE1)"},
           tof ? " The d-spacing to T.O.F. coefficient Dtt1 is 0 or negative"
               : " The s=1/d to energy coefficient StE1 is 0 or negative");
  }
}

void Check_Exponential_Rates() {
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) {
    if (!tof_or_energy(p) || cm::Patterns(p).Uni != 1) continue;
    const rs::Resolution_Type& irf = rs::Irf_Values(p);
    const rs::Irf_List_Type& list = rs::Irf_Lists(p);
    const bool listed = list.Given[rs::Irf_Alpha] || list.Given[rs::Irf_Beta];
    for (int k = 1; k <= cm::Job_Options.Nph; ++k) {
      const cm::Phase_Pattern_Type& kp = cm::Phase_Patterns(k, p);
      const float kappa = kp.Prof_Par(37) + irf.Alfbe[3];
      if (kp.Npr != 13 || !(kappa < 0.0f)) continue;
      // the sources that the job has: the phase's, and the file's when the pattern has one
      const bool in_file = cm::Patterns(p).Res != 0;
      std::string line = format_line("(a,i2,a,i2,a,f12.5,a,f12.5)", " => Phase", k, ", pattern#", p,
                                     ": the moderator constant Kappa of profile 13 is", kappa, ", the phase's",
                                     kp.Prof_Par(37));
      if (in_file)
        line += format_line("(a,a,a,f12.5)", " with the resolution file ", resolution_name(p), "'s ALFBE", irf.Alfbe[3]);
      refuse({line, std::string(" => Kappa enters the pulse as exp(-81.799/(Kappa lambda^2)): give it 0 or above (the "
                                "phase's beta1 slot") +
                        (in_file ? ", or the fourth value of ALFBE)" : ")")},
             " The moderator constant Kappa of profile 13 is negative");
    }
    int count = 0;
    for (int k = 1; k <= cm::Job_Options.Nph; ++k) count += cm::Phase_Patterns(k, p).Nref;
    for (int n = 1; n <= count; ++n) {
      const int iph = profile_arrays::Reflection_Phase(wa::IREFS(n, p));
      const int code = cm::Phase_Patterns(iph, p).Npr;
      const float alpha = wa::REFS(n, 5, p), beta = wa::REFS(n, 6, p);
      if (code == 7 || (positive_rate(alpha) && positive_rate(beta))) continue;
      // the lookup list's terms of the reflection, which profile 10 does not take
      const float d = wa::REFS(n, 4, p);
      const auto terms = rs::Instrumental_Terms(p, 1, d, false);
      const float list_alpha = code == 10 ? 0.0f : terms[rs::Irf_Alpha];
      const float list_beta = code == 10 ? 0.0f : terms[rs::Irf_Beta];
      // the advice of the source: the list when its terms pull a rate to 0 or
      // below, or the rate without them is above 0; the exponentials where
      // the rate without the list's terms is 0 or below
      bool list_source = false, constants_source = false;
      for (const auto& [rate, term] : {std::pair{alpha, list_alpha}, std::pair{beta, list_beta}}) {
        if (positive_rate(rate)) continue;
        if (listed && code != 10 && (term < 0.0f || positive_rate(rate - term)))
          list_source = true;
        else
          constants_source = true;
      }
      std::vector<std::string> reasons = {format_line("(a,i6,a,i2,a,f10.5,a,2g14.6)", " => Reflection", n, " of phase",
                                                      iph, " at d =", d, ": time-of-flight alpha, beta =", alpha, beta)};
      if (listed && code != 10)
        reasons.push_back(format_line("(a,a,a,2g14.6)", " => of which the lookup list of resolution file ",
                                      resolution_name(p), " gives", list_alpha, list_beta));
      if (listed && code == 10)
        reasons.push_back(" => The alpha and beta columns of the lookup list of resolution file " + resolution_name(p) +
                          " act for profiles 9 and 13 (its NPROF names the profile that reads it): profile 10"
                          " takes its rates from its exponentials alone");
      for (const std::string& reason : reciprocal_reasons(p, iph, code, d, alpha, beta)) reasons.push_back(reason);
      if (list_source)
        reasons.push_back(" => Give the alpha and beta columns of the lookup list (LIST_SIG_GAM_ALF_BET) values that"
                          " keep the rates above 0 at every d-spacing of the pattern");
      if (constants_source)
        reasons.push_back(" => Give the exponentials (alph0, beta0, alph1, beta1 and for profile 10 the thermal ones)"
                          " in the phase or in the resolution file (ALFBE, ALFBT)");
      refuse(reasons, " A rise or decay rate of the time-of-flight peaks is 0, negative or not finite");
    }
  }
}

}  // namespace run_setup::detail
