// Distances and angles with standard deviations propagated from the cell
// parameters and the coordinates: listed, stored in the coordination record
// and passed to the restraint and CIF output.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "latx_crystal_search_internal.h"
#include "latx_geometry.h"
#include "latx_geometry_restraints_internal.h"
#include "latx_module_error.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace latx_geometry {

namespace {

using latx_atoms::Atom_List_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using namespace latx_math_3d::vector_arithmetic;
using runtime_io::write_formatted;
using runtime_units::write_line;
namespace search = latx_crystal_search_internal;
namespace internal = latx_crystal_internal;
namespace output = latx_geometry_restraints_internal;

constexpr double deg_per_rad = 57.29577951308232;

// The four lines of an angle block: three angles at the central atom, at B
// and at A, then the positions of A and B.
const std::string angle_block_format =
    "(\"    (\",a,\")-(\",a,\")-(\",a,\"):\",a/\"    (\",a,\")-(\",a,\")-(\",a,\"):\",a/"
    "\"    (\",a,\")-(\",a,\")-(\",a,\"):\",a/\"         (\",a,\") :\",3f9.5,\"  (\",a,\") :\",3f9.5)";

// Display name: the first 6 characters of the label, a one-character label
// after two blanks, one of two to five characters after one.
std::string display_name(std::string_view label) {
  const std::string l = search::first_chars(label, 6);
  const int n = latx_string_utilities::len_trim(l);
  if (n == 1) return search::fit_width("  " + l, 6);
  if (n >= 2 && n <= 5) return search::fit_width(" " + l, 6);
  return l;
}

std::string value_text(double value, float sigma) {
  std::string text;
  latx_string_utilities::setnum_std(value, sigma, text);
  return latx_string_utilities::fit_width(text, 20);
}

// The text of a value with its deviation in the twelve columns of the
// listing, or in as many as it needs (" 109.0046(16)" takes thirteen): the
// columns after it move over rather than the deviation being cut.
std::string value_field(double value, float sigma) {
  const std::string text = value_text(value, sigma);
  return latx_string_utilities::fit_width(text, std::max<std::size_t>(12, latx_string_utilities::trim(text).size()));
}

// The distances and angles written (listing, restraints, CIF) are formed in
// double from the coordinates and cell parameters as the structure gives them
// in decimals, so that each of their five decimals is that of the structure
// as typed: a float holds an angle near 180 degrees only to 1.5e-5 degrees,
// and the rounding of the coordinates to floats alone moves an angle by some
// 1e-6 degrees.

// A real as the decimal it was read from, in double: the decimal of fewest
// digits within four units of the real's last place, more than the reading
// of a decimal moves it (0.54300 is read as 0.543000042, one unit above the
// real nearest 0.543). A coordinate or a cell edge below 100 A of five
// decimals has no shorter decimal so near; a real of no such decimal (a
// refined value of nine digits) keeps its own value.
double as_typed(float x) {
  if (!std::isfinite(x) || x == 0.0f) return x;
  const float magnitude = std::abs(x);
  const double tolerance = 4.0 * (std::nextafter(magnitude, INFINITY) - magnitude);
  char text[32];
  for (int digits = 1; digits <= 8; ++digits) {
    const char* end =
        std::to_chars(text, text + sizeof text, static_cast<double>(x), std::chars_format::scientific, digits - 1).ptr;
    double y = x;
    std::from_chars(text, end, y);
    if (std::abs(y - x) <= tolerance) return y;
  }
  return x;
}

std::array<double, 3> as_typed(const vec3<float>& x) { return {as_typed(x[0]), as_typed(x[1]), as_typed(x[2])}; }

// A position that a distance or an angle is formed from: the image
// rot x + shift of the coordinates x of atom `atom`.
struct placed_atom {
  int atom = 0;
  mat3<double> rot{};
  std::array<double, 3> shift{};
};

// Neighbour data of the central atom kept for its angles.
struct slot_data {
  vec3<float> x1{};             // position
  vec3<float> t{};              // lattice translation
  std::array<double, 3> xd{};   // position, from the atom's coordinates as typed, in double
  double d = 0.0;               // distance to the central atom, in double
  placed_atom placed;           // the position as an image of its atom's coordinates
};

// The image x1 of coordinates x under operator op, in double precision: the
// rotation and translation of the operator applied to x, then the whole
// cells that bring it onto x1.
std::array<double, 3> image_in_double(const latx_crystallographic_symmetry::Sym_Oper_Type& op,
                                      const std::array<double, 3>& x, const vec3<float>& x1) {
  std::array<double, 3> y{};
  for (int r = 1; r <= 3; ++r) {
    y[r - 1] = op.Transl[r - 1];
    for (int c = 1; c <= 3; ++c) y[r - 1] += op.Rot_Mat(r, c) * x[c - 1];
    y[r - 1] += std::nearbyint(x1[r - 1] - y[r - 1]);
  }
  return y;
}

void write_angle_block(int unit, const output::angle_triple& tr, const std::string& name_i, const vec3<float>& xa,
                       const vec3<float>& xb, double d12, float s12, double d23, float s23, double d13, float s13) {
  write_line(unit, "");
  write_line(unit, "     Atm-1   Atm-2   Atm-3           " + search::fit_width(" d12 =" + value_text(d12, s12), 21) +
                       search::fit_width("  d23 =" + value_text(d23, s23), 21) +
                       search::fit_width("   d13 =" + value_text(d13, s13), 21));
  write_formatted(unit, angle_block_format, tr.a.name, name_i, tr.b.name, value_field(tr.ang_i, tr.sig_i), name_i,
                  tr.b.name, tr.a.name, value_field(tr.ang_b, tr.sig_b), name_i, tr.a.name, tr.b.name,
                  value_field(tr.ang_a, tr.sig_a), tr.a.name, xa, tr.b.name, xb);
}

// The vector from x0 to x1 in the orthonormal frame of orth, in double precision.
std::array<double, 3> cartesian_step(const mat3<double>& orth, const std::array<double, 3>& x0,
                                     const std::array<double, 3>& x1) {
  std::array<double, 3> v{};
  for (int r = 1; r <= 3; ++r)
    for (int s = 1; s <= 3; ++s) v[r - 1] += orth(r, s) * (x1[s - 1] - x0[s - 1]);
  return v;
}

double distance_between(const mat3<double>& orth, const std::array<double, 3>& x0, const std::array<double, 3>& x1) {
  const std::array<double, 3> v = cartesian_step(orth, x0, x1);
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The angle in degrees at x0 between the directions to x1 and x2: the arc
// tangent of the sine and cosine parts of the two vectors keeps every digit
// near 0 and 180 degrees, where the arc cosine of the three distances in
// single precision lost the second decimal (179.972 for three atoms in line).
double angle_at(const mat3<double>& orth, const std::array<double, 3>& x0, const std::array<double, 3>& x1,
                const std::array<double, 3>& x2) {
  const std::array<double, 3> u = cartesian_step(orth, x0, x1), v = cartesian_step(orth, x0, x2);
  const double cx = u[1] * v[2] - u[2] * v[1], cy = u[2] * v[0] - u[0] * v[2], cz = u[0] * v[1] - u[1] * v[0];
  return deg_per_rad * std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), u[0] * v[0] + u[1] * v[1] + u[2] * v[2]);
}

