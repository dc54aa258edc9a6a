// The space group of the document and its atoms: orbits, spheres, list
// operations.
#include "tdw_atoms.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "tdw_box.h"
#include "tdw_elements.h"
#include "tdw_lists.h"
#include "tdw_shapes.h"

namespace tdw_atoms {

namespace doc = tdw_document;
namespace sym = latx_crystallographic_symmetry;
using latx_string_utilities::fit_width;

namespace {

// Serves two tests in generate_atom_positions: for the starting position it is compared with the
// sum of the coordinates, for the images it is a lower limit on each coordinate.
constexpr float coordinate_floor = 1.0e-4f;
// Compared with a sum of three fractional differences, not with a Cartesian length, so it does not
// scale with the cell.
constexpr float duplicate_tolerance = 2.0e-4f;

// The barray counts from 1 and vec3 from 0, hence the shift of index.
vec3<float> reduced(const vec3<float>& p) {
  const latx::barray1<float> r = latx_math_general::modulo_lat(p);
  return {r(1), r(2), r(3)};
}

// Creates "P 1" on first use, so callers get a group even when none was set; that path also raises
// symmetry_changed.
Space_Group_Type& space_group() {
  if (!doc::doc_space_group) reset_space_group();
  return *doc::doc_space_group;
}

// Compiles the node's spheres, counting them against the budget.
void compile_atom_list(Atom_Node& node, tdw_box::Copy_Budget& budget) {
  if (!doc::box_limits) tdw_box::reset_box();
  // The orbit must be renewed before atom_copies reads it. The flag is left standing here, so the
  // other nodes compiled in the same pass renew theirs too.
  if (tdw_box::symmetry_changed) generate_atom_positions(node, space_group());
  // GL_COMPILE records without drawing. The centres are recorded as Cartesian numbers, so a later
  // change of cell or box shows only after the list is compiled again.
  glNewList(node.display_list, GL_COMPILE);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, node.colour.data());
  for (const vec3<float>& q : atom_copies(node, budget)) {
    const vec3<float> c = tdw_box::frac_to_cart(q);
    glPushMatrix();
    // The translation is issued before the scaling so that the radius acts on the sphere alone. In
    // the other order a centre at x = 4 with radius 0.5 would land at x = 2.
    glTranslatef(c[0], c[1], c[2]);
    glScalef(node.radius, node.radius, node.radius);
    glCallList(tdw_shapes::unit_sphere_list);
    glPopMatrix();
  }
  glEndList();
}

// The 1-based node n, or none.
Atom_Node* nth_atom(int n) {
  // The range is tested while n is still signed, so 0 or a negative n cannot wrap to a huge index.
  // The pointer goes into the list itself and should not be held across a deletion.
  if (n < 1 || n > static_cast<int>(doc::atom_list.size())) return nullptr;
  return &doc::atom_list[static_cast<std::size_t>(n - 1)];
}

// Labels are matched exactly; species in either case, as the element table takes Pb and PB alike.
std::vector<const Atom_Node*> find_atoms(std::string_view text, std::size_t width, bool by_species) {
  namespace lsu = latx_string_utilities;
  // Nodes store their texts already fitted to these widths, so the name sought must be fitted
  // alike: "C1" matches only as "C1" followed by eight blanks.
  const std::string wanted = by_species ? lsu::u_case(fit_width(text, width)) : fit_width(text, width);
  std::vector<const Atom_Node*> copies;
  for (const Atom_Node& node : doc::atom_list)
    if ((by_species ? lsu::u_case(node.species) : node.label) == wanted) copies.push_back(&node);
  return copies;
}

}  // namespace

// ---------------------------------------------------------------- space group

void set_space_group(std::string_view symbol, std::span<const std::string> operator_texts, bool fixed) {
  if (!doc::doc_space_group) doc::doc_space_group.emplace();
  Space_Group_Type& g = *doc::doc_space_group;
  if (!operator_texts.empty())
    sym::Set_SpaceGroup(symbol, g, operator_texts, static_cast<int>(operator_texts.size()), fixed ? "FIX" : "GEN");
  else
    sym::Set_SpaceGroup(symbol, g);
  // A refused symbol or operator list may leave the group unusable, so it is overwritten at once.
  // The flag below is raised in either case, and the next draw_atoms then renews orbits and
  // spheres.
  if (sym::err_symm) sym::Set_SpaceGroup("P 1", g);
  tdw_box::symmetry_changed = true;
}

void reset_space_group() {
  if (!doc::doc_space_group) doc::doc_space_group.emplace();
  sym::Set_SpaceGroup("P 1", *doc::doc_space_group);
  tdw_box::symmetry_changed = true;
}

// ---------------------------------------------------------------- atom nodes

