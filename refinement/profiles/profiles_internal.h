// What the profile routines share among themselves: the classes of the
// refined parameters by the peak quantity each moves, kept per phase and
// pattern in tables built once per pass; the Berar-Baldinozzi asymmetry of a
// peak with its logarithmic derivatives; and the tail of every point routine
// (background derivatives, weight, normal equations).
//
// Class tables: the point routines turn the stored factor DERSTO(r, k) of a
// reflection into the derivative of the point by one multiplication with the
// factor of k's class. The class of k follows from the tests of the family in
// their order, the last matching test winning; tests that hold only below
// AsyLim, or on one side of a split peak, give the table its variants. A pass
// starts when reflection 1 of a pattern is computed; the tables of the
// pattern are then rebuilt on first use.
#ifndef PROFILES_INTERNAL_H
#define PROFILES_INTERNAL_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "control_model.h"
#include "profile_arrays.h"
#include "profile_background.h"
#include "work_arrays.h"

namespace profile_arrays {
// Adds the terms w d d^T of a point of weight w and derivatives d (n of them) to the normal equations.
void Add_Point_To_Block(const float* d, double w, int n);
// The same, and wd d added to the gradient: both from one pass over d.
void Add_Point(const float* d, double w, double wd, int n);
}  // namespace profile_arrays

// The classes of the refined parameters: the quantity of the peak each moves.
namespace profile_classes {
enum : int {
  one,      // the intensity: factor 1
  zero,     // no part in this peak
  dg2, dg, strain7, dl_tan, dl, dp, dp_cell, xi7,  // profile 7
  sl, dll, fa, fb,                                 // axial divergence, asymmetry
  dh, de, dz, dc, shape,                           // width, mixing, position, cell, shape
  far_dh, far_shape, dh_both,                      // profile 11: the other half's width and mixing, both widths
  t4_eta, t4_w1, t4_w2, t4_sl, t4_dl,              // profile 4
  sig2, gam, pos, alpha, beta, kappa, tstrain, txi,  // time of flight
  count
};
}  // namespace profile_classes