float square(float x) { return x * x; }

// The derivative of Cr_Orth_cel with respect to cell parameter p.
mat3<float> derivative_block(const latx::barray3<float>& d, int p) {
  mat3<float> dp{};
  for (int r = 1; r <= 3; ++r)
    for (int s = 1; s <= 3; ++s) dp(r, s) = d(r, s, p);
  return dp;
}

// Everything one call works with.
struct sigma_call {
  const Cell_Type& cell;
  const Space_Group_Type& spg;
  const Atom_List_Type& atoms;
  mat3<double> orth;                        // of the cell parameters as typed
  std::vector<std::array<double, 3>> typed;  // the coordinates of atom k as typed, at k - 1
  std::optional<int> listing;
  float d_max = 0.0f;
  float d_ang = 0.0f;
  output::geometry_output out;
};

// The atom at its own coordinates.
placed_atom placed_itself(int atom) {
  placed_atom p{atom, {}, {}};
  for (int r = 1; r <= 3; ++r) p.rot(r, r) = 1.0;
  return p;
}

// Atom `atom` placed by operator op at the position xd of its coordinates
// as typed: the operator's rotation, and the shift that with it gives xd.
placed_atom placed_by(const sigma_call& call, int atom, int op, const std::array<double, 3>& xd) {
  placed_atom p{atom, {}, xd};
  const std::array<double, 3>& x = call.typed[static_cast<std::size_t>(atom - 1)];
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) {
      p.rot(r, c) = call.spg.SymOp(op).Rot_Mat(r, c);
      p.shift[r - 1] -= p.rot(r, c) * x[c - 1];
    }
  return p;
}

