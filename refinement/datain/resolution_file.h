// The instrumental resolution file of a pattern (.irf): what the file gives of
// the instrument, kept per pattern for the control-file reader, the writer and
// the profile calculation.
//
// The file: a title line, which may hold the lower-case word "ireso" followed
// by the resolution type; comment lines ("!" or "#") and blank lines; keyword
// lines, the keyword first and its numbers after it (the keyword in any case);
// a "!" after the values of a line begins a note, which is passed over:
//   WAVE  Lambda1 Lambda2 Ratio        CTHM  Cthm        RKK   Rpolarz
//   THRG  Thmin Step Thmax             GEOM  word [value] (PSD value: PSD)
//   TOFRG TOF-min Step TOF-max         TWOTH 2theta of the bank
//   D2TOF Dtt1 [Dtt2]                  ZD2TOF Zero Dtt1 Dtt2
//   D2TOT Dtt1t Dtt2t Xcross Wcross    ZD2TOT Zerot Dtt1t Dtt2t Xcross Wcross
//   SIGMA Sig-2 Sig-1 Sig-0            GAMMA Gam-2 Gam-1 Gam-0
//   ALFBE alph0 beta0 alph1 beta1      ALFBT alph0t beta0t alph1t beta1t
//   LIST_SIG_GAM_ALF_BET... n : the instrumental sigma, gamma, alpha, beta
//   (and shift) are interpolated from the n rows that follow, each the
//   d-spacing and one number per column the keyword names (SIG, GAM, ALF,
//   BET, SHIFT, in this order).
// Rows of numbers outside a keyword: in a file of resolution type 4 or 8 the
// first gives the number n of rows of the width table that follows, each
// 2theta, HG, HL and, for type 8, S_L and D_L; in a file of the analytic types
// (-1, 1, 2, 3) the first row of six numbers gives the instrumental U, V, W,
// X, Y, Z of Lambda1, a second row those of Lambda2. Both lookup tables go to
// Irf_Lists(p), rows in ascending position.
//   ASYM  S_L D_L                      the instrumental axial divergence of a
//                                      constant-wavelength instrument
//   PROF  code Shape_1 Shape_2 Shape_3 the profile the file was made for: not
//                                      used (the control file's profile and
//                                      shapes stand), only its presence kept
//   NPROF code                         the same for the time-of-flight table
//                                      that a run exports
// JOBT and GEOM BRAG ... (all but GEOM PSD) act on nothing: the control
// file's Job gives the radiation, its Ilo, Cthm and Rpolarz the geometry and
// the polarisation; their words are kept for the listing to say so. NPOINTS
// gives nothing that is kept here. END closes
// the values of the file: the lines after it (the further banks of an
// exported table, each closed by its END) are not read.
// A keyword whose numbers cannot be read, a table count that cannot be read
// and a table that ends early are errors. A line of a word that is no keyword
// of these, a row of numbers that the file's type has no place for, a title
// whose "ireso" is not the pattern's type, the rows of a table or list not
// in ascending position (which are then sorted) and lines after END are
// noted in Irf_Notes.
//
// Failures set the run error state (Run_Error_Flag -1, Run_Error_Text) and
// return; the file is read on unit 13 and closed afterwards.
#ifndef RESOLUTION_FILE_H
#define RESOLUTION_FILE_H

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_math_3d.h"
#include "run_arrays.h"
#include "run_dimensions.h"

