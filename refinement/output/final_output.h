// The final output of a refinement run: what the run leaves behind after its
// last cycle. Final_Calculations walks the active patterns and phases in a
// fixed order and writes the final sections of the listing (correlations,
// reflections, Bragg R-factors and weight fractions, final parameters, array
// dimensions), the refined control file and the per-run result files:
// background and difference files, the noisy simulated pattern, reflection and
// Fourier files, the calculated-profile file and its IGOR form, the .calc,
// .pl1/.pl2 and Grace files, the profile-intensity file, the microstructure,
// size and strain files with their diagrams, the anomalous-dispersion
// patterns, the distance and bond-valence files of each phase, the spin
// density, the phase contribution files, the time-of-flight resolution
// export, the sequential summary and the magnetic CIF in P1 of commensurate
// magnetic phases.
//
// File names: CODE is run_files::codfil without trailing blanks; per-pattern
// files carry "_n" before the extension in a run of two or more patterns.
// Every file goes through the run time's units, which write to a temporary
// and rename it into place on close: a run that stops midway leaves the
// previous file of that name intact.
//
// Positions of reflections in the files: the stored position REFS(r, 2, p)
// plus the pattern's shifts; for 2theta Zero + SyCos C + SySin sin(2theta)
// with C = cos(2theta) when the pattern's Shift_Form_Flag is on and cos(theta)
// otherwise; for time of flight Zero + Zero_i + Dtt2 d^2 (nothing for profile
// function 10); for energy Zero + Dtt2 / d^2. Zero_i is the instrumental zero
// of the pattern's resolution file.
//
// The calculations of other subsystems come in through the table Service,
// which those subsystems (or a test) fill before the run; an entry left empty
// is a step the run does not have. The peak shapes are the profile
// calculation's: the reflection step and the contribution files set the shape
// of each reflection through Set_Peak_Shape before asking Peak_Shape_Value.
#ifndef FINAL_OUTPUT_H
#define FINAL_OUTPUT_H

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control_model.h"
#include "latx_atoms.h"
#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "run_dimensions.h"

