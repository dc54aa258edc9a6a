// The reciprocal volume of single-crystal numors: every pixel of every frame
// is mapped to h, k, l = UB^-1 z and its counts accumulated on a grid chosen
// at the keyboard, written to "Z_hkl_" + first + "_" + last + ".bin".

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "latx_sxtal_geometry.h"
#include "latx_string_utilities.h"
#include "numfetch.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace numfetch {

namespace {

using latx_math_3d::vec3;
using runtime_format::format_line;

constexpr int volume_unit = 28;
// Compared with the size of one float grid. 500 x 500 x 500 divisions need exactly this much and
// are accepted; 501 x 500 x 500 are refused.
constexpr double max_grid_bytes = 5.0e8;

void screen(std::string_view text) { runtime_units::write_line(screen_unit, text); }

// Reads values from one answer line after the prompt; false at the end of the input.
template <class... Items>
bool ask(std::string_view prompt, Items&... items) {
  // An answer that cannot be read as the wanted values brings the prompt again. The end of the
  // input has to leave the loop, as it would otherwise repeat for ever.
  for (;;) {
    runtime_units::write_no_advance(screen_unit, prompt);
    std::string line;
    if (runtime_units::read_line(keyboard_unit, line) != runtime_iostat::iostat_ok) return false;
    if (runtime_format::read_list(line, items...) == runtime_iostat::iostat_ok) return true;
  }
}

// Its false is passed on as the result of Build_HKL_Volume, which makes the run fail.
bool input_ended() {
  screen("");
  screen(" => The input ended before the grid of h, k, l was chosen: no volume file is written");
  return false;
}

// x, y and f count from 1. The orientation and the detector geometry must have been set before, as
// both are taken from shared library data.
vec3<float> hkl_of(int x, int y, int f, const lid::SXTAL_Numor_Type& numor) {
  vec3<float> z{};
  latx_sxtal_geometry::Pixel_To_Angles(x, y, f, numor, z);
  return latx_math_3d::matmul(lid::Current_Orientation.ub_inv, z);
}

}  // namespace

