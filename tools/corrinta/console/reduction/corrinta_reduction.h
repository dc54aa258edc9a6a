// The single-crystal data reduction of Corrinta: one run takes the integrated
// intensities of one data collection, named by a control file (.red) or by
// the answers to its console questions, transforms their indices, orders
// them by two-theta, rejects systematic absences, merges the equivalent
// reflections by the Laue class of the space group (with the arms of the
// star of a propagation vector, or the domains of a twin law) and writes a
// listing (<code>.out), a reflection file for the refinement program
// (<code>.int) and the rejected reflections (<code>.rej).
//
// Numbering: reflections of the raw table and of the independent table, twin
// domains and the arms of the star count from 1, as the listing shows them.
// Reals are single precision, as the files show them.
//
// Module state: the records below hold the one run of the program; reset_run
// gives them their initial values. A stop of the run (bad input, missing
// settings, too few reflections) is raised as Run_Stop, which Corrinta_Main
// turns into the program's exit status. Its message goes to the screen and,
// once the output files are created, to the listing, which is kept; the
// reflection and rejection files being written are abandoned, so that those
// of an earlier run stay as they were, but for the two stops that a run
// reports after its output files were created (a data type whose cell or
// wavelength was not given, too few reflections read): these leave the three
// files as they stand, empty but for the header that data type 7 copies and
// the listing's message.
#ifndef CORRINTA_REDUCTION_H
#define CORRINTA_REDUCTION_H

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corrinta_control.h"
#include "latx_bounded_array.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_kvector_groups.h"
#include "latx_math_3d.h"
#include "runtime_format.h"
#include "runtime_iostat.h"

