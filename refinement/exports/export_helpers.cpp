// The small numerical routines shared by the structure exporters, and the
// text helpers of the writers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "control_model.h"
#include "exports_internal.h"
#include "latx_atoms.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "structure_exports.h"
#include "work_arrays.h"

namespace structure_exports {

namespace lsu = latx_string_utilities;
using latx_math_general::cosd_sp;
using latx_math_general::sind_sp;

// Both ends count as inside; a NaN in any argument, or low above high, gives false.
bool In_Interval(float x, float low, float high) { return low <= x && x <= high; }

std::string Cif_Number(float value, std::string_view descriptor) {
  const std::size_t f = descriptor.find_first_of("Ff");
  // The conversion stops at the point, so F12.5 gives a width of 12; a descriptor without F also
  // falls back to 12.
  const int width = f == std::string_view::npos ? 12 : std::atoi(std::string(descriptor.substr(f + 1)).c_str());
  // The question mark goes in the last column, so the field keeps its width and a table stays
  // aligned.
  if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(std::max(width - 1, 0)), ' ') + "?";
  std::string text = runtime_format::format_line(descriptor, value);
  if (text.find('*') != std::string::npos) {
    // The exponent form needs seven columns besides its decimals (sign, leading digit, point, four
    // for the exponent). A width of 12 thus leaves 5 decimals, giving ES12.5.
    const int digits = std::max(1, std::min(width - 7, 6));
    text = runtime_format::format_line("(ES" + std::to_string(width) + "." + std::to_string(digits) + ")", value);
  }
  return text;
}

bool Magnetic_Family_Group(const latx_magnetic_groups::Magnetic_Space_Group_Type& magnetic,
                           latx_crystallographic_symmetry::Space_Group_Type& group) {
  namespace sym = latx_crystallographic_symmetry;
  // The bound is the smaller of the operator count and the size of the text table, so the loop
  // cannot read past the table.
  const int n = std::min(magnetic.multiplicity, magnetic.op_texts.extent(1));
  if (n < 1) return false;
  std::vector<std::string> texts;
  for (int k = 1; k <= n; ++k) texts.push_back(lsu::trim(magnetic.op_texts(k)));
  // Building a group makes its lattice the symmetry module's current one: the
  // run's is put back.
  const std::string letter = sym::Latt_Letter;
  const int code = sym::Latt_Code, points = sym::Num_Latt_Pts;
  const latx::barray2<float> vectors = sym::Latt_Vectors;
  const bool hexagonal = sym::Hexa_Flag;
  // The symbol is blank, so the group has to come from the operator texts alone.
  sym::Set_SpaceGroup(" ", group, std::span<const std::string>(texts), static_cast<int>(texts.size()), "GEN");
  // The outcome is taken before the error state is reset on the next line; in the other order a
  // failed build would no longer show here. The caller's group may have been altered even when the
  // result is false.
  const bool found = !sym::err_symm && group.SG_Num > 0 && !lsu::is_blank(group.HM_Symb);
  sym::init_err_symm();
  sym::Latt_Letter = letter;
  sym::Latt_Code = code;
  sym::Num_Latt_Pts = points;
  sym::Latt_Vectors = vectors;
  sym::Hexa_Flag = hexagonal;
  return found;
}

// Angles are in degrees. The oblique a, b plane is resolved through gamma, with c taken as
// perpendicular to it, and sin(gamma) must not be zero. With m = 2, phi = theta = 90 and gamma =
// 120, t is 2 and the result is about (1.155, 2.309, 0).
void Spherical_To_Cell_Moment(float m, float phi, float theta, float gamma, vec3<float>& out) {
  const float t = (sind_sp(phi) * m) * sind_sp(theta);
  out[0] = (cosd_sp(phi) * m) * sind_sp(theta) - (cosd_sp(gamma) / sind_sp(gamma)) * t;
  out[1] = t / sind_sp(gamma);
  out[2] = m * cosd_sp(theta);
}

void Spherical_To_Crystal_Moment(float m, float phi, float theta, const mat3<float>& orth_to_crystal,
                                 const vec3<float>& cell_lengths, vec3<float>& out) {
  const vec3<float> mc{m * cosd_sp(phi) * sind_sp(theta), m * sind_sp(phi) * sind_sp(theta), m * cosd_sp(theta)};
  // The matrix gives components in units of the cell edges; multiplying by each edge length turns
  // them into moments along a, b and c in the unit of m.
  for (int i = 1; i <= 3; ++i)
    out[i - 1] = cell_lengths[i - 1] * (orth_to_crystal(i, 1) * mc[0] + orth_to_crystal(i, 2) * mc[1] +
                                        orth_to_crystal(i, 3) * mc[2]);
}

void Apply_Sym_Op(const mat3<float>& rot, const vec3<float>& v, vec3<float>& out, const vec3<float>& trans, int n) {
  const float fn = static_cast<float>(n);
  // The result is built in a local vector, so out may be the same object as v. Only the
  // translation is scaled by n: 0 applies the rotation alone.
  vec3<float> r{};
  for (int i = 1; i <= 3; ++i)
    r[i - 1] = fn * trans[i - 1] + rot(i, 1) * v[0] + rot(i, 2) * v[1] + rot(i, 3) * v[2];
  out = r;
}