void add_atom(std::string_view label, std::string_view species, const vec3<float>& position, float size_factor,
              float radius, bool nodisplay, std::optional<colour4> colour) {
  // The sphere list must exist before the first node is compiled, because the glCallList recorded
  // there takes its number at that moment.
  if (doc::atom_list.empty() && tdw_shapes::unit_sphere_list == 0) tdw_shapes::build_unit_sphere_list();
  Atom_Node& node = doc::atom_list.emplace_back();
  const Space_Group_Type& g = space_group();
  // Remembers whether the colour came from the element table, which get_atom passes on to the
  // dialog.
  node.default_colour = !colour;
  fill_atom_node(label, species, position, size_factor, radius,
                 colour ? *colour : tdw_elements::element_colour(fit_width(species, 2)), g, node);
  node.nodisplay = nodisplay;
  node.display_list = glGenLists(1);
  // The node's own list is compiled before the combined one, and nodisplay is already set because
  // the combined list holds only shown atoms.
  build_atom_list(node);
  build_all_atoms_list();
}

void fill_atom_node(std::string_view label, std::string_view species, const vec3<float>& position,
                    float size_factor, float radius, const colour4& colour, const Space_Group_Type& space_group,
                    Atom_Node& node) {
  node.equivalent_positions.clear();
  node.label = fit_width(label, 10);
  node.species = fit_width(species, 2);
  node.radius = radius;
  node.colour = colour;
  node.size_factor = size_factor;
  // Outside molecule mode (1.25, -0.25, 0.5) is stored as (0.25, 0.75, 0.5). The orbit is made
  // last, since it starts from this stored position.
  node.position = doc::molecule_mode ? position : reduced(position);
  generate_atom_positions(node, space_group);
}

void generate_atom_positions(Atom_Node& node, const Space_Group_Type& space_group) {
  std::vector<vec3<float>> orbit;
  if (doc::molecule_mode) {
    orbit.push_back(node.position);
  } else {
    // Images are compared as the operators give them, a whole cell apart counting as equal, and
    // only the positions kept are raised off the cell's faces.
    const vec3<float> p = reduced(node.position);
    // Runs parallel to orbit: the same positions before raising, so that the floor does not
    // disturb the comparison.
    std::vector<vec3<float>> images = {p};
    vec3<float> p1 = p;
    // Reduced coordinates are not negative, so a tiny sum means all three are near zero. (0, 0, 0)
    // is raised on every axis, while (0, 0.25, 0) has the sum 0.25 and stays as it is.
    if (p1[0] + p1[1] + p1[2] < coordinate_floor) p1 = {coordinate_floor, coordinate_floor, coordinate_floor};
    orbit.reserve(static_cast<std::size_t>(std::max(1, space_group.Multiplicity)));
    orbit.push_back(p1);
    // Operators count from 1 and the first is the identity, whose image is already in the orbit.
    // The others act on p, not on the raised p1, so the floor is not carried into the images.
    for (int k = 2; k <= space_group.Multiplicity; ++k) {
      vec3<float> q = reduced(sym::applyso(space_group.SymOp(k), p));
      const bool kept_before = std::any_of(images.begin(), images.end(), [&](const vec3<float>& e) {
        float d = 0.0f;
        // The remainder takes the difference to the nearest whole cell: 0.99995 against 0.00005
        // differs by 0.9999, which becomes -0.0001 and counts as 0.0001, a duplicate.
        for (int i = 0; i < 3; ++i) d += std::fabs(std::remainder(q[i] - e[i], 1.0f));
        return d < duplicate_tolerance;
      });
      // An atom on a symmetry element gets fewer positions than the multiplicity. Under an
      // inversion through the origin, (0.5, 0.5, 0.5) maps onto itself and is kept once.
      if (kept_before) continue;
      images.push_back(q);
      for (float& x : q) x = std::max(x, coordinate_floor);
      orbit.push_back(q);
    }
  }
  node.equivalent_positions = std::move(orbit);
  node.equivalent_count = static_cast<int>(node.equivalent_positions.size());
}

void delete_atom(int n) {
  // The callback releases the display list whose number only the node holds; the combined list is
  // handed over because it covers the erased atom.
  tdw_lists::erase_nth(doc::atom_list, n, doc::all_atoms_list,
                       [](const Atom_Node& node) { glDeleteLists(node.display_list, 1); });
}

void clear_atoms() {
  for (const Atom_Node& node : doc::atom_list) glDeleteLists(node.display_list, 1);
  doc::atom_list.clear();
  tdw_lists::forget_list(doc::all_atoms_list);
}

// ---------------------------------------------------------------- drawing