namespace corrinta_reduction {

using corrinta_control::Reduction_Control_Type;
using corrinta_control::Twin_Law_Type;
using latx_crystal_metrics::Cell_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using latx_kvector_groups::Group_K_Type;
using latx_math_3d::mat3;
using latx_math_3d::vec3;

// ----------------------------------------------------------------------- types

// One reflection as read, after the index and floor rules.
struct Raw_Reflection_Type {
  vec3<float> hkl{};           // indices: transformed, rounded or kept real
  float intensity = 0.0f;      // F squared, or the flipping ratio (data type 8)
  float sigma = 0.0f;          // its standard deviation
  float two_theta = 0.0f;      // degrees; sin(theta)/lambda for data type 7
  float angle1 = 0.0f;         // instrument angles, by data type
  float angle2 = 0.0f;
  float angle3 = 0.0f;
  int numor = 0;               // scan number
  int ivk = 0;                 // data type 7: number of the file's propagation vector
  int code = 0;                // data type 7: the code column
  float lambda = 0.0f;         // data type 7: wavelength of the reflection
  float sxd_two_theta = 0.0f;  // data type 7: the two-theta column
  float absorption = 0.0f;     // data type 7: the absorption column
  float tbar = 0.0f;           // data type 7: the mean path length column
};

// One group of equivalent reflections reduced to an independent reflection.
struct Independent_Reflection_Type {
  int Ini = 0;             // position of the first member in the ordered table
  int Fin = 0;             // position of the last member found
  int NEqv = 0;            // members
  float intensity = 0.0f;  // weighted mean
  float sigma = 0.0f;      // the chosen standard deviation
  bool dubious = false;    // a member deviates from the mean by more than the warning threshold
  vec3<int> hkl{};         // propagation-vector runs: integer part of the first member
  int ivk = 0;             // propagation-vector runs: its arm of the star (0 a main reflection)
};

// What a domain does for a reflection of a twinned crystal.
enum Domain_State : int { Forbidden = -1, Silent = 0, Contributes = 1 };

// The indices of a reflection in every domain of the twin law and what each domain does.
struct Domain_Contributions {
  latx::barray1<vec3<float>> h{corrinta_control::Max_Domains};
  latx::barray1<int> state{corrinta_control::Max_Domains};
};

// Diffractometer angles of a reciprocal-lattice vector in bisecting geometry, degrees.
struct Bisecting_Angles {
  float two_theta = 0.0f;
  float theta = 0.0f;
  float chi = 0.0f;
  float phi = 0.0f;
};

// The end of a run before its normal end, with the program's exit status.
struct Run_Stop {
  int status = 1;
  bool outputs_kept = false;  // the output files are closed as they stand, not abandoned
};

// ---------------------------------------------------------------- module state

inline constexpr int Max_Reflections = 400000;  // capacity of the reflection tables
inline constexpr float Max_Index = 9999.0f;      // the largest index in magnitude the files' fields take
inline constexpr float Max_Intensity = 1.0e15f;  // the largest intensity or sigma in magnitude whose squares
                                                 // and sums over a run stay within the range of a real

// The banner of the screen and of the listing.
inline constexpr std::array<const char*, 5> Banner = {
    "       ===============================", "       DATA REDUCTION PROGRAM: Corrinta",
    "       ===============================", "          Vestrand version:30-5-2006", "       "};

// Units of the run's files.
inline constexpr int Keyboard_Unit = 5;
inline constexpr int Screen_Unit = 6;
inline constexpr int Control_Unit = 10;
inline constexpr int Input_Unit = 11;
inline constexpr int Listing_Unit = 12;  // <code>.out
inline constexpr int Reflex_Unit = 13;   // <code>.int
inline constexpr int Reject_Unit = 14;   // <code>.rej

inline Reduction_Control_Type settings;       // the run settings
inline Cell_Type cell;                         // built from the cell parameters when given
inline bool control_file_given = false;        // the settings come from a control file
inline std::string control_file_name;          // <code>.red
inline int scale_line = 0;                     // the line of its SCALE

// " (with SCALE of <code>.red, line N)" for a run whose control file gives a SCALE; empty otherwise.
inline std::string scale_note() {
  return settings.scale_given ? " (with SCALE of " + control_file_name + ", line " + std::to_string(scale_line) + ")"
                              : std::string();
}
inline std::string line_buffer(132, ' ');      // the text line last read as text
inline bool index_change = false;              // the indices are transformed by settings.trans

inline latx::barray1<Raw_Reflection_Type> raw_reflection_table;  // 1..reflection_count in use
inline int reflection_count = 0;
inline bool real_indices = false;              // non-integral indices kept for a propagation vector

// Data type 7: the format of the data lines and the propagation vectors of the file.
inline std::string sxd_format(50, ' ');
inline std::vector<vec3<float>> sxd_vectors;   // vector j is sxd_vectors[j - 1]

inline Space_Group_Type space_group;            // the group of the run
inline Space_Group_Type domain_group;           // the group of the twin domains (empty when none)
inline Group_K_Type group_k;                    // the group of the propagation vector

inline latx::barray1<int> group_of;             // position of the opener of each reflection's group, 0 none
inline latx::barray1<Independent_Reflection_Type> independent_reflection_table;
inline int independent_count = 0;               // N
inline int absent_count = 0;

// The agreement of the equivalent reflections.
struct Equivalence_Statistics {
  int with_equivalents = 0;     // observations in groups of two or more
  float sum_sigma = 0.0f;       // the chosen sigmas of all groups
  float r_internal = 0.0f;      // percent
  float r_weighted = 0.0f;      // percent
  float average_intensity = 0.0f;
  float average_sigma = 0.0f;
};
inline Equivalence_Statistics statistics;

// The descriptors of the intensity and sigma columns of the reflection file,
// the layout's F14.4 (F10.6 for flipping ratios) or wider where the largest
// value of the run would not fit after a blank; the file's format line says
// how wide they are.
inline std::string intensity_edit = "F14.4";
inline std::string ratio_edit = "f10.6";

inline bool twin_form_written = false;          // the reflection file took the twin form
inline int twin_rejected_count = 0;             // independent reflections that no domain explains
inline float twin_rejected_sum = 0.0f;          // and the sum of their intensities
inline int zero_vector_count = 0;               // flipping ratios without a scattering vector

// ------------------------------------------------------------------ the run

// The whole program: the settings (control file or console), the reading,
// the reduction and the output files; returns the exit status.
int Corrinta_Main();
// Gives the module state its initial values.
void reset_run();

// Writes a line to the screen, to the listing.
void screen(std::string_view text);
void listing(std::string_view text);
// Writes a line of the message of a stop: to the screen, and to the listing once it is created.
void stop_message(std::string_view text);
// Ends the run now with the status (the reflection and rejection files being
// written are abandoned, the listing is kept).
[[noreturn]] void stop_run(int status = 1);
// Ends the run now with status 1, the output files kept as they stand.
[[noreturn]] void stop_run_keeping_outputs();

// --------------------------------------------------- reflection table and input

// Reads the reflection file of the run's data type into the table (types 0
// to 6, 8, 9: the formats of the listing; 7: an SXD file); any other type
// reads nothing.
void read_reflections();
// Reads an SXD file (data type 7), copying its header to the reflection file.
void read_sxd_file();
// Stops the run at a reflection read from line line_number of the file whose
// values are not finite numbers, whose indices lie beyond Max_Index or whose
// intensity or sigma lies beyond Max_Intensity.
void check_reflection(const Raw_Reflection_Type& r, int line_number, std::string_view line);
// Stops the run at a reflection whose sigma, after its floor, is too small
// for its weight 1/sigma**2 to be a real (a sigma of 1e-45).
void check_weight(const Raw_Reflection_Type& r, int line_number, std::string_view line);
// Stops the run at a reflection line read by a fixed format that does not
// keep the columns of the fields named (in the order of the format; those
// past them are not checked): a field that holds two words, whose numbers
// would be read run together. A field left blank or cut off where the line
// ends early reads as 0, as the format reads it.
void check_fields(std::string_view line, const runtime_format::parsed_format& fmt,
                  std::initializer_list<const char*> names, int line_number,
                  const std::string& file_kind = "reflection file");
// Stops the run at a reflection line read by a fixed format that holds a tab
// in a field: the fields are columns, and a tab, as many blanks as each
// editor makes of it, stands for none that the file can say.
void check_no_tab(std::string_view line, int line_number, const std::string& file_kind = "reflection file");

// Reads a reflection line by a fixed format, as the run time reads it, with
// the reflection files' own rule for the real fields on top: a field that
// holds a sign, a point or an exponent without digits holds no number and is
// refused (iostat_bad_field), and a field with an exponent but no point takes
// its digits as written, the exponent overriding the implied decimals as a
// point does ("   725e0" in f8.2 is 725). The message, when asked for, says
// what was refused.
template <class... Items>
int read_reflection_line(std::string_view line, const runtime_format::parsed_format& fmt, std::string* message,
                         Items&&... items);

// The nearest integers of the indices, halves away from zero.
vec3<int> rounded(const vec3<float>& h);
// What keeps a wavelength from giving a reflection of the run's cell, empty
// when nothing does: one longer than twice the largest spacing of the cell
// leaves every reflection beyond the limiting sphere.
std::string wavelength_fault(float wavelength);
// Two-theta in degrees of the indices from the cell and the wavelength; 180
// beyond the limiting sphere.
float two_theta_of(const vec3<float>& h);

// ------------------------------------------------------------ averaging

// Orders the table by ascending two-theta.
void order_by_two_theta();
// Groups the equivalent reflections of the ordered table into independent
// reflections, rejecting systematic absences, with their listing lines.
void average_equivalents();
// R-internal, R-weighted and the averages of the groups.
void equivalence_statistics();

// The arm of the star (0 none) and the integer part of the indices.
void classify_by_star(const vec3<float>& h, int& ivk, vec3<int>& H);
// Whether reflection Q is equivalent to the opener M of a group in a propagation-vector run.
bool equivalent_under_k(int M, int Q);
// With DOMAIN: the domain-averaged records of the reflection file.
void average_domains();

// ------------------------------------------------------------ twin laws

// Lists the twin law and builds the final direct and inverse matrices of its
// domains (with the cell when one was given); nothing unless it was read.
void set_twin_law(int unit, const Cell_Type* cell_given);
// The indices of reflection h in every domain and whether the domain
// contributes, with the observed two-theta, omega, chi and phi.
Domain_Contributions twin_domain_contributions(const vec3<float>& h, const std::array<float, 4>& observed);
// The bisecting-geometry angles of the Cartesian reciprocal vector z at wavelength lambda.
Bisecting_Angles bisecting_angles(const vec3<float>& z, float lambda);
// The scattering vector of a normal-beam measurement: detector at in-plane
// angle gamma and elevation nu, the crystal turned by omega.
vec3<float> normal_beam_vector(float lambda, float gamma, float omega, float nu);
// The twin form's records of every independent reflection, and the twin part of the rejection file.
void write_twin_records();

// ------------------------------------------------------------ output files

// The text that marks a dubious independent reflection (22 characters).
std::string dubious_text(const Independent_Reflection_Type& r);
// The listing from its second banner to the column header of the groups.
void write_listing_head();
// The line of a raw reflection in the listing of the groups.
void write_reflection_line(int position);
// The summary line of group i.
void write_group_summary(int i);
// A systematic absence in the rejection file.
void write_absence(int position);
// The reflection file in its powder, propagation-vector, twin or plain form.
void write_reflection_file();
// The summary of the run, listing then screen.
void write_summary();

}  // namespace corrinta_reduction

