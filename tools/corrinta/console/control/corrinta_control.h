// The settings of one data-reduction control file (.red) and its twin law,
// shared by the reduction program Corrinta and its editor gcorrinta: the two
// records, the key of a control-file line, the free-format values of a
// keyword, and the reader of a TWIN block in the two forms in which the
// programs read it.
//
// A control file is plain text, one setting a line: line 1 the title, line 2
// the reflection file, line 3 the output code, then keyword lines in any
// order ("CELL 8.48 5.398 6.958 90 90 90"), "!" lines being comments. A twin
// law is the block of the line "TWIN", the items "TWIN_nam" ... "TWIN_spg"
// and the line "TWIN_end". Texts of a stated width are kept blank-padded to
// it; matrices are given and written by rows and act on column vectors of
// indices.
#ifndef CORRINTA_CONTROL_H
#define CORRINTA_CONTROL_H

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"
#include "latx_math_3d.h"

namespace corrinta_control {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

// ----------------------------------------------------------------------- types

inline constexpr int Max_Domains = 24;  // domain matrices a twin law holds

// The twin law of a run: the items of a TWIN block and, after the set-up of
// the reduction, the final matrices of its domains.
struct Twin_Law_Type {
  std::string twin_name = std::string(80, ' ');                  // TWIN_nam
  int twin_type = 0;                                             // TWIN_typ, 1 to 4
  int domain_count = 0;                                          // domain matrices read, 0 to 24
  latx::barray1<mat3<float>> domain_direct{Max_Domains};         // P(n) as read, then D(n)
  latx::barray1<mat3<float>> domain_inverse{Max_Domains};        // inverse of D(n)
  latx::barray1<vec3<float>> rotation_axis{Max_Domains};         // type 4: Cartesian axis of domain n
  latx::barray1<float> rotation_angle{Max_Domains};              // type 4: its angle, degrees
  latx::barray1<mat3<float>> domain_rotation{Max_Domains};       // type 4: rotation of axis and angle
  mat3<float> ub_matrix{};                                       // TWIN_ubm (times ub_transform once set up)
  bool ub_given = false;
  mat3<float> ub_transform{};                                    // TWIN_trf
  bool trf_given = false;
  mat3<float> ub_inverse{};                                      // inverse of ub_matrix
  float twin_wavelength = 0.0f;                                  // the run's wavelength, when ub_given
  std::string diffractometer = std::string(6, ' ');              // TWIN_mac
  std::string domain_space_group = std::string(20, ' ');         // TWIN_spg
  bool spg_given = false;
  bool twin_read = false;  // the block was read to TWIN_end or to the end of the file without an error
};

// What a control file sets; the given-flags tell which optional items it had.
struct Reduction_Control_Type {
  std::string title = std::string(132, ' ');
  std::string input_file = std::string(256, ' ');
  std::string output_code = std::string(256, ' ');
  vec3<float> cell_lengths{};  // a, b, c
  vec3<float> cell_angles{};   // alpha, beta, gamma in degrees
  bool cell_given = false;
  std::string space_group = std::string(20, ' ');
  float wavelength = 0.0f;
  bool wavelength_given = false;
  int hkl_type = 1;            // kind of the reflection file, 0 to 9
  mat3<float> trans{};         // new indices = trans x old indices
  bool trans_given = false;
  bool friedel = true;
  float scale = 1.0f;
  bool scale_given = false;
  bool powder = false;
  float epsilon = 0.01f;       // tolerance of the integer tests
  bool epsilon_given = false;
  vec3<float> kvec{};          // propagation vector
  bool kvec_given = false;
  bool k_domains = false;      // average over the domains of the propagation vector
  float warn = 0.25f;          // relative deviation that marks a group of equivalents dubious
  bool statistics = false;     // sigmas of averages by the propagation-error formula
  bool twin = false;
  Twin_Law_Type twin_law;
};

// The two readers of a control file: the reduction program's and the editor's.
enum class Reader { console, editor };

// Supplies the next line of a file; false at its end.
using line_source = std::function<bool(std::string&)>;


// ------------------------------------------------------------------ routines

// The key of a control-file line: its first five characters after the
// leading blanks, in upper case, blank-padded to five.
std::string line_key(std::string_view line);

// The text from column (counted from 1) on; empty beyond the end.
std::string_view from_column(std::string_view text, int column);

// Reads values.size() reals in free format from the text; false when fewer
// can be read. Numbers after the last one wanted are ignored.
bool read_reals(std::string_view text, std::span<float> values);
// Reads one integer in free format from the text.
bool read_integer(std::string_view text, int& value);
// The matrix of nine values given by rows.
mat3<float> matrix_by_rows(std::span<const float, 9> values);
// Reads a matrix of nine values by rows; false when fewer can be read.
bool read_matrix(std::string_view text, mat3<float>& m);

// Reads the items of a TWIN block from the lines after its "TWIN" line up to
// "TWIN_end" or the end of the lines, into the twin law, as the reader
// given reads them: the reduction program keeps the name from column 9 with
// its leading blanks, 6 characters of the diffractometer and 20 of the
// space group, accepts types 1 to 4 and rotations; the editor removes
// leading blanks and trailing "!" comments, keeps 20 and 40 characters and
// accepts types 1 to 3. The domain counter starts at 0 (type 4 sets it to
// 1); each TWIN_mat and TWIN_rot adds a domain, and one beyond 24 is an
// error of its item. Returns the message of the first error, which ends the
// block (twin_read then stays false), or blank when there was none.
std::string read_twin_law(const line_source& next_line, Twin_Law_Type& twin, Reader reader);

}  // namespace corrinta_control

#endif