namespace resolution_file {

using latx_math_3d::vec3;

inline constexpr int Resolution_Unit = 13;

// The columns of a lookup list.
enum Irf_Column { Irf_Gauss = 0, Irf_Lorentz = 1, Irf_Alpha = 2, Irf_Beta = 3, Irf_Shift = 4, Irf_DL = 5 };
inline constexpr int Irf_Columns = 6;

// The lookup list of one pattern: Pos(i) the position of row i (2theta in
// degrees, or d in angstrom for time of flight), Value[c](i) column c of the
// row; Given[c] tells the columns the file gives. The S_L column of a type 8
// table is held in Irf_Shift, the column of the position term.
struct Irf_List_Type {
  std::vector<float> Pos;
  std::array<std::vector<float>, Irf_Columns> Value{};
  std::array<bool, Irf_Columns> Given{};
};

// What the resolution file of one pattern gave; zero and false where it gave nothing.
struct Resolution_Type {
  int Kind = 0;                                  // the pattern's resolution type (Res)
  int Ireso = 0;                                 // the type written on the title line
  std::string Irf_Title = std::string(150, ' ');
  bool Irf_Lambda_Given = false;
  latx_math_3d::vec2<float> Lambda{};            // Lambda1, Lambda2
  float Ratio = 0.0f;                            // intensity ratio of Lambda2
  bool Irf_Cthm_Given = false;
  float Cthm = 0.0f;
  bool Irf_Rpolarz_Given = false;
  float Rpolarz = 0.0f;
  bool Irf_Range_Given = false;
  float Thmin = 0.0f, Step = 0.0f, Thmax = 0.0f;  // scan range (THRG or TOFRG)
  bool Irf_Psd_Given = false;
  float PSD = 0.0f;
  // time of flight and energy dispersive
  float Irf_Zero = 0.0f, Irf_Dtt1 = 0.0f, Irf_Dtt2 = 0.0f, Irf_2Theta_Bank = 0.0f;
  bool Irf_Bank_Given = false;                   // the file gives the bank's 2theta (TWOTH)
  float Irf_Zerot = 0.0f, Irf_Dtt1t = 0.0f, Irf_Dtt2t = 0.0f, Irf_Xcross = 0.0f, Irf_Wcross = 0.0f;
  // instrumental profile values
  vec3<float> Sigma{};                           // Sig-2, Sig-1, Sig-0
  vec3<float> Gamma{};                           // Gam-2, Gam-1, Gam-0
  std::array<float, 4> Alfbe{};                  // alph0, beta0, alph1, beta1
  std::array<float, 4> Alfbt{};                  // alph0t, beta0t, alph1t, beta1t
  bool Sig_Gam_From_List = false;                // sigma and gamma interpolated from a list
  bool Alf_Bet_From_List = false;                // alpha and beta interpolated from a list
  bool Irf_Uvw_Given = false;                    // the file gives the instrumental U, V, W, X, Y, Z row
  std::array<float, 6> Uvw_Row{};                // U, V, W, X, Y, Z
  bool Irf_Uvw2_Given = false;                   // and a second row, for Lambda2
  std::array<float, 6> Uvw_Row2{};
  bool Irf_Asym_Given = false;                   // the instrumental S_L and D_L (ASYM)
  latx_math_3d::vec2<float> Asym{};
  bool Irf_Prof_Given = false;                   // the file names a profile (PROF), not used
  std::vector<std::string> Irf_Notes;            // the lines passed over or sorted, for the listing and the screen
  bool Irf_Nprof_Given = false;                  // or the profile of its table (NPROF), not used
  std::string Irf_Jobt;                          // the words of a JOBT line (blank: none), not used
  std::string Irf_Geom;                          // those of a GEOM line other than PSD (blank: none), not used
};

// The resolution data of each pattern (a record made on first use).
inline run_arrays::record_table<Resolution_Type, 1> Resolution_Data =
    run_arrays::record_table<Resolution_Type, 1>(run_dimensions::Max_Patterns);

// What the resolution file of pattern p gave, read only: the zeros of a fresh
// record for a pattern without one. It makes no record, so the point loops
// of several threads may read it.
inline const Resolution_Type& Irf_Values(int p) { return std::as_const(Resolution_Data)(p); }

// The lookup list of each pattern's resolution file; empty when it gives none.
inline run_arrays::record_table<Irf_List_Type, 1> Irf_Lists =
    run_arrays::record_table<Irf_List_Type, 1>(run_dimensions::Max_Patterns);

// The value of column c of the list of pattern p at position x: linear
// interpolation between the rows, the first value below the first row and
// the last above the last; 0 for a column the list does not give.
float Irf_List_Value(int p, int c, float x);

// Gaussian and Lorentzian widths (HG, HL) of a pseudo-Voigt of full width H
// and mixing eta.
void Split_Pv_Widths(float H, float eta, float& HG, float& HL);

// The instrumental terms of the resolution function of pattern p for a
// reflection of wavelength w (1 or 2) at position x (2theta in degrees for a
// constant-wavelength pattern, two_theta true; the d-spacing for time of
// flight, the energy for an energy-dispersive pattern), by column:
// Irf_Gauss the term added to the squared Gaussian width (HG^2, degrees^2;
// the Gaussian variance for time of flight), Irf_Lorentz the term added to the
// Lorentzian width, Irf_Alpha and Irf_Beta the time-of-flight exponential
// terms, Irf_Shift S_L (the position term for time of flight), Irf_DL D_L.
// Zero where the file gives nothing. Constant wavelength, by the pattern's
// resolution type, with t = tan(theta) and T = 2theta in degrees:
//   1: HG^2 = U t^2 + V t + W               HL = X t + Y/cos(theta) + Z
//   2: HG^2 = (U t + V) t + W               HL = (X T + Y) T + Z
//   3: HG^2 = (U T + V) T + W               HL = (X T + Y) T + Z
//  -1: H^2 = (U t + V) t + W and eta = X + Y T + Z T^2, split into HG and HL
//   4, 8: HG and HL (and S_L, D_L) interpolated in the table, HG squared.
// The U, V, W, X, Y, Z row of Lambda2 serves w = 2 when the file gives one;
// the S_L and D_L of an ASYM line are added to those of a table. The rows
// and ASYM are of a constant-wavelength instrument: the other patterns take
// the lookup lists and tables alone.
std::array<float, Irf_Columns> Instrumental_Terms(int p, int w, float x, bool two_theta);

// Reads the resolution file of pattern p (run_files::Resolution_File_Name(p)),
// of resolution type kind, into Resolution_Data(p) and Irf_Lists(p), cleared first.
void Read_Resolution_File(int p, int kind);

}  // namespace resolution_file

#endif
