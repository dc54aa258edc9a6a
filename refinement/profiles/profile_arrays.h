// The shared records of the profile calculation: the decoding of the packed
// reflection and contributing-reflection codes, the ring rows that carry each
// reflection's values from its reflection routine to the point routine, the
// per-pattern state of the least-squares cycle that the point routines read,
// the current peak and the shape parameters, and the services of other
// subsystems that the profile routines call through this table.
//
// The work arrays themselves (REFS, IREFS, HALFG, TXV, YC, KR, DERIV, DERSTO,
// ...) are those of work_arrays.h, with the layouts given there; the profile
// and global parameters are those of the control-file model (Prof_Par,
// Prof_Lcode per phase and pattern; Glb_Par, Glb_Lcode per pattern).
//
// Cycle order (the least-squares cycle and the pattern passes): per pattern,
// the points i = 1..NPTS in ascending order; a point with KR = Kr_Base()
// (excluded region) is skipped; for any other point first and last are
// decoded into FirstRefl(p), LastRefl(p); when both are non-zero every
// reflection next..last not yet computed is computed, in ascending order, by
// the reflection routine, then the point routine is called; when either is
// zero the point routine is called only if AllPoints(p) is set. After the last
// point of a pattern the cycle calls Flush_Normal_Equations. Every reflection
// is thus computed once per cycle before the first point that it reaches, and
// its ring slot r = (n mod MaxOVERL) + 1 stays valid while later points use
// it (at most MaxOVERL reflections contribute to one point).
//
// Ring row of derivatives: DERSTO holds MaxOVERL rows of MaxPARAM reals; the
// profile routines keep the row of slot r contiguous (Dersto_Row(r)), entry k
// being the stored derivative factor of refined parameter k. The rows are
// packed NFREE apart, so that a small job touches few pages of the array.
#ifndef PROFILE_ARRAYS_H
#define PROFILE_ARRAYS_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_math_3d.h"
#include "run_dimensions.h"

