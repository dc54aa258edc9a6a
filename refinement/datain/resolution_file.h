// The instrumental resolution file of a pattern (.irf): what the file gives of
// the instrument, kept per pattern for the control-file reader, the writer and
// the profile calculation.
//
// The file: a title line, which may hold the lower-case word "ireso" followed
// by the resolution type; comment lines ("!" or "#") and blank lines; keyword
// lines, the keyword first and its numbers after it (the keyword in any case):
//   WAVE  Lambda1 Lambda2 Ratio        CTHM  Cthm        RKK   Rpolarz
//   THRG  Thmin Step Thmax             GEOM  word [value] (PSD value: PSD)
//   TOFRG TOF-min Step TOF-max         TWOTH 2theta of the bank
//   D2TOF Dtt1 [Dtt2]                  ZD2TOF Zero Dtt1 Dtt2
//   D2TOT Dtt1t Dtt2t Xcross Wcross    ZD2TOT Zerot Dtt1t Dtt2t Xcross Wcross
//   SIGMA Sig-2 Sig-1 Sig-0            GAMMA Gam-2 Gam-1 Gam-0
//   ALFBE alph0 beta0 alph1 beta1      ALFBT alph0t beta0t alph1t beta1t
//   LIST_SIG_GAM_ALF_BET... : the instrumental sigma, gamma, alpha and beta
//   are interpolated from the list that follows.
// Other lines (JOBT, PROF, ASYM, rows of numbers ...) describe the profile
// and are not kept here. A keyword whose numbers cannot be read is an error.
//
// Failures set the run error state (Run_Error_Flag -1, Run_Error_Text) and
// return; the file is read on unit 13 and closed afterwards.
#ifndef RESOLUTION_FILE_H
#define RESOLUTION_FILE_H

#include <array>
#include <string>

#include "latx_bounded_array.h"
#include "latx_math_3d.h"
#include "run_dimensions.h"

namespace resolution_file {

using latx_math_3d::vec3;

inline constexpr int Resolution_Unit = 13;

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
  float Irf_Zerot = 0.0f, Irf_Dtt1t = 0.0f, Irf_Dtt2t = 0.0f, Irf_Xcross = 0.0f, Irf_Wcross = 0.0f;
  // instrumental profile values
  vec3<float> Sigma{};                           // Sig-2, Sig-1, Sig-0
  vec3<float> Gamma{};                           // Gam-2, Gam-1, Gam-0
  std::array<float, 4> Alfbe{};                  // alph0, beta0, alph1, beta1
  std::array<float, 4> Alfbt{};                  // alph0t, beta0t, alph1t, beta1t
  bool Sig_Gam_From_List = false;                // sigma and gamma interpolated from a list
  bool Alf_Bet_From_List = false;                // alpha and beta interpolated from a list
};

// The resolution data of each pattern.
inline latx::barray1<Resolution_Type> Resolution_Data =
    latx::barray1<Resolution_Type>(run_dimensions::Max_Patterns);

// Reads the resolution file of pattern p (run_files::Resolution_File_Name(p)),
// of resolution type kind, into Resolution_Data(p), cleared first.
void Read_Resolution_File(int p, int kind);

}  // namespace resolution_file

#endif
