// Coordination polyhedra: their records, hulls and placement in the box.
#include "tdw_polyhedra.h"

#include <GL/gl.h>

#include <algorithm>

#include "latx_string_utilities.h"
#include "tdw_atoms.h"
#include "tdw_bonds.h"
#include "tdw_elements.h"
#include "tdw_hull.h"
#include "tdw_lists.h"

namespace tdw_polyhedra {

namespace doc = tdw_document;
using latx_string_utilities::fit_width;

namespace {

// Frees the hull lists, one id for each centre position. The records keep their now dead ids, so
// the caller has to drop them afterwards.
void release_lists(const std::vector<Atom_Polyhedra>& records) {
  for (const Atom_Polyhedra& r : records)
    for (unsigned id : r.display_lists) glDeleteLists(id, 1);
}

// Frees both levels of lists: the node's placement list and the hull lists it calls. Serves single
// deletion and clearing alike; the node itself must then leave the document's list.
void release_node(const Polyhedron_Node& node) {
  glDeleteLists(node.display_list, 1);
  release_lists(node.polyhedra);
}

// The far ends of the segments that start at the centre.
std::vector<vec3<float>> neighbours_of(const vec3<float>& centre,
                                       const std::vector<const tdw_document::Bond_Segment_Set*>& sets) {
  std::vector<vec3<float>> ends;
  for (const tdw_document::Bond_Segment_Set* s : sets)
    for (const tdw_document::segment6& m : s->segments) {
      // A segment holds its start in m[0..2] and its far end in m[3..5]. Only the start is
      // compared, so a segment that merely ends at the centre adds no vertex, and neither does one
      // starting at a lattice copy of it.
      const vec3<float> d = {centre[0] - m[0], centre[1] - m[1], centre[2] - m[2]};
      if (tdw_elements::vector_length(d) < 1.0e-5f) ends.push_back({m[3], m[4], m[5]});
    }
  return ends;
}

// Needs node.display_list to be a generated id and the hull lists to exist already. The hulls are
// not recomputed here, only their placement.
void compile_polyhedron_list(Polyhedron_Node& node, tdw_box::Copy_Budget& budget) {
  // Has to come before the placements, which are worked out from the box.
  if (!doc::box_limits) tdw_box::reset_box();
  glNewList(node.display_list, GL_COMPILE);
  for (const Polyhedron_Placement& p : polyhedron_placements(node, budget)) {
    // Each hull is compiled in Cartesian coordinates at its own place in the unit cell, so a copy
    // needs only the lattice shift: translation (1, 0, 0) moves it by one a edge.
    const vec3<float> t = tdw_box::lattice_to_cart(p.translation[0], p.translation[1], p.translation[2]);
    glPushMatrix();
    glTranslatef(t[0], t[1], t[2]);
    // A call inside a list is stored as a reference to the id, not as a copy of the hull. The hull
    // lists must therefore live as long as the node's list.
    glCallList(node.polyhedra[static_cast<std::size_t>(p.record)].display_lists[static_cast<std::size_t>(p.position)]);
    glPopMatrix();
  }
  glEndList();
}

}  // namespace

std::vector<Atom_Polyhedra> build_polyhedra(std::string_view label, bool draw_edges, const vec3<float>& edge_colour,
                                            float line_width, std::optional<colour4> face_colour) {
  std::vector<const tdw_document::Atom_Node*> centres = tdw_atoms::find_atoms_by_label(label);
  // A name that no atom has as its label names the centres by their species, as the annealing
  // and stacking-fault programs' POLY commands do (POLY Si for every silicon atom).
  if (centres.empty() && latx_string_utilities::trim(label).size() <= 2)
    centres = tdw_atoms::find_atoms_by_species(fit_width(label, 2));
  if (centres.empty()) return {};
  // The rules of the label and those of the centres' species, each set once (a label that is also a
  // species names its rules twice).
  std::vector<const tdw_document::Bond_Segment_Set*> sets = tdw_bonds::find_bond_sets(label);
  for (const tdw_document::Atom_Node* centre : centres)
    for (const tdw_document::Bond_Segment_Set* s : tdw_bonds::find_bond_sets(fit_width(centre->species, 10)))
      if (std::find(sets.begin(), sets.end(), s) == sets.end()) sets.push_back(s);
  // Leaves before any display list has been generated, so there is nothing to free on this path.
  if (sets.empty()) return {};
  std::vector<Atom_Polyhedra> records;
  std::size_t last_count = 0;
  for (const tdw_document::Atom_Node* centre : centres) {
    Atom_Polyhedra& r = records.emplace_back();
    r.edge_colour = edge_colour;
    r.line_width = line_width;
    r.draw_edges = draw_edges;
    // The positions are copied into the record, and the index of a position here is also its index
    // in vertices and display_lists. polyhedron_placements returns that index, so the three must
    // stay in step.
    r.centres = centre->equivalent_positions;
    r.face_colour = face_colour ? *face_colour : centre->colour;
    for (const vec3<float>& c : r.centres) {
      std::vector<vec3<float>> ends = neighbours_of(c, sets);
      last_count = ends.size();
      // vertices is empty only for the first position, so vertex_count describes that one; later
      // positions may have another number of neighbours.
      if (r.vertices.empty()) r.vertex_count = static_cast<int>(ends.size());
      const unsigned id = glGenLists(1);
      r.display_lists.push_back(id);
      glNewList(id, GL_COMPILE);
      // The segment ends are fractional and are converted for the hull only; the record keeps them
      // fractional.
      tdw_hull::chull3D(tdw_box::frac_to_cart_list(ends), r.face_colour, r.draw_edges, r.edge_colour, r.line_width);
      glEndList();
      // The move empties ends, so it has to follow the count and the hull.
      r.vertices.push_back(std::move(ends));
    }
  }
  // Lists have been generated by now, so they are freed before the records that hold their ids are
  // dropped.
  if (last_count == 0) {
    release_lists(records);
    return {};
  }
  return records;
}

void add_polyhedron(std::string_view label, bool nodisplay, std::optional<colour4> colour,
                    std::optional<bool> draw_edges, std::optional<vec3<float>> edge_colour,
                    std::optional<float> line_width) {
  // The records are built before the document is touched, so a label without polyhedra leaves no
  // empty node behind. An absent colour is passed on as such and gives each centre the colour of
  // its atom.
  std::vector<Atom_Polyhedra> records = build_polyhedra(label, draw_edges.value_or(true),
                                                        edge_colour.value_or(vec3<float>{0.0f, 0.0f, 0.0f}),
                                                        line_width.value_or(1.0f), colour);
  if (records.empty()) return;
  Polyhedron_Node& node = doc::polyhedron_list.emplace_back();
  node.label = fit_width(label, 10);
  node.nodisplay = nodisplay;
  node.polyhedra = std::move(records);
  // The id must exist before build_polyhedron_list compiles under it, and the combined list comes
  // last because it covers the whole node list, this node included.
  node.display_list = glGenLists(1);
  build_polyhedron_list(node);
  build_all_polyhedra_list();
}

std::vector<Polyhedron_Placement> polyhedron_placements(const Polyhedron_Node& node, tdw_box::Copy_Budget& budget) {
  std::vector<Polyhedron_Placement> placed;
  // The extra step below the minimum catches centres whose fractional coordinate lies above it.
  // For a box from 0 to 1 the translations are -1, 0 and 1: a centre at 0.25 is tried at -0.75,
  // 0.25 and 1.25, and only 0.25 is kept.
  tdw_box::for_each_translation(tdw_box::box_translations(-1, 0), [&](int i, int j, int k) {
    for (std::size_t r = 0; r < node.polyhedra.size(); ++r)
      for (std::size_t c = 0; c < node.polyhedra[r].centres.size(); ++c) {
        // Each candidate is charged before the box test and each accepted one again after it, so
        // both the search and the drawing are bounded. When either allowance runs out, the
        // placements found so far are still returned.
        if (!budget.try_one()) return false;
        if (!tdw_box::inside_box(tdw_box::translated(node.polyhedra[r].centres[c], i, j, k))) continue;
        if (!budget.draw_one()) return false;
        placed.push_back({static_cast<int>(r), static_cast<int>(c), {i, j, k}});
      }
    return true;
  });
  return placed;
}

void build_polyhedron_list(Polyhedron_Node& node) {
  // A single node gets a budget of its own, unlike in rebuild_polyhedron_lists.
  tdw_box::Copy_Budget budget("polyhedra");
  compile_polyhedron_list(node, budget);
}

void build_all_polyhedra_list() { tdw_lists::compile_combined(doc::polyhedron_list, doc::all_polyhedra_list); }

void rebuild_polyhedron_lists() {
  // One budget is shared by the nodes, so earlier nodes draw on it first and later ones get what
  // remains.
  tdw_box::Copy_Budget budget("polyhedra");
  for (Polyhedron_Node& node : doc::polyhedron_list) compile_polyhedron_list(node, budget);
}

void draw_polyhedra() {
  // The translations are frozen into the node lists when they are compiled, so a new box or cell
  // needs them recompiled. The flags are only read here; redraw_scene clears them once everything
  // is drawn.
  if ((tdw_box::cell_changed || tdw_box::box_changed || tdw_box::symmetry_changed) && !doc::polyhedron_list.empty())
    rebuild_polyhedron_lists();
  if (doc::all_polyhedra_list != 0) glCallList(doc::all_polyhedra_list);
}

void delete_polyhedron(int n) { tdw_lists::erase_nth(doc::polyhedron_list, n, doc::all_polyhedra_list, release_node); }

void clear_polyhedra() {
  // The ids are stored in the nodes, so they are freed before the nodes are destroyed.
  for (const Polyhedron_Node& node : doc::polyhedron_list) release_node(node);
  doc::polyhedron_list.clear();
  tdw_lists::forget_list(doc::all_polyhedra_list);
}

}  // namespace tdw_polyhedra
