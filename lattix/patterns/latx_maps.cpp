// Density maps: point interpolation, statistics and resampling over a box or a plane.
#include <algorithm>
#include <cmath>

#include "latx_maps.h"
#include "latx_math_general.h"
#include "latx_module_error.h"

namespace latx_maps {

namespace {

// x reduced into [0, 1) by whole cells.
float reduced(float x) { return latx_math_general::modulo_lat(x); }

}  // namespace

void clear_err_maps() { latx::clear_error(Map_Module_Error, Map_Module_Error_Mess); }

float Linear_Interpolation(float t, float a, float b) { return (1.0f - t) * a + t * b; }

float Bilinear_Interpolation(float t, float u, float V00, float V01, float V10, float V11) {
  // Expands to V00 + t (V10 - V00) + u (V01 - V00) + t u (V00 - V01 - V10 + V11), grouped by u; at
  // t = u = 1 everything but V11 cancels.
  return ((V00 - V01 - V10 + V11) * t - (V00 - V01)) * u + V00 + t * (V10 - V00);
}

float Trilinear_Interpolation(float tx, float ty, float tz, float V000, float V001, float V010, float V011,
                              float V100, float V101, float V110, float V111) {
  // Interpolates in x and y on the faces z = 0 and z = 1, then along z between the two results.
  // The bilinear call takes its second offset's corner first, hence V010 before V100.
  const float z0 = Bilinear_Interpolation(tx, ty, V000, V010, V100, V110);
  const float z1 = Bilinear_Interpolation(tx, ty, V001, V011, V101, V111);
  return Linear_Interpolation(tz, z0, z1);
}

void Density_Map_Statistics(const latx::barray3<float>& Rho, float& MaxV, float& MinV, float& AveV,
                            float& SigmaV) {
  clear_err_maps();
  // max_element on an empty range returns its end, which must not be dereferenced.
  if (Rho.size() == 0) {
    latx::raise_error(Map_Module_Error, Map_Module_Error_Mess, "Some dimension on Rho is zero");
    return;
  }
  MaxV = *std::max_element(Rho.begin(), Rho.end());
  MinV = *std::min_element(Rho.begin(), Rho.end());
  // Summed in double because the variance below is a small difference of two large numbers when
  // the mean is far from zero.
  double s1 = 0.0;
  double s2 = 0.0;
  for (const float v : Rho) {
    s1 += v;
    s2 += static_cast<double>(v) * v;
  }
  const double n = static_cast<double>(Rho.size());
  const double mean = s1 / n;
  // Mean square less squared mean, dividing by n and not n - 1: the values 1 and 3 give 10/2 - 4 =
  // 1.
  const double variance = s2 / n - mean * mean;
  AveV = static_cast<float>(mean);
  // The threshold also catches a variance that rounding made slightly negative, which would turn
  // the root into NaN.
  SigmaV = variance > 1.0e-4 ? static_cast<float>(std::sqrt(variance)) : 0.0f;
}

void Resample_Map_Box(const latx::barray3<float>& Rho, const std::array<int, 3>& Grid,
                      const std::array<float, 6>& Box, latx::barray3<float>& Extended) {
  const auto [na, nb, nc] = Grid;
  if (Extended.extent(1) != na + 1 || Extended.extent(2) != nb + 1 || Extended.extent(3) != nc + 1 ||
      Extended.lbound(1) != 1 || Extended.lbound(2) != 1 || Extended.lbound(3) != 1)
    Extended.allocate(latx::bounds{1, na + 1}, latx::bounds{1, nb + 1}, latx::bounds{1, nc + 1});
  // For the whole cell the sample points coincide with grid points, so values are copied without
  // interpolation.
  const bool unit_box = std::abs(Box[0]) <= 1.0e-5f && std::abs(Box[1] - 1.0f) <= 1.0e-5f &&
                        std::abs(Box[2]) <= 1.0e-5f && std::abs(Box[3] - 1.0f) <= 1.0e-5f &&
                        std::abs(Box[4]) <= 1.0e-5f && std::abs(Box[5] - 1.0f) <= 1.0e-5f;
  if (unit_box) {
    for (int k = 1; k <= nc + 1; ++k)
      for (int j = 1; j <= nb + 1; ++j)
        for (int i = 1; i <= na + 1; ++i) Extended(i, j, k) = Rho(i <= na ? i : 1, j <= nb ? j : 1, k <= nc ? k : 1);
    return;
  }
  // One axis: the bracketing grid indices r, r + 1 of a position and the fraction between them.
  struct bracket {
    int r = 1;
    int next = 2;
    float t = 0.0f;
  };
  const auto locate = [](float start, float length, int step_index, int n) {
    // Step 1 falls on the start and step n + 1 on start + length, so both ends of the box are
    // sampled.
    float u = start + static_cast<float>(step_index - 1) * length / static_cast<float>(n);
    if (std::abs(u) <= 1.0e-5f)
      u = 0.0f;
    else if (std::abs(u - 1.0f) <= 1.0e-5f)
      u = 1.0f;
    else {
      // One shift by a whole cell, which folds positions from -1 to 2 into the cell.
      if (u < 0.0f) u += 1.0f;
      if (u > 1.0f) u -= 1.0f;
    }
    bracket b;
    // Interval n is not tested but is where the loop ends. With n = 4, u = 1 gives r = 4, next = 1
    // and t = 1, hence the value at index 1.
    for (b.r = 1; b.r < n; ++b.r) {
      const float lower = static_cast<float>(b.r - 1) / static_cast<float>(n);
      // The tolerance test is needed for u = 0, which the strict lower limit excludes. A position
      // on an inner grid point may end the interval before it with t = 1, which gives the same
      // value.
      if (std::abs(u - lower) <= 1.0e-5f || (lower < u && u <= static_cast<float>(b.r) / static_cast<float>(n)))
        break;
    }
    b.next = b.r + 1 > n ? 1 : b.r + 1;
    b.t = (u - static_cast<float>(b.r - 1) / static_cast<float>(n)) * static_cast<float>(n);
    if (std::abs(b.t) <= 1.0e-5f) b.t = 0.0f;
    return b;
  };
  for (int k = 1; k <= nc + 1; ++k) {
    const bracket z = locate(Box[4], std::abs(Box[5] - Box[4]), k, nc);
    for (int j = 1; j <= nb + 1; ++j) {
      const bracket y = locate(Box[2], std::abs(Box[3] - Box[2]), j, nb);
      for (int i = 1; i <= na + 1; ++i) {
        const bracket x = locate(Box[0], std::abs(Box[1] - Box[0]), i, na);
        Extended(i, j, k) = Trilinear_Interpolation(
            x.t, y.t, z.t, Rho(x.r, y.r, z.r), Rho(x.r, y.r, z.next), Rho(x.r, y.next, z.r),
            Rho(x.r, y.next, z.next), Rho(x.next, y.r, z.r), Rho(x.next, y.r, z.next), Rho(x.next, y.next, z.r),
            Rho(x.next, y.next, z.next));
      }
    }
  }
}

void Interpolate_Map_Section(const latx::barray3<float>& Rho, const std::array<int, 3>& Grid, int Code, int Layer,
                             const std::array<float, 4>& Window, const std::array<int, 2>& Size,
                             latx::barray2<float>& Section) {
  const auto [m, n] = Size;
  if (Section.extent(1) != m || Section.extent(2) != n || Section.lbound(1) != 1 || Section.lbound(2) != 1)
    Section.allocate(latx::bounds{1, m}, latx::bounds{1, n});
  // Filled before the check below, so an unsupported Code yields zeros in the requested shape.
  Section.fill(0.0f);
  if (Code < 1 || Code > 3 || m < 1 || n < 1) return;
  // The axes of the plane: p (rows), q (columns) and the fixed axis of the layer.
  const int p_axis = Code == 1 ? 0 : Code == 2 ? 1 : 2;
  const int q_axis = Code == 1 ? 1 : Code == 2 ? 2 : 0;
  // The axis numbers 0, 1 and 2 add up to 3, so the remainder is the unused axis: Code 2 gives 3 -
  // 1 - 2 = 0.
  const int fixed_axis = 3 - p_axis - q_axis;
  const int np = Grid[p_axis];
  const int nq = Grid[q_axis];
  int layer = ((Layer % (Grid[fixed_axis] + 1)) + Grid[fixed_axis] + 1) % (Grid[fixed_axis] + 1);
  if (layer == 0) layer = 1;
  // Puts plane indices into the map's axis order: for Code 2, value(3, 5) reads Rho(layer, 3, 5).
  const auto value = [&](int ip, int iq) {
    std::array<int, 3> idx{};
    idx[p_axis] = ip;
    idx[q_axis] = iq;
    idx[fixed_axis] = layer;
    return Rho(idx[0], idx[1], idx[2]);
  };
  // The grid interval that holds the reduced coordinate c along an axis of n points.
  const auto bracket = [](float c, int size, int& index, float& fraction) {
    index = 1;
    float lower = 0.0f;
    float upper = 1.0f / static_cast<float>(size);
    // With 4 points, c = 0.6 stops at index 3 (0.5 to 0.75) and gives the fraction 0.4. The index
    // limit ends the search if rounding leaves c outside every interval.
    while (std::abs(lower - c) > 1.0e-4f && !(lower < c && c <= upper) && index < size) {
      ++index;
      lower = static_cast<float>(index - 1) / static_cast<float>(size);
      upper = lower + 1.0f / static_cast<float>(size);
    }
    fraction = (c - lower) / (upper - lower);
  };
  // Both window edges are sampled, so m points make m - 1 steps; a single point sits at the
  // window's start and avoids a division by zero.
  const float dp = m > 1 ? (Window[2] - Window[0]) / static_cast<float>(m - 1) : 0.0f;
  const float dq = n > 1 ? (Window[3] - Window[1]) / static_cast<float>(n - 1) : 0.0f;
  for (int i = 1; i <= m; ++i) {
    int ip = 1;
    float t = 0.0f;
    bracket(reduced(Window[0] + static_cast<float>(i - 1) * dp), np, ip, t);
    // The neighbour of the last grid point is index 1, since the plane at fraction 1 is not
    // stored.
    const int ip1 = ip + 1 > np ? 1 : ip + 1;
    for (int j = 1; j <= n; ++j) {
      int iq = 1;
      float s = 0.0f;
      bracket(reduced(Window[1] + static_cast<float>(j - 1) * dq), nq, iq, s);
      const int iq1 = iq + 1 > nq ? 1 : iq + 1;
      Section(i, j) = Bilinear_Interpolation(t, s, value(ip, iq), value(ip, iq1), value(ip1, iq), value(ip1, iq1));
    }
  }
}

}  // namespace latx_maps
