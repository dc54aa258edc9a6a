// Coordination polyhedra. A polyhedron rule names the label of its centre
// atoms; the vertices around each position of a centre atom in the unit
// cell are the far ends of the bond segments that start there, taken from
// the rules whose first name is the centre's label or its species. Each
// position gets a display list of the convex hull of its neighbours; the
// rule's own list places them at every lattice translation (int(min) - 1 to
// int(max)) that brings the centre into the box, whole, also when some of
// their vertices lie outside.
#ifndef TDW_POLYHEDRA_H
#define TDW_POLYHEDRA_H

#include <optional>
#include <string_view>
#include <vector>

#include "latx_math_3d.h"
#include "tdw_box.h"
#include "tdw_document.h"

namespace tdw_polyhedra {

using latx_math_3d::vec3;
using tdw_document::Atom_Polyhedra;
using tdw_document::colour4;
using tdw_document::Polyhedron_Node;

// One polyhedron placed in the box: its record and position (from 0) and the lattice translation.
struct Polyhedron_Placement {
  int record = 0;
  int position = 0;
  vec3<int> translation{};
};

// The polyhedra of the atoms of the label, one record per atom (a name of at most two characters
// that no atom carries as its label: of the atoms of that species); empty when no atom carries the
// label, no rule gives it neighbours, or its last position has none.
std::vector<Atom_Polyhedra> build_polyhedra(std::string_view label, bool draw_edges, const vec3<float>& edge_colour,
                                            float line_width, std::optional<colour4> face_colour = std::nullopt);
// Adds the polyhedra of a label (edges drawn, black, 1 pixel wide unless given); no polyhedron: nothing.
void add_polyhedron(std::string_view label, bool nodisplay, std::optional<colour4> colour = std::nullopt,
                    std::optional<bool> draw_edges = std::nullopt,
                    std::optional<vec3<float>> edge_colour = std::nullopt,
                    std::optional<float> line_width = std::nullopt);
// Where the node's polyhedra are drawn, as far as the budget allows.
std::vector<Polyhedron_Placement> polyhedron_placements(const Polyhedron_Node& node, tdw_box::Copy_Budget& budget);
// Recompiles one node's list, the combined list, every node's list.
void build_polyhedron_list(Polyhedron_Node& node);
void build_all_polyhedra_list();
void rebuild_polyhedron_lists();
// The polyhedra of one frame: the node lists rebuilt after a change of cell, box or group, then drawn.
void draw_polyhedra();
// Removes the n-th node (from 1); another n changes nothing.
void delete_polyhedron(int n);
// Empties the polyhedron list.
void clear_polyhedra();

}  // namespace tdw_polyhedra

#endif
