// Area detectors: the detector geometry in use, the scattering vector of a
// pixel of a numor frame, and the conversions between pixels and beam angles
// for flat and cylindrical detectors and a flat time-of-flight detector.
#include <cmath>

#include "latx_instrument_data.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "latx_sxtal_geometry.h"

namespace latx_sxtal_geometry {

using latx_math_general::atan2d_sp;
using latx_math_general::cosd_sp;
using latx_math_general::DTR;
using latx_math_general::RTD;
using latx_math_general::sind_sp;
using latx_math_general::tand_sp;

namespace {

// Horizontal and vertical positions of a pixel on the detector, from its centre.
float horizontal_position(float col) {
  const Detector_Geometry_Type& g = Detector_Geometry;
  // Column 0 lies at the positive end and positions fall as col grows: with np_h = 5 and pixel_h =
  // 2, columns 0, 2 and 4 give +4, 0 and -4.
  return (0.5f * static_cast<float>(g.np_h - 1) - col) * g.pixel_h;
}
float vertical_position(float row) {
  const Detector_Geometry_Type& g = Detector_Geometry;
  return (0.5f * static_cast<float>(g.np_v - 1) - row) * g.pixel_v;
}

// The beam angles of the pixel (col, row) with the detector at gamma_d; false
// for a kind of detector that has no angles.
bool pixel_angles(float col, float row, float gamma_d, float& gamma, float& nu) {
  const Detector_Geometry_Type& g = Detector_Geometry;
  const float xh = horizontal_position(col);
  const float zv = vertical_position(row);
  // Only the horizontal offset is common to the three kinds; each case adds the other two after
  // its own curvature or sign is applied.
  const float x = xh + g.offset_x;
  switch (g.kind) {
    case 1: {
      // The rows lie on an arc of radius distance, so zv is an arc length and zv / distance its
      // angle in radians. The offsets move the arc after it is bent.
      const float alpha = zv / g.distance;
      const float y = g.distance * std::cos(alpha) + g.offset_y;
      const float z = g.distance * std::sin(alpha) + g.offset_z;
      gamma = gamma_d + atan2d_sp(x, y);
      nu = atan2d_sp(z, std::sqrt(x * x + y * y));
      return true;
    }
    case 2: {
      const float y = g.distance + g.offset_y;
      // On this kind the height grows with the row number, hence the sign opposite to the other
      // two.
      const float z = -zv + g.offset_z;
      gamma = gamma_d + atan2d_sp(x, y);
      nu = atan2d_sp(z, std::sqrt(x * x + y * y));
      return true;
    }
    case 3: {
      const float y = g.distance + g.offset_y;
      const float z = zv + g.offset_z;
      // The columns lie on an arc of radius y, so x / y is already the angle in radians. For the
      // same reason nu below uses y alone, the distance being equal for all columns.
      gamma = gamma_d + (x / y) * static_cast<float>(RTD);
      nu = atan2d_sp(z, y);
      return true;
    }
    default:
      return false;
  }
}

// True when the pixel coordinate lies strictly inside 0..n - 1.
bool inside(float coordinate, int n) { return coordinate > 0.0f && coordinate < static_cast<float>(n - 1); }

}  // namespace

void Set_Detector_Geometry(std::optional<float> distance, std::optional<float> pixel_h, std::optional<float> pixel_v,
                           std::optional<int> np_h, std::optional<int> np_v, std::optional<int> kind) {
  Detector_Geometry_Type& g = Detector_Geometry;
  // The arguments count only as a complete set of six; if one is absent the others are ignored and
  // everything comes from the current instrument, offsets included.
  if (distance && pixel_h && pixel_v && np_h && np_v && kind) {
    g.offset_x = g.offset_y = g.offset_z = 0.0f;
    g.distance = *distance;
    g.pixel_h = *pixel_h;
    g.pixel_v = *pixel_v;
    g.np_h = *np_h;
    g.np_v = *np_v;
    g.kind = *kind;
  } else {
    const latx_instrument_data::Instrument_Type& in = latx_instrument_data::Current_Instrm;
    g.offset_x = in.det_offsets[0];
    g.offset_y = in.det_offsets[1];
    g.offset_z = in.det_offsets[2];
    g.distance = in.dist_sdetr;
    g.pixel_h = in.cathode_gap;
    g.pixel_v = in.anode_gap;
    g.np_h = in.np_horiz;
    g.np_v = in.np_vert;
    g.kind = in.ipsd;
  }
  g.detector_geometry_set = true;
}

void Set_Tof_Detector_Geometry(const Tof_Detector_Geometry_Type& geometry) { Tof_Detector_Geometry = geometry; }

void Pixel_To_Angles(int row, int col, int frame, const SXTAL_Numor_Type& numor, vec3<float>& z1) {
  float phi = numor.angles(1), chi = numor.angles(2), omega = numor.angles(3), gamma_d = numor.angles(4);
  const auto scanned = [&](int r) {
    const latx::barray2<float>& v = numor.frame_values;
    // Both indices are 1-based. An unallocated table or an index past its end yields 0, and that 0
    // then replaces the header angle.
    return v.allocated() && r <= v.extent(1) && frame >= 1 && frame <= v.extent(2) ? v(r, frame) : 0.0f;
  };
  // The header angles are the starting point and the scan type decides which of them vary by
  // frame. A type not listed here keeps all four for each frame.
  const std::string scan = latx_string_utilities::trim(numor.scan_type);
  if (scan == "omega") {
    omega = scanned(4);
  } else if (scan == "phi") {
    phi = scanned(4);
  } else if (scan == "q-scan") {
    gamma_d = scanned(4);
    omega = scanned(5);
    chi = scanned(6);
    phi = scanned(7);
  }
  float gamma = 0.0f, nu = 0.0f;
  // The pixel goes in as (col, row), the reverse of this function's own parameters. A kind without
  // angles leaves z1 as the caller passed it.
  if (!pixel_angles(static_cast<float>(col), static_cast<float>(row), gamma_d, gamma, nu)) return;
  const vec3<float> k = Scattering_Vector_Lab(latx_instrument_data::Current_Orientation.wavelength, gamma, nu);
  z1 = Unrotate_Omega_Chi_Phi(k, omega, chi, phi);
}

void Convert_Pixel_Angles(int mode, float gamma_d, float& gamma, float& nu, float& xpos, float& zpos, float& col,
                          float& row, int& ierr) {
  const Detector_Geometry_Type& g = Detector_Geometry;
  ierr = 0;
  if (mode >= 0) {
    if (!pixel_angles(col, row, gamma_d, gamma, nu)) return;
    xpos = horizontal_position(col);
    // Matches the sign used for kind 2 in pixel_angles, so zpos points the same way as z. Neither
    // xpos nor zpos includes the offsets.
    zpos = g.kind == 2 ? -vertical_position(row) : vertical_position(row);
    return;
  }
  const float d = gamma - gamma_d;
  const float t = tand_sp(d);
  const float tn = tand_sp(nu);
  const float depth = g.distance + g.offset_y;
  const float col0 = 0.5f * static_cast<float>(g.np_h - 1);
  const float row0 = 0.5f * static_cast<float>(g.np_v - 1);
  switch (g.kind) {
    case 2:
      xpos = t * depth - g.offset_x;
      // The in-plane path to the pixel is depth / cos(d), not depth: at depth 100 and d = 60 it is
      // 200, so tan(nu) = 0.1 means a height of 20 before the offset.
      zpos = tn * depth / cosd_sp(d) - g.offset_z;
      col = col0 - xpos / g.pixel_h;
      row = row0 + zpos / g.pixel_v;
      break;
    case 3:
      // Arc length from an angle in degrees: d = 2 at depth 500 gives about 17.45.
      xpos = d * depth * static_cast<float>(DTR) - g.offset_x;
      zpos = tn * depth - g.offset_z;
      col = col0 - xpos / g.pixel_h;
      row = row0 - zpos / g.pixel_v;
      break;
    case 1: {
      const float s = std::sqrt(1.0f + t * t);
      const float k = tn * s;
      // Solves distance sin(alpha) + offset_z = k (distance cos(alpha) + offset_y), where k is
      // height over depth. Dividing by sqrt(1 + k^2) turns it into a sine of alpha - atan(k); with
      // zero offsets the second term vanishes.
      const float alpha =
          std::atan(k) + std::asin((k * g.offset_y - g.offset_z) / (g.distance * std::sqrt(1.0f + k * k)));
      zpos = alpha * g.distance;
      // The depth depends on the row along the arc, so alpha must be known before xpos can be
      // found.
      const float y = g.distance * std::cos(alpha) + g.offset_y;
      xpos = t * y - g.offset_x;
      col = col0 - xpos / g.pixel_h;
      row = row0 - zpos / g.pixel_v;
      break;
    }
    default:
      break;
  }
  // The outputs are filled even when ierr becomes -1. The limits are strict: with 256 rows, 0.5
  // passes but 0 and 255 do not.
  if (!inside(row, g.np_v) || !inside(col, g.np_h)) ierr = -1;
}

void Convert_Pixel_Angles_Cyl(int mode, float& gamma, float& nu, float& col, float& row, int& ierr) {
  const Detector_Geometry_Type& g = Detector_Geometry;
  // gamma is both input and output: the detector angle on entry, the pixel angle on return. ierr
  // is written only on failure, so the caller has to clear it first.
  if (mode >= 0) {
    const float x = horizontal_position(col) + g.offset_x;
    const float alpha = vertical_position(row) / g.distance;
    const float y = g.distance * std::cos(alpha) + g.offset_y;
    const float z = g.distance * std::sin(alpha) + g.offset_z;
    gamma = gamma + atan2d_sp(x, y);
    nu = atan2d_sp(z, std::sqrt(x * x + y * y));
    return;
  }
  // The column that faces straight ahead, where horizontal position and offset_x cancel; gamma
  // then needs no correction. With np_h = 101, pixel_h = 2 and offset_x = 4 it is column 52.
  col = 0.5f * static_cast<float>(g.np_h - 1) + g.offset_x / g.pixel_h;
  if (!inside(col, g.np_h)) {
    ierr = -1;
    return;
  }
  // Closed form of tan(nu) = z / y on the arc, valid because x is 0 at the column chosen above.
  const float alpha = nu * static_cast<float>(DTR) -
                      std::asin((g.offset_z * cosd_sp(nu) - g.offset_y * sind_sp(nu)) / g.distance);
  row = 0.5f * static_cast<float>(g.np_v - 1) - g.distance * alpha / g.pixel_v;
  if (!inside(row, g.np_v)) ierr = -1;
}

void Convert_Pixel_Tof_Flat(int mode, float gamma_d, float& lambda, float& nu, float& gamma, float& xpos, float& zpos,
                            float& px, float& t, float& pz, int& ierr) {
  const Tof_Detector_Geometry_Type& g = Tof_Detector_Geometry;
  // Integer halving: 64 and 65 pixels both give 32. Here px and pz count from the centre, and the
  // limit itself is accepted.
  const float half_h = static_cast<float>(g.tof_np_h / 2);
  const float half_v = static_cast<float>(g.tof_np_v / 2);
  if (mode >= 0) {
    if (std::abs(px) > half_h || std::abs(pz) > half_v) {
      ierr = -1;
      return;
    }
    xpos = px * g.tof_width / static_cast<float>(g.tof_np_h);
    zpos = pz * g.tof_height / static_cast<float>(g.tof_np_v);
    const float x = g.tof_offset_x + xpos;
    const float y = g.tof_distance + g.tof_offset_y;
    const float z = g.tof_offset_z + zpos;
    gamma = gamma_d + atan2d_sp(x, y);
    nu = atan2d_sp(z, std::sqrt(x * x + y * y));
    // The flight path is the sample-to-pixel distance plus tof_l1. The last line of the function
    // solves this same relation for t.
    lambda = (g.tof_t0 + t) * g.tof_scale / (std::sqrt(x * x + y * y + z * z) + g.tof_l1);
    return;
  }
  const float d = gamma - gamma_d;
  // A ray at 90 degrees or more from the detector normal never meets the plane in front, though
  // the tangent would still return a point.
  if (std::abs(d) >= 90.0f) {
    ierr = -1;
    return;
  }
  const float y = g.tof_distance + g.tof_offset_y;
  const float x = y * tand_sp(d);
  xpos = x - g.tof_offset_x;
  px = xpos * static_cast<float>(g.tof_np_h) / g.tof_width;
  const float z = std::sqrt(1.0f + tand_sp(d) * tand_sp(d)) * y * tand_sp(nu);
  zpos = z - g.tof_offset_z;
  pz = zpos * static_cast<float>(g.tof_np_v) / g.tof_height;
  // On this failure the positions and px, pz are already written; only t keeps its old value.
  if (std::abs(px) > half_h || std::abs(pz) > half_v) {
    ierr = -1;
    return;
  }
  t = (std::sqrt(x * x + y * y + z * z) + g.tof_l1) * lambda / g.tof_scale - g.tof_t0;
}

}  // namespace latx_sxtal_geometry
