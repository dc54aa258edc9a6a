// The pictures of the 2-D detector viewer: a detector frame or the sum of the frames, and the
// reciprocal-space grid of the current numor with its cuts and projections; the switch between
// detector space and reciprocal space.
#include <algorithm>
#include <cmath>
#include <string>

#include "gui_kit.h"
#include "latx_sxtal_geometry.h"
#include "latx_string_utilities.h"
#include "lumq_det2d.h"
#include "lumq_det2d_internal.h"
#include "runtime_format.h"
#include "runtime_units.h"

namespace lumq_det2d {

namespace lsu = latx_string_utilities;
namespace lid = latx_instrument_data;
namespace lsg = latx_sxtal_geometry;
using latx_math_3d::vec3;
using runtime_format::format_line;

namespace {

// The box, cell sizes and divisions of the last grid built.
vec3<float> grid_hkl_min{}, grid_hkl_max{}, grid_hkl_range{}, grid_hkl_step{};
// Number of cells along h, k and l, indexed from 0. It belongs to the minimum and step above and
// is recomputed whenever the step is rescaled.
std::array<int, 3> grid_divisions{};

int nint(float v) { return static_cast<int>(std::lround(v)); }

// h, k, l of pixel (i horizontal, j vertical) of a frame of the numor.
vec3<float> pixel_hkl(int i, int j, int frame, const lid::SXTAL_Numor_Type& numor) {
  vec3<float> z{};
  // The vertical pixel goes first here, the reverse of this function's own order; swapping them
  // would transpose the detector.
  lsg::Pixel_To_Angles(j, i, frame, numor, z);
  // The inverse UB matrix turns the scattering vector into h, k, l. It is the current orientation
  // that counts, so a grid built before UB changes no longer fits the indexes computed after it.
  return latx_math_3d::matmul(lid::Current_Orientation.ub_inv, z);
}

void write_listing(const char* label, const vec3<float>& v) {
  runtime_units::write_line(6, std::string(label) + runtime_format::list_directed(v[0], v[1], v[2]));
}

// Gives each cell the value at its centre, counted from the minimum: with minimum -1 and step
// 0.05, cell 3 stands at -0.9. A range of 2 then makes 40 cells, the last at 0.95, one step short
// of the maximum. Bin_Reciprocal_Pixels rounds to these same centres.
void build_axis(latx::barray1<float>& axis, int component) {
  const std::size_t c = static_cast<std::size_t>(component);
  const int n = std::max(grid_divisions[c], 0);
  axis.allocate(latx::bounds{1, n});
  for (int i = 1; i <= n; ++i) axis(i) = grid_hkl_min[c] + static_cast<float>(i - 1) * grid_hkl_step[c];
}

}  // namespace

// Finds the h, k, l box of the current numor, chooses a step for each index, rescales the steps to
// suit the number of measured points, then bins the counts, turns sums into means and fills the
// holes. Without a current numor it returns at once and the previous grid stays.
void Build_Reciprocal_Grid() {
  if (Numor_Index < 1) return;
  const lid::SXTAL_Numor_Type& numor = Det2D_SxNumors(Numor_Index);
  const int nx = lsg::Detector_Geometry.np_h, ny = lsg::Detector_Geometry.np_v, nf = numor.n_frames;
  // The box starts from the numor's own limits and is only ever widened, by the corner pixels of
  // the first and last frames.
  grid_hkl_min = numor.hkl_min;
  grid_hkl_max = numor.hkl_max;
  if (nx >= 1 && ny >= 1 && nf >= 1)
    for (const int j : {1, ny})
      for (const int i : {1, nx})
        for (const int f : {1, nf}) {
          const vec3<float> h = pixel_hkl(i, j, f, numor);
          for (std::size_t c = 0; c < 3; ++c) {
            grid_hkl_min[c] = std::min(grid_hkl_min[c], h[c]);
            grid_hkl_max[c] = std::max(grid_hkl_max[c], h[c]);
          }
        }
  // Steps from the centre of the measured volume: one pixel up, one across, one frame on; a
  // numor of one frame takes its frame, whose move then changes nothing.
  const int j0 = std::max(ny / 2, 1), i0 = std::max(nx / 2, 1), f0 = std::max(nf / 2, 1);
  // The reference point for the three moves below; each is measured as an absolute change, since
  // h, k or l may fall as a pixel number rises.
  const vec3<float> h0 = pixel_hkl(i0, j0, f0, numor);
  const auto moved = [&](int i, int j, int f) {
    const vec3<float> h = pixel_hkl(i, j, f, numor);
    return vec3<float>{std::fabs(h[0] - h0[0]), std::fabs(h[1] - h0[1]), std::fabs(h[2] - h0[2])};
  };
  // A move that would leave the detector or the scan counts as zero and so has no say in the step.
  const vec3<float> d1 = j0 + 1 <= ny ? moved(i0, j0 + 1, f0) : vec3<float>{};
  const vec3<float> d2 = i0 + 1 <= nx ? moved(i0 + 1, j0, f0) : vec3<float>{};
  const vec3<float> d3 = f0 + 1 <= nf ? moved(i0, j0, f0 + 1) : vec3<float>{};
  float largest = 0.0f;
  for (std::size_t c = 0; c < 3; ++c) {
    // The step of an index is its largest change over the three moves: changes of 0.01, 0.03 and 0
    // in h give 0.03. A smaller one would leave empty cells between neighbouring pixels.
    grid_hkl_step[c] = std::max({d1[c], d2[c], d3[c]});
    largest = std::max(largest, grid_hkl_step[c]);
  }
  // An index that no move changes takes the largest step of the others (1 r.l.u. when none moves).
  for (float& s : grid_hkl_step)
    if (!(s > 0.0f)) s = largest > 0.0f ? largest : 1.0f;
  for (std::size_t c = 0; c < 3; ++c) {
    grid_hkl_range[c] = grid_hkl_max[c] - grid_hkl_min[c];
    // These first divisions serve the listing and the cell count below; they are replaced when the
    // steps are rescaled.
    grid_divisions[c] = nint(grid_hkl_range[c] / grid_hkl_step[c]);
  }
  // The step in 1/angstrom is the step times the length of the reciprocal axis, a column of UB.
  vec3<float> step_to_inverse_angstrom{};
  const latx_math_3d::mat3<float>& ub = lid::Current_Orientation.ub;
  for (int c = 1; c <= 3; ++c)
    step_to_inverse_angstrom[static_cast<std::size_t>(c - 1)] =
        std::sqrt(ub(1, c) * ub(1, c) + ub(2, c) * ub(2, c) + ub(3, c) * ub(3, c));
  write_listing("       h-min(r.l.u.) : ", grid_hkl_min);
  write_listing("       h-max(r.l.u.) : ", grid_hkl_max);
  write_listing("     h-range(r.l.u.) : ", grid_hkl_range);
  runtime_units::write_line(6, "   Initial divisions : " + runtime_format::list_directed(grid_divisions[0],
                                                                                        grid_divisions[1],
                                                                                        grid_divisions[2]));
  write_listing("     h-steps(r.l.u.) : ", grid_hkl_step);
  write_listing("   h-steps(1/angstr) : ",
                {grid_hkl_step[0] * step_to_inverse_angstrom[0], grid_hkl_step[1] * step_to_inverse_angstrom[1],
                 grid_hkl_step[2] * step_to_inverse_angstrom[2]});
  // About one cell per measured point (the products in 64 bits: they pass 2^31 for large detectors).
  const double cells = static_cast<double>(std::max(grid_divisions[0], 0)) * std::max(grid_divisions[1], 0) *
                       std::max(grid_divisions[2], 0);
  const double points = static_cast<double>(nf) * nx * ny;
  // With no cells or no points there is no ratio to take, and the initial steps stand.
  if (cells > 0.0 && points > 0.0) {
    // One factor for all three steps keeps their proportions, hence the cube root: 8 million cells
    // for 1 million points give s = 2, so each step doubles and each division halves. A ratio
    // below 1 makes the cells finer instead.
    const float s = std::cbrt(static_cast<float>(cells / points));
    for (std::size_t c = 0; c < 3; ++c) {
      grid_hkl_step[c] *= s;
      // The range stays fixed and the division is rounded again, so the final number of cells only
      // comes near the number of points.
      grid_divisions[c] = nint(grid_hkl_range[c] / grid_hkl_step[c]);
    }
  }
  // The axes must wait for the final steps, which the binning uses too.
  build_axis(Det2D_AxisH, 0);
  build_axis(Det2D_AxisK, 1);
  build_axis(Det2D_AxisL, 2);
  Det2D_NH = std::max(grid_divisions[0], 0);
  Det2D_NK = std::max(grid_divisions[1], 0);
  Det2D_NL = std::max(grid_divisions[2], 0);
  Det2D_HklGrid.allocate(latx::bounds{1, Det2D_NH}, latx::bounds{1, Det2D_NK}, latx::bounds{1, Det2D_NL});
  // First holds the number of pixels that fell into each cell, later a copy of the means.
  latx::barray3<float> work(latx::bounds{1, Det2D_NH}, latx::bounds{1, Det2D_NK}, latx::bounds{1, Det2D_NL});
  Bin_Reciprocal_Pixels(numor, Det2D_HklGrid, work);
  // Sums become means. Both arrays have the same bounds, so one running index reaches the same
  // cell in each; a cell that no pixel hit is not divided.
  for (std::size_t n = 0; n < Det2D_HklGrid.size(); ++n)
    if (work.data()[n] != 0.0f) Det2D_HklGrid.data()[n] /= work.data()[n];
  // The holes are filled from this untouched copy. Reading the grid itself would let a cell just
  // filled feed the next one and smear values along the loop order.
  work = Det2D_HklGrid;
  // The outer cells are left out because they lack some of the six neighbours, so a grid with
  // fewer than three cells along an index is not filled at all. The test is on the mean, so a
  // measured cell with zero counts is filled like an empty one: neighbours 6, 12 and four zeros
  // give 3.
  for (int l = 2; l <= Det2D_NL - 1; ++l)
    for (int k = 2; k <= Det2D_NK - 1; ++k)
      for (int h = 2; h <= Det2D_NH - 1; ++h)
        if (work(h, k, l) < 0.001f)
          Det2D_HklGrid(h, k, l) = (work(h - 1, k, l) + work(h + 1, k, l) + work(h, k - 1, l) + work(h, k + 1, l) +
                                    work(h, k, l - 1) + work(h, k, l + 1)) /
                                   6.0f;
}

// Relies on the minimum and step kept above, so Build_Reciprocal_Grid must have set them for this
// numor and for a grid of this size. It adds to what the two arrays hold and does not clear them.
void Bin_Reciprocal_Pixels(const lid::SXTAL_Numor_Type& numor, latx::barray3<float>& grid, latx::barray3<float>& hits) {
  const int nx = lsg::Detector_Geometry.np_h, ny = lsg::Detector_Geometry.np_v;
  if (!numor.counts.allocated() || !grid.allocated() || grid.empty()) return;
  const int nh = grid.extent(1), nk = grid.extent(2), nl = grid.extent(3);
  for (int f = 1; f <= numor.counts.extent(2); ++f)
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) {
        // The horizontal pixel runs fastest: with nx = 640, pixel (3, 2) is count 643.
        const int p = (j - 1) * nx + i;
        // A frame that stores fewer counts than the detector has pixels is read only as far as it
        // goes.
        if (p > numor.counts.extent(1)) continue;
        // Any fraction of a count is dropped, 7.9 entering as 7.
        const float v = std::trunc(numor.counts(p, f));
        const vec3<float> h = pixel_hkl(i, j, f, numor);
        std::array<int, 3> m{};
        // Rounds to the nearest cell centre, then shifts to numbering from 1: with minimum 0 and
        // step 0.1, h = 0.26 gives 3 + 1 = cell 4, whose axis value is 0.3.
        for (std::size_t c = 0; c < 3; ++c) m[c] = nint((h[c] - grid_hkl_min[c]) / grid_hkl_step[c]) + 1;
        // A pixel outside the grid adds neither its count nor a hit, so the means of the edge
        // cells are not disturbed.
        if (m[0] < 1 || m[0] > nh || m[1] < 1 || m[1] > nk || m[2] < 1 || m[2] > nl) continue;
        hits(m[0], m[1], m[2]) += 1.0f;
        grid(m[0], m[1], m[2]) += v;
      }
}