// The positions of the placed atoms from the coordinates x of every atom.
std::vector<std::array<double, 3>> positions_of(const std::vector<placed_atom>& sites,
                                                const std::vector<std::array<double, 3>>& x) {
  std::vector<std::array<double, 3>> at;
  for (const placed_atom& p : sites) {
    std::array<double, 3> y = p.shift;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) y[r - 1] += p.rot(r, c) * x[static_cast<std::size_t>(p.atom - 1)][c - 1];
    at.push_back(y);
  }
  return at;
}

// The standard deviation of a quantity q(orth, positions) of the cell and of
// the placed atoms, propagated from the deviations of the six cell parameters
// and of the coordinates of each atom, taken as independent: the root of the
// sum of (dq/dp sigma_p)^2. An atom's coordinates move all its images
// together, so that a distance or an angle between images of one atom, or
// fixed by symmetry, takes the deviation it has. Each derivative is the root
// mean square of the slopes over a small step either side: the derivative
// where q is smooth, and its slope at an angle of 180 degrees, where the two
// slopes have opposite signs.
template <class Quantity>
float propagated_sigma(const sigma_call& call, const std::vector<placed_atom>& sites, Quantity q) {
  const std::array<double, 3> lengths = as_typed(call.cell.lengths), angles = as_typed(call.cell.angles);
  const double q0 = q(call.orth, positions_of(sites, call.typed));
  double sum = 0.0;
  const auto add = [&](double sigma, double h, double q_plus, double q_minus) {
    const double up = (q_plus - q0) / h, down = (q0 - q_minus) / h;
    sum += 0.5 * (up * up + down * down) * sigma * sigma;
  };
  for (int p = 0; p < 6; ++p) {
    const double sigma = p < 3 ? call.cell.lengths_std[p] : call.cell.angles_std[p - 3];
    if (!(sigma > 0.0)) continue;
    const double h = p < 3 ? 1.0e-6 * lengths[p] : 1.0e-6;
    std::array<double, 2> value{};
    for (int side = 0; side < 2; ++side) {
      std::array<double, 3> l = lengths, a = angles;
      (p < 3 ? l[p] : a[p - 3]) += side == 0 ? h : -h;
      mat3<double> orth{};
      latx_crystal_metrics::get_cryst_orthog_matrix(l, a, orth);
      value[side] = q(orth, positions_of(sites, call.typed));
    }
    add(sigma, h, value[0], value[1]);
  }
  std::vector<int> atoms;
  for (const placed_atom& p : sites)
    if (std::find(atoms.begin(), atoms.end(), p.atom) == atoms.end()) atoms.push_back(p.atom);
  constexpr double h = 1.0e-7;
  for (int k : atoms)
    for (int m = 0; m < 3; ++m) {
      const double sigma = call.atoms.atoms(k).x_std[m];
      if (!(sigma > 0.0)) continue;
      std::array<double, 2> value{};
      for (int side = 0; side < 2; ++side) {
        std::vector<std::array<double, 3>> x = call.typed;
        x[static_cast<std::size_t>(k - 1)][m] += side == 0 ? h : -h;
        value[side] = q(call.orth, positions_of(sites, x));
      }
      add(sigma, h, value[0], value[1]);
    }
  return static_cast<float>(std::sqrt(sum));
}

// The deviation of the distance between two placed atoms.
float distance_sigma(const sigma_call& call, const placed_atom& p0, const placed_atom& p1) {
  return propagated_sigma(call, {p0, p1}, [](const mat3<double>& orth, const std::vector<std::array<double, 3>>& x) {
    return distance_between(orth, x[0], x[1]);
  });
}

// The deviation of the angle at the first of three placed atoms.
float angle_sigma(const sigma_call& call, const placed_atom& at, const placed_atom& p1, const placed_atom& p2) {
  return propagated_sigma(call, {at, p1, p2}, [](const mat3<double>& orth, const std::vector<std::array<double, 3>>& x) {
    return angle_at(orth, x[0], x[1], x[2]);
  });
}

