// Shared helpers of the magnetic-groups module: columns and free-format
// numbers of texts, operator arithmetic and texts, magnetic operator texts,
// and the closure of magnetic operators into a group.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "latx_crystallographic_symmetry.h"
#include "latx_magnetic_groups_internal.h"
#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_iostat.h"

namespace latx_magnetic_groups::detail {

namespace lcs = latx_crystallographic_symmetry;
namespace lsu = latx_string_utilities;

// Reads magnetic operator texts into records, multiplies and compares those records, closes
// generator lists into groups and moves the result in and out of the group tables. A record holds
// a rotation, a translation and a time inversion of +1 or -1; the matrix acting on moments is not
// kept but derived as time inversion times determinant times rotation. Reading checks the texts,
// closure repeats product and listed until nothing new appears, and storing fills the operator and
// moment tables together. The string and symmetry modules report through shared error flags, which
// the readers here clear after use, so failures come out as return values.
std::string columns(std::string_view line, int from, int to) {
  from = std::max(from, 1);
  if (to < from || static_cast<std::size_t>(from) > line.size()) return {};
  const std::size_t count = std::min(line.size(), static_cast<std::size_t>(to)) - static_cast<std::size_t>(from) + 1;
  return std::string(line.substr(static_cast<std::size_t>(from - 1), count));
}

// On failure value keeps what the caller put there, so a default survives a blank or unreadable
// text.
bool read_free_integer(std::string_view text, int& value) {
  if (lsu::is_blank(text)) return false;
  int v = 0;
  if (runtime_format::read_list(text, v) != runtime_iostat::iostat_ok) return false;
  value = v;
  return true;
}

// Infinities and NaN are refused as well, since they would pass the read status and spoil later
// comparisons.
bool read_free_real(std::string_view text, float& value) {
  if (lsu::is_blank(text)) return false;
  float v = 0.0f;
  if (runtime_format::read_list(text, v) != runtime_iostat::iostat_ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int nint(float x) { return static_cast<int>(std::lround(x)); }

vec3<float> reduced(const vec3<float>& v) {
  const latx::barray1<float> r = latx_math_general::modulo_lat(v);
  return {r(1), r(2), r(3)};
}

mat3<int> negated(const mat3<int>& m) {
  mat3<int> n{};
  for (int k = 0; k < 9; ++k) n.e[k] = -m.e[k];
  return n;
}

bool is_identity(const mat3<int>& m) { return m == latx_math_3d::identity3<int>(); }

bool is_inversion(const mat3<int>& m) { return m == negated(latx_math_3d::identity3<int>()); }

// Moments are axial vectors, so an improper rotation acts on them with its sign reversed.
// Inversion has determinant -1 and becomes the identity, leaving a moment unchanged; the mirror
// x,y,-z becomes -x,-y,z.
mat3<int> axial(const mat3<int>& r) {
  const int det = latx_math_3d::determ_a_i(r);
  mat3<int> m{};
  for (int k = 0; k < 9; ++k) m.e[k] = det * r.e[k];
  return m;
}

std::string operator_text(const mat3<int>& r, const vec3<float>& t) {
  std::string text(2 * op_text_width, ' ');
  // The buffer is twice the final width, giving the text room before fit_width cuts it.
  lcs::get_symsymbi(r, t, text);
  return lsu::fit_width(text, op_text_width);
}

std::string moment_text(const mat3<int>& m, bool mxmymz) {
  // The zero translation keeps shifts such as +1/2 out of the text, as moments only rotate.
  return lsu::fit_width(Xyz_To_Moment_Text(operator_text(m, {0.0f, 0.0f, 0.0f}), mxmymz), op_text_width);
}

// Replaces all four tables, indexed 1 to n, but leaves multiplicity to the caller; store_operators
// sets it last.
void allocate_operators(Magnetic_Space_Group_Type& group, int n) {
  group.op_texts = lcs::blank_texts(n, op_text_width);
  group.ops = latx::barray1<Sym_Oper_Type>(n);
  group.mag_op_texts = lcs::blank_texts(n, op_text_width);
  group.mag_ops = latx::barray1<Mag_Sym_Oper_Type>(n);
}

namespace {

// A moment text in mx,my,mz or u,v,w letters rewritten with x, y, z; empty
// when it holds any other letter.
std::string moment_as_xyz(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    // An m followed by another character is dropped, so mx,my,-mz becomes x,y,-z. A final m
    // reaches the letter test and makes the whole text fail.
    if (c == 'm' && i + 1 < text.size()) continue;
    if (c == 'u' || c == 'x') out += 'x';
    else if (c == 'v' || c == 'y') out += 'y';
    else if (c == 'w' || c == 'z') out += 'z';
    else if (std::isalpha(static_cast<unsigned char>(c))) return {};
    else out += c;
  }
  return out;
}

// The rotation of an x,y,z text; false when it does not read.
bool read_rotation(std::string_view text, mat3<int>& r, vec3<float>* t) {
  if (lsu::is_blank(text)) return false;
  lcs::read_xsym(text, 1, r, t);
  // The outcome is visible only in the shared flag, so it is copied before the reset; otherwise
  // one rejected text would look like a failure to later callers.
  const bool ok = !lcs::err_symm;
  lcs::init_err_symm();
  return ok;
}

// Differences near 0 or near 1 count as equal, because a lattice step separates equivalent
// translations: 0.99999 matches 0. Both arguments should have passed through reduced, as any
// difference above about 1 is accepted too.
bool same_translation(const vec3<float>& a, const vec3<float>& b) {
  for (int i = 0; i < 3; ++i) {
    const float d = std::fabs(a[i] - b[i]);
    if (d > 1.0e-4f && d < 1.0f - 1.0e-4f) return false;
  }
  return true;
}

// Time inversion takes part, so the same rotation and translation with +1 and with -1 are two
// operators.
bool same_operator(const magnetic_operator& a, const magnetic_operator& b) {
  return a.time_inversion == b.time_inversion && a.rotation == b.rotation &&
         same_translation(a.translation, b.translation);
}

bool listed(const std::vector<magnetic_operator>& list, const magnetic_operator& op) {
  for (const magnetic_operator& g : list)
    if (same_operator(g, op)) return true;
  return false;
}

magnetic_operator product(const magnetic_operator& a, const magnetic_operator& b) {
  magnetic_operator p;
  p.rotation = latx_math_3d::matmul(a.rotation, b.rotation);
  vec3<float> t = a.translation;
  // The product applies b first, so its translation is a's plus a's rotation times b's. Squaring
  // -x,-y,z+1/2 gives 1/2 + 1/2 = 1 along z, a full lattice step, hence the identity.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) t[i - 1] += static_cast<float>(a.rotation(i, j)) * b.translation[j - 1];
  p.translation = reduced(t);
  p.time_inversion = a.time_inversion * b.time_inversion;
  return p;
}

}  // namespace

bool read_magnetic_operator(std::string_view text, magnetic_operator& op) {
  // The fourth slot is beyond the three words accepted, which leaves room to notice a text with
  // too many.
  std::vector<std::string> words(4, std::string(op_text_width, ' '));
  int count = 0;
  lsu::getword(text, words, count);
  const bool words_ok = !lsu::err_string && count >= 1 && count <= 3;
  lsu::init_err_string();
  if (!words_ok) return false;
  std::string position = lsu::trim(words[0]);
  int theta = 1;
  bool theta_given = false;
  // A third comma means a fourth field holding the time inversion: -x,y,-z,-1 splits into -x,y,-z
  // and -1. Without that field theta starts at +1.
  if (std::count(position.begin(), position.end(), ',') == 3) {
    const std::size_t comma = position.rfind(',');
    if (!read_free_integer(position.substr(comma + 1), theta)) return false;
    position.resize(comma);
    theta_given = true;
  }
  mat3<int> r{};
  vec3<float> t{};
  if (!read_rotation(position, r, &t) || std::abs(latx_math_3d::determ_a_i(r)) != 1) return false;
  if (count >= 2) {
    const std::string xyz = moment_as_xyz(lsu::trim(words[1]));
    mat3<int> m{};
    if (xyz.empty() || !read_rotation(xyz, m, nullptr)) return false;
    // The time inversion follows from comparing the moment matrix with the axial form of the
    // rotation. For -x,-y,z with mx,my,-mz the axial matrix is diag(-1,-1,1) and the moment matrix
    // its negative, giving -1. A matrix matching neither sign is refused.
    const int from_moment = m == axial(r) ? 1 : m == negated(axial(r)) ? -1 : 0;
    if (from_moment == 0 || (theta_given && theta != from_moment)) return false;
    theta = from_moment;
    // A third word repeats the sign; it must agree with the derived one and cannot accompany a
    // fourth field.
    if (count == 3) {
      int sign = 0;
      if (theta_given || !read_free_integer(words[2], sign) || sign != theta) return false;
    }
  } else if (count == 3) {
    return false;
  }
  // A fourth field could hold 0 or 2, so the range is tested here. op is written only after this
  // last test and stays untouched on failure.
  if (theta != 1 && theta != -1) return false;
  op.rotation = r;
  op.translation = reduced(t);
  op.time_inversion = theta;
  return true;
}

// Starts from the identity, adds the distinct generators, then multiplies each member on the right
// by each generator. In a finite group this reaches every element, since each is a chain of
// generators.
bool magnetic_closure(const std::vector<magnetic_operator>& generators, std::vector<magnetic_operator>& group,
                      int limit) {
  group.assign(1, magnetic_operator{latx_math_3d::identity3<int>(), {0.0f, 0.0f, 0.0f}, 1});
  for (const magnetic_operator& g : generators)
    if (!listed(group, g)) group.push_back(g);
  // The list grows during the walk, so it is indexed and its size read afresh; new members get
  // multiplied in turn.
  for (std::size_t i = 0; i < group.size(); ++i) {
    for (const magnetic_operator& g : generators) {
      const magnetic_operator p = product(group[i], g);
      if (listed(group, p)) continue;
      // The limit ends a search whose generators produce no finite group. Exactly limit members
      // are allowed; one more returns false with group partly filled.
      if (static_cast<int>(group.size()) >= limit) return false;
      group.push_back(p);
    }
  }
  return true;
}

void store_operators(const std::vector<magnetic_operator>& operators, Magnetic_Space_Group_Type& group) {
  const int n = static_cast<int>(operators.size());
  allocate_operators(group, n);
  for (int k = 1; k <= n; ++k) {
    const magnetic_operator& op = operators[static_cast<std::size_t>(k - 1)];
    group.ops(k).Rot_Mat = op.rotation;
    group.ops(k).Transl = op.translation;
    // With time inversion -1, spatial inversion has the identity as axial matrix and minus the
    // identity here, so it flips moments.
    group.mag_ops(k).rotation = op.time_inversion == 1 ? axial(op.rotation) : negated(axial(op.rotation));
    // The phase carries the time inversion, and operators_of reads it back from here.
    group.mag_ops(k).phase = static_cast<float>(op.time_inversion);
    group.op_texts(k) = operator_text(op.rotation, op.translation);
    group.mag_op_texts(k) = moment_text(group.mag_ops(k).rotation, true);
  }
  group.multiplicity = n;
}

// n must not exceed the allocated tables. Translations are reduced again, as the comparisons
// expect.
std::vector<magnetic_operator> operators_of(const Magnetic_Space_Group_Type& group, int n) {
  std::vector<magnetic_operator> ops;
  for (int k = 1; k <= n; ++k)
    ops.push_back({group.ops(k).Rot_Mat, reduced(group.ops(k).Transl), nint(group.mag_ops(k).phase)});
  return ops;
}

// Tests every ordered pair and names the first product that is absent; an empty result means the
// list is closed. Each product is searched through the whole list, so the cost grows with the cube
// of its length.
std::string unclosed_product(const std::vector<magnetic_operator>& operators) {
  const auto text = [](const magnetic_operator& op) {
    return lsu::trim(operator_text(op.rotation, op.translation)) + (op.time_inversion == 1 ? ",+1" : ",-1");
  };
  for (const magnetic_operator& a : operators)
    for (const magnetic_operator& b : operators) {
      const magnetic_operator p = product(a, b);
      if (!listed(operators, p))
        return " The magnetic operators do not form a group: " + text(a) + " * " + text(b) + " = " + text(p) +
               " is missing";
    }
  return {};
}

}  // namespace latx_magnetic_groups::detail

namespace latx_magnetic_groups {

std::string magnetic_group_fault(std::span<const Sym_Oper_Type> operators, std::span<const int> time_inversions) {
  std::vector<detail::magnetic_operator> ops;
  // Pairs are formed up to the shorter span; surplus entries in the other are ignored, and no
  // pairs give an empty text.
  for (std::size_t k = 0; k < operators.size() && k < time_inversions.size(); ++k)
    ops.push_back({operators[k].Rot_Mat, detail::reduced(operators[k].Transl), time_inversions[k]});
  return detail::unclosed_product(ops);
}

}  // namespace latx_magnetic_groups
