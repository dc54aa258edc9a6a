// The document's space group and its atoms: the set-up of the group, the
// atom nodes with their orbits in the unit cell, their spheres drawn at
// every copy that falls in the display box (one display list per atom and a
// combined list of the shown ones), and the list operations behind the atom
// dialog, the show and hide commands and the bond and polyhedron builders.
//
// The orbit of an atom: its position reduced into the cell (a position at
// the origin raised to 1e-4 on each axis), then the image under each further
// operator of the group, reduced into the cell with each coordinate at least
// 1e-4, kept unless it lies within 2e-4 (the sum of the three absolute
// differences) of one kept before. In molecule mode the orbit is the
// position as given.
#ifndef TDW_ATOMS_H
#define TDW_ATOMS_H

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "latx_crystallographic_symmetry.h"
#include "latx_math_3d.h"
#include "tdw_box.h"
#include "tdw_document.h"

namespace tdw_atoms {

using latx_crystallographic_symmetry::Space_Group_Type;
using latx_math_3d::vec3;
using tdw_document::Atom_Node;
using tdw_document::colour4;

// What the atom dialog shows of one atom (get_atom).
struct Atom_Fields {
  std::string label = std::string(10, ' ');
  std::string species = std::string(2, ' ');
  vec3<float> position{};
  float size_factor = 0.0f;
  float radius = 1.0f;
  bool nodisplay = false;
  colour4 colour{};
  int equivalent_count = 0;
  bool default_colour = true;
};

// The changes of change_atom; those left empty are not made.
struct Atom_Change {
  std::optional<std::string> label = std::nullopt;
  std::optional<std::string> species = std::nullopt;
  std::optional<vec3<float>> position = std::nullopt;  // kept as given, not reduced into the cell
  std::optional<float> size_factor = std::nullopt;
  std::optional<float> radius = std::nullopt;
  std::optional<bool> nodisplay = std::nullopt;
  std::optional<colour4> colour = std::nullopt;
  bool use_table_colour = false;        // the colour of the species (after colour, so it wins)
};

// ---------------------------------------------------------------- space group

// Sets the group from a symbol, or from operator texts (generators, or with fixed the full list);
// a group the symmetry module refuses becomes "P 1". Marks the symmetry changed.
void set_space_group(std::string_view symbol, std::span<const std::string> operator_texts = {},
                     bool fixed = false);
// Sets the group to "P 1".
void reset_space_group();

// ---------------------------------------------------------------- atom nodes

// Appends an atom with its orbit and sphere list; without a colour it takes that of its species.
void add_atom(std::string_view label, std::string_view species, const vec3<float>& position, float size_factor,
              float radius, bool nodisplay, std::optional<colour4> colour = std::nullopt);
// Fills a new node: texts, radius, colour, size factor, its position (reduced into the cell unless
// in molecule mode) and its orbit under the group.
void fill_atom_node(std::string_view label, std::string_view species, const vec3<float>& position,
                    float size_factor, float radius, const colour4& colour, const Space_Group_Type& space_group,
                    Atom_Node& node);
// Makes the node's orbit again from its position.
void generate_atom_positions(Atom_Node& node, const Space_Group_Type& space_group);
// Removes the n-th atom (from 1); another n changes nothing.
void delete_atom(int n);
// Empties the atom list.
void clear_atoms();

// ---------------------------------------------------------------- drawing

// The fractional positions at which the node's spheres are drawn: each position of its orbit at
// each lattice translation from int(min) - 1 to int(max) + 1 that brings it into the box (the first
// position alone in molecule mode), as far as the budget allows.
std::vector<vec3<float>> atom_copies(const Atom_Node& node, tdw_box::Copy_Budget& budget);
// Recompiles one node's list.
void build_atom_list(Atom_Node& node);
// Recompiles the combined list of the shown atoms.
void build_all_atoms_list();
// Recompiles every node's list (the orbits first when the group changed).
void rebuild_atom_lists();
// The atoms of one frame: the lists rebuilt after a change of cell, box or group, then drawn.
void draw_atoms();

// ---------------------------------------------------------------- queries and updates

// The nodes whose label (10 characters) equals the name, in list order; empty when none.
std::vector<const Atom_Node*> find_atoms_by_label(std::string_view name);
// The nodes whose species (2 characters) equals the symbol, in either case.
std::vector<const Atom_Node*> find_atoms_by_species(std::string_view symbol);
// Hides or shows every atom, or only the species "H " and "D ".
void set_all_atoms_nodisplay(bool value);
void set_hydrogen_nodisplay(bool value);
// The entries of the atom dialog's list: species and label, 13 characters each, then "-New atom-".
std::vector<std::string> atom_list_names();
// The fields of the n-th atom (from 1); "???" and radius 1 when there is none.
Atom_Fields get_atom(int n);
// Changes the n-th atom and recompiles what the change touches; no n-th atom: nothing.
void change_atom(int n, const Atom_Change& change);

}  // namespace tdw_atoms

#endif