// Reduces the 3-D grid to the 2-D map, either one slice across the chosen axis or the sum over it,
// then sets the map's axes and limits and applies the intensity scale.
void Make_Reciprocal_Map() {
  const int nh = Det2D_NH, nk = Det2D_NK, nl = Det2D_NL;
  // The loops index the grid by these three sizes, so it is read only when its extents agree with
  // them.
  const bool grid = Det2D_HklGrid.allocated() && Det2D_HklGrid.extent(1) == nh && Det2D_HklGrid.extent(2) == nk &&
                    Det2D_HklGrid.extent(3) == nl;
  // For a grid of 50 x 60 x 70 cells the map is 50 x 60 along L, 50 x 70 along K and 60 x 70 along
  // H.
  const int mx = Det2D_AlongH ? nk : nh, my = Det2D_AlongL ? nk : nl;
  Det2D_Map.allocate(latx::bounds{1, mx}, latx::bounds{1, my});
  // In reciprocal space the frame number counts slices along the chosen axis.
  const int s = Current_Frame;
  for (int j = 1; j <= my && grid; ++j)
    for (int i = 1; i <= mx; ++i) {
      // Stays 0 when the slice number lies outside the grid.
      float v = 0.0f;
      if (Det2D_AlongL) {
        // A projection adds up the cell means along the axis; it does not average them.
        if (Det2D_Projection)
          for (int l = 1; l <= nl; ++l) v += Det2D_HklGrid(i, j, l);
        else if (s >= 1 && s <= nl)
          v = Det2D_HklGrid(i, j, s);
      } else if (Det2D_AlongK) {
        if (Det2D_Projection)
          for (int k = 1; k <= nk; ++k) v += Det2D_HklGrid(i, k, j);
        else if (s >= 1 && s <= nk)
          v = Det2D_HklGrid(i, s, j);
      } else {
        if (Det2D_Projection)
          for (int h = 1; h <= nh; ++h) v += Det2D_HklGrid(h, i, j);
        else if (s >= 1 && s <= nh)
          v = Det2D_HklGrid(s, i, j);
      }
      Det2D_Map(i, j) = v;
    }
  Det2D_MapX = Det2D_AlongH ? Det2D_AxisK : Det2D_AxisH;
  Det2D_MapY = Det2D_AlongL ? Det2D_AxisK : Det2D_AxisL;
  Det2D_PixelsPerFrame = mx * my;
  // An empty axis falls back to the limits 0 and 1, so that the range still has a width.
  const auto first = [](const latx::barray1<float>& a) { return a.allocated() && a.size() > 0 ? a(1) : 0.0f; };
  const auto last = [](const latx::barray1<float>& a) {
    return a.allocated() && a.size() > 0 ? a(static_cast<int>(a.size())) : 1.0f;
  };
  Det2D_MapLimits = {first(Det2D_MapX), last(Det2D_MapX), first(Det2D_MapY), last(Det2D_MapY)};
  // Scaling comes last, so a projection shows the logarithm or root of the sum, not the sum of
  // logarithms or roots.
  Apply_Intensity_Scale();
}

