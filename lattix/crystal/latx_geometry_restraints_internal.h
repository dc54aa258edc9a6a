// The restraints file and the CIF geometry loops written while the distances
// and angles with standard deviations are walked (not part of any module's
// contract; used by the source of Calc_Distances_Angles_Sigma).
#ifndef LATX_GEOMETRY_RESTRAINTS_INTERNAL_H
#define LATX_GEOMETRY_RESTRAINTS_INTERNAL_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"

namespace latx_geometry_restraints_internal {

using latx_crystallographic_symmetry::Space_Group_Type;
using latx_math_3d::vec3;

// One neighbour as the restraint and CIF lines need it.
struct neighbour_ref {
  std::string name;     // display name, 6 characters
  int op = 1;           // operator number j
  vec3<float> t{};      // lattice translation
  std::string label;    // the atom's label, whole
};

// One angle triple around a central atom: neighbours A and B, the angles at
// A, B and the central atom (in double: an angle near 180 degrees written to
// five decimals needs more digits than a float holds), and their standard
// deviations.
struct angle_triple {
  neighbour_ref a, b;
  double ang_a = 0, ang_b = 0, ang_i = 0;
  float sig_a = 0, sig_b = 0, sig_i = 0;
};

// The state of one call: the units, limits, rotation numbers and the lists of lines.
struct geometry_output {
  std::optional<int> restraints_unit;
  std::optional<int> cif_unit;
  float d_restr = 0.0f;
  float a_min = 45.0f;
  const Space_Group_Type* spg = nullptr;
  std::vector<int> it;                       // rotation number of each operator (from 1)
  std::vector<std::string> raw, dfix, afix;  // lists A, B and C
  std::vector<std::string> bonds, angles;    // CIF lines
};

// Opens the restraints file and writes the preambles of the outputs asked for.
void begin_output(geometry_output& out, const Space_Group_Type& spg, std::optional<std::string_view> file);
// The lines of one accepted distance d (sigma) between atoms labelled label_i and label_k.
void add_distance(geometry_output& out, const std::string& label_i, const std::string& label_k,
                  const neighbour_ref& k, double d, float sigma);
// The heading of the angle restraints around a central atom.
void begin_angles(const geometry_output& out, const std::string& label_i);
// The lines of one angle triple around the atom labelled label_i with display name name_i.
void add_angles(geometry_output& out, const std::string& label_i, const std::string& name_i, const angle_triple& tr);
// The closing parts: the restraint lists, the CIF loops; the restraints file is closed.
void finish_output(const geometry_output& out);

}  // namespace latx_geometry_restraints_internal

#endif
