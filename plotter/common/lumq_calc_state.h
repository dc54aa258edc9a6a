// What the pattern-processing and line-fitting commands keep and the main
// window draws, edits or resets: the detected peaks, the background points,
// the reflections of the reflection generator, the range and peaks of a line
// fit with the fit's own state, the display options of a refinement result
// and the steps of the progressive shift.
//
// Tables are numbered from 1; the counts say how many entries are in use.
#ifndef LUMQ_CALC_STATE_H
#define LUMQ_CALC_STATE_H

#include <array>
#include <cstddef>
#include <string>

#include "latx_bounded_array.h"

namespace lumq_calc_state {

inline constexpr int Max_Table = 300;

// ---------------------------------------------------------------- detected peaks

struct Peak_Type {
  float Pos = 0.0f;  // X of the peak
  float Int = 0.0f;  // its intensity
  float Bgr = 0.0f;  // the background under it
};
inline int NPeaks = 0;
inline latx::barray1<Peak_Type> Peaks{Max_Table};
inline bool Peak_Insert = false;   // a click of peak detection adds a peak
inline bool Peak_Delete = false;   // a click removes one
inline bool Peaks_Detected = false;

// ---------------------------------------------------------------- background points (ascending X)

struct Point_Type {
  float X = 0.0f;
  float Y = 0.0f;
};
inline int NBack_Points = 0;
inline latx::barray1<Point_Type> Back_Points{Max_Table};
inline bool Back_Insert = false;
inline bool Back_Delete = false;

// ---------------------------------------------------------------- generated reflections

struct Generated_Reflection {
  float X = 0.0f;                       // position
  float Y = 0.0f;                       // top of its mark
  std::string Label = std::string(30, ' ');  // h k l
};
inline bool HKLGen_Active = false;      // the reflection-generation dialog is open
inline int HKLGen_Count = 0;
inline latx::barray1<Generated_Reflection> HKLGen_Refl;

// ---------------------------------------------------------------- line fits

struct Fit_Range_Type {
  float X1 = 0.0f, Y1 = 0.0f;
  bool On1 = false;
  float X2 = 0.0f, Y2 = 0.0f;
  bool On2 = false;
};
inline Fit_Range_Type Fit_Range;

// One peak of a line fit.
struct Fit_Peak_Type {
  std::string Name = std::string(10, ' ');
  float Pos = 0.0f;     // X of the top
  float Int = 0.0f;     // intensity of the top
  float X_Half = 0.0f;  // a point at half height
  float Y_Half = 0.0f;
  float Fwhm = 0.0f;    // full width at half maximum
  float Eta = 0.0f;
  bool Pos_Free = false;   // the record is in use (its position is refined)
  bool Fwhm_Free = false;  // the half-height point is set (the width is refined)
  std::array<int, 4> Refine = {1, 1, 1, 1};
  std::array<int, 3> Codes = {0, 0, 0};
};
inline int NFit_Peaks = 0;
inline latx::barray1<Fit_Peak_Type> Fit_Peaks{Max_Table};

inline int Fit_Cycles = 30;
inline float Fit_Dtt_Coeff = 0.0f;  // d-to-TOF coefficient
inline float Fit_Lambda1 = 0.0f;
inline float Fit_Lambda2 = 0.0f;
inline float Fit_Ratio = 0.0f;
inline bool Fit_Result_Shown = false;  // a fitted profile is on the graph
inline bool Fit_Peaks_Ready = false;   // the start peaks of a fit exist
inline bool Fit_Reset_Pending = true;  // the fit table is reset before the next fit
inline int Fit_Reset_Count = 0;        // resets of the fit table so far (the line fits follow them)

// ---------------------------------------------------------------- refinement-result display

// What the 2-D graph shows of a refinement result ("GRAPH SHOW").
inline bool Show_Ycalc = true;
inline bool Show_Diff = true;
inline bool Show_Bckg = false;
inline bool Show_Refl = true;

// ---------------------------------------------------------------- progressive shift

inline float Last_Shift_X = 0.0f;
inline float Last_Shift_Y = 0.0f;

// ---------------------------------------------------------------- routines

// A column of a table of records: the real field of every record, element i of record i.
struct Column {
  float* first = nullptr;
  std::size_t stride = 1;  // in floats
  float& operator()(int i) const { return first[static_cast<std::size_t>(i - 1) * stride]; }
};
template <class Record>
Column column(latx::barray1<Record>& table, float Record::*field) {
  static_assert(sizeof(Record) % sizeof(float) == 0);
  return {&(table(1).*field), sizeof(Record) / sizeof(float)};
}

// Orders the first n points by ascending x (an exchange sort), y and z moving with x; equal X
// need not keep their order.
void Sort_Points_X(Column x, Column y, int n, const Column* z = nullptr);

// Empties the peak table and the range of the line fit and resets the fit's state: 30
// cycles, every other value 0, every flag false, every record cleared with its four
// refinement flags 1.
void Reset_Fit_Peaks();

}  // namespace lumq_calc_state

#endif
