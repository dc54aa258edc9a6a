// The reader of instrumental resolution files (.irf) for the set-up dialogs of
// the line fits: one record with what the file gives and a flag per keyword
// telling what was given.
#ifndef LUMQ_IO_IRF_H
#define LUMQ_IO_IRF_H

#include <array>
#include <string>

namespace lumq_io_files {

struct Irf_Record {
  // 1 when the keyword (or a six-number row) was read without error.
  int Has_Jobt = 0, Has_Prof = 0, Has_Geom = 0, Has_Thrg = 0, Has_Rows6 = 0, Has_Wave = 0, Has_Cthm = 0,
      Has_Rkk = 0, Has_Asym = 0, Has_Tofrg = 0, Has_Sigma = 0, Has_D2tot = 0, Has_Alfbe = 0, Has_Alfbt = 0,
      Has_Twoth = 0, Has_D2tof = 0, Has_Gamma = 0;
  std::string Irf_Title = std::string(150, ' ');  // line 1, leading blanks removed
  int Ireso = 0;         // the number after "ireso" on line 1
  int Job = 0;           // 1 XR, 2 XRC, 3 NEUT, 4 NEUC, 5 TOF, 6 TOFC
  int Prof_Type = 0;
  int Geom = 0;          // 1 BRAG, 2 DEBY, 3 SYNC, 4 DSP, 5 TRMB, 6 TRMF
  int Single_Value = 0;  // the last line holding exactly one number
  int NRows6 = 0;        // six-number rows read (at most 2)
  float Geom_Par = 0, Cthm = 0, Rkk = 0, Twoth = 0;
  std::array<float, 2> Asym{}, D2tof{};
  std::array<float, 3> Prof_Par{}, Range{}, Wave{}, Sigma{}, Gamma{};
  std::array<float, 4> D2tot{}, Alfbe{}, Alfbt{};
  std::array<std::array<float, 6>, 2> Rows6{};
  std::array<std::array<float, 3>, 60> Rows3{};  // rows not filled stay 0
};

inline Irf_Record Irf_Data;

// Reads the file (".irf" appended when the name holds no ".") into Irf_Data, cleared first.
// error 0 on success; 1 after a file that cannot be opened or whose first line cannot be read,
// the message shown.
void Read_IRF_File(const std::string& name, int& error);

}  // namespace lumq_io_files

#endif