bool Build_HKL_Volume(std::span<const lid::SXTAL_Numor_Type> numors, int n) {
  if (n < 1) return true;
  std::array<float, 6> direct{}, reciprocal{};
  latx_sxtal_geometry::Write_Cell_From_UB(lid::Current_Orientation.ub, {}, &direct, &reciprocal);
  screen(format_line("(A,3F10.4,3F8.2)", " => Cell parameters: ", direct));

  const int Nx = latx_sxtal_geometry::Detector_Geometry.np_h, Ny = latx_sxtal_geometry::Detector_Geometry.np_v;
  // The range starts from the limits in the first numor's header and is only widened below; the
  // limits in the other headers are not used.
  vec3<float> hmin = numors[0].hkl_min, hmax = numors[0].hkl_max;
  for (int i = 0; i < n; ++i) {
    const lid::SXTAL_Numor_Type& s = numors[static_cast<std::size_t>(i)];
    // The corner pixels of the first and last frames stand for the whole scan. The maximum makes a
    // numor without frames use frame 1 twice.
    for (const int f : {1, std::max(s.n_frames, 1)})
      for (const auto& [x, y] : {std::pair{1, 1}, std::pair{1, Ny}, std::pair{Nx, 1}, std::pair{Nx, Ny}}) {
        const vec3<float> h = hkl_of(x, y, f, s);
        for (int c = 0; c < 3; ++c) {
          hmin[c] = std::min(hmin[c], h[c]);
          hmax[c] = std::max(hmax[c], h[c]);
        }
      }
  }

  vec3<float> lo{}, hi{};
  for (;;) {
    screen("");
    screen(format_line("(2(A,3F8.3),A)", " => HKL range, hmin=(", hmin, ")   hmax=(", hmax, ")"));
    // The second question is not asked once the first has met the end of the input.
    if (!ask(" => Enter (h,k,l)min: ", lo[0], lo[1], lo[2]) || !ask(" => Enter (h,k,l)max: ", hi[0], hi[1], hi[2]))
      return input_ended();
    bool inside = true, ordered = true;
    for (int c = 0; c < 3; ++c) {
      // The limits themselves are allowed. An upper value equal to the lower one is refused, since
      // the step of that axis would be zero and is divided by later.
      inside = inside && lo[c] >= hmin[c] && lo[c] <= hmax[c] && hi[c] >= hmin[c] && hi[c] <= hmax[c];
      ordered = ordered && hi[c] > lo[c];
    }
    if (!inside)
      screen(" => Warning! given hmin,hmax out of range!");
    else if (!ordered)
      screen(" => Warning! All hmin components have to be lower than hmax components!");
    else
      break;
  }
  std::array<int, 3> nd{};
  for (;;) {
    if (!ask(" => Enter the number of divisions for h,k and l: ", nd[0], nd[1], nd[2])) return input_ended();
    if (nd[0] < 1 || nd[1] < 1 || nd[2] < 1) {
      screen(" => Warning! The number of divisions must be at least 1 along each axis");
      continue;
    }
    // Multiplied in double, as the product of three int values could overflow before the
    // comparison.
    if (static_cast<double>(nd[0]) * nd[1] * nd[2] * 4.0 <= max_grid_bytes) break;
    screen(" => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ...");
  }
  std::array<float, 3> st{};
  // From -1 to 3 with 40 divisions the step is 0.1.
  for (int c = 0; c < 3; ++c) st[c] = (hi[c] - lo[c]) / static_cast<float>(nd[c]);
  screen("    Number of divisions : " + runtime_format::list_directed(nd));
  screen("        h-steps(r.l.u.) : " + runtime_format::list_directed(st));
  screen("      h-steps(1/angstr) : " +
         runtime_format::list_directed(st[0] * reciprocal[0], st[1] * reciprocal[1], st[2] * reciprocal[2]));

  // S adds up the counts and H the number of pixels that fell into each voxel; both are indexed
  // from 1.
  latx::barray3<float> S(nd[0], nd[1], nd[2]), H(nd[0], nd[1], nd[2]);
  for (int i = 0; i < n; ++i) {
    const lid::SXTAL_Numor_Type& s = numors[static_cast<std::size_t>(i)];
    for (int f = 1; f <= s.n_frames; ++f)
      for (int y = 1; y <= Ny; ++y)
        for (int x = 1; x <= Nx; ++x) {
          const vec3<float> h = hkl_of(x, y, f, s);
          std::array<int, 3> j{};
          bool inside = true;
          for (int c = 0; c < 3 && inside; ++c) {
            // Voxel j is centred at lo + j * st. With lo = -1 and a step of 0.1, h = 1.04 gives
            // 20.4 and so voxel 20, while h = -0.98 rounds to 0 and lies outside. The last voxel
            // is centred on the upper limit.
            j[c] = static_cast<int>(std::lround((h[c] - lo[c]) / st[c]));
            inside = j[c] >= 1 && j[c] <= nd[c];
          }
          if (!inside) continue;
          // The pixels of a frame are numbered with x running fastest, from 1 to Nx * Ny.
          const int p = (y - 1) * Nx + x;
          H(j[0], j[1], j[2]) += 1.0f;
          if (s.counts.allocated() && p <= s.counts.extent(1) && f <= s.counts.extent(2))
            S(j[0], j[1], j[2]) += std::trunc(s.counts(p, f));
        }
  }
  // Turns the sums into mean counts per pixel; voxels no pixel reached stay at 0 and are not
  // divided.
  for (int c = 1; c <= nd[2]; ++c)
    for (int b = 1; b <= nd[1]; ++b)
      for (int a = 1; a <= nd[0]; ++a)
        if (H(a, b, c) != 0.0f) S(a, b, c) /= H(a, b, c);
  // The pixel numbers are no longer needed, so H keeps the unfilled means. Gaps are then filled
  // from measured neighbours and not from voxels filled just before.
  H = S;
  // The outermost layer is left as it is, because its voxels lack some of the six neighbours. The
  // sum is divided by 6 even if some neighbours are empty: a single neighbour of 5 gives 5 / 6.
  for (int c = 2; c < nd[2]; ++c)
    for (int b = 2; b < nd[1]; ++b)
      for (int a = 2; a < nd[0]; ++a)
        if (H(a, b, c) < 0.001f)
          S(a, b, c) = (H(a - 1, b, c) + H(a + 1, b, c) + H(a, b - 1, c) + H(a, b + 1, c) + H(a, b, c - 1) +
                        H(a, b, c + 1)) /
                       6.0f;

  const std::string name = format_line("(A,I6.6,A,I6.6,A)", "Z_hkl_", numors[0].numor, "_",
                                       numors[static_cast<std::size_t>(n - 1)].numor, ".bin");
  if (runtime_units::open(volume_unit, name, {.status = "replace", .access = "stream"}) != runtime_iostat::iostat_ok)
    return true;
  // The lengths are stored times 100, so 0.2 per angstrom is written as 20. Only the first two
  // reciprocal angles follow. The title, these five floats and the three divisions take 80 + 20 +
  // 12 = 112 bytes before the grid.
  const std::array<float, 3> lengths = {reciprocal[0] * 100.0f, reciprocal[1] * 100.0f, reciprocal[2] * 100.0f};
  const std::array<float, 2> angles = {reciprocal[3], reciprocal[4]};
  const std::array<std::int32_t, 3> divisions = {nd[0], nd[1], nd[2]};
  // The grid is written in storage order, with h running fastest and l slowest.
  std::vector<float> grid(S.data(), S.data() + static_cast<std::size_t>(nd[0]) * nd[1] * nd[2]);
  runtime_units::write_items(volume_unit, latx_string_utilities::fit_width("Z_HKL Binary File", 80), lengths, angles,
                             divisions, grid);
  runtime_units::close(volume_unit);
  return true;
}

}  // namespace numfetch
