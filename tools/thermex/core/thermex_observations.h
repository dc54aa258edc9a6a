// The observations of the diffraction costs: single reflections with their
// observed structure factors, groups of overlapping powder reflections that
// share one observed integrated intensity, and an observed powder profile
// with the profile coefficients of the reflections that contribute to each
// point. The readers fill the program's observation records.
//
// Reflection files are free format. A name holding ".int" has a header of two
// text lines and a line whose first value is the wavelength; its reflection
// lines hold h, k, l, the observed value, its sigma, three ignored values and
// 2theta. Other files hold h, k, l, the value and its sigma. A grouped file
// holds h, k, l, value, sigma and a tag per line; a line with a value above
// zero closes a group and carries the group's intensity. Before the first
// reflection, blank lines, comments ("!", "#") and lines of text (the
// " Phase no.:" line of the refinement program's Fourier files) are passed
// over; after it, the first line that is no reflection line ends the list.
//
// State: the records below; Obs_Error / Obs_Message report a file that could
// not be opened or from which no reflection (no closed group) could be read
// (never cleared by the readers).
#ifndef THERMEX_OBSERVATIONS_H
#define THERMEX_OBSERVATIONS_H

#include <string>
#include <string_view>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_reflections_utilities.h"

namespace thermex_observations {

using latx_crystal_metrics::Cell_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using latx_reflections_utilities::Reflection_List_Type;

// ----------------------------------------------------------------------- types

// A group of overlapping reflections with one observed intensity.
struct Obs_Group_Type {
  int Member_Count = 0;
  latx::barray2<int> Member_Hkl;   // (1:3, member) indices as read
  latx::barray1<int> Member_Tags;  // last value of each member's line
  latx::barray1<int> Member_Refs;  // the reflection of Obs_Reflections that represents it
  float Gobs = 0.0f;
  float SGobs = 0.0f;
};

// The observation groups, Groups(1..Group_Count).
struct Obs_Group_List_Type {
  int Group_Count = 0;
  latx::barray1<Obs_Group_Type> Groups;
};

// One point of an observed profile.
struct Profile_Point_Type {
  float Yobs = 0.0f;
  float Ycalc = 0.0f;                // written by the profile cost
  float Variance = 0.0f;
  float Two_Theta = 0.0f;
  int Ref_Count = 0;                 // contributing reflections
  int First_Ref = 0;                 // their numbers in Obs_Reflections, consecutive
  int Last_Ref = 0;
  std::vector<float> Coefficients;   // one per contributing reflection, in order
};

// The observed profile: the points announced and those in use.
struct Observed_Profile_Type {
  int Points_Announced = 0;
  int Points_In_Use = 0;
  float Total_Intensity = 0.0f;      // sum of Yobs over the points in use
  float Mean_Variance = 0.0f;        // sum of the variances over the points announced
  latx::barray1<Profile_Point_Type> Points;
};

// ---------------------------------------------------------------- program state

inline Reflection_List_Type Obs_Reflections;
inline Obs_Group_List_Type Obs_Groups;
inline float Obs_Wavelength = 0.0f;
inline float Obs_Sum = 0.0f;
inline latx::barray1<float> Obs_Two_Theta;  // 2theta of each reflection of a .int file, else 0
inline Observed_Profile_Type Obs_Profile;
inline int Nref_Considered = 0;             // reflections kept by the resolution limit, 0 when none
inline bool Obs_Error = false;
inline std::string Obs_Message(256, ' ');

// ------------------------------------------------------------------- readers

// Reads single reflections, sorted by sin(theta)/lambda unless from a .int file.
void Read_Obs_Reflections(std::string_view file_name, const Cell_Type& cell, const Space_Group_Type& spg,
                          bool friedel, Reflection_List_Type& reflections);
// Reads groups of overlapping reflections; equivalent neighbours in the sorted
// list become one reflection that every member points to.
void Read_Obs_Groups(std::string_view file_name, const Cell_Type& cell, const Space_Group_Type& spg, bool friedel,
                     Obs_Group_List_Type& groups, Reflection_List_Type& reflections);
// Reads the profile-intensity file (".spr" appended when the name has no
// "."): its points up to the first whose last reflection lies beyond
// Nref_Considered (set from the file when 0).
void Read_Spr_File(std::string_view file_name);

}  // namespace thermex_observations

#endif