namespace corrinta_reduction {

namespace detail {

inline void real_item_addresses(std::vector<float*>& v, float& x) { v.push_back(&x); }
inline void real_item_addresses(std::vector<float*>& v, int&) { v.push_back(nullptr); }
inline void real_item_addresses(std::vector<float*>& v, std::span<float> s) {
  for (float& x : s) v.push_back(&x);
}
// The real fields of a line read whole by `fmt`, for read_reflection_line:
// items holds the address of each real item and nullptr for the others, in
// the order of the items; false with the message when a field holds no number.
bool reread_real_fields(std::string_view line, const runtime_format::parsed_format& fmt,
                        const std::vector<float*>& items, std::string& message);

}  // namespace detail

template <class... Items>
int read_reflection_line(std::string_view line, const runtime_format::parsed_format& fmt, std::string* message,
                         Items&&... items) {
  std::string said;
  int status = runtime_format::read_formatted(line, fmt, &said, items...);
  if (status == runtime_iostat::iostat_ok || status == runtime_iostat::iostat_eor ||
      status == runtime_iostat::iostat_end) {
    std::vector<float*> addresses;
    (detail::real_item_addresses(addresses, items), ...);
    if (!detail::reread_real_fields(line, fmt, addresses, said)) status = runtime_iostat::iostat_bad_field;
  }
  if (message != nullptr) *message = said;
  return status;
}

}  // namespace corrinta_reduction

#endif
