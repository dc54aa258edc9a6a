// The electron-diffraction planes file: keyword values and the planes of its
// reciprocal_bases block, made primitive, scaled and ordered.
#include <cmath>
#include <string>
#include <vector>

#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "orsc_param.h"
#include "orsc_proc.h"
#include "orsc_proc_internal.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace orsc_proc {

namespace op = orsc_param;
namespace lsu = latx_string_utilities;
using detail::write_screen;

namespace {

constexpr std::size_t line_width = 132;

// The next line of the unit, 132 characters wide; false at the end of the file.
bool next_line(int unit, std::string& line) {
  std::string record;
  if (runtime_units::read_line(unit, record) != 0) return false;
  line = lsu::fit_width(record, line_width);
  return true;
}

// One value of a keyword line; on a read error the message with the line, and the fallback.
template <class T>
void keyword_value(const std::string& rest, const std::string& line, const char* message, T fallback, T& value) {
  if (runtime_format::read_list(rest, value) != 0) {
    write_screen(std::string(message) + lsu::trim(line));
    value = fallback;
  }
}

// A plane line as read: r1, r2, the angle, the reference angle and the letter.
struct Plane_Values {
  float r1 = 0.0f, r2 = 0.0f, angle = 0.0f, ref_angle = 0.0f;
  std::string letter = "P";
};

// The three attempts at the values of a plane line; false when even three values fail.
bool read_plane_values(const std::string& text, float running_ref, Plane_Values& v) {
  std::string letter;
  if (runtime_format::read_list(text, v.r1, v.r2, v.angle, v.ref_angle, letter) == 0 && !letter.empty()) {
    v.letter = letter.substr(0, 1);
    return true;
  }
  v.letter = "P";
  if (runtime_format::read_list(text, v.r1, v.r2, v.angle, v.ref_angle) == 0) return true;
  v.ref_angle = running_ref + 10.0f;
  return runtime_format::read_list(text, v.r1, v.r2, v.angle) == 0;
}

// Stores the values of a plane by its centring letter.
void store_plane(const Plane_Values& v, op::ED_Plane_Type& plane) {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(v.letter[0])));
  plane.ref_angle = v.ref_angle;
  if (letter == 'P') {
    plane.mod_u1 = v.r1;
    plane.mod_u2 = v.r2;
    plane.angle_u1u2 = v.angle;
    plane.centring = v.letter;
  } else if (letter == 'C') {
    plane.mod_u1 = 2.0f * v.r1;
    plane.mod_u2 = std::sqrt(v.r1 * v.r1 + v.r2 * v.r2);
    plane.angle_u1u2 = static_cast<float>(std::atan(v.r2 / v.r1) * 180.0 / M_PI);
    plane.centring = "P";
  } else if (letter == 'L') {
    plane.mod_u1 = 2.0f * v.r1;
    plane.mod_u2 = v.r2;
    plane.angle_u1u2 = v.angle;
    plane.centring = "P";
  } else {
    plane.centring = v.letter;
  }
}

// Step 4: the plane lines after a reciprocal_bases line, up to one that cannot be read.
void read_planes(int unit) {
  op::n_ed_planes = 0;
  float running_ref = -10.0f;
  std::string line;
  while (op::n_ed_planes < op::max_ed_planes && next_line(unit, line)) {
    const int mark = lsu::text_index(line, "!");
    const std::string values = mark > 0 ? line.substr(0, static_cast<std::size_t>(mark - 1)) : line;
    Plane_Values v;
    if (!read_plane_values(values, running_ref, v)) return;
    op::n_ed_planes += 1;
    const int p = op::n_ed_planes;
    op::ed_plane_labels(p) =
        lsu::fit_width(mark > 0 ? lsu::trim(line.substr(static_cast<std::size_t>(mark)))
                                : " Input plane number: " + runtime_format::format_line("(i3)", p),
                       80);
    store_plane(v, op::ed_planes(p));
    running_ref = v.ref_angle;
  }
}

// Steps 5 to 7 on the planes of the table.
void scale_order_select() {
  const int n = op::n_ed_planes;
  for (int p = 1; p <= n; ++p) {
    op::ed_planes(p).mod_u1 *= op::camera_constant;
    op::ed_planes(p).mod_u2 *= op::camera_constant;
  }
  auto reorder = [](int first, int count, auto key) {
    std::vector<float> values;
    for (int p = first; p < first + count; ++p) values.push_back(key(op::ed_planes(p)));
    std::vector<int> index(static_cast<std::size_t>(count));
    latx_math_general::sort_r(values, count, index);
    std::vector<op::ED_Plane_Type> planes;
    std::vector<std::string> labels;
    for (int k : index) {
      planes.push_back(op::ed_planes(first + k - 1));
      labels.push_back(op::ed_plane_labels(first + k - 1));
    }
    for (int k = 0; k < count; ++k) {
      op::ed_planes(first + k) = planes[static_cast<std::size_t>(k)];
      op::ed_plane_labels(first + k) = labels[static_cast<std::size_t>(k)];
    }
  };
  if (n >= 1) reorder(1, n, [](const op::ED_Plane_Type& e) { return e.mod_u1; });
  int run = n;
  for (int p = 2; p <= n; ++p)
    if (std::abs(op::ed_planes(p).mod_u1 - op::ed_planes(p - 1).mod_u1) >= 1.0e-5f) {
      run = p - 1;
      break;
    }
  if (run >= 2) reorder(1, run, [](const op::ED_Plane_Type& e) { return e.mod_u2; });
  for (int p = 1; p <= n; ++p) op::ed_planes(p).selected = true;
}

}  // namespace

void read_input_ed(int unit) {
  // A file without a reciprocal_bases block leaves no planes, so that the
  // planes of an earlier file are never scaled a second time.
  op::n_ed_planes = 0;
  std::string line;
  while (next_line(unit, line)) {
    const std::string text = lsu::trim(lsu::l_case(lsu::adjustl(line)));
    if (text.empty() || text[0] == '!' || text[0] == '#') continue;
    const std::size_t blank = text.find(' ');
    const std::string keyword = text.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : text.substr(blank);
    if (keyword == "max_unindexed") {
      keyword_value(rest, line, " => Error reading max_unindexed, line-> ", 0, op::max_unindexed);
    } else if (keyword == "camera_constant") {
      keyword_value(rest, line, " => Error reading camera_constant, line-> ", 1.0f, op::camera_constant);
    } else if (keyword == "angular_tolerance") {
      keyword_value(rest, line, " => Error reading angular_tolerance, line-> ", 3.0f, op::angular_tolerance);
    } else if (keyword == "reciprocal_length_tolerance") {
      keyword_value(rest, line, " => Error reading reciprocal_length_tolerance, line-> ", 0.002f,
                    op::reciprocal_length_tolerance);
    } else if (keyword == "end_reciprocal_bases") {
      break;
    } else if (keyword == "reciprocal_bases") {
      read_planes(unit);
    }
  }
  scale_order_select();
}

}  // namespace orsc_proc
