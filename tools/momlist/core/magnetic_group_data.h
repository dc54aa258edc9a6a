// The tables of the 1651 magnetic (Shubnikov) space groups in the BNS and OG
// descriptions: numbers and symbols, type, operators with time reversal,
// lattice translations, Wyckoff sites with their magnetic positions and, for
// type-4 groups, the OG-BNS transformation; the reading of the text data base
// magnetic_data.txt, the binary cache magnetic_data.bin, and the writers of
// one group (full listing, compact text, unformatted records).
//
// The groups are numbered 1 to 1651 in the order of the data base (BNS
// order). Matrices are integer 3x3 matrices; wherever their nine values stand
// in a file they come column after column, the storage order of mat3.
// Fractions are integer numerators over an integer denominator.
//
// For a type-4 group the OG description shares the operator count and the
// site table (counts, multiplicities, letters) of the BNS one: the values read
// last, those of the OG description, are kept. For types 1 to 3 the OG and
// transformation fields stay zero.
#ifndef MAGNETIC_GROUP_DATA_H
#define MAGNETIC_GROUP_DATA_H

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "latx_bounded_array.h"
#include "latx_math_3d.h"

namespace magnetic_group_data {

using latx_math_3d::mat3;
using latx_math_3d::vec3;

constexpr int n_magnetic_groups = 1651;
constexpr int n_nonhex_operators = 48;
constexpr int n_hex_operators = 24;
constexpr int max_operators = 96;      // per group
constexpr int max_translations = 6;    // lattice translations per group
constexpr int max_sites = 27;          // Wyckoff sites per group
constexpr int max_positions = 96;      // positions per site

// One magnetic space group. Per-operator fields are numbered 1..operator_count,
// per-translation fields 1..the translation count, per-site fields
// 1..site_count and per-position fields (position, site).
struct Magnetic_Group_Record {
  std::array<int, 2> bns_number_parts{};       // family space group, serial number in the family
  std::string bns_number_text = std::string(12, ' ');
  std::string bns_symbol = std::string(14, ' ');
  std::array<int, 3> og_number_parts{};        // family, serial in the family, serial over all groups
  std::string og_number_text = std::string(12, ' ');
  std::string og_symbol = std::string(14, ' ');
  int group_type = 0;                          // 1 to 4

  mat3<int> og_to_bns_matrix{};                // type 4: rows are the BNS basis vectors in the OG basis
  vec3<int> og_to_bns_shift{};
  int og_to_bns_shift_denom = 0;

  int operator_count = 0;
  latx::barray1<int> bns_operator_rotation;    // point operator 1..48, or 1..24 on hexagonal axes
  latx::barray1<vec3<int>> bns_operator_shift;
  latx::barray1<int> bns_operator_shift_denom;
  latx::barray1<int> bns_operator_reversal;    // +1 without, -1 with time reversal
  latx::barray1<int> og_operator_rotation;
  latx::barray1<vec3<int>> og_operator_shift;
  latx::barray1<int> og_operator_shift_denom;
  latx::barray1<int> og_operator_reversal;

  int bns_translation_count = 0;
  latx::barray1<vec3<int>> bns_translation;
  latx::barray1<int> bns_translation_denom;
  int og_translation_count = 0;
  latx::barray1<vec3<int>> og_translation;
  latx::barray1<int> og_translation_denom;

  int site_count = 0;
  latx::barray1<int> site_orbit_size;          // positions given for the site
  latx::barray1<int> site_multiplicity;
  latx::barray1<char> site_letter;
  latx::barray2<vec3<int>> bns_site_shift;     // (position, site)
  latx::barray2<int> bns_site_shift_denom;
  latx::barray2<mat3<int>> bns_site_xyz;
  latx::barray2<mat3<int>> bns_site_moment;
  latx::barray2<vec3<int>> og_site_shift;
  latx::barray2<int> og_site_shift_denom;
  latx::barray2<mat3<int>> og_site_xyz;
  latx::barray2<mat3<int>> og_site_moment;
};

// ---------------------------------------------------------------- the tables

inline latx::barray1<std::string> nonhex_rotation_label(n_nonhex_operators);   // 8 characters
inline latx::barray1<std::string> nonhex_rotation_text(n_nonhex_operators);    // 10 characters, x,y,z form
inline latx::barray1<mat3<int>> nonhex_rotation_matrix(n_nonhex_operators);
inline latx::barray1<std::string> hex_rotation_label(n_hex_operators);
inline latx::barray1<std::string> hex_rotation_text(n_hex_operators);
inline latx::barray1<mat3<int>> hex_rotation_matrix(n_hex_operators);

inline latx::barray1<Magnetic_Group_Record> magnetic_groups(n_magnetic_groups);

// The path of the data base last located (512 characters at most).
inline std::string database_path;

// Set by Momlist when the user asks for mx,my,mz operators: the position
// symbols of the listings then give the moment part as mx,my,mz.
inline bool mxmymz_operators = false;

// ------------------------------------------------------------------ loading

// Locates magnetic_data.txt in the folder Docs of the directory named by
// QUARVEL (when it is not set, of the suite's data folder, the install's or
// the build tree's) and reads it into the tables. ok is true when every entry up to the
// last group was read; otherwise message (blank-padded to the caller's width
// when it has one, a longer one kept whole) says why.
void load_magnetic_tables(bool& ok, std::string& message);
// Reads the data base from the given path; the locating step apart, as
// load_magnetic_tables.
void read_magnetic_tables(std::string_view path, bool& ok, std::string& message);

// Writes every table to magnetic_data.bin in the working directory (replaced);
// false when the file cannot be written.
bool write_magnetic_cache();
// Reads every table back from magnetic_data.bin in the working directory;
// false when it is missing, short or inconsistent.
bool read_magnetic_cache();

// ------------------------------------------------------------------ writers

// The full listing of group_index on the unit (standard output when absent):
// in its standard settings, or, when both setting_matrix and origin_shift are
// given, its Wyckoff positions in that setting (direct: the transformation
// takes the standard setting to the new one; description "BNS" or "OG"
// chooses the description of a type-4 group).
void write_magnetic_data(int group_index, std::optional<int> output_unit = {},
                         const mat3<float>* setting_matrix = nullptr, const vec3<float>* origin_shift = nullptr,
                         std::optional<bool> direct = {}, std::optional<std::string_view> description = {});
// The compact text listing of the group in its standard settings, one symbol a line.
void write_magnetic_summary(int group_index, int output_unit);
// The same content as unformatted records on an unformatted sequential unit.
void write_magnetic_record(int group_index, int output_unit);

}  // namespace magnetic_group_data

#endif
