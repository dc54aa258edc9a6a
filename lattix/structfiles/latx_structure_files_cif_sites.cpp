// The sites of the atoms of a CIF: an atom a little off a special position
// (its images closer than any bond without coinciding) taken onto the site
// that the file gives it, and said where the file gives it none.
#include <cmath>
#include <string>
#include <vector>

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

// The multiplicity the file gives the site, from its own item or from the
// symmetry order of the site, when it is one of the group's (a divisor of its
// general multiplicity M); 0 otherwise, and the item that gave it.
int given_multiplicity(const CIF_Site_Given& given, int M, std::string& item) {
  if (given.multiplicity >= 1 && M % given.multiplicity == 0) {
    item = "_atom_site_symmetry_multiplicity " + std::to_string(given.multiplicity);
    return given.multiplicity;
  }
  if (given.order >= 1 && M % given.order == 0) {
    item = "_atom_site_site_symmetry_order " + std::to_string(given.order);
    return M / given.order;
  }
  return 0;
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
    const int m = sym::get_multip_pos(a.x, spg);
    std::string item;
    const int m_file = given_here ? given_multiplicity(CIF_Sites_Given[static_cast<std::size_t>(i - 1)], M, item) : 0;
    const Near_Images n = near_images(cell, spg, a.x);
    const int m_site = M / std::max(n.count, 1);
    // The point of the near images is a site of the multiplicity their number gives.
    vec3<float> site{};
    for (std::size_t k = 0; k < 3; ++k) site[k] = static_cast<float>(n.mean[k]);
    const bool shared = n.shortest > 0.0 && M % n.count == 0 && sym::get_multip_pos(site, spg) == m_site;
    if (m_file > 0 && m_file < m && !(shared && m_site == m_file)) {
      notes.push_back(" => The file gives atom " + label + " the site of " + item + ", where its position has the " +
                      "multiplicity " + std::to_string(m) + " and no site of multiplicity " + std::to_string(m_file) +
                      " lies within " + in_angstrom(Closer_Than_Any_Bond / 2) + " A of it: its position is taken");
      continue;
    }
    if (!shared) continue;
    vec3<double> moved{};
    for (std::size_t k = 0; k < 3; ++k) moved[k] = n.mean[k] - a.x[k];
    const std::string apart = in_angstrom(n.shortest) + " A apart";
    const std::string by = in_angstrom(length(cell, moved)) + " A";
    if (m_file != m_site) {
      notes.push_back(" => Two images of atom " + label + " " + apart + ", closer than any bond, are taken where the " +
                      "file places them, of multiplicity " + std::to_string(m) + " and occupancy " +
                      in_angstrom(a.occ) + ": the site of multiplicity " + std::to_string(m_site) + " they share lies " +
                      by + " away");
      continue;
    }
    notes.push_back(" => The file gives atom " + label + " the site of " + item + ", which its images " + apart +
                    " share: it is taken on that site, moving by " + by);
    a.x = site;
  }
  return notes;
}

}  // namespace latx_structure_files
