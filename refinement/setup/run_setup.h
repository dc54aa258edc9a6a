// Run set-up of the refinement program: the step between the reading of the
// control file and the work of the run (least-squares cycles or a search).
//
// Preliminary_Calculations turns the control-file model into a ready run, in
// a fixed order: scattering tables, codewords, the conditions of every
// pattern with the auxiliary files (numerical profile, intensity
// corrections), the input and output options with the run header of the
// parameter-summary file, the observed points of every pattern with their
// weights and fixed background, per phase its job, symmetry, atoms, mass and
// density, profile parameters and reflection lists, then the decoding of the
// codewords, the parameter limits and names, the least-squares checks and
// the calculation mode of every pattern. Everything is listed to the listing
// file (unit 7) and, where the line says so, the summary file (unit 8); the
// symmetry file CODE.sym (unit 3, Sym >= 1) and the parameter-summary file
// CODE.rpa (unit 2, Rpa >= 1) are opened here and stay open.
//
// Failures: a fatal condition shows its message through Stop_Warning with the
// stop flag set, which ends the program. The one soft failure is a codeword
// error after the codes were modified: the reader's error state is left set
// and the routine returns, so that the run driver reports the error lines.
#ifndef RUN_SETUP_H
#define RUN_SETUP_H

#include <string>
#include <string_view>

#include "latx_atoms.h"
#include "latx_bounded_array.h"
#include "latx_math_3d.h"
#include "run_arrays.h"
#include "run_dimensions.h"

namespace run_setup {

inline constexpr int Listing_Unit = 7;      // CODE.out
inline constexpr int Summary_Unit = 8;      // CODE.sum
inline constexpr int Symmetry_Unit = 3;     // CODE.sym
inline constexpr int Rpa_Unit = 2;          // CODE.rpa
inline constexpr int Shp_Unit = 24;         // numerical profile
inline constexpr int Cor_Unit = 25;         // intensity corrections
inline constexpr int Bac_Unit = 12;         // background and spectrum files
inline constexpr int Domain_Unit = 30;      // magnetic-domain contributions
inline constexpr int Profile_Bac_Unit = 99; // additional background profiles
inline constexpr int Max_Shp_Points = 150;  // points of the numerical profile
inline constexpr int Max_Shp_Profiles = 25; // profiles of the numerical profile

// ---------------------------------------------------------------- module state

// The numerical profile shared by every pattern with Npr 8: NP points x(j)
// and, for NS profiles at the positions Shp_Pos(i), the values y(j, i) and z(j, i).
// The tables read as zero and take storage only when the profile file is read.
struct Numerical_Profile_Type {
  int NP = 0, NS = 0;
  run_arrays::value_table<float, 1> Shp_Pos{0.0f, Max_Shp_Profiles};
  run_arrays::value_table<float, 1> x{0.0f, Max_Shp_Points};
  run_arrays::value_table<float, 2> y{0.0f, Max_Shp_Points, Max_Shp_Profiles};
  run_arrays::value_table<float, 2> z{0.0f, Max_Shp_Points, Max_Shp_Profiles};
};
inline Numerical_Profile_Type Numerical_Profile;

// The 15-character names of the calculation modes 0 to 18.
extern const latx::barray1<std::string> Calc_Mode_Names;

// Per pattern: the tube of the anomalous-dispersion terms (0, or 1 Cr .. 5 Ag).
inline latx::barray1<int> Tube_Index = run_arrays::filled(run_dimensions::Max_Patterns, 0);
// Per pattern: the background is read from the pattern's background file.
inline latx::barray1<bool> Background_File_Flag = run_arrays::filled(run_dimensions::Max_Patterns, false);
// Per atom: the site multiplicity and the covalent radius.
inline latx::barray1<int> Mult = run_arrays::filled(run_dimensions::NATS, 0);
inline latx::barray1<float> Covalent_Radius = run_arrays::filled(run_dimensions::NATS, 0.0f);
// Per atom of the phase last handled: its occupancy over m/M, then (by
// Calc_Phase_Mass) over the factor of the phase's occupancies too: its
// chemical occupancy.
inline latx::barray1<float> Site_Occupation = run_arrays::filled(run_dimensions::NATS, 0.0f);
// Per phase: the factor of its occupancies, which the fullest site sets (Phase_Occupancy_Factor).
inline latx::barray1<float> First_Site_Occupation = run_arrays::filled(run_dimensions::NPHT, 0.0f);
// Per phase and pattern: the cell volume.
inline latx::barray2<float> Cell_Volume = run_arrays::filled(run_dimensions::NPHT, run_dimensions::Max_Patterns, 0.0f);
// Per phase: the converted cell limits (column 1 the low cell, 2 the high cell).
inline latx::barray2<float> Cell_Limit_Cells = run_arrays::filled(6, 2 * run_dimensions::NPHT, 0.0f);
// Wavelengths of a fixed incident-spectrum histogram: (point, pattern); the
// fluxes stand in the pattern's BK column.
inline latx::barray2<float> SpectrumLambda;
// Per pattern: the number of points of its fixed incident-spectrum histogram.
inline latx::barray1<int> Spectrum_Points = run_arrays::filled(run_dimensions::Max_Patterns, 0);

// ------------------------------------------------------------------ routines

// The whole set-up of a run, after the control file is read.
void Preliminary_Calculations();

// Reads the numerical-profile file (unit 24) of the first pattern ip with Npr 8.
void Read_Numerical_Profile(int ip);
// Reads the intensity-correction file (unit 25) of pattern ip.
void Read_Intensity_Corrections(int ip);
// Modifies the variances of pattern ip (Iwg 3) from its variance-correction table.
void Modify_Variances(int ip, int npts);
// Computes the fixed background BK of profile pattern ip.
void Fixed_Background(int ip);

// The symmetry report of phase ph to unit u.
void Write_Phase_Symmetry(int ph, int u);
// Mass (atomic mass units per cell) and ATZ of phase ph; with list, one line per atom to the listing.
void Calc_Phase_Mass(int ph, float& mass, float& atz, bool list = false);
// The factor of the occupancies of phase ph: a control-file occupancy is m/M
// times it times the chemical occupancy, the fullest site full
// (latx_atoms::Fullest_Site_Factor), with the multiplicities of Mult and M =
// general; each atom of a rigid-body phase a site of its own. Written: the
// factor as a file that hands the structure on takes it
// (latx_atoms::Written_Occupancy_Factor), the occupancies given where no
// site is full.
latx_atoms::Occupancy_Factor Phase_Occupancy_Factor(int ph, int general, bool written = false);

// Writes the description lines of size, strain and shift models.
void Describe_Size_Model(int model);
void Describe_Strain_Model(int model);
void Describe_Shift_Model(int model);
// Lists the codewords of the profile parameters of phase ph in pattern ip.
void List_Phase_Codewords(int ph, int ip);

// The rotation to the local Cartesian axes of an orbital atom of phase ph
// (its atoms after offset) from the frame text "c d P1 P2 P3 P4": axis c along
// P2 - P1, axis d in the plane of P4 - P3; the unit matrix, with a warning in
// the listing, when the text cannot give a frame.
void Local_Axes_From_Atoms(int offset, int ph, const std::string& text, latx_math_3d::mat3<float>& rotation);

// Converts limits given on cell constants into limits of the internal cell
// parameters; converted is true when some limit was converted.
void Convert_Cell_Limits(bool& converted);

// Classifies and lists the calculation mode of every pattern (Patterns(n).CalcMode).
void Set_Calculation_Modes();

}  // namespace run_setup

#endif
