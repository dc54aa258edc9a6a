// The integrated-intensity routines as the run calls them.
#include "control_model.h"
#include "laue_intensities.h"
#include "runtime_units.h"
#include "sxtal_intensities.h"
#include "sxtal_internal.h"

namespace sxtal_intensities {

namespace cm = control_model;

void Prepare_Integrated_Run() {
  // Cleared even when no phase is integrated. While Chi2 is 0 the intensity pass does not multiply
  // its variances by it, so the first cycle uses them as given.
  for (int k = 1; k <= NPHT; ++k)
    for (int p = 1; p <= Max_Patterns; ++p) Chi2_Phase(k, p) = 0.0f;
  const bool integrated = cm::Job_Options.Int_Phases != 0 || cm::Job_Options.Cry == 4;
  if (!integrated) return;
  Check_Integrated_Phases();
  laue_intensities::Prepare_Laue_Patterns();
  bool domain_listing = false;
  for (int p = 1; p <= run_dimensions::NUM_PATT; ++p) domain_listing = domain_listing || cm::Patterns(p).Hkl == 10;
  // The test for an open unit keeps a repeated call from replacing a file that is already being
  // written.
  if (domain_listing && cm::Job_Options.Dom_Present && !runtime_units::unit_opened(detail::Mdom_Unit)) {
    runtime_units::open_options options;
    options.status = "replace";
    // If the file cannot be opened only the headings are skipped; the preparation goes on.
    if (runtime_units::open(detail::Mdom_Unit, detail::Run_Code() + "_mdom.hkl", options) == 0)
      for (int k = 1; k <= cm::Job_Options.Nph; ++k)
        if (cm::Phases(k).Dom_Set > 0)
          runtime_units::write_line(detail::Mdom_Unit,
                                    " => Contributions to the square of Magnetic interaction vector of Magnetic "
                                    "Domains for phase:" + std::to_string(k));
  }
  // Comes last because it simulates the intensities, for which the phases must have been checked
  // first.
  Rescale_Starting_Scales();
}

void Intensity_Pass(int pattern, int npar, bool laue, bool domains) {
  if (laue) {
    if (domains) laue_intensities::Laue_Intensities_Domains(pattern, npar);
    else laue_intensities::Laue_Intensities(pattern, npar);
  } else if (domains) {
    Sxtal_Intensities_Domains(pattern, npar);
  } else {
    Sxtal_Intensities(pattern, npar);
  }
}

// Used for what it leaves in the work arrays, FF and CORR, and under Cry 4 also FOBS of
// flipping-ratio phases; the ratios themselves are dropped, so the vector needs no starting
// values.
void Simulation_Pass(int pattern, bool flipping_ratios) {
  if (flipping_ratios) {
    latx::barray1<float> ratio(NPHT);
    Simulate_Flipping_Ratios(pattern, ratio);
  } else {
    Simulate_Sxtal_Intensities(pattern);
  }
}

float Agreement_Factors(int pattern, int phase, int mode, int redraw, bool laue) {
  // the display of each cycle makes no difference between Laue and monochromatic patterns
  if (laue && mode != 0) return laue_intensities::Laue_R_Factors(pattern, phase, mode, redraw);
  return Sxtal_R_Factors(pattern, phase, mode, redraw);
}

}  // namespace sxtal_intensities