// Replaces the map values in place, so it must run once on freshly built values: a second call
// would take the logarithm of a logarithm. To change scale the map has to be rebuilt from the
// counts or the grid.
void Apply_Intensity_Scale() {
  if (!Det2D_Map.allocated()) return;
  for (float& v : std::span<float>(Det2D_Map.data(), Det2D_Map.size())) {
    // Natural logarithm; values below 1 become 0 instead of negative, so 10 gives 2.303 and 0.5
    // gives 0.
    if (Det2D_Scale == 1) v = v >= 1.0f ? std::log(v) : 0.0f;
    if (Det2D_Scale == 2) v = v > 0.0f ? std::sqrt(v) : 0.0f;
  }
}

// Rebuilds the map from the counts or the grid on each call, which also applies the current scale,
// then draws it over its whole range.
void Det2D_Draw_Picture() {
  if (!Det2D_HklMap) {
    if (Numor_Index < 1 || Det2D_PixelsPerFrame < 1) return;
    const lid::SXTAL_Numor_Type& numor = Det2D_SxNumors(Numor_Index);
    // After reciprocal space the frame may count slices: it is brought back to the numor's frames.
    Current_Frame = std::clamp(Current_Frame, 1, std::max(numor.n_frames, 1));
    lsu::assign_text(Det2D_Title, Det2D_Projection
                                      ? std::string("2D contour plot of projection for all frames")
                                      : "2D contour plot, Numor: " + format_line("(i7)", numor.numor) +
                                            "  Frame: " + format_line("(i3)", Current_Frame));
    // The map may still have the size of a reciprocal-space cut.
    if (!Det2D_Map.allocated() || Det2D_Map.extent(1) != Det2D_Nx || Det2D_Map.extent(2) != Det2D_Ny)
      Det2D_Map.allocate(latx::bounds{1, Det2D_Nx}, latx::bounds{1, Det2D_Ny});
    // The frames are added onto the map below, so it has to start from zero.
    Det2D_Map.fill(0.0f);
    // A single frame is treated as a sum whose first and last frame are the same.
    const int first = Det2D_Projection ? 1 : Current_Frame;
    const int last = Det2D_Projection ? numor.n_frames : Current_Frame;
    if (numor.counts.allocated())
      for (int f = first; f <= last && f <= numor.counts.extent(2); ++f)
        for (int j = 1; j <= Det2D_Ny; ++j)
          for (int i = 1; i <= Det2D_Nx; ++i) {
            const int p = (j - 1) * Det2D_Nx + i;
            if (p <= numor.counts.extent(1)) Det2D_Map(i, j) += numor.counts(p, f);
          }
    Apply_Intensity_Scale();
  } else {
    const char axis = Det2D_AlongL ? 'L' : Det2D_AlongK ? 'K' : 'H';
    const latx::barray1<float>& a = Det2D_AlongL ? Det2D_AxisL : Det2D_AlongK ? Det2D_AxisK : Det2D_AxisH;
    // A slice number outside the axis shows 0 in the title instead of reading past its end.
    const float at = a.allocated() && Current_Frame >= 1 && Current_Frame <= static_cast<int>(a.size())
                         ? a(Current_Frame)
                         : 0.0f;
    lsu::assign_text(Det2D_Title,
                     Det2D_Projection ? std::string("Reciprocal Space contour plot projection along ") + axis + ":"
                                      : std::string("Reciprocal Space contour plot cut at q") + axis + ":" +
                                            format_line("(f8.3)", at));
    Make_Reciprocal_Map();
  }
  // In detector space these limits are the ones Init_Pixel_Map set; in reciprocal space
  // Make_Reciprocal_Map has just set them.
  const std::array<float, 4> lim = Det2D_MapLimits;
  // The drawing needs a range of some width both ways; a map one cell wide has equal limits and is
  // not drawn.
  if (lim[1] > lim[0] && lim[3] > lim[2]) Draw_2D_Image(lim[0], lim[1], lim[2], lim[3]);
  Det2D_Drawn = true;
}

