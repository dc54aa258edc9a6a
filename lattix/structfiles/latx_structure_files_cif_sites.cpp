// The sites of the atoms of a CIF: an atom a little off a special position
// (its images closer than any bond without coinciding) taken onto the site
// that the file gives it, and said where the file gives it none.
#include <cmath>
#include <string>
#include <vector>

#include "latx_atoms.h"
#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"
#include "runtime_format.h"

namespace latx_structure_files {

namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;

namespace {

// The images of x by the operators of a group that lie within
// Closer_Than_Any_Bond of it: the number of operators taking it there, the
// shortest distance of an image that does not coincide with x (0 when every
// near image does) and the mean of the near images, each taken in the cell
// nearest x: the point of the site they share.
struct Near_Images {
  int count = 0;
  double shortest = 0.0;
  vec3<double> mean{};
};

double length(const Cell_Type& cell, const vec3<double>& d) {
  double d2 = 0.0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) d2 += d[i - 1] * static_cast<double>(cell.GD(i, j)) * d[j - 1];
  return std::sqrt(std::max(d2, 0.0));
}

Near_Images near_images(const Cell_Type& cell, const Space_Group_Type& spg, const vec3<float>& x) {
  Near_Images n;
  for (int k = 1; k <= spg.Multiplicity; ++k) {
    const sym::Sym_Oper_Type& op = spg.SymOp(k);
    vec3<double> d{};
    for (int i = 1; i <= 3; ++i) {
      double y = op.Transl[static_cast<std::size_t>(i - 1)];
      for (int j = 1; j <= 3; ++j) y += op.Rot_Mat(i, j) * static_cast<double>(x[static_cast<std::size_t>(j - 1)]);
      const double shift = y - x[static_cast<std::size_t>(i - 1)];
      d[static_cast<std::size_t>(i - 1)] = shift - std::round(shift);
    }
    const double r = length(cell, d);
    if (r >= Closer_Than_Any_Bond) continue;
    ++n.count;
    if (r > 1.0e-4 && (n.shortest == 0.0 || r < n.shortest)) n.shortest = r;
    for (std::size_t i = 0; i < 3; ++i) n.mean[i] += d[i];
  }
  for (std::size_t i = 0; i < 3; ++i) n.mean[i] = x[i] + n.mean[i] / n.count;
  return n;
}

// A length or an occupancy in three decimals.
std::string in_angstrom(double d) {
  return lsu::trim(lsu::adjustl(runtime_format::format_line("(F8.3)", static_cast<float>(d))));
}

// Whether the file gives the site the multiplicity mult (a divisor of the
// group's general multiplicity M), and the item that does. The value of
// _atom_site_symmetry_multiplicity is taken either way the field's programs
// write it: the multiplicity of the site, or its symmetry order M / mult (1
// for a general position); that of _atom_site_site_symmetry_order is the
// order.
bool gives_site(const CIF_Site_Given& given, int M, int mult, std::string& item) {
  const int v = given.multiplicity, order = given.order;
  if (v >= 1 && M % v == 0 && (v == mult || M / v == mult)) {
    item = "_atom_site_symmetry_multiplicity " + std::to_string(v);
    return true;
  }
  if (order >= 1 && M % order == 0 && M / order == mult) {
    item = "_atom_site_site_symmetry_order " + std::to_string(order);
    return true;
  }
  return false;
}

// Whether a point lies where the coordinates of a file place it, within
// their rounding: each coordinate is the point's to half a unit of the last
// decimal it is typed to (0.3333 for 1/3).
bool within_rounding(const vec3<float>& x, const vec3<double>& point) {
  for (std::size_t k = 0; k < 3; ++k) {
    const int d = latx_atoms::Typed_Decimals(x[k]);
    const double half_unit = d < 0 ? 0.0 : 0.5 * std::pow(10.0, -d);
    if (std::fabs(point[k] - static_cast<double>(x[k])) > half_unit * (1.0 + 1.0e-6) + 1.0e-7) return false;
  }
  return true;
}

// Whether the file gives the site of an atom at all: a value of one of its
// items that some site of the group has.
bool gives_a_site(const CIF_Site_Given& given, int M) {
  return (given.multiplicity >= 1 && M % given.multiplicity == 0) || (given.order >= 1 && M % given.order == 0);
}

}  // namespace

std::vector<std::string> Take_CIF_Sites(const Cell_Type& cell, const Space_Group_Type& spg, Atom_List_Type& atoms) {
  std::vector<std::string> notes;
  const int M = spg.Multiplicity;
  if (M < 1) return notes;
  const bool given_here = static_cast<int>(CIF_Sites_Given.size()) == atoms.natoms;
  for (int i = 1; i <= atoms.natoms; ++i) {
    Atom_Record_Type& a = atoms.atoms(i);
    const std::string label = lsu::trim(a.label);
    const CIF_Site_Given given = given_here ? CIF_Sites_Given[static_cast<std::size_t>(i - 1)] : CIF_Site_Given{};
    const int m = sym::get_multip_pos(a.x, spg);
    const Near_Images n = near_images(cell, spg, a.x);
    const int m_site = M / std::max(n.count, 1);
    // The point of the near images is a site of the multiplicity their number gives.
    vec3<float> site{};
    for (std::size_t k = 0; k < 3; ++k) site[k] = static_cast<float>(n.mean[k]);
    const bool shared = n.shortest > 0.0 && M % n.count == 0 && sym::get_multip_pos(site, spg) == m_site;
    std::string item;
    vec3<double> moved{};
    for (std::size_t k = 0; k < 3; ++k) moved[k] = n.mean[k] - a.x[k];
    const std::string by = in_angstrom(length(cell, moved)) + " A";
    // An atom on its site as the file writes it (I at 0.3333 0.6667 on 2d),
    // its images apart by the rounding of its coordinates alone, is read on
    // that site: there is nothing to say of it.
    const bool on_site = shared && m == m_site && within_rounding(a.x, n.mean);
    if (shared && gives_site(given, M, m_site, item)) {
      if (!on_site)
        notes.push_back(" => The file gives atom " + label + " the site of " + item + ", which its images " +
                        in_angstrom(n.shortest) + " A apart share: it is taken on that site, moving by " + by);
      a.x = site;
    } else if (shared && !on_site) {
      notes.push_back(" => Two images of atom " + label + " " + in_angstrom(n.shortest) + " A apart, closer than any " +
                      "bond, are taken where the file places them, of multiplicity " + std::to_string(m) +
                      " and occupancy " + in_angstrom(a.occ) + ": the site of multiplicity " + std::to_string(m_site) +
                      " they share lies " + by + " away");
    } else if (!shared && gives_a_site(given, M) && !gives_site(given, M, m, item)) {
      notes.push_back(" => The file gives atom " + label + " a site of another multiplicity than its position's, " +
                      std::to_string(m) + ", and no site near it holds its images: its position is taken");
    }
  }
  return notes;
}

}  // namespace latx_structure_files
