// The editor's tool that views, creates and modifies instrumental resolution
// files (.irf): a dialog with the file's title and resolution type and three
// pages, one for each family of types (constant wavelength -1, 1, 2, 3; the
// table of widths 4; time of flight 5, 6), with a check box per keyword. The
// tool writes and reads the keyword subset of its pages; it does not touch
// the control-file model.
#ifndef IRF_TOOL_H
#define IRF_TOOL_H

#include <array>
#include <string>

namespace irf_tool {

inline constexpr int Dialog_Id = 305;
inline constexpr int Cw_Page = 310, Tof_Page = 309, Table_Page = 308;

inline constexpr int Max_Points = 60, Max_Rows = 2;

// What the tool last wrote or read of a file; the present flags tell the
// keywords read (load) or ticked (save).
struct Irf_Tool_Record {
  std::string title = std::string(150, ' ');
  int job = 0;                      // 1 XR, 2 XRC, 3 NEUT, 4 NEUC, 5 TOF, 6 TOFC; 0 none
  int profile = 0;                  // profile code
  std::array<float, 3> shape{};     // Shape_1, Shape_2, Shape_3
  std::array<float, 3> wave{};      // Lambda1, Lambda2, Ratio
  std::array<float, 3> range{};     // minimum, step, maximum (THRG or TOFRG)
  int geometry = 0;                 // 1 BRAG, 2 DEBY, 3 SYNC, 4 PSD, 5 TRMB, 6 TRMF
  float geometry_par = 0.0f;
  float cthm = 0.0f, rkk = 0.0f;
  std::array<float, 2> asym{};      // S_L, S_D
  std::array<std::array<float, 6>, Max_Rows> uvw{};  // U, V, W, X, Y, Z for Lambda1 and Lambda2
  int uvw_rows = 0;
  std::array<std::array<float, 3>, Max_Points> table{};  // 2theta, Gaussian and Lorentzian half widths
  int points = 0;
  float twoth = 0.0f;
  std::array<float, 2> d2tof{};     // Dtt1, Dtt2
  std::array<float, 3> sigma{}, gamma{};
  std::array<float, 4> d2tot{}, alfbe{}, alfbt{};
  bool has_jobt = false, has_prof = false, has_wave = false, has_thrg = false, has_geom = false, has_cthm = false,
       has_rkk = false, has_asym = false, has_uvw = false, has_twoth = false, has_tofrg = false, has_d2tof = false,
       has_sigma = false, has_gamma = false, has_d2tot = false, has_alfbe = false, has_alfbt = false;
};

inline Irf_Tool_Record Irf_Record;

// Loads and runs the dialog until Exit.
void Irf_Tool_Dialog();
// Reads the loaded dialog and writes name + ".irf" (name without extension).
void Irf_Tool_Save(const std::string& name);
// Reads name + ".irf" and fills the loaded dialog's page of the resolution type.
void Irf_Tool_Load(const std::string& name, int type);
// The resolution type on the first line of the named file (after the
// lower-case word "ireso"); 0 when there is none or the file cannot be read.
int Irf_Resolution_Type(const std::string& file_name);

}  // namespace irf_tool

#endif
