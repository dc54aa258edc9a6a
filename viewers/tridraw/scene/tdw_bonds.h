// Bond rules and their bonds. A BOND rule joins the atoms of two labels, a
// CONN rule the atoms of two species, within a distance range. When a rule
// is added the bond search turns it once into segments in the unit cell:
// from each position of an atom of the first group to each position of an
// atom of the second group in the same or one of the 26 neighbouring cells
// whose Cartesian length lies in the range (and above 0.01 angstrom), one
// segment set per pair of atoms. Each rule has a display list that draws
// every segment whose two ends fall in the box, at the lattice translations
// from int(min) - 1 to int(max), as a cylinder in two halves coloured like
// the two atoms (or in the rule's colour).
#ifndef TDW_BONDS_H
#define TDW_BONDS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tdw_box.h"
#include "tdw_document.h"

namespace tdw_bonds {

using tdw_document::Atom_Node;
using tdw_document::Bond_Node;
using tdw_document::Bond_Segment_Set;
using tdw_document::colour4;
using tdw_document::segment6;

// What the bond dialog shows of one rule (get_bond).
struct Bond_Fields {
  std::string name1 = std::string(10, ' ');
  std::string name2 = std::string(10, ' ');
  float dmin = 0.0f;
  float dmax = 2.0f;
  float radius = 1.0f;
  bool is_conn = true;
  bool colour_given = true;
  bool nodisplay = false;
  colour4 colour = {1.0f, 1.0f, 1.0f, 1.0f};
};

// One drawn bond: its two ends (fractional, translated) and the colours of its halves.
struct Bond_Cylinder {
  segment6 ends{};
  colour4 colour1{};
  colour4 colour2{};
};

// The segment sets of a rule between two atom groups; by_element: the groups were chosen by
// species (the groups are the same when their first atoms share it), else by label.
std::vector<Bond_Segment_Set> search_bonds(const std::vector<const Atom_Node*>& group1,
                                           const std::vector<const Atom_Node*>& group2, float dmin, float dmax,
                                           bool by_element, std::optional<colour4> colour = std::nullopt);

// Adds a rule between two labels, or between two species; a name that no atom carries adds
// nothing.
void add_bond_rule(std::string_view name1, std::string_view name2, float dmin, float dmax, float radius,
                   bool nodisplay, std::optional<colour4> colour = std::nullopt);
void add_connection_rule(std::string_view species1, std::string_view species2, float dmin, float dmax,
                         float radius, bool nodisplay, std::optional<colour4> colour = std::nullopt);

// The bonds of a rule that the box shows, as far as the budget allows.
std::vector<Bond_Cylinder> bond_cylinders(const Bond_Node& node, tdw_box::Copy_Budget& budget);
// Recompiles one rule's list, the combined list, every rule's list.
void build_bond_list(Bond_Node& node);
void build_all_bonds_list();
void rebuild_bond_lists();
// The bonds of one frame: the lists rebuilt after a change of the box, then drawn.
void draw_bonds();

// Hides or shows every rule.
void set_all_bonds_nodisplay(bool value);
// Removes the n-th rule (from 1); another n changes nothing.
void delete_bond(int n);
// Empties the rule list.
void clear_bonds();
// The segment sets of the rules whose first name is the name, whose second name differs from it
// and whose lower distance is below the largest connection distance.
std::vector<const Bond_Segment_Set*> find_bond_sets(std::string_view name);
// The entries of the bond dialog's list: "name1--name2", 22 characters, then "-New bond-".
std::vector<std::string> bond_list_names();
// The fields of the n-th rule (from 1); "???", 0 to 2 angstrom, white when there is none.
Bond_Fields get_bond(int n);

}  // namespace tdw_bonds

#endif
