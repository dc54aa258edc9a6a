// Bond rules: the bond search, the bond cylinders and the list operations.
#include "tdw_bonds.h"

#include <GL/gl.h>

#include "latx_string_utilities.h"
#include "tdw_atoms.h"
#include "tdw_elements.h"
#include "tdw_lists.h"
#include "tdw_shapes.h"

namespace tdw_bonds {

namespace doc = tdw_document;
using latx_math_3d::vec3;
using latx_string_utilities::fit_width;
using latx_string_utilities::trim;
using tdw_elements::vector_length;

namespace {

vec3<float> minus(const vec3<float>& a, const vec3<float>& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
vec3<float> plus(const vec3<float>& a, const vec3<float>& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

Bond_Node* nth_bond(int n) {
  if (n < 1 || n > static_cast<int>(doc::bond_list.size())) return nullptr;
  return &doc::bond_list[static_cast<std::size_t>(n - 1)];
}

// One half of a bond: the unit cylinder from `from`, along the direction, half its length.
void half_cylinder(const vec3<float>& from, const tdw_elements::Direction_Angles& d, const colour4& colour,
                   float radius) {
  glPushMatrix();
  glTranslatef(from[0], from[1], from[2]);
  // GL applies these calls to the cylinder in reverse: scaled along x, tilted about y, turned
  // about z, then moved. A positive turn about y would carry +x towards -z, hence the minus sign
  // on the elevation.
  glRotatef(d.azimuth, 0.0f, 0.0f, 1.0f);
  glRotatef(-d.elevation, 0.0f, 1.0f, 0.0f);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour.data());
  // The angles and d.r belong to the whole bond, so both halves share them and each takes half the
  // length; y and z carry the radius.
  glScalef(d.r * 0.5f, radius, radius);
  glCallList(tdw_shapes::unit_cylinder_list);
  glPopMatrix();
}

void compile_bond_list(Bond_Node& node, tdw_box::Copy_Budget& budget) {
  if (!doc::box_limits) tdw_box::reset_box();
  glNewList(node.display_list, GL_COMPILE);
  for (const Bond_Cylinder& b : bond_cylinders(node, budget)) {
    // Ends are converted before the midpoint, length and angles are taken, because fractional axes
    // may be oblique and of unequal length.
    const vec3<float> c1 = tdw_box::frac_to_cart({b.ends[0], b.ends[1], b.ends[2]});
    const vec3<float> c2 = tdw_box::frac_to_cart({b.ends[3], b.ends[4], b.ends[5]});
    const vec3<float> mid = {(c1[0] + c2[0]) * 0.5f, (c1[1] + c2[1]) * 0.5f, (c1[2] + c2[2]) * 0.5f};
    const tdw_elements::Direction_Angles d = tdw_elements::direction_angles(minus(c2, c1));
    // The first atom's colour runs from its end to the middle, the second's from the middle to the
    // other end.
    half_cylinder(c1, d, b.colour1, node.radius);
    half_cylinder(mid, d, b.colour2, node.radius);
  }
  glEndList();
}

void add_rule(std::string_view name1, std::string_view name2, float dmin, float dmax, float radius, bool nodisplay,
              std::optional<colour4> colour, bool by_species) {
  const auto find = by_species ? tdw_atoms::find_atoms_by_species : tdw_atoms::find_atoms_by_label;
  const std::vector<const Atom_Node*> a = find(name1);
  const std::vector<const Atom_Node*> b = find(name2);
  // A rule with a name that matches no atom is dropped without adding a node.
  if (a.empty() || b.empty()) return;
  // The segments are found once, here, and stored in fractional coordinates; rebuild_bond_lists
  // only places the stored ones again.
  std::vector<Bond_Segment_Set> sets = search_bonds(a, b, dmin, dmax, by_species, colour);
  if (doc::bond_list.empty() && tdw_shapes::unit_cylinder_list == 0) tdw_shapes::build_unit_cylinder_list();
  Bond_Node& node = doc::bond_list.emplace_back();
  node.radius = radius;
  const std::size_t width = by_species ? 2 : 10;
  // The inner fit cuts a species to two characters and the outer one pads it, so "Fe1" in a
  // connection rule is kept as "Fe" and eight blanks. Both kinds of rule thus store names of width
  // 10, as find_bond_sets expects.
  node.name1 = fit_width(fit_width(name1, width), 10);
  node.name2 = fit_width(fit_width(name2, width), 10);
  node.dmin = dmin;
  node.dmax = dmax;
  node.is_conn = by_species;
  node.colour_given = colour.has_value();
  node.segment_sets = std::move(sets);
  node.nodisplay = nodisplay;
  node.display_list = glGenLists(1);
  build_bond_list(node);
  build_all_bonds_list();
}

}  // namespace

std::vector<Bond_Segment_Set> search_bonds(const std::vector<const Atom_Node*>& group1,
                                           const std::vector<const Atom_Node*>& group2, float dmin, float dmax,
                                           bool by_element, std::optional<colour4> colour) {
  std::vector<Bond_Segment_Set> records;
  if (group1.empty() || group2.empty()) return records;
  // Comparing the first members is enough when each group was gathered by a single name, as
  // add_rule does.
  const bool same_group = by_element ? group1.front()->species == group2.front()->species
                                     : group1.front()->label == group2.front()->label;
  for (std::size_t i = 0; i < group1.size(); ++i) {
    const Atom_Node& ai = *group1[i];
    // Within one group each pair is visited once, an atom with itself included: three atoms give 1
    // + 2 + 3 = 6 pairs instead of 9.
    const std::size_t last_j = same_group ? std::min(i + 1, group2.size()) : group2.size();
    for (std::size_t j = 0; j < last_j; ++j) {
      const Atom_Node& aj = *group2[j];
      const bool same_atom = vector_length(minus(ai.position, aj.position)) <= 0.01f;
      Bond_Segment_Set set;
      set.colour1 = colour ? *colour : ai.colour;
      set.colour2 = colour ? *colour : aj.colour;
      for (std::size_t t = 0; t < ai.equivalent_positions.size(); ++t) {
        const vec3<float>& pt = ai.equivalent_positions[t];
        // The first end stays at its orbit position while the second is tried in the 27 cells
        // around it. Atoms at x = 0.95 and 0.05 thus meet across the face, as 0.95 and 1.05.
        for (int tx = -1; tx <= 1; ++tx)
          for (int ty = -1; ty <= 1; ++ty)
            for (int tz = -1; tz <= 1; ++tz) {
              const vec3<float> shift = {static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(tz)};
              // For an atom paired with itself, positions t and a are taken in one order only, so
              // an orbit of four gives 10 combinations instead of 16 per shift. a = t stays in,
              // for bonds to the atom's own image in a neighbouring cell.
              const std::size_t last_a = same_atom ? std::min(t + 1, aj.equivalent_positions.size())
                                                   : aj.equivalent_positions.size();
              for (std::size_t a = 0; a < last_a; ++a) {
                const vec3<float> q = plus(aj.equivalent_positions[a], shift);
                const float d = vector_length(tdw_box::frac_to_cart(minus(pt, q)));
                // Both limits are inclusive and apply to the Cartesian distance. The last test
                // drops a position paired with itself at zero shift, even when dmin is 0.
                if (dmin <= d && d <= dmax && d > 0.01f) set.segments.push_back({pt[0], pt[1], pt[2], q[0], q[1], q[2]});
              }
            }
      }
      // A pair without bonds still gets a record, holding one segment of zeros; bond_cylinders
      // skips it because its length is zero.
      if (set.segments.empty()) set.segments.push_back({});
      records.push_back(std::move(set));
    }
  }
  return records;
}

void add_bond_rule(std::string_view name1, std::string_view name2, float dmin, float dmax, float radius,
                   bool nodisplay, std::optional<colour4> colour) {
  add_rule(name1, name2, dmin, dmax, radius, nodisplay, colour, false);
}

void add_connection_rule(std::string_view species1, std::string_view species2, float dmin, float dmax,
                         float radius, bool nodisplay, std::optional<colour4> colour) {
  add_rule(species1, species2, dmin, dmax, radius, nodisplay, colour, true);
}

std::vector<Bond_Cylinder> bond_cylinders(const Bond_Node& node, tdw_box::Copy_Budget& budget) {
  std::vector<Bond_Cylinder> drawn;
  // No extra cell is needed at the top as it is for atoms: the first end of a crystal bond is not
  // negative, so a shift of int(max) + 1 would already put it beyond the box.
  const tdw_box::Translation_Range t = tdw_box::box_translations(-1, 0);
  for (const Bond_Segment_Set& s : node.segment_sets) {
    tdw_box::for_each_translation(t, [&](int i, int j, int k) {
      for (const segment6& m : s.segments) {
        if (!budget.try_one()) return false;
        const vec3<float> e1 = tdw_box::translated({m[0], m[1], m[2]}, i, j, k);
        const vec3<float> e2 = tdw_box::translated({m[3], m[4], m[5]}, i, j, k);
        // Both ends must lie in the box, so no bond sticks out of it.
        if (!tdw_box::inside_box(e1) || !tdw_box::inside_box(e2) || !(vector_length(minus(e1, e2)) > 0.0f)) continue;
        if (!budget.draw_one()) return false;
        drawn.push_back({{e1[0], e1[1], e1[2], e2[0], e2[1], e2[2]}, s.colour1, s.colour2});
      }
      return true;
    });
    // Returning false ends only the walk of the current set, so the loop over the sets needs its
    // own test.
    if (budget.stopped()) break;
  }
  return drawn;
}

void build_bond_list(Bond_Node& node) {
  tdw_box::Copy_Budget budget("bonds");
  compile_bond_list(node, budget);
}

void build_all_bonds_list() { tdw_lists::compile_combined(doc::bond_list, doc::all_bonds_list); }

void rebuild_bond_lists() {
  // The budget is common to all rules, so the bonds of earlier rules are served first.
  tdw_box::Copy_Budget budget("bonds");
  for (Bond_Node& node : doc::bond_list) compile_bond_list(node, budget);
}

void draw_bonds() {
  if (tdw_box::box_changed && !doc::bond_list.empty()) rebuild_bond_lists();
  if (doc::all_bonds_list != 0) glCallList(doc::all_bonds_list);
}

void set_all_bonds_nodisplay(bool value) {
  if (doc::bond_list.empty()) return;
  for (Bond_Node& node : doc::bond_list) node.nodisplay = value;
  build_all_bonds_list();
}

void delete_bond(int n) {
  tdw_lists::erase_nth(doc::bond_list, n, doc::all_bonds_list,
                       [](const Bond_Node& node) { glDeleteLists(node.display_list, 1); });
}

void clear_bonds() {
  // The lists are released while the nodes still hold their numbers; clearing first would lose
  // them.
  for (const Bond_Node& node : doc::bond_list) glDeleteLists(node.display_list, 1);
  doc::bond_list.clear();
  tdw_lists::forget_list(doc::all_bonds_list);
}

// A CONN rule's species match in either case, as its atoms were found.
std::vector<const Bond_Segment_Set*> find_bond_sets(std::string_view name) {
  const std::string wanted = fit_width(name, 10);
  const auto same = [&](const Bond_Node& node, const std::string& rule_name) {
    return node.is_conn ? latx_string_utilities::u_case(rule_name) == latx_string_utilities::u_case(wanted)
                        : rule_name == wanted;
  };
  std::vector<const Bond_Segment_Set*> sets;
  // Only the first name is matched, and rules between like names are left out: for "Si" a rule
  // Si--O is taken, but O--Si and Si--Si are not. The pointers go into the bond list, so they
  // should not outlive a change to it.
  for (const Bond_Node& node : doc::bond_list)
    if (same(node, node.name1) && !same(node, node.name2) && node.dmin < doc::max_conn_distance)
      for (const Bond_Segment_Set& s : node.segment_sets) sets.push_back(&s);
  return sets;
}

std::vector<std::string> bond_list_names() {
  std::vector<std::string> names;
  // Ten characters, two dashes and ten characters just fill the 22. Entry n is rule n, and the
  // closing entry lies one past the last rule.
  for (const Bond_Node& node : doc::bond_list) names.push_back(fit_width(trim(node.name1) + "--" + trim(node.name2), 22));
  names.push_back(fit_width("-New bond-", 22));
  return names;
}

Bond_Fields get_bond(int n) {
  const Bond_Node* node = nth_bond(n);
  if (!node) return {.name1 = fit_width("???", 10), .name2 = fit_width("???", 10)};
  Bond_Fields f{.name1 = node->name1,
                .name2 = node->name2,
                .dmin = node->dmin,
                .dmax = node->dmax,
                .radius = node->radius,
                .is_conn = node->is_conn,
                .colour_given = node->colour_given,
                .nodisplay = node->nodisplay};
  // With a given colour all sets of the rule share it; otherwise this is the colour the first atom
  // of the first pair had when the rule was added.
  if (!node->segment_sets.empty()) f.colour = node->segment_sets.front().colour1;
  return f;
}

}  // namespace tdw_bonds