void Change_Cell_Coordinates(const mat3<float>& a, const vec3<float>& origin, vec3<float>& x) {
  // All three differences are taken before x is overwritten. The sums below run down the columns
  // of a, so its transpose is what multiplies the shifted vector.
  const vec3<float> d{x[0] - origin[0], x[1] - origin[1], x[2] - origin[2]};
  for (int j = 1; j <= 3; ++j) x[j - 1] = a(1, j) * d[0] + a(2, j) * d[1] + a(3, j) * d[2];
}

// The text keeps its length: "AXB  " with X replaced by YY becomes "AYYB ", and whatever grows
// past the end is cut off.
void Replace_Substring(std::string& text, const std::string& old_text, const std::string& new_text) {
  const std::size_t length = text.size();
  // The search uses old_text whole, but only its length without trailing blanks is removed, so
  // blanks matched at its end stay in the text.
  const std::size_t c = trim(old_text).size();
  std::size_t from = 0;
  while (!old_text.empty()) {
    const std::size_t p = text.find(old_text, from);
    const std::size_t last = text.find_last_not_of(' ');
    if (p == std::string::npos || last == std::string::npos || p > last) break;
    text = text.substr(0, p) + new_text + text.substr(std::min(p + c, text.size()));
    text.resize(length, ' ');
    // The search resumes after the inserted text, so a replacement that contains old_text is not
    // replaced again.
    from = p + new_text.size();
    if (from >= length) break;
  }
}

// ------------------------------------------------------------- text helpers

std::string Value_Text(float value, float sigma, int width) {
  std::string text(width, ' ');
  lsu::setnum_std(value, sigma, text);
  return trim(text);
}

// A parameter number of 0 means the value was not refined and gets a zero deviation.
std::string Refined_Text(float value, int n) { return Value_Text(value, n != 0 ? Refined_Sigma(n) : 0.0f); }

void Append_Text(std::string& record, std::string_view t) { record = trim(record) + " " + trim(t); }

std::string Magnetic_Form_Factor_Element(const std::string& typ) {
  const std::string t = lsu::u_case(lsu::trim(typ));
  const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
  // The test covers three or four characters: MFE3 passes and yields FE, while FE3 fails on its
  // first letter.
  const bool form_factor = t.size() >= 3 && t.size() <= 4 && (t[0] == 'M' || t[0] == 'J') && t.back() >= '0' &&
                           t.back() <= '9' && std::all_of(t.begin() + 1, t.end() - 1, letter);
  return form_factor ? t.substr(1, t.size() - 2) : std::string();
}

std::string Cif_Type_Symbol(const std::string& label, const std::string& typ, bool magnetic_species,
                            bool magnetic_phase) {
  const std::string t = latx_string_utilities::fit_width(typ, 4);
  std::string symbol = latx_string_utilities::fit_width(t, 6);
  bool two = false;
  for (const char* key : {"DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT", "MPOL"})
    if (t == key) {
      // This choice is provisional: a moment-bearing species overrides it below.
      symbol = latx_string_utilities::fit_width(latx_string_utilities::fit_width(label, 2), 6);
      two = true;
    }
  if (magnetic_species) {
    symbol = latx_string_utilities::fit_width(t.substr(1, 2), 6);
    two = true;
  } else if (const std::string element = magnetic_phase ? Magnetic_Form_Factor_Element(t) : std::string();
             !element.empty()) {
    // A form factor is no chemical species: the element it belongs to is.
    symbol = latx_string_utilities::fit_width(element, 6);
    two = true;
  }
  // A one-letter element can bring a digit with it, as label O1 does for a pseudo-atom; it is
  // blanked to leave O. Species taken whole keep their second character.
  if (two && symbol[1] >= '0' && symbol[1] <= '9') symbol[1] = ' ';
  symbol = lsu::u_case(symbol.substr(0, 1)) + lsu::l_case(symbol.substr(1, 1)) + symbol.substr(2);
  return symbol;
}

int Open_Cif_Unit(const std::string& file_name, int unit) {
  const auto known = runtime_units::inquire_file(file_name);
  int u = unit;
  if (known.opened && known.unit > 0) {
    u = known.unit;
    // Closing first lets the file be replaced on the unit it already had, which then takes
    // precedence over the one asked for.
    runtime_units::close(u);
  }
  return Open_Replace(u, file_name) ? u : 0;
}

bool Open_By_Code(int code, int pattern, int number) {
  run_files::Open_File_By_Code(code, pattern, number);
  if (run_files::Run_Error_Flag == 0) return true;
  // Callers must still test the result, since false is returned if this call comes back.
  run_messages::Stop_Warning(run_files::Run_Error_Text, 1);
  return false;
}

void Put(int unit, std::string_view text) { runtime_units::write_line(unit, text); }

latx_math_3d::mat3<float> Real_Rotation(const latx_math_3d::mat3<int>& r) {
  latx_math_3d::mat3<float> a{};
  // The elements are copied in storage order, which relies on both matrix types laying out their
  // nine elements alike.
  for (int k = 0; k < 9; ++k) a.e[k] = static_cast<float>(r.e[k]);
  return a;
}

}  // namespace structure_exports
