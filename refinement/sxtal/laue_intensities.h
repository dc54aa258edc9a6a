// Laue patterns (Uni 10): reading of the Laue reflection files, the
// observed-wavelength histogram and the assignment of observations to
// symmetry-unique reflections, the corrections of one observation, the
// intensity passes with their normal-equation contributions, and the
// agreement factors with the listing and result files.
//
// Calculated intensity of an observation: Ical = G CORR F2 with CORR = base y
// Flux Eff, base = REFS(f, 3) = 4 (d / lambda)^2 (1 when the pattern has no
// spectrum, absorption or efficiency model), y the extinction factor, Flux the
// incident spectrum at the observation's wavelength and Eff the detector
// efficiency (1 / cos Nu, or 1 + S / cos Nu with a Chebychev sum S). The
// Chebychev terms t_n(lambda) = T_n(x) - T_n(x0), x = 2 (lambda - m) / w over
// the pattern's wavelength window (centre m, width w), x0 the same at
// Lambda_norm, vanish at Lambda_norm.
//
// Laue reflection file: a title line, then lines "h k l [v] Gobs sigma a1 d a2
// a3(Nu, degrees) lambda a4 a5 [phase]" (comments "!" or "#"); the data end at
// a line 0 0 0, a line that does not read or the end of the file.
#ifndef LAUE_INTENSITIES_H
#define LAUE_INTENSITIES_H

#include <vector>

#include "latx_bounded_array.h"
#include "latx_math_3d.h"
#include "run_dimensions.h"

namespace laue_intensities {

using latx_math_3d::vec3;

// ------------------------------------------------------------------ run state

// Symmetry-unique reflections of each phase within the Laue range of s.
struct Unique_List {
  int N = 0;                       // Nuniq_Laue
  std::vector<vec3<int>> hkl;      // Uniq_HKL, 1..N (entry 0 unused)
  std::vector<float> s;            // Uniq_S, increasing
  std::vector<bool> measured;      // Uniq_Measured
  std::vector<int> ivk;            // Uniq_Ivk
  std::vector<float> F2;           // Uniq_F2
  std::vector<float> magnetic;     // magnetic part of Uniq_F2
};
inline latx::barray1<Unique_List> Unique = latx::barray1<Unique_List>(run_dimensions::NPHT);
inline latx::barray1<int> Laue_Phase_Flag = latx::barray1<int>(run_dimensions::NPHT);
inline int N_Laue_Phases = 0;
inline latx::barray1<bool> Laue_Read = latx::barray1<bool>(run_dimensions::Max_Patterns);

// The per-observation corrections of the last pass (entries 1..N_Corr).
struct Correction_Entry {
  vec3<int> hkl{};
  float lambda = 0.0f, flux = 1.0f, absorption = 1.0f, efficiency = 1.0f, extinction = 1.0f;
};
inline std::vector<Correction_Entry> Corrections;  // entry 0 unused
inline int N_Corr = 0;

// Histogram of the observed wavelengths of the last pattern: edges and counts 1..100.
inline std::vector<float> Hist_Edge;
inline std::vector<int> Hist_Count;

// Fixed incident spectrum (Inc_Spect 2) of each pattern: wavelengths and flux.
inline latx::barray1<std::vector<float>> Fixed_Spectrum_Lambda =
    latx::barray1<std::vector<float>>(run_dimensions::Max_Patterns);
inline latx::barray1<std::vector<float>> Fixed_Spectrum_Flux =
    latx::barray1<std::vector<float>>(run_dimensions::Max_Patterns);

// Clears the state of a run (unique lists, read flags, corrections).
void Reset_Laue_State();

// ------------------------------------------------------------------ reading

// Reads the set files of pattern Ipat for phase Iph into the phase's rows,
// with the absence and wavelength rules and the observation sums; lists the
// reading. Stops the run on too many or no reflections.
void Read_Laue_Intensities(int Ipat, int Iph);
// Builds the unique lists of every phase of a Laue pattern and calls
// Laue_Pattern_Histogram for every pattern.
void Wavelength_Histogram();
// Histogram of pattern p into "exp_wavelength_histogram.dat", the assignment
// KR(row) of its fundamental observations to unique reflections and the
// initial correction record.
void Laue_Pattern_Histogram(int p);
// Reads and prepares every Laue pattern of the run: the set files of each
// phase and the histogram (what the run set-up does for Laue patterns).
void Prepare_Laue_Patterns();

// ------------------------------------------------------------------ corrections

// Flux = exp(-(c1 t_1 + ... + cn t_n)); D(i) = -Flux t_i (when given).
void Incident_Spectrum_Chebychev(int p, float lambda, int n, const float* c, float& flux, float* D = nullptr);
// S = e1 t_1 + ... + en t_n; T(i) = t_i (when given).
void Efficiency_Chebychev_Sum(int p, float lambda, int n, const float* e, float& S, float* T = nullptr);
// Linear interpolation of the refinable histogram of pattern p.
void Incident_Spectrum_Interpolate(int p, float lambda, float& flux, int& num1, float& w1, int& num2, float& w2,
                                   bool& found);
// CORR(f, p) of observation f of phase Iph, with the relative derivatives of
// CORR written into DERIV and entry j of the correction record filled.
void Laue_Corrections(int p, int f, int Iph, const vec3<float>& H, float s, float lambda, float F2, int j);

// ------------------------------------------------------------------ passes

// F2 of reflection index f (a unique-reflection number or a row) of a Laue
// pattern, v its propagation-vector number; derivatives added into DERIV. The
// magnetic part goes to magnetic_part when given.
void Laue_Sf_Dispatch(int Ipat, int f, int Iph, int Nsym, int Nat, int Iat0, int Cen, const vec3<int>& hkl,
                      const vec3<float>& H, float Ss, float& F2, int v, float* magnetic_part = nullptr);
void Laue_Intensities(int Ipat, int Npar);
void Laue_Intensities_Domains(int Ipat, int Npar);

// Agreement factors of phase Iph in Laue pattern Ipat (mode 1 final with the
// files, 0 or 2 silent); returns Chi2_Phase.
float Laue_R_Factors(int Ipat, int Iph, int mode, int redraw);

}  // namespace laue_intensities

#endif