// Sets the map, its axes and its limits for detector space, where the coordinates are the pixel
// numbers themselves.
void Init_Pixel_Map() {
  // The detector size is taken from the current instrument only when its settings are to be
  // loaded; otherwise the sizes already set are used.
  if (Det2D_Load_Settings) {
    Det2D_Nx = lid::Current_Instrm.np_horiz;
    Det2D_Ny = lid::Current_Instrm.np_vert;
    lsu::assign_text(Det2D_Instrument, lid::Current_Instrm.name);
    Det2D_Instrument_Set = true;
  }
  Det2D_PixelsPerFrame = Det2D_Nx * Det2D_Ny;
  // The limits are the first and last pixel numbers: a 640 x 256 detector gives 1 to 640 and 1 to
  // 256.
  Det2D_MapLimits = {1.0f, static_cast<float>(Det2D_Nx), 1.0f, static_cast<float>(Det2D_Ny)};
  if (Det2D_PixelsPerFrame <= 0) return;
  Det2D_MapX.allocate(latx::bounds{1, Det2D_Nx});
  Det2D_MapY.allocate(latx::bounds{1, Det2D_Ny});
  for (int i = 1; i <= Det2D_Nx; ++i) Det2D_MapX(i) = static_cast<float>(i);
  for (int j = 1; j <= Det2D_Ny; ++j) Det2D_MapY(j) = static_cast<float>(j);
  Det2D_Map.allocate(latx::bounds{1, Det2D_Nx}, latx::bounds{1, Det2D_Ny});
}