std::vector<vec3<float>> atom_copies(const Atom_Node& node, tdw_box::Copy_Budget& budget) {
  std::vector<vec3<float>> copies;
  // Also protects the front() call below.
  if (node.equivalent_positions.empty()) return copies;
  if (doc::molecule_mode) {
    if (budget.draw_one()) copies.push_back(node.equivalent_positions.front());
    return copies;
  }
  // The extra cell below is needed because int() cuts towards zero: a box from -0.5 gives 0, yet
  // an atom at 0.75 shows at -0.25 only with translation -1.
  tdw_box::for_each_translation(tdw_box::box_translations(-1, 1), [&](int i, int j, int k) {
    for (const vec3<float>& p : node.equivalent_positions) {
      // Each candidate is charged to try_one, but only those inside the box to draw_one. Once
      // either refuses, the walk ends and the copies found so far are still returned.
      if (!budget.try_one()) return false;
      const vec3<float> q = tdw_box::translated(p, i, j, k);
      if (!tdw_box::inside_box(q)) continue;
      if (!budget.draw_one()) return false;
      copies.push_back(q);
    }
    return true;
  });
  return copies;
}

void build_atom_list(Atom_Node& node) {
  tdw_box::Copy_Budget budget("atoms");
  compile_atom_list(node, budget);
}

void build_all_atoms_list() { tdw_lists::compile_combined(doc::atom_list, doc::all_atoms_list); }

void rebuild_atom_lists() {
  // One budget is shared by all nodes, so earlier atoms use it first; build_atom_list gives its
  // single node a fresh one.
  tdw_box::Copy_Budget budget("atoms");
  for (Atom_Node& node : doc::atom_list) compile_atom_list(node, budget);
}

void draw_atoms() {
  if (tdw_box::cell_changed || tdw_box::box_changed || tdw_box::symmetry_changed) rebuild_atom_lists();
  if (doc::all_atoms_list != 0) glCallList(doc::all_atoms_list);
}

// ---------------------------------------------------------------- queries and updates

std::vector<const Atom_Node*> find_atoms_by_label(std::string_view name) { return find_atoms(name, 10, false); }

std::vector<const Atom_Node*> find_atoms_by_species(std::string_view symbol) { return find_atoms(symbol, 2, true); }

void set_all_atoms_nodisplay(bool value) {
  if (doc::atom_list.empty()) return;
  // The spheres themselves do not depend on nodisplay, so only the combined list is compiled
  // again.
  for (Atom_Node& node : doc::atom_list) node.nodisplay = value;
  build_all_atoms_list();
}

void set_hydrogen_nodisplay(bool value) {
  if (doc::atom_list.empty()) return;
  for (Atom_Node& node : doc::atom_list)
    if (node.species == "H " || node.species == "D ") node.nodisplay = value;
  build_all_atoms_list();
}

std::vector<std::string> atom_list_names() {
  std::vector<std::string> names;
  for (const Atom_Node& node : doc::atom_list)
    names.push_back(fit_width(latx_string_utilities::trim(node.species) + " " + latx_string_utilities::trim(node.label), 13));
  names.push_back(fit_width("-New atom-", 13));
  return names;
}

Atom_Fields get_atom(int n) {
  const Atom_Node* node = nth_atom(n);
  if (!node) return {.label = fit_width("???", 10), .species = "??"};
  return {.label = node->label,
          .species = node->species,
          .position = node->position,
          .size_factor = node->size_factor,
          .radius = node->radius,
          .nodisplay = node->nodisplay,
          .colour = node->colour,
          .equivalent_count = node->equivalent_count,
          .default_colour = node->default_colour};
}

void change_atom(int n, const Atom_Change& change) {
  Atom_Node* node = nth_atom(n);
  if (!node) return;
  if (change.label) node->label = fit_width(*change.label, 10);
  if (change.species) node->species = fit_width(*change.species, 2);
  if (change.size_factor) node->size_factor = *change.size_factor;
  if (change.nodisplay) {
    node->nodisplay = *change.nodisplay;
    build_all_atoms_list();
  }
  // Label, species and size factor do not enter the compiled sphere, and nodisplay has been dealt
  // with above, so the node's list can stay.
  if (!change.position && !change.radius && !change.colour && !change.use_table_colour) return;
  if (change.radius) node->radius = *change.radius;
  if (change.position) {
    node->position = *change.position;
    generate_atom_positions(*node, space_group());
  }
  if (change.colour) {
    node->colour = *change.colour;
    node->default_colour = false;
  }
  if (change.use_table_colour) {
    // The species was updated further up, so a change of species together with use_table_colour
    // takes the new element's colour.
    node->colour = tdw_elements::element_colour(node->species);
    node->default_colour = true;
  }
  build_atom_list(*node);
}

}  // namespace tdw_atoms