namespace final_output {

using run_dimensions::Max_Patterns;
using run_dimensions::NPHT;

// Units of the run's files that the final output writes on.
inline constexpr int Listing_Unit = 7;     // CODE.out
inline constexpr int Summary_Unit = 8;     // CODE.sum
inline constexpr int Rpa_Unit = 2;         // CODE.rpa
inline constexpr int Bac_Unit = 12;        // CODE[_n].bac
inline constexpr int Sim_Unit = 14;        // CODE.sim
inline constexpr int Fou_Unit = 9;         // CODE[_n].fou
inline constexpr int Hkl_Unit = 10;        // CODE[_n].hkl
inline constexpr int Sav_Unit = 11;        // CODE.sav
inline constexpr int Phase_Hkl_Unit = 16;  // CODE<k>[_n].hkl of a profile-matching phase
inline constexpr int Prf_Unit = 17;        // CODE[_n].prf
inline constexpr int Sub_Unit = 23;        // CODE<k>[_n].sub
inline constexpr int Data_Unit = 4;        // the data file re-read for Ins = -11
inline constexpr int Seq_Unit = 35;        // CODE.seq
inline constexpr int Mic_Unit = 29;        // CODE<k>[_n].mic, then the .siz and .str files
inline constexpr int Viewer_Unit_Base = 130;  // CODE<k>.tdw on unit 130 + k

// The shape of the reflection in hand, as the profile calculation's peak
// shapes read it: the phase, the peak position and width, the mixing values
// (eta, or the Pearson VII exponent), the right side of the split function,
// the axial-divergence pair and the time-of-flight coefficients.
struct Peak_Shape_State {
  int pattern = 0, phase = 0, reflection = 0;
  float position = 0.0f, fwhm = 0.0f;
  float eta = 0.0f, eta_right = 0.0f, fwhm_right = 0.0f;
  bool asymmetry = false;
  float s_l = 0.0f, d_l = 0.0f;
  float alpha = 0.0f, beta = 0.0f, kappa = 0.0f;
  float delta = 0.0f;  // the point's distance from the peak position
};

// The routines of other subsystems that the final output calls.
struct Services {
  // Profile calculation.
  void (*Set_Peak_Shape)(const Peak_Shape_State& state) = nullptr;
  float (*Peak_Shape_Value)(int pattern, int code, float q, float position) = nullptr;
  // The value of the code at q = delta^2 / H^2 and delta from the peak of the
  // state, the last that Set_Peak_Shape set, as Peak_Shape_Value gives it there.
  float (*Peak_Shape_At)(const Peak_Shape_State& state, int code, float q, float delta) = nullptr;
  // The same at n points at once: out[k] is Peak_Shape_At's value at q[k], delta[k].
  void (*Peak_Shape_Row)(const Peak_Shape_State& state, int code, const float* q, const float* delta, float* out,
                         int n) = nullptr;
  // Whether Peak_Shape_Row of the code reads nothing but its arguments for the
  // state (no shape set before it), so that rows may be formed on any thread.
  bool (*Peak_Shape_Row_Alone)(const Peak_Shape_State& state, int code) = nullptr;
  void (*Pearson_VII_Norm)(int pattern) = nullptr;
  // Magnetic form factors: the spin-density Fourier coefficient A + iB of
  // reflection h of the phase, from its atoms (offset in the run's atom table).
  void (*Spin_Density_Coefficient)(int pattern, int phase, int nsym, int nat, int offset, int cen, const float h[3],
                                   float sin2_lambda, float& A, float& B) = nullptr;
  // Run set-up: the mass of the cell contents of the phase; rewrites its ATZ.
  void (*Calc_Phase_Mass)(int phase, float& mass, float& atz, int listing) = nullptr;
  // Least-squares analysis of a pattern.
  void (*Refinement_Analysis)(int pattern, int nph, int npar) = nullptr;
  // Agreement factors of integrated intensities.
  void (*Laue_R_Factors)(int pattern, int phase, int flag1, int flag2) = nullptr;
  void (*Sxtal_R_Factors)(int pattern, int phase, int flag1, int flag2) = nullptr;
  // Magnetic structure factors of a phase (.mstf).
  void (*Write_Mstf_File)(int pattern, int nref, int phase) = nullptr;
  // Structure exports.
  void (*Write_Mode_Structures)(int phase, int nat) = nullptr;
  void (*Write_Domain_Viewer_Files)(int phase) = nullptr;
  void (*Write_Viewer_File)(int phase, int atoms_before, int unit, int mode) = nullptr;
  void (*Write_Sch_File)(int phase) = nullptr;
  void (*Write_Atm_File)(int phase, int atoms_before) = nullptr;
  // The .vesta file of one phase (mode "p"), or of the run when phase is 0.
  void (*Write_Vesta_File)(std::string_view mode, int phase) = nullptr;
  void (*Write_Mcif_File)(const std::string& name, int phase, int pattern) = nullptr;
  void (*Write_Cif_Report)(const std::string& name, int nph, int pattern) = nullptr;
  void (*Write_Cif_Instrument)(const std::string& name, int pattern) = nullptr;
  void (*Write_Ins_File)(int pattern, int phase, bool own_file) = nullptr;
  void (*Write_Fourier_Template)(int pattern) = nullptr;
  void (*Write_Superflip_File)(int pattern) = nullptr;
  void (*Write_Edma_File)(int pattern) = nullptr;
};

inline Services Service;

// ------------------------------------------------------------- inputs of the run


// ------------------------------------------------------------- results of the call

// Agreement of phase k in pattern p, zeroed at the start and filled by the
// reflection step: Bragg R-factor, chi-square of the intensities, sum of Iobs, RF-factor.
inline latx::barray2<float> R_Bragg_Final = latx::barray2<float>(NPHT, Max_Patterns);
inline latx::barray2<float> Chi2_Int = latx::barray2<float>(NPHT, Max_Patterns);
inline latx::barray2<float> Sum_Iobs = latx::barray2<float>(NPHT, Max_Patterns);
inline latx::barray2<float> RF_Final = latx::barray2<float>(NPHT, Max_Patterns);
// Weight fraction (%) and its standard deviation of each phase in the pattern last visited.
inline latx::barray1<float> Wfrac = latx::barray1<float>(NPHT);
inline latx::barray1<float> Wfrac_Sigma = latx::barray1<float>(NPHT);
// The microstructure sums of the phase whose .mic file is open: sizes and
// maximum strains of the counted reflections, their squares and counts.
struct Micro_Sums {
  float size_sum = 0.0f, strain_sum = 0.0f, size_sq_sum = 0.0f, strain_sq_sum = 0.0f;
  int size_count = 0, strain_count = 0;
};
inline Micro_Sums Micro;
// Per pattern: total zero, largest of Yobs and Ycalc, smallest background, TOF export flag.
inline latx::barray1<float> Total_Zero = latx::barray1<float>(Max_Patterns);
inline latx::barray1<float> Ymax = latx::barray1<float>(Max_Patterns);
inline latx::barray1<float> Bmin = latx::barray1<float>(Max_Patterns);
inline latx::barray1<bool> Tof_Export = latx::barray1<bool>(Max_Patterns);

// ------------------------------------------------------------------ the driver

// Runs every step of the final output once, after the cycles of a run that
// was not aborted; max_phases is the number of phase slots (16).
void Final_Calculations(int max_phases);

// ------------------------------------------------------------- pattern files

// The background (Ppl 2), difference (3) or XYDATA difference-plus-background
// (4) file of pattern p, from YC without background.
void Write_Background_File(int p);
// Replaces Yobs of pattern p by Poisson deviates and writes CODE.sim.
void Write_Sim_File(int p);
// The calculated-profile file of pattern p on unit 17 in the tab-separated
// layouts (Prf 3, -3); Prf -3 with more reflections than points becomes 3.
void Write_Prf_File(int p, int nref, int nvk_total, float bmin, float ymax);
// The same in the column-block layout of Prf 1.
void Write_Prf1_File(int p, int nvk_total, int nref, float zero, float ymax);
// The Grace project CODE[_n].agr of pattern p.
void Write_Grace_File(int p, int nref, float ymax, int npts);
// The contribution of phase n to every point of pattern p (CODE<n>[_n].sub);
// flag -1 takes the intensities of a magnetic-group phase from BK.
void Write_Sub_File(int p, int n, int flag);
// The calculated pattern of pattern i with its background, DATA.calc, for a
// sequential series (ymax chooses the decimals of the constant-step layout).
void Write_Calc_File(int i, float ymax);
// Pattern i as IGOR text waves on unit 17 (opened by the caller), which it closes.
void Write_Igor_File(int i, int nref, int nph, int npts);
// The column pairs CODE[_n].pl1 (points) and .pl2 (reflections) of Prf 4, 5 and 6.
// Prf 4 leaves Yobs and Ycalc of excluded points at 0 for the rest of the run.
void Write_Plot_Files_Free(int i, int nref, float bmin, float ymax);
void Write_Plot_Files_Integer(int i, int nref, float bmin, float ymax);
void Write_Plot_Files_Real(int i, int nref, float bmin, float ymax);
// The profile table of pattern i in the listing, 240 points to a page.
void Write_Profile_Listing(int i);
// The profile-intensity file of pattern p for the last phase of Jbt 2: the
// points at the peaks with the share of each reflection of that phase.
void Write_Spr_File(int p, int npts);
// Rescales YC of pattern p by the monitor column of its .dat file (Ins -11).
// False, with a message, when the file cannot be opened or read, or its
// points do not match the pattern's: YC is then left as it was.
bool Renormalise_Profile(int p);

// ------------------------------------------------------------- reflections

// The reflection step of phase o in pattern p: integrated intensities, the
// reflection listing, the reflection files and the agreement of the phase.
void Reflection_Step(int p, int o);
// Header of the .sav block of pattern p; its end line, closing the file.
void Sav_Block_Header(int p);
void Sav_Block_End();

// ------------------------------------------------------------- listings and tables

// The weight fractions of the phases in pattern p into Wfrac and Wfrac_Sigma.
void Weight_Fractions(int p);
// The table of Bragg R-factors and weight fractions of pattern p (units 7, 8, 2).
void R_Factor_Table(int p);
// Correlations above 50 % and, with Mat 3, the inverse matrix (unit 7).
void Correlation_Listing();
// The final parameter values with their standard deviations (unit 7).
void Final_Parameter_Table();
// One block of the sequential summary CODE.seq (Rpa -3 starts it, -2 appends).
void Write_Seq_Block();
// The dynamic and fixed array limits and the array memory.
void List_Dimensions(int unit);

// ------------------------------------------------------------- microstructure

// The header of the .mic file of phase n in pattern p (open on Mic_Unit).
void Write_Mic_Header(int n, int p);
// The record of reflection r (apparent size and maximum strain) with its
// sums; no_size and no_strain come back 1 when it does not count for them.
void Reflection_Microstructure(int p, int r, float Icalc, float Iobs, Micro_Sums& sums, int& no_size,
                               int& no_strain);
// The averages of the phase (profile function 7), closing the .mic file; then
// with |Jvi| 5 the size and strain files.
void Mic_Summary(int n, int p);
// Size and maximum strain of the phase's model along every whole-degree
// direction of a half sphere (CODE_size_n.siz, CODE_strain_n.str), with the diagrams.
void Write_Siz_File(int n, int p);
void Write_Str_File(int n, int p);
// The solid r <= table(theta, phi) as base.bin, base.vts and base.ggrid; kind "size" or "strain".
void Write_Size_Strain_Diagram(int n, const latx::barray2<float>& table, const std::string& base_name,
                               const std::string& kind);

// ------------------------------------------------------------- anomalous dispersion

// Resamples the curve (x, y) of n points at x0 + (k - 1) h, k = 1..m, into y;
// grid points beyond the curve's last interval get 0.
void Interpolate_To_Grid(int n, const std::vector<float>& x, std::vector<float>& y, float x0, float h, int m);
// The observed and calculated differences of the resonant pattern i and the
// reference r on a common grid of 2 sin(theta)/lambda (CODE_ir.pgf).
void Anomalous_Difference_Patterns(int i, int r, int n_i, int n_r);
// The non-resonant counterpart of pattern i from the structure factors of r,
// with counting noise, and its differences (CODE_ir.prf and CODE_ir.pgf).
void Anomalous_Simulated_Difference_Patterns(int i, int r, int n, int points_of_pattern_1);

// ------------------------------------------------------------- spin density

// The spin density of phase n (atoms offset + 1 .. offset + nat) from its
// magnetic Fourier coefficients up to sin(theta)/lambda = 1: CODE_dens.pgrid.
void Write_Spin_Density_File(int p, int n, int offset, int nat);

// ------------------------------------------------------------- distances and bond valence

// The distances, angles and bond-valence sums of phase n: writes CODE_n.cfl
// (unless |Jbt| is 6), reads it back and fills CODE_n.dis, with Jdi 3 the
// restraints file, with Rpa -1 CODE_n_dis.cif and with "BVS" CODE_n_sum.bvs.
void Distances_And_Bvs(int n);

// ------------------------------------------------------------- time-of-flight export

// Start, bank header, table line and bank end of TOF_irf_file.irf.
void Tof_Export_Start();
void Tof_Export_Bank(int p);
void Tof_Export_Line(int p, int o, int r);
void Tof_Export_End();
void Tof_Export_Close();

// ------------------------------------------------------------- magnetic CIF

// The magnetic CIF in P1 of the magnetic cell of phase n (CODE<n>.mcif).
void Write_P1_Mcif_File(int n, int atoms_before);

// ------------------------------------------------------------- helpers shared by the writers

// CODE without trailing blanks.
std::string Code_Name();
// "_n" in a run of two or more patterns, else empty.
std::string Pattern_Suffix(int p);
// The background of point i of pattern p as the profile calculation gives it.
float Background(int i, int p);
// The title of the run, from its fifth character when it begins with "COMM", without trailing blanks.
std::string Title_Text();
// The position of reflection r of pattern p with the pattern's shifts (and,
// with phase_shifts, the phase's own 2theta shifts).
float Shifted_Position(int p, int r, bool phase_shifts);
// The excluded regions of pattern p, read once for a pass over its points:
// contains(x) is true when x lies in one of them (limits included).
class Excluded_Regions {
 public:
  explicit Excluded_Regions(int p);
  bool contains(float x) const {
    for (int k = 0; k < count_; ++k)
      if (ranges_[static_cast<std::size_t>(k)].first <= x && x <= ranges_[static_cast<std::size_t>(k)].second)
        return true;
    return false;
  }