namespace profile_arrays {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

inline constexpr int Listing_Unit = 7;  // the run listing (.out)
inline constexpr int N_Micro = 21;      // entries of the strain, size and shift derivative vectors

// --------------------------------------------------------------- packed codes

// A reflection code IREFS: l + 128 in bits 0-7, k + 128 in 8-15, h + 128 in
// 16-23, the wavelength in 24-26, the phase in 27-30 (phases 9 to 16: the
// negative of the code built with phase - 8).
struct Reflection_Code {
  int phase = 0;
  int wavelength = 0;
  vec3<int> hkl{};
};
Reflection_Code Decode_Reflection(int code);
int Encode_Reflection(int phase, int wavelength, const vec3<int>& hkl);
// The phase of a reflection code alone.
inline int Reflection_Phase(int code) {
  const int m = code < 0 ? -code : code;
  return (m >> 27) + (code < 0 ? 8 : 0);
}

// The KR code of a point, first + Kr_Base() last for its first and last
// contributing reflection: the base is one above the greatest reflection
// number, MaxREFLX, so that a pattern that holds MaxREFLX reflections codes
// its last one. The code Kr_Base() itself (first 0, last 1) marks a point of
// an excluded region; 0 one that no reflection reaches. The code is 64-bit:
// (MaxREFLX + 1) last passes a 32-bit int for a large MaxREFLX (130000 and a
// pattern of 16520 reflections).
inline std::int64_t Kr_Base() { return std::int64_t{run_dimensions::MaxREFLX} + 1; }
inline std::int64_t Kr_Code(int first, int last) { return first + Kr_Base() * last; }
inline bool Kr_Excluded(std::int64_t kr) { return kr == Kr_Base(); }
// First and last contributing reflection of a KR code.
inline int Kr_First(std::int64_t kr) { return static_cast<int>(kr % Kr_Base()); }
// (the quotient is the last itself but for codes out of range: with Kr_First
// the code takes one division)
inline int Kr_Last(std::int64_t kr) {
  const std::int64_t m = Kr_Base(), q = kr / m;
  return static_cast<int>(static_cast<std::uint64_t>(q) < static_cast<std::uint64_t>(m) ? q : q % m);
}

// The point of position x in pattern p: by the constant step, or by
// bisection in TXV. A position beyond the pattern gives 0 or NPTS + 1, so
// that a bound given far off it (an excluded region to 1e9, the end of a
// window whose exponential tail has a rate of 0) is no point of it.
int Point_Index(int p, float x);

// The length of the ring: MaxOVERL, or while a pattern's points are shared
// out among threads (Whole_Ring) one slot for every reflection of the pattern.
inline int Ring_Length = 0;
// Ring slot of reflection n: (n mod the ring's length) + 1.
inline int Ring_Slot(int n) { return n % (Ring_Length > 0 ? Ring_Length : run_dimensions::MaxOVERL) + 1; }
// The contiguous row of ring slot r in DERSTO or in the whole ring (NFREE
// entries, entry k at [k - 1]).
float* Dersto_Row(int r);
// The row of slot 1, and in stride the distance between rows: the row of
// slot r is Dersto_Rows(stride) + (r - 1) stride, while the ring is not laid
// out again.
float* Dersto_Rows(std::size_t& stride);
// A ring of one slot for each of the reflections 1..nref, with its rows of
// NFREE derivative factors and its TANN, TANN2 and HSS (grown to hold
// them), until End_Whole_Ring gives back the ring of MaxOVERL slots.
void Whole_Ring(int nref);
void End_Whole_Ring();

// Ring row of each reflection's peak, written by the constant-wavelength
// reflection routines for their point routines, which would otherwise form
// these at every point: the peak position with the zero and displacement
// terms of the point routine, and for profile 7 the derivatives of the
// Thompson-Cox-Hastings H and eta by H_G and H_L.
struct Peak_Ring_Type {
  float x_peak = 0;
  float dH_dHG = 0, dH_dHL = 0, deta_dHG = 0, deta_dHL = 0;
};
// Ring slot r (1..MaxOVERL) of the peak row; inline, since the point
// routines ask for it at every point and contributing reflection.
inline std::vector<Peak_Ring_Type> Peak_Ring_Slots;
Peak_Ring_Type& Grow_Peak_Ring(int r);
inline Peak_Ring_Type& Peak_Ring(int r) {
  return static_cast<std::size_t>(r) < Peak_Ring_Slots.size() ? Peak_Ring_Slots[static_cast<std::size_t>(r)]
                                                               : Grow_Peak_Ring(r);
}

// ------------------------------------------------------ state of the cycle

// A value for each of the patterns 1..Max_Patterns, held in place: zero at
// the start in static storage, so that no allocation is made for it and
// only the values in use touch its pages.
template <class T>
struct Per_Pattern {
  std::array<T, run_dimensions::Max_Patterns> v{};
  T& operator()(int p) { return v[static_cast<std::size_t>(p - 1)]; }
  const T& operator()(int p) const { return v[static_cast<std::size_t>(p - 1)]; }
};

// Per pattern: the contributing reflections of the current point (set by the
// cycle before each point call), the visited points and those with peaks.
// The contributing reflections are those of the point the calling thread
// works on; held in place, so that a thread's own copy is ready from its
// start and is reached without a call at every point.
inline thread_local Per_Pattern<int> FirstRefl;
inline thread_local Per_Pattern<int> LastRefl;
inline Per_Pattern<int> PointsVisited;
inline Per_Pattern<int> PointsWithPeaks;
// Per pattern, set by the cycle at its start: the point routine is called at
// every point and forms background derivatives (Nba 0, -1, -3, -4, -5 with
// its sign, or background points); the stored background profile has a
// refinable scale (Nba +1).
inline Per_Pattern<bool> AllPoints;
inline Per_Pattern<bool> BkFileScaled;
// Sets AllPoints and BkFileScaled of every pattern from the background model.
void Set_Background_Flags();

// The normalised peak values (shape times asymmetry, without the intensity
// factors) that the last point pass of a constant-wavelength pattern formed,
// for the apportioning of the observed intensities among the reflections:
// the value of reflection n at point i is value[start[i] + n - first], first
// being the point's first contributing reflection, and zero where the point
// lies beyond the reflection's range. start[i] is -1 at a point without
// contributing reflections; position[n] is the peak position the pass used.
// The point routines write distinct entries, so the blocks of a shared pass
// may record at once.
struct Formed_Peaks_Type {
  bool recording = false;  // the pass being made records its values
  bool ready = false;      // the values are those of the pattern's last pass
  std::vector<int> start;
  std::vector<float> value;
  std::vector<float> position;
};
inline std::vector<Formed_Peaks_Type> Formed_Peaks_Store;
// The store of pattern p (grown to hold it).
Formed_Peaks_Type& Formed_Peaks(int p);
// Sets the store of pattern p up for a pass over its points by their KR
// codes; the pass records its values when record is set.
void Begin_Formed_Peaks(int p, bool record);
// The pass is over: its values serve until the next pass of the pattern.
void End_Formed_Peaks(int p);
// The entries of point i of pattern p, indexed by reflection (from the
// point's first), while the pass records; null otherwise.
inline float* Formed_Row(int i, int p) {
  if (static_cast<std::size_t>(p) >= Formed_Peaks_Store.size()) return nullptr;
  Formed_Peaks_Type& f = Formed_Peaks_Store[static_cast<std::size_t>(p)];
  if (!f.recording) return nullptr;
  const int s = f.start[static_cast<std::size_t>(i)];
  return s < 0 ? nullptr : f.value.data() + s - FirstRefl(p);
}
inline void Record_Formed_Position(int n, int p, float x) {
  if (static_cast<std::size_t>(p) >= Formed_Peaks_Store.size()) return;
  Formed_Peaks_Type& f = Formed_Peaks_Store[static_cast<std::size_t>(p)];
  if (f.recording && static_cast<std::size_t>(n) < f.position.size()) f.position[static_cast<std::size_t>(n)] = x;
}

// Profiles contributing to the background (MORE 2 or 3): BKPROF(i, j, p),
// point i, profile j = 1..10; the run set-up allocates and fills it.
inline latx::barray3<float> BKPROF;

// ---------------------------------------------------------- the current peak

struct Current_Peak_Type {
  int phase = 1;
  bool below_asylim = false;   // the peak lies at or below AsyLim
  bool dl_zero = false;        // D/L was negligible and set to 0
  float delta = 0;             // point position minus peak position
  float fwhm = 1;              // H (left half for profile 11)
  float fwhm_right = 1;        // right half for profile 11
  float dlnf = 0;              // -d ln(Omega)/dx of the last evaluation, x = (delta/H)^2
  float mix1 = 0, mix2 = 0, offset4 = 0;  // side peaks of profile 4
  float sl = 0, dl = 0;        // S/L and D/L of the axial-divergence profile
  float x_point = 0, x_peak = 0;
  float dydt = 0, dydh = 0, dyde = 0, dydsl = 0, dyddl = 0;
  float tof_alpha = 0, tof_beta = 0, tof_fwhm = 0, tof_eta = 0, tof_kappa = 0, tof_d = 0;
};
// The peak, the shape parameters and the Pearson VII constants below are
// those of the point the calling thread works on.
inline thread_local Current_Peak_Type Current_Peak;

// A value of each phase and pattern of the calling thread, all zero at the
// start: the table is made at its first use, so that a thread (or a
// program) that never uses it makes none and touches none of its pages.
template <class T>
class Phase_Pattern_Table {
 public:
  Phase_Pattern_Table() = default;
  Phase_Pattern_Table(const Phase_Pattern_Table& other) { *this = other; }
  Phase_Pattern_Table& operator=(const Phase_Pattern_Table& other) {
    if (this == &other) return *this;
    if (!other.v_) {
      v_.reset();  // zero as the other, when it is used
    } else {
      if (!v_) make();
      std::copy(other.v_.get(), other.v_.get() + Size, v_.get());
    }
    return *this;
  }
  T& operator()(int phase, int p) {
    if (!v_) make();
    return v_[static_cast<std::size_t>(phase - 1) + run_dimensions::NPHT * static_cast<std::size_t>(p - 1)];
  }