void detail::view_combo_changed() {
  // Entry 1 is detector space and entry 2 reciprocal space. Both start without projection and end
  // with a redraw.
  int entry = 0;
  gui::WDialogGetMenu(1648, entry);
  const auto state = [](std::initializer_list<int> fields, bool on) {
    for (const int f : fields) gui::WDialogFieldState(f, on ? gui::FieldEnabled : gui::FieldDisabled);
  };
  if (entry == 1) {
    Det2D_HklMap = false;
    Det2D_Projection = false;
    // Make_Reciprocal_Map has put the axes, limits and pixel count of a cut in place, so the
    // detector's are set again before anything is drawn.
    Init_Pixel_Map();
    gui::WDialogSelect(Panel_Dialog);
    if (Numor_Index >= 1) {
      // Back from the slices of reciprocal space to the frames of the numor.
      Total_Frames = std::max(Det2D_SxNumors(Numor_Index).n_frames, 1);
      // The number may be that of a slice: slice 90 becomes frame 40 in a numor of 40 frames.
      Current_Frame = std::clamp(Current_Frame, 1, Total_Frames);
      gui::WDialogSetRange(1586, 1, Total_Frames);
      gui::WDialogPutInteger(1586, Current_Frame);
      gui::WDialogPutInteger(1596, Total_Frames);
    }
    state({2023, 2017, 2019, 2021, 2024, 2022, 2018, 2020}, true);
    state({1649, 1650, 1651, 1652}, false);
    state({1653}, true);
    Redraw_2D_Window();
  } else if (entry == 2) {
    Det2D_HklMap = true;
    Det2D_Projection = false;
    if (Det2D_Numors_Loaded) {
      // The grid comes first, because the number of slices is read from its sizes just below.
      Build_Reciprocal_Grid();
      Current_Frame = 1;
      Total_Frames = Det2D_AlongL ? Det2D_NL : Det2D_AlongK ? Det2D_NK : Det2D_NH;
      gui::WDialogSelect(Panel_Dialog);
      gui::WDialogPutInteger(1596, Total_Frames);
      gui::WDialogSetRange(1586, 1, std::max(Total_Frames, 1));  // the field counts slices now
    }
    gui::WDialogSelect(Panel_Dialog);
    state({1649, 1650, 1651, 1652, 1653}, true);
    state({2023, 2017, 2019, 2021}, false);
    state({1579, 1578}, true);
    gui::WDialogPutInteger(1586, Current_Frame);
    Redraw_2D_Window();
  } else {
    // Other entries only leave reciprocal space; nothing is rebuilt or redrawn here.
    Det2D_HklMap = false;
  }
}

}  // namespace lumq_det2d