 private:
  std::array<std::pair<float, float>, run_dimensions::Max_Excl_Regions> ranges_;  // the first count_ read
  int count_ = 0;
};
// True when x lies in one of the excluded regions of pattern p (limits included).
bool In_Excluded(int p, float x);
// Opens the file on the unit for writing with status "replace"; false, with a message, when it cannot.
bool Open_Replace(int unit, const std::string& name);
// The standard deviation of refined parameter number n; 0 for n = 0 or a number out of the table.
float Refined_Sigma(int n);
// U11..U23 of an atom's betas and B together, as its structure factor takes
// them, and their deviations from those of the refined betas and B.
void Atom_U_Values(const control_model::Atom_Type& atom, const latx_crystal_metrics::Cell_Type& cell,
                   latx_crystal_metrics::tensor6& u, latx_crystal_metrics::tensor6& su);
// Uiso (N_t 0, 1, 4) or Ueq (2, 3, 5) of an atom with its deviation and adp
// type; false, with adp type ".", for any other kind.
bool Atom_U_Iso(const control_model::Atom_Type& atom, const latx_crystal_metrics::Cell_Type& cell, float& u,
                float& su, std::string& adp_type);
// A CIF value as CIF syntax takes it: "?" for a blank text; the text itself
// when it is one word that cannot be taken for anything else; else in quotes
// that no quote inside it closes (double quotes for a text with a single one
// followed by a blank; a text that holds both quotes each followed by a blank
// is no one-line value and is not expected here).
std::string Cif_Text(std::string_view text);
// The same, always quoted ("?" for a blank text).
std::string Cif_Quoted(std::string_view text);
// The CIF data-block name of a file: the file's name without its folder and
// extension, each character that a block name cannot hold made "_".
std::string Cif_Block_Name(std::string_view file_name);
// The factor of the occupancies of phase n as its written structures take
// it: a control-file occupancy is the site fraction m/M times it times the
// chemical occupancy, the fullest site's when that site is full or more
// than full, else 1, the occupancies as given (latx_atoms::
// Written_Occupancy_Factor), m from the phase's group, each atom of a
// rigid-body phase a site of its own; a factor of 1, no site setting it,
// when it is beyond a real (such occupancies stop the run at its set-up).
latx_atoms::Occupancy_Factor Phase_Occupancies(int n);
// The occupancy of atom i (from 1) of phase n as a written structure gives
// it: as refined, but on a site full within the precision of its occupancies
// its share of the full site (latx_atoms::Taken_Occupancy).
float Written_Occupancy(const latx_atoms::Occupancy_Factor& factor, int n, int i);

}  // namespace final_output

#endif