namespace profiles_internal {

namespace cm = control_model;
namespace wa = work_arrays;

// Families of class tables.
enum Family : int { cw7, cw12, cw_generic, tof, edx, cw_opt, n_families };

// Variant bits: below AsyLim; profile 11: point right of the peak (delta > 0), peak above 90 degrees.
inline constexpr int below_bit = 1, right_bit = 2, high_angle_bit = 4;
inline constexpr int n_variants = 8;

// The classes of the refined parameters for family f of the phase in pattern p,
// variant v: entry k - 1 is the class of parameter k (k = 1..NFREE).
const std::uint8_t* Class_Row(Family f, int phase, int p, int variant);
// The class of parameter k for a reflection with its special block at g (0 none).
int Classify(Family f, int k, int phase, int p, int variant, int g);
// A new pass over pattern p: its class tables are rebuilt on first use.
void New_Pass(int p);
// Builds every class table of pattern p for the pass going on, so that
// threads working on its points only read them.
void Build_Class_Tables(int p);

// Adds sum over k of row[k] w factor[class[k]] to DERIV(1..n); cls is the
// row that Class_Row returned last (its exceptions to the intensity class are kept with it).
void Add_Classified(const float* row, float w, const float* factor, const std::uint8_t* cls, int n);
// The entries of the row that Class_Row returned last on the calling thread
// whose class is not the intensity: parameter index k[e] (from 0), class c[e].
struct Row_Exceptions {
  const int* k = nullptr;
  const std::uint8_t* c = nullptr;
  int count = 0;
};
Row_Exceptions Last_Row_Exceptions();
// d(k) += w row(k) for k < n, in the widest vectors of the machine.
void Add_Scaled_Row(float* d, const float* row, float w, int n);
// Add_Classified into the store d (DERIV(1..n)) with the exceptions of its
// class row taken once for the rows that share it: the same sums in the
// same order.
inline void Add_Classified_To(float* d, const float* row, float w, const float* factor, const Row_Exceptions& ex,
                              int n) {
  // A short row costs less in place than through the vector routine's call.
  if (n < 8)
    for (int k = 0; k < n; ++k) d[k] += row[k] * w;
  else
    Add_Scaled_Row(d, row, w, n);
  for (int e = 0; e < ex.count; ++e) {
    const int k = ex.k[e];
    d[k] += row[k] * w * (factor[ex.c[e]] - 1.0f);
  }
}
// A class row as slots into the (at most eight) classes it takes: entry k
// takes class cls[slot[k]]; slot padded with 8 zeros. fits is false for a
// row of more classes, and on a machine without 256-bit vectors.
struct Class_Slots {
  bool fits = false;
  std::array<std::uint8_t, 8> cls{};
  std::vector<std::int32_t> slot;
  std::array<std::uint8_t, 8> first{};  // the classes of the first eight entries
};
void Make_Class_Slots(const std::uint8_t* cls, int n, Class_Slots& slots);
// Add_Classified_To for the rows of several reflections that share their
// slots (slots that fit), added in turn, in one pass over each row:
// d(k) = (d(k) + t) + t (factor(class) - 1) with t = row(k) w, each entry of
// d held in a register while the rows are added to it. The sums are those
// of Add_Classified_To bit for bit, in the same order: for the intensity
// class (factor 1) the second term is a signed zero, which leaves d(k) as it
// is (d(k) starts at +0 and a sum of these terms is never -0).
struct Classified_Term {
  const float* row;
  float w;
  const float* factor;
};
void Add_Classified_Rows(float* d, const Classified_Term* terms, int count, const Class_Slots& slots, int n);
// Whether the point loop of the pseudo-Voigt (every phase of profile 5)
// forms the values and factors of its reflections eight at a time, on a
// machine with 256-bit vectors: each lane does the operations of the loop
// that takes them one at a time, in the same order, so the results are the
// same bit for bit (off, the loop takes them one at a time).
extern bool Pv_Lanes_On;
// gradient(k) += wd deriv(k) for k < n, in the widest vectors of the machine.
void Add_Weighted_Derivatives(double* gradient, const float* deriv, double wd, int n);
// The stamp of the pass going on over pattern p: a class row that Class_Row
// gave stays valid while the stamp and NFREE are those it was taken with.
int Pass_Stamp(int p);
// For a reflection with a special block at g: the parameters of the block
// take the factors of their own classes instead of the table's.
void Add_Special_Corrections(Family f, const float* row, float w, const float* factor, const std::uint8_t* cls,
                             int phase, int p, int variant, int g);

// Parameter number of profile slot j of the phase in pattern p, and of global slot m.
inline int phnum(int phase, int j, int p) { return cm::Phase_Patterns(phase, p).Prof_Lcode(j); }
inline int glbnum(int m, int p) { return cm::Patterns(p).Glb_Lcode(m); }
// DERIV(n) += v for a refined n.
inline void add(int n, float v) {
  if (n != 0) wa::DERIV(n) += v;
}

// The asymmetry factor A = 1 - Z of a peak at delta from its position, width
// H (z = delta/H), with the logarithmic derivatives of A by the peak position
// and by H (both 0 when A is clamped to 1e-4 or without asymmetry).
struct Asymmetry {
  float A = 1, Z = 0, Fa = 0, Fb = 0;
  float dlnA_dpos = 0, dlnA_dH = 0;
};
Asymmetry Asymmetry_Factor(int phase, int p, float delta, float H, float tan_theta, float tan_2theta);
// The same from the reflection's coefficients of Fa and Fb,
// c_a = P14/tan(theta) + P36/tan(2theta) and c_b = P35/tan(theta) + P37/tan(2theta).
Asymmetry Asymmetry_Factor_Of(float delta, float H, float c_a, float c_b);

// Peak position of a constant-wavelength reflection at 2theta (degrees) with
// the pattern's zero and displacement terms, and the phase's when with_phase.
float Cw_Peak_Position(int phase, int p, float two_theta, bool with_phase);

// Factors of the classes of profile 7 and of profile 12 for reflection n
// (ring slot r) at the current point (Current_Peak), with peak value y and
// asymmetry a; cell_factor scales the cell and propagation-vector class (1/2
// where the stored cell factors carry 360/pi, 1 where they carry the exact
// derivative of the position). False when y A is too small for derivatives.
// Profile 7 takes the derivatives of H and eta by H_G and H_L from t.
bool Tch_Factors(int p, int n, int r, float y, const Asymmetry& a, float cell_factor,
                 const profile_arrays::Peak_Ring_Type& t, float* factor);
// The derivatives of H and eta by H_G and H_L of reflection n (profile 7), from HALFG, HALFL and H.
profile_arrays::Peak_Ring_Type Tch_Width_Derivatives(int n, int p);
// Keeps the peak of reflection n of the phase in ring slot r for the point
// routine: its position from REFS(n, 2) with the phase's own zero and
// displacement terms when with_phase, and for profile 7 (tch) the width derivatives.
void Store_Peak_Ring(int n, int p, int phase, int r, bool with_phase, bool tch);
bool Axial_Pv_Factors(int p, float y, const Asymmetry& a, float* factor);

// |F|^2 of reflection n of phase iph in pattern p by the phase type, with
// its derivatives added to DERIV; the magnetic part is kept in the top of BK.
// kinds: the phase types of the routine family (all, time of flight, energy).
enum class Sf_Kinds { constant_wavelength, time_of_flight, energy };
float Phase_Structure_Factor(int n, int p, int iph, const latx_math_3d::vec3<float>& H,
                             const latx_math_3d::vec3<int>& hkl, float Ss, Sf_Kinds kinds);

// The intensity factor REFS(n, 3, p) of reflection n of phase iph at
// wavelength w, multiplicity times Lorentz factor, taken at the d-spacing d of
// the cycle: the list gave it at the starting cell, and a refined cell (or
// wavelength) moves it. Kept as the list set it where no routine is installed.
void Take_Intensity_Factor(int n, int p, int iph, int w, float d);

// Clears DERIV(1..MaxPARAM).
void Clear_Deriv();
// Copies DERIV(1..NFREE) into the ring row of slot r.
void Store_Ring_Row(int r);

// The reflection route of the normal equations (profile_arrays.h), on while
// the pass of a pattern takes it (on the calling thread).
inline thread_local bool Route_On = false;
// The points of the pass that the calling thread works on (0: every point):
// the route is chosen and set up for these points and their reflections.
struct Point_Range {
  int first = 0, last = 0;
};
inline thread_local Point_Range Pass_Points;
// The class-table family of the point routine for each phase of pattern p.
using Family_Of_Phase = Family (*)(int phase, int p);
// The pattern whose pass has chosen not to take the route on the calling
// thread (0: none, or not yet chosen): its points need nothing at their start.
inline thread_local int Route_Off_For = 0;
void Route_Point_Begin(int p, Family_Of_Phase family);
// At the start of each point routine that can take the route: at the first
// point of a pattern's pass chooses the route and sets it up; clears the
// point's record of reflections.
inline void Route_Point_Start(int p, Family_Of_Phase family) {
  if (Route_Off_For != p) Route_Point_Begin(p, family);
}
// On the route: adds the other parameters' terms of reflection n (weight w)
// to the point's derivatives and records the reflection's weight at the
// point. The route holds those derivatives apart from DERIV from the
// point's start: Route_Derivatives_Out writes them back to DERIV (the point
// tail does so first; false when the route held none), Route_Derivatives_In
// takes them up again after other terms were added to DERIV in between.
void Route_Add(int n, const float* row, float w, const float* factor, const std::uint8_t* cls);
bool Route_Derivatives_Out();
void Route_Derivatives_In();
// The derivative terms of reflection n at the point, by the route taken.
inline void Add_Reflection_Terms(int n, const float* row, float w, const float* factor, const std::uint8_t* cls,
                                 int nfree) {
  if (Route_On) Route_Add(n, row, w, factor, cls);
  else Add_Classified(row, w, factor, cls, nfree);
}
// On the route: the point's terms of weight scale, residual r and wd = scale r.
// False (the route ended) for a point of another pattern than the route's.
bool Route_Point_Tail(int p, double scale, double wd, double r);
// Completes the route's sums into the normal equations and ends the route;
// Drop_Route ends it and drops them.
void Finish_Route();
void Drop_Route();
// Whether the pass going on takes the route.
bool Route_Taken();
// The sums of the route in reflection space, before their products with
// the reflections' factors: the band B (row n: B(n, n + j), j < width), b,
// C (row n: the other parameters), which reflections were met at a point of
// nonzero weight, and the other parameters' matrix Mo and gradient go.
// Reflection n (from 0) is reflection lo + n + 1 of the pattern.
struct Route_Sums {
  bool on = false;
  int nfree = 0, lo = 0, nref = 0, width = 0;
  std::vector<int> point_k, intensity_k;
  profile_arrays::Aligned_Doubles B, b, C, Mo, go;
  std::vector<int> last_partner;
  std::vector<std::uint8_t> stored;
};
// While set on a thread, the route of a part of a pass keeps its sums when
// it ends (Take_Route_Sums) instead of forming its products; the parts are
// added in the order of their points and the products of their total
// formed once from the whole ring (Route_Parts_Products).
inline thread_local bool Keep_Route_Sums = false;
Route_Sums Take_Route_Sums();
// Whether a part may join the run of parts that first begins: both take the
// same parameters by the route, and the part's reflections follow or
// overlap first's.
bool Same_Route(const Route_Sums& first, const Route_Sums& part);
// The products of the total of parts[0 .. count - 1], a run that Same_Route
// admits, with the reflections' factors in the whole ring, as a part of the
// normal equations over NFREE parameters; the parts are left empty. The
// total's rows are those of the parts added in their order, laid out with a
// band width of pass_width at least; the products are formed by fixed chunks
// of reflections, chunk c (its rows summed and multiplied out) by
// chunk(c) through run, on any thread and in any order, and the chunks'
// results added by a fixed tree of their numbers.
using Chunk_Runner = void (*)(int chunks, void (*job)(int chunk, void* context), void* context);
profile_arrays::Normal_Part Route_Parts_Products(Route_Sums* const* parts, std::size_t count, int pass_width,
                                                 Chunk_Runner run);
// Results of pieces of work (chunks, blocks) combined by a fixed tree of the
// pieces' numbers, so that the sums do not depend on the threads that form
// the pieces nor on the order they come in: at each level the node of an
// even number takes in the next one's, once both are in, by the thread that
// brought in the second; a node without a partner goes up as it is. A
// node's result is held by the number of its first piece, the whole by
// piece 0.
class Fixed_Tree {
 public:
  explicit Fixed_Tree(int count) : count_(count) {
    int flags = 0;
    for (int n = count; n > 1; n = (n + 1) / 2) offsets_.push_back(flags), flags += (n + 1) / 2;
    arrived_ = std::make_unique<std::atomic<char>[]>(static_cast<std::size_t>(std::max(flags, 1)));
  }
  // Piece c is in: combine(into, from) for each node it completes.
  template <class Combine>
  void arrive(int c, Combine&& combine) {
    int i = c, level = 0;
    for (int n = count_; n > 1; n = (n + 1) / 2, i /= 2, ++level) {
      const int partner = i ^ 1;
      if (partner >= n) continue;
      std::atomic<char>& flag = arrived_[static_cast<std::size_t>(offsets_[static_cast<std::size_t>(level)] + i / 2)];
      if (flag.fetch_add(1, std::memory_order_acq_rel) == 0) return;
      const int left = std::min(i, partner);
      combine(left << level, (left + 1) << level);
    }
  }

 private:
  int count_;
  std::vector<int> offsets_;  // the first flag of each level's pairs
  std::unique_ptr<std::atomic<char>[]> arrived_;
};

// The gathered upper triangle of the normal equations (profile_arrays.cpp),
// at least n parameters wide, and its leading dimension.
double* Normal_Work_Matrix(int n, int& ld);

// Background derivatives, YC, and for |Job| < 2 the weight of the point and
// its terms of the normal equations.
void Point_Tail(int i, int p, float yc, profile_background::Variable variable,
                profile_background::Interval_State& state);

}  // namespace profiles_internal

#endif
