// Miller indices of the library: reflection records and lists, arithmetic on
// indices, systematic absences, equivalents and multiplicities (space groups
// and magnetic groups), reciprocal asymmetric units, generation of reflection
// lists (powder, single crystal, magnetic), the search of reflection
// conditions, and the listings of asymmetric units and reflection lists.
//
// Indices are integers (routines ending in i) or single-precision reals
// (ending in r, for satellite and incommensurate positions). Indices transform
// as row vectors: the image of h under an integer rotation R is h R, component
// j being h(1) R(1,j) + h(2) R(2,j) + h(3) R(3,j). s is sin(theta)/lambda =
// 1/(2d) in inverse angstrom; phases of structure factors are in degrees.
//
// Module state: refl_error_flag/refl_error_message, set only by write_asu and
// cleared by init_err_refl; the table of reflection-condition texts, filled on
// first use; the asymmetric-unit line of write_asu. The module is called from
// one thread at a time.
#ifndef LATX_REFLECTIONS_UTILITIES_H
#define LATX_REFLECTIONS_UTILITIES_H

#include <optional>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups.h"
#include "latx_math_3d.h"

namespace latx_reflections_utilities {

using latx_crystal_metrics::Cell_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using latx_crystallographic_symmetry::Sym_Oper_Type;
using latx_magnetic_groups::Magnetic_Space_Group_Type;
using latx_math_3d::mat3;
using latx_math_3d::matrix;
using latx_math_3d::vec3;

// ----------------------------------------------------------------------- types

// One reflection of a list with its observed and calculated structure factor.
struct Reflection_Record_Type {
  vec3<int> h{};             // Miller indices
  int mult = 0;              // multiplicity
  float f_obs = 0.0f;        // observed modulus
  float f_calc = 0.0f;       // calculated modulus
  float sigma_f_obs = 0.0f;  // standard deviation of f_obs
  float s = 0.0f;            // sin(theta)/lambda
  float extra_1 = 0.0f;      // reserved for the structure-factor code
  float phase = 0.0f;        // phase of the calculated structure factor
  float a = 0.0f;            // its real part
  float b = 0.0f;            // its imaginary part
  float extra_2 = 0.0f;      // reserved
  float extra_3 = 0.0f;      // reserved
};

// A list of reflections; Ref is absent until the list is first given an array.
struct Reflection_List_Type {
  int nref = 0;                               // number of reflections
  latx::barray1<Reflection_Record_Type> Ref;  // reflections 1..nref
};

// The short reflection record of the generators.
struct Reflect_Type {
  vec3<int> h{};    // Miller indices
  int mult = 0;     // multiplicity
  float s = 0.0f;   // sin(theta)/lambda
  int nuc_mag = 0;  // 0 nuclear, 1 magnetic only, 2 both (magnetic generation only)
};

// Lowest and highest value of each index: row i is index i, column 1 the lowest.
using index_limits = matrix<int, 3, 2>;

// ---------------------------------------------------------------- module state

inline constexpr float refl_tolerance = 0.0002f;  // comparisons of real indices and phase tests
inline bool refl_error_flag = false;              // set by write_asu on failure
inline std::string refl_error_message(150, ' ');  // its message, blank-padded to 150
inline constexpr int ref_cond_rows = 62;          // rows of ref_cond_table
inline latx::barray1<std::string> ref_cond_table =
    latx_crystallographic_symmetry::blank_texts(ref_cond_rows, 80);  // condition texts 1..62
inline bool ref_cond_ready = false;                                  // ref_cond_table has been filled
inline std::string asu_line(120, ' ');  // " [laue]  " and the rule text of write_asu

// Clears refl_error_flag and blanks refl_error_message.
void init_err_refl();

// ------------------------------------------------ records and index arithmetic

// All three components equal.
bool hkl_equali(const vec3<int>& h1, const vec3<int>& h2);
// Every component within refl_tolerance (inclusive, in single precision).
bool hkl_equalr(const vec3<float>& h1, const vec3<float>& h2);
// h R.
vec3<int> hr_i(const vec3<int>& h, const mat3<int>& r);
vec3<float> hr_r(const vec3<float>& h, const mat3<int>& r);
// sin(theta)/lambda of h from the reciprocal metric of the cell.
float hs_i(const vec3<int>& h, const Cell_Type& cell);
float hs_r(const vec3<float>& h, const Cell_Type& cell);
// Unit Cartesian vector along the reciprocal vector of h; (0, 0, 0) for h = 0.
vec3<float> unit_cart_hkli(const vec3<int>& h, const Cell_Type& cell);
vec3<float> unit_cart_hklr(const vec3<float>& h, const Cell_Type& cell);
// Image hn = h R of a reflection under op and its phase (degrees) shifted by
// -360 h.t, reduced into [0, 360).
void hkl_rpi(const vec3<int>& h, float phase, const Sym_Oper_Type& op, vec3<int>& hn, float& phasen);
void hkl_rpr(const vec3<float>& h, float phase, const Sym_Oper_Type& op, vec3<float>& hn, float& phasen);
// Estimated number of reflections with smin <= s <= smax in a cell of the
// volume given; with mult, the number of unique ones 2 n / mult.
int get_maxnumref(float smax, float volume, std::optional<float> smin = std::nullopt,
                  std::optional<int> mult = std::nullopt);
// Releases the list's array; with n >= 1 gives it n zero records. nref is n,
// or 0 without n.
void init_reflist(Reflection_List_Type& list, std::optional<int> n = std::nullopt);

// --------------------------------------------- absences, equivalents, multiplicities

// h is systematically absent: some operator keeps h and shifts its phase by a
// non-integral amount.
bool hkl_absenti(const vec3<int>& h, const Space_Group_Type& group);
bool hkl_absentr(const vec3<float>& h, const Space_Group_Type& group);
// h is extinguished by the centring: c.h not an integer for one of the
// centring vectors 2 to n (columns of latt); false when n < 2.
bool hkl_lat_absent(const vec3<int>& h, const latx::barray2<float>& latt, int n);
// h2 is an image of h1 under a rotation of the point group, or its negative
// when friedel is true.
bool hkl_equivi(const vec3<int>& h1, const vec3<int>& h2, const Space_Group_Type& group,
                std::optional<bool> friedel = std::nullopt);
bool hkl_equivr(const vec3<float>& h1, const vec3<float>& h2, const Space_Group_Type& group,
                std::optional<bool> friedel = std::nullopt);
// Number of reflections equivalent to h (h included), Friedel mates counted
// when friedel is true.
int hkl_multi(const vec3<int>& h, const Space_Group_Type& group, bool friedel);
int hkl_multr(const vec3<float>& h, const Space_Group_Type& group, bool friedel);
// The mult equivalents of h in columns 1..mult of list: h, its new images in
// operator order, then their negatives when friedel is true or the group is
// centric (inversion at the origin or off it). list is given 3 x 2 nred
// columns (at least 2) when it has fewer.
void hkl_equiv_listi(const vec3<int>& h, const Space_Group_Type& group, bool friedel, int& mult,
                     latx::barray2<int>& list);
void hkl_equiv_listr(const vec3<float>& h, const Space_Group_Type& group, bool friedel, int& mult,
                     latx::barray2<float>& list);
// h has no nuclear contribution in the magnetic group (absence test over its
// full operator list).
bool hkl_absent_sh(const vec3<int>& h, const Magnetic_Space_Group_Type& group);
// h2 is an image of h1, or its negative, under the reduced set of the magnetic group.
bool hkl_equiv_sh(const vec3<int>& h1, const vec3<int>& h2, const Magnetic_Space_Group_Type& group);
// h has no magnetic contribution in the magnetic group.
bool mhkl_absent(const vec3<int>& h, const Magnetic_Space_Group_Type& group);

// ------------------------------------------------- reciprocal asymmetric units
//
// Each routine returns h when h lies in the region of its Laue class, -h when
// -h does, and (0, 0, 0) otherwise (also for h = 0 and an unknown class).

// The region of the group, chosen by its number or, for a group given by its
// operators, by its Laue class. A group on rhombohedral axes takes the region
// of the hexagonal axes of its lattice (obverse cell a1 - a2, a2 - a3, a1 + a2 + a3).
vec3<int> asu_hkl(const vec3<int>& h, const Space_Group_Type& group);
// Laue class -1.
vec3<int> asu_hkl_triclinic(const vec3<int>& h);
// Laue class 2/m with the unique axis "a", "b" or "c" (blank or absent: b).
vec3<int> asu_hkl_monoclinic(const vec3<int>& h, std::optional<std::string_view> axis = std::nullopt);
// Laue class mmm.
vec3<int> asu_hkl_orthorhombic(const vec3<int>& h);
// Laue classes "4/m" and "4/mmm".
vec3<int> asu_hkl_tetragonal(const vec3<int>& h, std::string_view laue);
// Laue classes "-3", "-3m" (-3m1) and "-31m".
vec3<int> asu_hkl_trigonal(const vec3<int>& h, std::string_view laue);
// Laue classes "6/m" and "6/mmm".
vec3<int> asu_hkl_hexagonal(const vec3<int>& h, std::string_view laue);
// Laue classes "m-3" and "m-3m".
vec3<int> asu_hkl_cubic(const vec3<int>& h, std::string_view laue);
// The first image h R(i), over the reduced set, that asu_hkl places in the
// region, as asu_hkl returns it; the last image when none is; h when the
// reduced set is empty.
vec3<int> get_hequiv_asu(const vec3<int>& h, const Space_Group_Type& group);

// ---------------------------------------------------------- reflection generation
//
// Outputs given as arrays hold at most their length (the capacity); a
// generator that reaches it stops with num equal to it.

// Unique reflections with s between lim1 and lim2 (either order), the members
// of the group's asymmetric unit, in loop order (h outermost, l innermost).
// With friedel false as well only the members are listed, each with the
// multiplicity of the operators alone; the sets of their Friedel mates are not.
void hkl_gen(const Cell_Type& cell, const Space_Group_Type& group, bool friedel, float lim1, float lim2,
             int& num, latx::barray1<Reflect_Type>& list);
// Unique reflections sorted by s (loop order with no_order true); code "r"/"R"
// takes lim1 and lim2 as d-spacings, any other code as s values. With friedel
// false the sets are those of the operators alone: the Friedel mate of a
// region member that no operator relates to it is listed as a reflection of
// its own, and the list covers the whole sphere.
void hkl_uni_reflect(const Cell_Type& cell, const Space_Group_Type& group, bool friedel, float lim1,
                     float lim2, std::string_view code, int& num, latx::barray1<Reflect_Type>& list,
                     std::optional<bool> no_order = std::nullopt);
// The same into records of the structure-factor kind (only h, mult and s written).
void hkl_uni_reflection(const Cell_Type& cell, const Space_Group_Type& group, bool friedel, float lim1,
                        float lim2, std::string_view code, int& num,
                        latx::barray1<Reflection_Record_Type>& list,
                        std::optional<bool> no_order = std::nullopt);
// The same into a new array of the list, at most maxref reflections.
void hkl_uni_refllist(const Cell_Type& cell, const Space_Group_Type& group, bool friedel, float lim1,
                      float lim2, std::string_view code, int maxref, Reflection_List_Type& list,
                      std::optional<bool> no_order = std::nullopt);
// Every reflection of the shell smin <= s <= smax that is not absent, in the
// loop order ord (fastest index first; default (3, 2, 1)) within hlim (default
// the box of smax).
void hkl_gen_sxtal_reflection(const Cell_Type& cell, const Space_Group_Type& group, float smin, float smax,
                              int& num, latx::barray1<Reflect_Type>& list,
                              std::optional<vec3<int>> ord = std::nullopt,
                              std::optional<index_limits> hlim = std::nullopt);
// The same into a new array of the list.
void hkl_gen_sxtal_list(const Cell_Type& cell, const Space_Group_Type& group, float smin, float smax,
                        int& num, Reflection_List_Type& list, std::optional<vec3<int>> ord = std::nullopt,
                        std::optional<index_limits> hlim = std::nullopt);
// One reflection per set of equivalents of the magnetic group up to smax,
// sorted by s, with its contribution code; list gets num elements.
void hkl_gen_shub(const Cell_Type& cell, const Magnetic_Space_Group_Type& group, float smax, int& num,
                  latx::barray1<Reflect_Type>& list);

// --------------------------------------------------- search of reflection conditions

// Lists the integral, zonal and serial reflection conditions that the group
// produces on the unit: a zonal or serial one where the group holds the glide
// plane or screw axis that the condition names.
void search_extinctions_iunit(const Space_Group_Type& group, int unit);
// The same listing as text lines filevar(1..nlines) of up to 132 characters,
// without trailing blanks; further elements empty. Lines beyond the array are
// dropped; nlines is 0 when the temporary file cannot be used.
void search_extinctions_file(const Space_Group_Type& group, int& nlines, latx::barray1<std::string>& filevar);
// The integral conditions of centred lattices (nothing without a unit).
void integral_conditions(const Space_Group_Type& group, std::optional<int> unit = std::nullopt);
// The zonal conditions of glide planes (nothing without a unit).
void glide_planes_conditions(const Space_Group_Type& group, std::optional<int> unit = std::nullopt);
// The serial conditions of screw axes (nothing without a unit).
void screw_axis_conditions(const Space_Group_Type& group, std::optional<int> unit = std::nullopt);
// Writes the 62 condition texts into ref_cond_table.
void init_ref_cond();

// ---------------------------------------------------------------------- listings

// Prints the rule of the group's reciprocal asymmetric unit (unit 6 by
// default); an unknown Laue class of a group outside 1-230 sets the error state
// with " SpaceGroup Laue Wrong" and prints nothing.
void write_asu(const Space_Group_Type& group, std::optional<int> unit = std::nullopt);
// Prints the reflections of the list as a table with their count and index
// ranges; mode "NUC"/"nuc" gives the neutron title, any other the X-ray one.
void write_reflist_info(const Reflection_List_Type& list, std::optional<int> unit = std::nullopt,
                        std::optional<std::string_view> mode = std::nullopt);

}  // namespace latx_reflections_utilities

#endif
