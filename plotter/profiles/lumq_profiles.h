// The profile store of the plotter: every pattern loaded or produced is one
// slot of a fixed table of 2000, holding the pattern (the library's
// Diffraction_Pattern) and its companion record (where it came from, its kind
// and, for a refinement result, its reflections and excluded regions). Slots
// are numbered 1..2000; slots 1..nprof are in use. Clearing, copying, trimming,
// exchanging and sorting slots.
//
// Of the pattern record the plotter uses: conv(1) and conv(2) as lambda1 and
// lambda2 (dtt1 and dtt2 of a time-of-flight profile), conv(4) as the K-beta
// wavelength, legend_x and legend_y as the captions of the axes, bgr as the
// background, has_ycalc as the flag that ycalc holds data.
//
// Copies are deep: the two records share nothing afterwards. The per-slot flags
// shown and has_calc stay with the slot number when profiles move.
#ifndef LUMQ_PROFILES_H
#define LUMQ_PROFILES_H

#include <span>
#include <string>

#include "latx_bounded_array.h"
#include "latx_diffraction_patterns.h"

namespace lumq_profiles {

using latx_diffraction_patterns::Diffraction_Pattern;

// ---------------------------------------------------------------- types

// The companion record of a slot.
struct Profile_Refl_Type {
  std::string source_name = std::string(250, ' ');  // the file name without directory (the legend text)
  std::string source_dir = std::string(250, ' ');   // its directory, without a trailing separator
  std::string kind = std::string(10, ' ');          // "PRF", "MONO", "DATA", "RIETV", "RAW", "SMOO",
                                                    // "SUMM", "AVER", "DIFF", "COPY"
  std::string format_name = std::string(30, ' ');   // the data format the file was read with
  int nphases = 0;                                  // phases of a refinement result
  int nref = 0;                                     // reflections over all phases
  latx::barray1<int> nkvec_phase;                   // propagation vectors of each phase
  latx::barray3<float> kvec;                        // (component, vector, phase)
  latx::barray1<int> ref_code;                      // packed code of each reflection
  latx::barray1<int> ref_kvec;                      // its propagation vector (0: none)
  latx::barray1<int> ref_phase;                     // its phase, 1..nphases
  latx::barray1<float> ref_pos;                     // its X position
  latx::barray1<std::string> ref_label;             // its label, 80 characters
  int nexcl = 0;                                    // excluded regions, 0..100
  latx::barray1<float> excl_low = latx::barray1<float>(100);
  latx::barray1<float> excl_high = latx::barray1<float>(100);
};

// ---------------------------------------------------------------- module state

inline constexpr int Max_Profiles = 2000;
inline constexpr int Max_Excluded = 100;

inline latx::barray1<Diffraction_Pattern> profiles{Max_Profiles};
inline latx::barray1<Profile_Refl_Type> profile_refl{Max_Profiles};
inline int nprof = 0;            // loaded profiles
inline int prf_index = 0;        // slot of the refinement result when prf_loaded
inline bool prf_loaded = false;  // a refinement result ("PRF" or "MONO") is loaded
inline latx::barray1<bool> shown{Max_Profiles};     // the slot's profile is drawn
inline latx::barray1<bool> has_calc{Max_Profiles};  // the slot's profile carries a calculated curve

// ---------------------------------------------------------------- records

// Blanks the title and scattering variable, zeroes npts, the limits and the wavelengths and
// releases x, y, ycalc, sigma and bgr; everything else stays.
void Clear_Profile(Diffraction_Pattern& p);
// Blanks the names and kind, zeroes the counts and the excluded regions and releases the
// reflection arrays.
void Clear_Profile_Refl(Profile_Refl_Type& r);

// The folder and the name of the file a path names: the folder whole (from the current directory
// when the path is relative) and without a trailing separator, blank for the root.
void Split_Source_Path(const std::string& path, std::string& directory, std::string& name);
// target becomes an independent copy of source.
void Copy_Profile(const Diffraction_Pattern& source, Diffraction_Pattern& target);
void Copy_Profile_Refl(const Profile_Refl_Type& source, Profile_Refl_Type& target);
// Cuts x, y and ycalc (those allocated) of a freshly read pattern to exactly npts points.
void Store_New_Profile(Diffraction_Pattern& p);

// The X value of point i, the first and the last point of a pattern.
inline float first_x(const Diffraction_Pattern& p) { return p.x(1); }
inline float last_x(const Diffraction_Pattern& p) { return p.x(p.npts); }
// The first npts values of an array of a pattern.
template <class T>
std::span<const T> points(const latx::barray1<T>& a, int npts) {
  const int n = npts < 0 ? 0 : npts > static_cast<int>(a.size()) ? static_cast<int>(a.size()) : npts;
  return std::span<const T>(a.data(), static_cast<std::size_t>(n));
}

// ---------------------------------------------------------------- exchange and sort

// a and b exchange their whole contents.
void Swap_Profiles(Diffraction_Pattern& a, Diffraction_Pattern& b);
void Swap_Profile_Refl(Profile_Refl_Type& a, Profile_Refl_Type& b);
// Orders slots 1..nprof of both tables by keys(1..nprof) (reordered with them): option 1
// ascending, 2 descending, any other nothing; equal keys keep their order.
void Sort_Profiles(int option, latx::barray1<float>& keys);

}  // namespace lumq_profiles

#endif
