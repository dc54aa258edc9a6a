// The least-squares cycles of a refinement run.
//
// Each cycle recomputes the background models, has every pattern's calculated
// profile and its contributions to the normal equations computed point by
// point, forms the global Chi2, adds the restraints, solves the normal
// equations, damps oscillating shifts, reports the cycle (Cycle_Report, which
// applies the shifts) and tests convergence, divergence and finish requests.
//
// The calculations of the other subsystems come in through the tables below:
// the profile routines of a powder pattern, chosen per pattern (by default
// those of the profile calculation), the integrated-intensity routines and the
// services of the program's shell. A point routine stores YC(i, p) and, in a
// refinement, adds the point to the normal equations, either through
// lsq_state::Add_Observation or straight into RJAC and VX, which the driver
// brings into its double-precision equations after each pattern. The driver
// sets profile_arrays::FirstRefl and LastRefl of the pattern before each point
// call. An entry left empty is a calculation that the run does not have.
#ifndef LSQ_CYCLES_H
#define LSQ_CYCLES_H

namespace lsq_cycles {

// The routines that calculate one powder pattern in a cycle.
struct Profile_Routines {
  // Fills KR of every point of the pattern.
  void (*Order_Contributing_Reflections)(int pattern, int npts) = nullptr;
  // Sets up one reflection for the cycle; sets the flags on negative Gaussian or Lorentzian widths.
  void (*Reflection_Profile)(int reflection, int pattern, bool& neg_gaussian, bool& neg_lorentzian) = nullptr;
  // Calculates one point (and adds it to the normal equations in a refinement).
  void (*Point_Profile)(int point, int pattern, float x) = nullptr;
};

// The routines of integrated-intensity patterns (single-crystal and Laue data).
struct Intensity_Routines {
  void (*Intensities)(int pattern, int npar, bool laue, bool domains) = nullptr;
  void (*Simulate)(int pattern, bool flipping_ratios) = nullptr;
  // The phase's agreement factors in the pattern; returns its Chi2 of integrated intensities.
  float (*R_Factors)(int pattern, int phase, int mode, int cycle, bool laue) = nullptr;
};

// Services of the program's shell.
struct Shell_Services {
  void (*Refresh_Pattern_Plot)(int cycle) = nullptr;
  void (*Check_Stop_Request)(int& icyc) = nullptr;
  void (*Write_Viewer_File)(int phase, int atom_offset, int unit, int mode) = nullptr;
  // The eigen-analysis of one atom's displacement tensor to the listing: its six
  // betas times 10000, then their six standard deviations times 10000.
  void (*Adp_Eigen_Listing)(int phase, const float* values) = nullptr;
};

// The profile routines of pattern p by its Uni and optimisation class.
using Profile_Chooser = Profile_Routines (*)(int p);

// The routines of the profile calculation for pattern p: time of flight (Uni
// 1), energy (Uni 2), or constant wavelength by the pattern's CalcMode (1 or
// 5 the optimised pair, 10 and above the optimised pair of profile code 7,
// else the general one).
Profile_Routines Profile_Calculation_Routines(int p);

inline Profile_Chooser Choose_Profile_Routines = Profile_Calculation_Routines;
inline Intensity_Routines Intensity_Calculation;
inline Shell_Services Shell;
// The last Refinement_Cycles of a refinement ran all its NCY cycles without
// meeting the convergence test (no abort, no finish request).
inline bool Cycle_Limit_Reached = false;

// Runs the cycles; abort_flag becomes 1 on a singular matrix or a strong divergence.
void Refinement_Cycles(int& abort_flag, int npar);
// The global Chi2 of the cycle from the agreement sums of every pattern (and
// the integrated-intensity phases); final_pass restarts Chi2_Sum and calls no
// R-factor routine.
float Global_Chi2(int cycle, int conv_code, int npar, bool final_pass);

}  // namespace lsq_cycles

#endif
