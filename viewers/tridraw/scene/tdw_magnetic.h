// The magnetic structure of the document and its drawing: the tables of
// the magnetic block (lattice letter, propagation vectors, operators and
// their magnetic parts), the magnetic atoms with the positions that the
// operators and centrings generate from each site and the Fourier
// components each position carries, and the moments drawn as arrows at
// every position and lattice translation in the box, one per term or one for
// their sum, with the envelope of the moment's tip.
//
// The moment of a term at position i and lattice translation T is
// m = Re(S exp(-2 pi i (k.T + phase))), S the term's components at that
// position, along a, b and c; the drawn arrow is Mdir m (Mdir the cell's
// matrix of unit edges), scaled by the atom's scale.
#ifndef TDW_MAGNETIC_H
#define TDW_MAGNETIC_H

#include <array>
#include <complex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latx_bounded_array.h"
#include "latx_math_3d.h"
#include "tdw_box.h"
#include "tdw_document.h"

namespace tdw_magnetic {

using latx_math_3d::vec3;
using tdw_document::colour4;
using tdw_document::Magnetic_Atom_Node;
using tdw_document::Skp_Entry;

// One Fourier term of a magnetic atom as the reader gives it.
struct Skp_Term {
  int k_index = 1;
  int msym_index = 1;
  std::array<std::complex<float>, 3> sk{};
  float phase = 0.0f;
  colour4 colour{};
};

// The envelope of an atom: given when the site is marked ENVELOP.
struct Envelope_Settings {
  std::optional<colour4> envelope_colour = std::nullopt;
  bool edge = false;
  std::optional<colour4> edge_colour = std::nullopt;
  std::optional<float> radius = std::nullopt;
};

// One moment arrow: where it stands (fractional), its Cartesian vector and colour.
struct Moment_Arrow {
  vec3<float> position{};
  vec3<float> moment{};
  colour4 colour{};
};

// ---------------------------------------------------------------- tables

// Replaces the four tables: the lattice letter (its first character), nk vectors, nsym operator
// texts and nsym x nset magnetic operator texts (80 characters each).
void store_magnetic_structure(std::string_view lattice, std::span<const vec3<float>> kvectors,
                              std::span<const std::string> symm_texts, const latx::barray2<std::string>& msym_texts,
                              int nk, int nsym, int nset);
// Frees the four tables.
void free_magnetic_structure();
// Appends, removes (1 <= i <= nk) or replaces a propagation vector.
void add_kvector(const vec3<float>& k);
void remove_kvector(int i);
void replace_kvector(int i, const vec3<float>& k);

// ---------------------------------------------------------------- magnetic atoms

// Appends a magnetic atom: its generated positions and their Fourier components, computed once
// from the tables, and its display lists.
void add_magnetic_atom(std::string_view label, std::string_view species, const vec3<float>& position,
                       const std::vector<Skp_Term>& terms, float scale, bool nodisplay, bool group,
                       std::optional<Envelope_Settings> envelope = std::nullopt);
// Removes the n-th magnetic atom (from 1); another n changes nothing.
void delete_magnetic_atom(int n);
// Empties the magnetic atom list.
void clear_magnetic_atoms();
// Hides or shows every moment.
void set_moments_nodisplay(bool value);

// ---------------------------------------------------------------- moments and drawing

// The moment of a term at position i (from 0) and lattice translation t, along a, b and c.
vec3<float> term_moment(const Skp_Entry& term, std::size_t i, const vec3<int>& t);
// The 201 points of the envelope of position i (from 0), Cartesian, about the atom.
std::vector<vec3<float>> envelope_points(const Magnetic_Atom_Node& node, std::size_t i);
// The arrows of a magnetic atom in the box, as far as the budget allows (none shorter than 1e-4).
std::vector<Moment_Arrow> moment_arrows(const Magnetic_Atom_Node& node, tdw_box::Copy_Budget& budget);
// Compiles every display list of the node.
void build_magnetic_atom_lists(Magnetic_Atom_Node& node);
// Recompiles the combined list of the shown magnetic atoms.
void build_all_magnetic_atoms_list();
// The moments of one frame: the node lists rebuilt after a change of box or cell, then drawn.
void draw_magnetic_atoms();

}  // namespace tdw_magnetic

#endif