// The angles between the neighbours of atom i within d_ang.
void walk_angles(sigma_call& call, int i, const std::vector<slot_data>& slots) {
  const Coordination_Info_Type& ci = Coordination_Info;
  const std::string& label_i = call.atoms.atoms(i).label;
  const std::string name_i = display_name(label_i);
  output::begin_angles(call.out, label_i);
  if (call.listing) search::write_angle_header(*call.listing, name_i, call.atoms.atoms(i).x);
  auto usable = [&](int a) {
    return ci.Neighbour_Distance(a, i) >= 0.001f && search::within_limit(ci.Neighbour_Distance(a, i), call.d_ang);
  };
  for (int a = 1; a <= ci.Neighbour_Count(i); ++a) {
    if (!usable(a)) continue;
    for (int b = a + 1; b <= ci.Neighbour_Count(i); ++b) {
      if (!usable(b)) continue;
      const slot_data &sa = slots[a - 1], &sb = slots[b - 1];
      const float s12 = ci.Neighbour_Sigma(a, i), s23 = ci.Neighbour_Sigma(b, i);
      if (internal::norm(internal::matmul(call.cell.Cr_Orth_cel, sb.x1 - sa.x1)) < 1.0e-4f) continue;
      const float s13 = distance_sigma(call, sa.placed, sb.placed);
      const double d13_typed = distance_between(call.orth, sa.xd, sb.xd);
      output::angle_triple tr;
      const std::string& label_a = call.atoms.atoms(ci.Neighbour_Index(a, i)).label;
      const std::string& label_b = call.atoms.atoms(ci.Neighbour_Index(b, i)).label;
      tr.a = {display_name(label_a), ci.Neighbour_Symop(a, i), sa.t, label_a};
      tr.b = {display_name(label_b), ci.Neighbour_Symop(b, i), sb.t, label_b};
      const std::array<double, 3>& x0 = call.typed[static_cast<std::size_t>(i - 1)];
      const double ang_i = angle_at(call.orth, x0, sa.xd, sb.xd), ang_b = angle_at(call.orth, sb.xd, x0, sa.xd);
      tr.ang_i = ang_i;
      tr.ang_b = ang_b;
      tr.ang_a = angle_at(call.orth, sa.xd, x0, sb.xd);
      const placed_atom centre = placed_itself(i);
      tr.sig_i = angle_sigma(call, centre, sa.placed, sb.placed);
      tr.sig_b = angle_sigma(call, sb.placed, centre, sa.placed);
      tr.sig_a = angle_sigma(call, sa.placed, centre, sb.placed);
      if (call.listing)
        write_angle_block(*call.listing, tr, name_i, sa.x1, sb.x1, sa.d, s12, sb.d, s23, d13_typed, s13);
      output::add_angles(call.out, label_i, name_i, tr);
    }
  }
}

// The neighbours of atom i; false when the record overflows.
bool walk_distances(sigma_call& call, int i, const search::search_box& box, std::vector<slot_data>& slots) {
  Coordination_Info_Type& ci = Coordination_Info;
  const latx_atoms::Atom_Record_Type& centre = call.atoms.atoms(i);
  const std::string name_i = display_name(centre.label);
  if (call.listing)
    search::write_distance_header(
        *call.listing, call.d_max, name_i, centre.x,
        " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. op.");
  const std::vector<vec3<float>> centring = search::no_centring();
  const std::array<double, 3>& x0 = call.typed[static_cast<std::size_t>(i - 1)];
  slots.clear();
  for (int k = 1; k <= call.atoms.natoms; ++k) {
    const latx_atoms::Atom_Record_Type& partner = call.atoms.atoms(k);
    const std::string name_k = display_name(partner.label);
    const std::vector<search::partner_image> images = search::images_of(call.spg, call.spg.Multiplicity, partner.x);
    const bool complete = search::search_partner(box, centre.x, images, centring, [&](const search::found_neighbour& f) {
      const float d = internal::norm(internal::matmul(call.cell.Cr_Orth_cel, f.z - centre.x));
      const int n = static_cast<int>(slots.size()) + 1;
      if (n > ci.Max_Neighbours) {
        latx::raise_error(geom_error_flag, geom_error_message, " => Too many distances around atom: " + name_i);
        return false;
      }
      const std::array<double, 3>& typed = call.typed[static_cast<std::size_t>(k - 1)];
      const std::array<double, 3> xd = image_in_double(call.spg.SymOp(f.op), typed, f.z);
      const double d_typed = distance_between(call.orth, x0, xd);
      const placed_atom image = placed_by(call, k, f.op, xd);
      const float sigma = distance_sigma(call, placed_itself(i), image);
      slots.push_back({f.z, f.t, xd, d_typed, image});
      ci.Neighbour_Sigma(n, i) = sigma;
      ci.Neighbour_Distance(n, i) = d;
      ci.Neighbour_Index(n, i) = k;
      ci.Neighbour_Symop(n, i) = f.op;
      for (int l = 1; l <= 3; ++l) ci.Neighbour_Translation(l, n, i) = f.t[l - 1];
      if (call.listing)
        write_formatted(*call.listing, "(a,3i4,a,a,a,a,a,a,3F8.4,a,t85,a)", " ", i, k, f.op, "  (", name_i, ")-(",
                        name_k, "):", value_field(d_typed, sigma), f.z, "  " + search::translation_text(f.t),
                        search::trim(call.spg.SymopSymb(f.op)));
      output::add_distance(call.out, centre.label, partner.label, {name_k, f.op, f.t, partner.label}, d_typed, sigma);
      return true;
    });
    if (!complete) return false;
  }
  ci.Neighbour_Count(i) = static_cast<int>(slots.size());
  return true;
}

}  // namespace

