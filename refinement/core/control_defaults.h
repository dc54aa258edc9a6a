// The reset of the control-file model to its defaults before a control file is
// read, so that a job sees nothing of an earlier job of the same process.
//
// Kept by the reset: Head (title, NPATT line, pattern flags and weights), the
// number of patterns, the run's file names (run_files), Search, Sxtal,
// Lin_Restraints, Pattern_Inputs, the values of the soft moment restraints,
// and the work arrays TXV and WGHT.
#ifndef CONTROL_DEFAULTS_H
#define CONTROL_DEFAULTS_H

namespace control_defaults {

// The whole reset: the six steps below in order.
void Reset_Control_Defaults();
// Step 1: run error state, job options and switches, output switches of the
// patterns, form-factor records, the last further slot of the phases.
void Reset_Job_Defaults();
// Step 2: per-pattern controls and instrument values; pattern 1's wavelengths.
void Reset_Pattern_Defaults();
// Step 3: per-phase controls and tables, phases in patterns, atoms, magnetic domains,
// the magnetic space groups of the phases.
void Reset_Phase_Defaults();
// Step 4: restraints, bond valence, the first phase's Jtyp, intensity corrections, SPEC_REF.
void Reset_Structure_Defaults();
// Step 5: parameter values, codes and names; the starting profile of phase 1 in
// pattern 1; the allocated work arrays cleared.
void Reset_Parameter_Defaults();
// Step 6: working cell, reciprocal metric and the caches of the calculations.
void Reset_Calculation_State();

// The starting profile of step 5 (scale 0.001, U, V, W and X of a constant-
// wavelength pattern without a resolution file) given to phase k in pattern p.
void Put_Starting_Profile(int k, int p);

}  // namespace control_defaults

#endif
