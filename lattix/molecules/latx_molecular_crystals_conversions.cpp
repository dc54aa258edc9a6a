// Conversions of a molecule between Cartesian, fractional and spherical
// coordinates, the two-step conversions through Cartesian coordinates, and
// the molecule's own reference frame of three atoms.
#include <cmath>

#include "latx_math_3d.h"
#include "latx_math_general.h"
#include "latx_molecular_crystals.h"
#include "latx_molecular_crystals_internal.h"

namespace latx_molecular_crystals {

using namespace latx_math_3d::vector_arithmetic;
using latx_math_3d::cross_product_sp;
using latx_math_3d::dot_product;
using latx_math_3d::matmul;
using latx_math_3d::transpose;
using latx_math_general::cosd_sp;
using latx_math_general::sind_sp;
namespace in = internal;

namespace {

// A conversion through Cartesian coordinates: first(copy), then second(copy),
// the flag tested after each step. With a name for the intermediate messages
// a failed step's message is replaced by "Intermediate procedure fail (I)!"
// or "(II)!" under that name; without one the step's own message stays.
template <class First, class Second>
void two_steps(const in::Conversion& c, std::string_view step_name, Molecule_Type& molecule,
               Molecule_Type* new_molecule, First first, Second second) {
  // Both steps work in place on the one copy that convert made, so a failure in either leaves the
  // caller's molecule and output record without a half-converted result. The first step must set
  // Coordinates_Type to "C", because the second checks it as its own source type.
  in::convert(c, molecule, new_molecule, [&](Molecule_Type& w) {
    first(w);
    if (Err_Molecule) {
      if (!step_name.empty()) in::fail(in::message(step_name, "Intermediate procedure fail (I)!"));
      return false;
    }
    second(w);
    if (Err_Molecule) {
      if (!step_name.empty()) in::fail(in::message(step_name, "Intermediate procedure fail (II)!"));
      return false;
    }
    return true;
  });
}

}  // namespace

// ------------------------------------------------------- single-step conversions

void Spherical_to_Cartesian(Molecule_Type& Molecule, Molecule_Type* New_Molecule) {
  const in::Conversion c{"Spherical_to_Cartesian", 'S', "the input molecule is not in Spherical coordinates",
                         "No atoms are defined"};
  in::convert(c, Molecule, New_Molecule, [](Molecule_Type& w) {
    for (int i = 1; i <= w.N_Atoms; ++i) {
      // All three values are read before the first write, since the Cartesian components go into
      // the same slots. The angles are in degrees, theta from the z axis and phi around it: d = 2,
      // theta = 90, phi = 0 gives (2, 0, 0).
      const float d = w.Coord(1, i), theta = w.Coord(2, i), phi = w.Coord(3, i);
      const float s = sind_sp(theta);
      w.Coord(1, i) = (s * cosd_sp(phi)) * d;
      w.Coord(2, i) = (s * sind_sp(phi)) * d;
      w.Coord(3, i) = cosd_sp(theta) * d;
    }
    w.Coordinates_Type = "C";
    return true;
  });
}

void Cartesian_to_Spherical(Molecule_Type& Molecule, Molecule_Type* New_Molecule) {
  const in::Conversion c{"Cartesian_to_Spherical", 'C', "the input molecule is not in Cartesian coordinates",
                         "No atoms are defined"};
  in::convert(c, Molecule, New_Molecule, [](Molecule_Type& w) {
    for (int i = 1; i <= w.N_Atoms; ++i) {
      float r = 0.0f, theta = 0.0f, phi = 0.0f;
      // The results are stored as distance, polar angle and azimuth, the order in which
      // Spherical_to_Cartesian reads them back.
      latx_math_3d::get_spheric_coord_sp(in::coord(w, i), r, theta, phi, "D");
      in::set_coord(w, i, {r, theta, phi});
    }
    // The letter has to change together with the numbers, because the next conversion decides by
    // it whether it accepts the molecule.
    w.Coordinates_Type = "S";
    return true;
  });
}

void Fractional_to_Cartesian(Molecule_Type& Molecule, const Cell_Type& Cell, Molecule_Type* New_Molecule) {
  const in::Conversion c{"Fractional_to_Cartesian", 'F', "the input molecule is not in fractional coordinates",
                         "No atoms are defined"};
  in::convert(c, Molecule, New_Molecule, [&Cell](Molecule_Type& w) {
    // A molecule placed in the crystal is taken back by undoing Cartesian_to_Fractional in reverse
    // order: subtract the centre, go to Cartesian axes, then undo the rotation.
    if (w.In_Crystal) {
      // The transpose of a rotation matrix is its inverse, so no matrix inversion is needed. It is
      // fetched once before the loop, and the call may store the matrix in w.
      const mat3<float> to_molecule = transpose(in::orientation_matrix(w));
      for (int i = 1; i <= w.N_Atoms; ++i)
        in::set_coord(w, i, matmul(to_molecule, matmul(Cell.Cr_Orth_cel, in::coord(w, i) - w.Centre)));
      w.Coordinates_Type = "C";
      return true;
    }
    for (int i = 1; i <= w.N_Atoms; ++i) in::set_coord(w, i, matmul(Cell.Cr_Orth_cel, in::coord(w, i)));
    w.Coordinates_Type = "C";
    // Without a placement there is no centre or orientation to undo, so atoms 1, 2 and 3 define
    // the frame instead. This path can therefore fail on geometry, for example when atoms 1 and 2
    // coincide, and the converted copy is then dropped.
    return in::put_in_own_frame(w, 1, 2, 3);
  });
}

void Cartesian_to_Fractional(Molecule_Type& Molecule, const Cell_Type& Cell, Molecule_Type* New_Molecule) {
  const in::Conversion c{"Cartesian_to_Fractional", 'C', "the input molecule is not in Cartesian coordinates",
                         "No atoms are defined on molecule variable"};
  in::convert(c, Molecule, New_Molecule, [&Cell](Molecule_Type& w) {
    // The centre and orientation used below have a meaning just for a molecule placed in the
    // crystal, so others are refused.
    if (!w.In_Crystal) {
      in::fail("Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
      return false;
    }
    const mat3<float> to_crystal = in::orientation_matrix(w);
    for (int i = 1; i <= w.N_Atoms; ++i) {
      // The rotation acts on Cartesian components and so has to come before the change to cell
      // axes. The centre is fractional and is added last: an atom at (0, 0, 0) lands exactly on
      // Centre, whatever the orientation.
      const vec3<float> shift = matmul(Cell.Orth_Cr_cel, matmul(to_crystal, in::coord(w, i)));
      in::set_coord(w, i, {w.Centre[0] + shift[0], w.Centre[1] + shift[1], w.Centre[2] + shift[2]});
    }
    w.Coordinates_Type = "F";
    return true;
  });
}

// ---------------------------------------------------------- two-step conversions

void Spherical_to_ZMatrix(Molecule_Type& Molecule, Molecule_Type* New_Molecule, const std::optional<Cell_Type>& Cell) {
  const in::Conversion c{"Spherical_to_ZMatrix", 'S', "the input molecule is not in Spherical coordinates",
                         "No atoms are defined"};
  // The cell matters to the second step alone and may be absent; it is passed on as it came.
  two_steps(
      c, "Spherical_to_Zmatrix", Molecule, New_Molecule, [](Molecule_Type& w) { Spherical_to_Cartesian(w); },
      [&Cell](Molecule_Type& w) { Cartesian_to_Zmatrix(w, nullptr, Cell); });
}

void Zmatrix_to_Fractional(Molecule_Type& Molecule, const Cell_Type& Cell, Molecule_Type* New_Molecule) {
  const in::Conversion c{"Zmatrix_to_Fractional", 'Z', "the input molecule is not a Z-matrix", "Not atoms are defined"};
  // The empty step name keeps the message of the failing step, so the caller sees, for instance,
  // the text of Cartesian_to_Fractional about absent crystal information.
  two_steps(
      c, "", Molecule, New_Molecule, [](Molecule_Type& w) { Zmatrix_to_Cartesian(w); },
      [&Cell](Molecule_Type& w) { Cartesian_to_Fractional(w, Cell); });
}

void Spherical_to_Fractional(Molecule_Type& Molecule, const Cell_Type& Cell, Molecule_Type* New_Molecule) {
  const in::Conversion c{"Spherical_to_Fractional", 'S', "the input molecule is not in Spherical coordinates",
                         "No atoms are defined"};
  // A molecule without In_Crystal fails in the second step, and the caller then reads "Error in
  // Spherical_to_Fractional: Intermediate procedure fail (II)!" in place of the detailed text.
  two_steps(
      c, c.routine, Molecule, New_Molecule, [](Molecule_Type& w) { Spherical_to_Cartesian(w); },
      [&Cell](Molecule_Type& w) { Cartesian_to_Fractional(w, Cell); });
}

void Zmatrix_to_Spherical(Molecule_Type& Molecule, Molecule_Type* New_Molecule) {
  const in::Conversion c{"Zmatrix_to_Spherical", 'Z', "the input molecule is not a Z-matrix", "No atoms are defined"};
  two_steps(
      c, c.routine, Molecule, New_Molecule, [](Molecule_Type& w) { Zmatrix_to_Cartesian(w); },
      [](Molecule_Type& w) { Cartesian_to_Spherical(w); });
}

void Fractional_to_Spherical(Molecule_Type& Molecule, const Cell_Type& Cell, Molecule_Type* New_Molecule) {
  const in::Conversion c{"Fractional_to_Spherical", 'F', "the input molecule is not in Fractional coordinates",
                         "No atoms are defined"};
  // For a molecule not in the crystal the first step moves atom 1 to the origin, so the distances
  // and angles refer to that atom and the frame of atoms 1 to 3.
  two_steps(
      c, c.routine, Molecule, New_Molecule, [&Cell](Molecule_Type& w) { Fractional_to_Cartesian(w, Cell); },
      [](Molecule_Type& w) { Cartesian_to_Spherical(w); });
}

void Fractional_to_Zmatrix(Molecule_Type& Molecule, const Cell_Type& Cell, Molecule_Type* New_Molecule) {
  const in::Conversion c{"Fractional_to_Zmatrix", 'F', "the input molecule is not in Fractional coordinates",
                         "No atoms are defined"};
  // The cell serves both steps: the first needs it, and the second receives it wrapped in a
  // temporary optional.
  two_steps(
      c, c.routine, Molecule, New_Molecule, [&Cell](Molecule_Type& w) { Fractional_to_Cartesian(w, Cell); },
      [&Cell](Molecule_Type& w) { Cartesian_to_Zmatrix(w, nullptr, Cell); });
}

// ------------------------------------------------------------- reference frame

namespace internal {

// Three perpendicular unit vectors are built from the reference atoms, then each atom is projected
// on them. The coordinates are written after the last check, so a false return leaves m unchanged.
// Indices are not checked here; the caller must pass valid ones for the roles that n atoms can
// fill.
bool put_in_own_frame(Molecule_Type& m, int o, int x, int xy) {
  const int n = m.N_Atoms;
  const vec3<float> origin = coord(m, o);
  // These default axes stay in force for a single atom, which is then just moved to the origin.
  vec3<float> e1{1.0f, 0.0f, 0.0f}, e2{0.0f, 1.0f, 0.0f}, e3{0.0f, 0.0f, 1.0f};
  if (n >= 2) {
    const vec3<float> along = coord(m, x) - origin;
    if (x == o || norm(along) < zero_length) {
      fail("The atom defining origin and X axis is the same");
      return false;
    }
    e1 = along * (1.0f / norm(along));
    if (n >= 3) {
      const vec3<float> in_plane = coord(m, xy) - origin;
      // Equal indices are tested as well as distances, and both ends of the x axis are compared,
      // since a third atom on either one leaves the plane undefined.
      if (xy == o || xy == x || norm(in_plane) < zero_length || norm(coord(m, xy) - coord(m, x)) < zero_length) {
        fail("The atom defining the Plane XY is equal to the origin or that define the X axis");
        return false;
      }
      e3 = cross_product_sp(e1, in_plane);
      // As e1 has length 1, the length of e3 is that of in_plane times the sine of the angle
      // between them. Scaling the limit by norm(in_plane) makes this a test of the angle alone,
      // near 0 or near 180 degrees.
      if (norm(e3) < collinear_sine * norm(in_plane)) {
        fail("The atoms defining the origin, the X axis and the Plane XY are collinear");
        return false;
      }
    } else {
      // Two atoms: any plane through the x axis will do.
      const vec3<float> helper = std::abs(e1[0]) < 0.9f ? vec3<float>{1.0f, 0.0f, 0.0f} : vec3<float>{0.0f, 1.0f, 0.0f};
      // The helper switches to y once e1 lies close to x, which keeps the cross product well away
      // from zero. For e1 = (1, 0, 0) the helper is (0, 1, 0) and e3 becomes (0, 0, 1).
      e3 = cross_product_sp(e1, helper);
    }
    e3 = e3 * (1.0f / norm(e3));
    // This order gives a right-handed frame with atom xy at positive y. With o = (0, 0, 0), x =
    // (2, 0, 0) and xy = (1, -1, 0), e3 is (0, 0, -1), e2 is (0, -1, 0), and xy moves to (1, 1,
    // 0).
    e2 = cross_product_sp(e3, e1);
  }
  for (int i = 1; i <= n; ++i) {
    // The origin was copied before the loop, because atom o itself is overwritten with zeros on
    // the way.
    const vec3<float> p = coord(m, i) - origin;
    set_coord(m, i, {dot_product(e1, p), dot_product(e2, p), dot_product(e3, p)});
  }
  return true;
}

}  // namespace internal

void Fix_Orient_Cartesian(Molecule_Type& Molecule, std::optional<int> NAtom_O, std::optional<int> NAtom_X,
                          std::optional<int> NAtom_XY, Molecule_Type* New_Molecule) {
  Init_Err_Molecule();
  const in::Conversion c{"Fix_Orient_Cartesian", 'C', "the input molecule is not in Cartesian coordinates",
                         "No atoms are defined"};
  const int o = NAtom_O.value_or(1), x = NAtom_X.value_or(2), xy = NAtom_XY.value_or(3);
  in::convert(c, Molecule, New_Molecule, [o, x, xy](Molecule_Type& w) {
    const int n = w.N_Atoms;
    // An index is tested just when the molecule is large enough to use it. With two atoms the
    // default xy = 3 is ignored, while x = 3 is rejected.
    const auto outside = [n](int k, int needed_from) { return n >= needed_from && (k < 1 || k > n); };
    if (outside(o, 1) || outside(x, 2) || outside(xy, 3)) {
      in::fail("Error in Fix_Orient_Cartesian: the atoms defining the frame are not atoms of the molecule");
      return false;
    }
    // The letter "C" needs no change, as the result is still Cartesian.
    return in::put_in_own_frame(w, o, x, xy);
  });
}

}  // namespace latx_molecular_crystals