void Distance_With_Sigma(const Cell_Type& cell, const latx::barray3<float>& d, const vec3<float>& x0,
                         const vec3<float>& x1, const vec3<float>& s0, const vec3<float>& s1, float& distance,
                         float& sigma) {
  const vec3<float> delta = x1 - x0;
  const vec3<float> v = internal::matmul(cell.Cr_Orth_cel, delta);
  distance = internal::norm(v);
  const vec3<float> g = internal::matmul(internal::transpose(cell.Cr_Orth_cel), v);
  float sum = 0.0f;
  for (int p = 1; p <= 6; ++p) {
    const float cp = internal::dot_product(v, internal::matmul(derivative_block(d, p), delta));
    if (p <= 3) {
      sum += square(cp * cell.lengths_std[p - 1]);
    } else {
      const double term = static_cast<double>(cp) * cell.angles_std[p - 4] * 0.017453292519943295;
      sum = static_cast<float>(sum + term * term);
    }
  }
  for (int m = 0; m < 3; ++m) sum += square(g[m] * s1[m]) + square(g[m] * s0[m]);
  sigma = std::sqrt(sum) / distance;
}

void Calc_Distances_Angles_Sigma(float d_max, float d_ang, const Cell_Type& cell, const Space_Group_Type& spg,
                                 const Atom_List_Type& atoms, std::optional<int> listing_unit,
                                 std::optional<int> restraints_unit, std::optional<int> cif_unit,
                                 std::optional<std::string_view> restraints_file, std::optional<float> d_restr,
                                 std::optional<float> a_min) {
  init_err_geom();
  int n_slots = 0;
  Allocate_Coordination_Info(atoms.natoms, spg.Multiplicity, d_max, n_slots);
  if (geom_error_flag) return;
  sigma_call call{cell, spg, atoms, {}, {}, std::nullopt, d_max, d_ang, {}};
  latx_crystal_metrics::get_cryst_orthog_matrix(as_typed(cell.lengths), as_typed(cell.angles), call.orth);
  for (int k = 1; k <= atoms.natoms; ++k) call.typed.push_back(as_typed(atoms.atoms(k).x));
  if (listing_unit && *listing_unit >= 1) call.listing = listing_unit;
  call.out.restraints_unit = restraints_unit;
  call.out.cif_unit = cif_unit;
  call.out.d_restr = d_restr.value_or(d_max);
  call.out.a_min = a_min.value_or(45.0f);
  output::begin_output(call.out, spg, restraints_file);
  const search::search_box box =
      search::make_unbounded_box(cell, d_max, search::rounded_half_widths(cell, d_max, 2.5f));
  std::vector<slot_data> slots;
  slots.reserve(static_cast<std::size_t>(std::max(n_slots, 0)));
  for (int i = 1; i <= atoms.natoms; ++i) {
    if (!walk_distances(call, i, box, slots)) return;
    if (d_ang > 0.001f) walk_angles(call, i, slots);
  }
  output::finish_output(call.out);
}

}  // namespace latx_geometry