 private:
  static constexpr std::size_t Size = static_cast<std::size_t>(run_dimensions::NPHT) * run_dimensions::Max_Patterns;
  void make() { v_.reset(new T[Size]()); }
  std::unique_ptr<T[]> v_;
};

// Shape parameter eta (or Pearson VII m) and right-half eta of each phase and pattern.
inline thread_local Phase_Pattern_Table<float> ETA;
inline thread_local Phase_Pattern_Table<float> ETAR;

// The Pearson VII constants of the current m of a phase and pattern.
struct Pearson7_Type {
  float root = 0, lnterm = 0, dkm = 0, km = 0, dlnc = 0, kcoef = 0, norm = 0;
};
inline thread_local Phase_Pattern_Table<Pearson7_Type> Pearson7_Consts;

// The numerical profile (profile code 8): n abscissae of delta/H, nt tables
// each tagged with a peak position, and the unit-width values of each table.
inline constexpr int Max_Num_Points = 150;
inline constexpr int Max_Num_Tables = 25;
struct Numerical_Profile_Type {
  int n = 0, nt = 0;
  std::array<float, Max_Num_Points> abscissa{};
  std::array<float, Max_Num_Tables> tag{};
  // (Max_Num_Points, Max_Num_Tables), allocated by whoever fills the tables:
  // with n and nt 0 it is never read.
  latx::barray2<float> value;
};
inline Numerical_Profile_Type Numerical_Profile;

// ------------------------------------------------- services of other parts

// The routines of other subsystems that the reflection routines call: the
// intensity corrections, the sort of a pattern's reflections and the structure
// factors of the magnetic, conical and rigid-body phases. The run set-up
// installs them; a correction that is not installed leaves the intensity
// uncorrected (CORR 1), a structure factor that is not installed gives 0.
using Cw_Correction = void (*)(int Ipat, int w, int Iref, int Iph, float M, float Ss, const vec3<float>& H,
                               const mat3<float>& Q, float sin2_theta, float& F2, bool derivatives);
using Tof_Correction = void (*)(int Ipat, int Iref, int Iph, float M, float Ss, const vec3<float>& H,
                                const mat3<float>& Q, float& F2, bool derivatives);
using Sort_Routine = void (*)(int Ipat, int MaxREFLX, int code);
using Sf_Routine = void (*)(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                            const vec3<float>& H, float Ss, float& F2);
using Conical_Routine = void (*)(int Ipat, int Iref, int Iph, int Nsym, int Nat, int Iat0, int Cen,
                                 const vec3<int>& hkl, const vec3<float>& H, float Ss, float& F2);
// The Lorentz(-polarisation) factor of a reflection of phase Iph at
// wavelength w and d-spacing d, by the pattern's geometry; times the
// multiplicity it is the reflection's intensity factor (REFS slot 3).
using Factor_Routine = float (*)(int Ipat, int Iph, int w, float d);
struct Profile_Services_Type {
  // Not installed: the intensity factors stay as the reflection list set them.
  Factor_Routine Intensity_Factor = nullptr;
  Cw_Correction Preferred_Orientation = nullptr;
  Tof_Correction Preferred_Orientation_Tof = nullptr;
  Tof_Correction Preferred_Orientation_Edx = nullptr;
  Sort_Routine Sort_Reflections = nullptr;
  Sf_Routine Magnetic_Structure_Factor = nullptr;
  Sf_Routine Magnetic_Sf_Basis = nullptr;
  Sf_Routine Magnetic_Sf_Multi_Helix = nullptr;
  Sf_Routine Rigid_Body_Structure_Factor = nullptr;
  Conical_Routine Conical_Structure_Factor = nullptr;
};
inline Profile_Services_Type Services;

// ------------------------------------------------------- normal equations

// Storage on 64-byte boundaries. A large block (Kept_Block_Bytes or more)
// is kept when it is given back, up to Kept_Bytes in all, and handed out
// again for a request it fits: the sums that the passes of a cycle lay out
// anew, on every thread, then take no fresh pages from the system (the
// faults on them held the threads up against one another).
inline constexpr std::size_t Kept_Block_Bytes = 64 * 1024, Kept_Bytes = std::size_t{256} << 20;
void* Aligned_Storage(std::size_t bytes);
void Free_Aligned_Storage(void* block, std::size_t bytes);

// Storage of the sums of the normal equations on 64-byte boundaries: the
// vector kernels of OpenBLAS round the first and last entries of a row
// differently when it starts elsewhere, and the same sums must come out the
// same on every thread.
template <class T>
struct Aligned_Allocator {
  using value_type = T;
  Aligned_Allocator() = default;
  template <class U>
  Aligned_Allocator(const Aligned_Allocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(Aligned_Storage(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { Free_Aligned_Storage(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Aligned_Allocator<U>&) const {
    return true;
  }
};
using Aligned_Doubles = std::vector<double, Aligned_Allocator<double>>;

// The point routines add the gradient at every point and the terms w d d^T
// of the upper triangle in blocks of points, both in double precision
// whatever the precision of the points, so that a cycle does not depend on
// the order of its points beyond rounding. A block is added when it is full
// and by Flush_Normal_Equations, which the cycle makes after the points of
// every pattern; Absorb_Normal_Equations adds what was gathered to the
// caller's matrix (column-major with leading dimension size, upper triangle)
// and vector, and clears it.
void Flush_Normal_Equations();

// The parameters that act only through the reflections' intensities (atoms,
// scale and the like: at a point the derivative is sum_n w_n dI_n/dp, w_n the
// weight of reflection n there) can be gathered in reflection space instead:
// the banded products of the reflections' weights, their products with the
// other parameters' derivatives and with the residual, multiplied out with
// the stored dI_n/dp once per pattern. That is far less arithmetic when
// there are many such parameters. The normal equations are those of the
// points to rounding, but DERIV then holds the point's derivatives by the
// other parameters only: the constant-wavelength point routines take the
// route only while a caller that reads no point's DERIV (the cycle) allows
// it, and then by the choice (automatic: where it is cheaper), never where
// its sums would not fit in 256 MB.
enum class Normal_Route { points, reflections, automatic };
inline Normal_Route Normal_Route_Choice = Normal_Route::automatic;
inline bool Reflection_Route_Allowed = false;
// The gradient the point routines add to, at least n entries.
double* Gradient_Work(int n);
// Element (k, l) of what was gathered and flushed so far (1-based).
double Normal_Work_Element(int k, int l);
void Absorb_Normal_Equations(double* matrix, int size, double* vector);
// Drops what was gathered (the start of a cycle).
void Clear_Normal_Equations();

// The BLAS routines of the normal equations run on their calling thread
// (each thread of a pattern's pass takes its own calls, and no call is split
// among threads, so the sums are the same whatever the number of threads).
// Called before the first BLAS call of each routine; cheap after the first.
void Blas_On_Calling_Thread();

// The normal equations of a block of points formed on another thread: the
// thread takes what it gathered (after Flush_Normal_Equations) and the
// blocks are added, in the order of their points, to what the calling
// thread gathered: into a sum on any thread, which the calling thread then
// adds as one part.
struct Normal_Part {
  int ld = 0, width = 0;  // leading dimension of the matrix, parameters summed
  Aligned_Doubles matrix, vector;
};
Normal_Part Take_Normal_Equations();
void Add_Normal_Part(const Normal_Part& part);
void Add_Normal_Part(Normal_Part& sum, const Normal_Part& part);

}  // namespace profile_arrays

#endif
