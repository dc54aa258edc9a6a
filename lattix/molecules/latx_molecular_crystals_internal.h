// Helpers shared by the sources of the molecular-crystal module: the error
// state, access to one atom's entries, and the frame every coordinate
// conversion follows.
#ifndef LATX_MOLECULAR_CRYSTALS_INTERNAL_H
#define LATX_MOLECULAR_CRYSTALS_INTERNAL_H

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "latx_module_error.h"
#include "latx_molecular_crystals.h"

namespace latx_molecular_crystals::internal {

// Raises the module's error flag with the text as its message.
inline void fail(std::string_view text) { latx::raise_error(Err_Molecule, Err_Molecule_Mess, text); }
// The same, for routines that answer false on failure.
inline bool failed(std::string_view text) {
  fail(text);
  return false;
}

// The one-character code of a text, NUL for an empty one.
inline char letter(const std::string& code) { return code.empty() ? '\0' : code[0]; }

// Coordinates and connectivity of atom i.
inline vec3<float> coord(const Molecule_Type& m, int i) { return {m.Coord(1, i), m.Coord(2, i), m.Coord(3, i)}; }
inline void set_coord(Molecule_Type& m, int i, const vec3<float>& x) {
  for (int k = 1; k <= 3; ++k) m.Coord(k, i) = x[k - 1];
}
inline vec3<int> connect(const Molecule_Type& m, int i) { return {m.Connect(1, i), m.Connect(2, i), m.Connect(3, i)}; }
inline void set_connect(Molecule_Type& m, int i, const vec3<int>& c) {
  for (int k = 1; k <= 3; ++k) m.Connect(k, i) = c[k - 1];
}

// The number of atoms that every per-atom array of the molecule holds.
int atoms_held(const Molecule_Type& m);

// Copies every per-atom entry of atom i of from into atom k of to.
void copy_atom(const Molecule_Type& from, int i, Molecule_Type& to, int k);

// Length of a vector of the geometry.
inline float norm(const vec3<float>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Lengths below this count as zero.
inline constexpr float zero_length = 1.0e-5f;
// Reference atoms whose sine of angle is below this count as collinear.
inline constexpr float collinear_sine = 1.0e-4f;

// The orientation matrix of a molecule: the stored one, or the one of its
// angles, which is then stored with the flag raised.
mat3<float> orientation_matrix(Molecule_Type& m);

// What a conversion checks before it works: its name, the letter it converts
// from and the two texts of its checks.
struct Conversion {
  std::string_view routine;
  char source;
  std::string_view type_text;   // the molecule is not of the source type
  std::string_view atoms_text;  // the molecule has no atoms
};

// "Error in <routine>: <text>".
inline std::string message(std::string_view routine, std::string_view text) {
  return "Error in " + std::string(routine) + ": " + std::string(text);
}

// The first steps of every conversion: the output record emptied, then the
// type, atom-count and array checks; false (error raised) when they fail.
// An output record that is the input itself is taken as no output record.
bool conversion_checks(const Conversion& c, const Molecule_Type& molecule, Molecule_Type*& new_molecule);

// The last step: the converted copy into the output record or over the input.
inline void deliver(Molecule_Type& work, Molecule_Type& molecule, Molecule_Type* new_molecule) {
  if (new_molecule)
    *new_molecule = std::move(work);
  else
    molecule = std::move(work);
}

// A whole conversion: checks, the work on a copy of the molecule (work(copy)
// returns false when it failed and raised the error), delivery.
template <class Work>
void convert(const Conversion& c, Molecule_Type& molecule, Molecule_Type* new_molecule, Work&& work) {
  if (!conversion_checks(c, molecule, new_molecule)) return;
  Molecule_Type copy = molecule;
  if (!work(copy)) return;
  deliver(copy, molecule, new_molecule);
}

// Puts atoms 1..N of a Cartesian molecule into the frame of its atoms o, x and
// xy (origin, +x axis, xy plane on the +y side); false (error raised) when the
// frame is undefined.
bool put_in_own_frame(Molecule_Type& m, int o, int x, int xy);

}  // namespace latx_molecular_crystals::internal

#endif
