// Distances and angles around every atom of a list, with the operator and
// translation of each neighbour: stored in the coordination record and
// listed, or only listed. Every operator of the group is walked (the
// centring vectors added apart) and every cell translation that can bring an
// image within dmax, wherever the atoms lie.
#include <span>
#include <string>
#include <vector>

#include "latx_crystal_search_internal.h"
#include "latx_geometry.h"
#include "latx_module_error.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace latx_geometry {

namespace {

using latx_atoms::Atom_List_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using namespace latx_math_3d::vector_arithmetic;
using runtime_io::write_formatted;
using runtime_units::write_line;
namespace search = latx_crystal_search_internal;
namespace internal = latx_crystal_internal;

// The first five characters of the label of atom k.
std::string short_label(const Atom_List_Type& atoms, int k) { return search::first_chars(atoms.atoms(k).label, 5); }

// The operators combined with the inversion centre (numbers Num_Red_Ops + 1
// to m), two per line of 80 columns; nothing when there are none.
void write_operator_listing(int unit, const Space_Group_Type& spg, int m, bool blank_first) {
  if (m <= spg.Num_Red_Ops) return;
  if (blank_first) write_line(unit, "");
  write_line(unit, " => Symmetry operators combined with inversion centre:");
  // Twelve lines hold at most 24 operators, and the loop below stops before it would address a
  // thirteenth. The lines start as 80 blanks, so each text must be fitted to the width it replaces
  // or the right half would shift.
  std::vector<std::string> lines(12, std::string(80, ' '));
  std::size_t p = 0;
  for (int r = spg.Num_Red_Ops + 1; r <= m && p < lines.size(); ++r) {
    const std::string text = " => SYMM(" + runtime_format::format_line("(i2)", r) + "): " + search::trim(spg.SymopSymb(r));
    // The parity of the operator number picks the half: odd numbers start at column 1, even ones
    // at column 36 and close the line. With Num_Red_Ops = 4, operators 5 and 6 share the first
    // line, 7 and 8 the second.
    if (r % 2 == 1) {
      lines[p].replace(0, 34, search::fit_width(text, 34));
    } else {
      lines[p].replace(35, 35, search::fit_width(text, 35));
      ++p;
    }
  }
  // An even last operator has already moved p on, so a blank line then ends the list, unless all
  // twelve lines are full.
  for (std::size_t l = 0; l <= p && l < lines.size(); ++l) write_line(unit, lines[l]);
}

// The three angles of the triangle of the central atom and neighbours a and b.
void write_angle_block(int unit, const std::string& la, const std::string& li, const std::string& lb, float da,
                       float db, float dab, const vec3<float>& pa, const vec3<float>& pb) {
  // Law of cosines divided through by the side lengths, so none of the three may be zero;
  // list_angles filters them. With da = db = 2 and dab = 2.8284 the cosine is 0.5 (1 + 1 - 2) = 0,
  // so wi = 90, and wb = wa = 45.
  const float wi = latx_math_general::acosd_sp(0.5f * (da / db + db / da - dab * dab / da / db));
  const float wb = latx_math_general::acosd_sp(0.5f * (dab / db + db / dab - da * da / dab / db));
  const float wa = 180.0f - wi - wb;
  write_line(unit, "");
  write_formatted(unit, "(a,f8.4,a,f8.4,a,f8.4)", "     Atm-1   Atm-2   Atm-3            d12 =", da, "  d23 =", db,
                  "   d13 =", dab);
  const char* fmt = "(a,a,a,a,a,a,a,f8.3)";
  // The label in the middle is the vertex of the angle: wi at the central atom, wb at neighbour b,
  // wa at neighbour a.
  write_formatted(unit, fmt, "    (", la, ")-(", li, ")-(", lb, "):", wi);
  write_formatted(unit, fmt, "    (", li, ")-(", lb, ")-(", la, "):", wb);
  write_formatted(unit, fmt, "    (", li, ")-(", la, ")-(", lb, "):", wa);
  write_formatted(unit, "(a,a,a,3f8.4,a,a,a,3f8.4)", "         (", la, ") :", pa, "  (", lb, ") :", pb);
}

// The angles between the stored neighbours of atom i within dangl.
void list_angles(int unit, int i, float dangl, const Atom_List_Type& atoms, const std::vector<vec3<float>>& positions,
                 const Cell_Type& cell) {
  const Coordination_Info_Type& ci = Coordination_Info;
  const int c = ci.Neighbour_Count(i);
  // A neighbour closer than 0.001 would put a near-zero side into the divisions of
  // write_angle_block, and one beyond dangl is listed as a distance only.
  auto usable = [&](int a) {
    return ci.Neighbour_Distance(a, i) >= 0.001f && search::within_limit(ci.Neighbour_Distance(a, i), dangl);
  };
  for (int a = 1; a <= c; ++a) {
    if (!usable(a)) continue;
    // Starting at a + 1 takes each pair once: four usable neighbours give six triangles at most.
    for (int b = a + 1; b <= c; ++b) {
      if (!usable(b)) continue;
      // Slots count from 1 and the vector from 0. The caller fills both in the same step, so
      // position a - 1 belongs to slot a.
      const vec3<float>& pa = positions[a - 1];
      const vec3<float>& pb = positions[b - 1];
      const float dab = internal::norm(internal::matmul(cell.Cr_Orth_cel, pb - pa));
      // Two neighbours on one site (two atoms sharing it) make no triangle.
      if (dab < 1.0e-4f) continue;
      write_angle_block(unit, short_label(atoms, ci.Neighbour_Index(a, i)), short_label(atoms, i),
                        short_label(atoms, ci.Neighbour_Index(b, i)), ci.Neighbour_Distance(a, i),
                        ci.Neighbour_Distance(b, i), dab, pa, pb);
    }
  }
}

}  // namespace

// Fills the coordination record and, for a positive unit, lists the distances and then the angles
// atom by atom. The angles are only printed, not stored. Failures show in geom_error_flag, which
// the caller has to test.
void Calc_Distances_Angles(float dmax, float dangl, const Cell_Type& cell, const Space_Group_Type& spg,
                           const Atom_List_Type& atoms, std::optional<int> unit) {
  const bool listing = unit && *unit > 0;
  // Must precede the allocation: the flag is tested right after it, and an error left by an
  // earlier call would end this one.
  init_err_geom();
  int slots = 0;
  // The slots are sized with the full Multiplicity. For dmax = 4, 10 atoms and 8 operators this
  // gives max(80, 1000) = 1000 slots an atom.
  Allocate_Coordination_Info(atoms.natoms, spg.Multiplicity, dmax, slots);
  // A refused record has been released, so its arrays must not be touched below.
  if (geom_error_flag) return;
  Coordination_Info_Type& ci = Coordination_Info;
  const search::search_box box =
      search::make_unbounded_box(cell, dmax, search::rounded_half_widths(cell, dmax, 2.5f));
  // The images are made from these m operators alone because the centring vectors go to the grid
  // and the search separately; using the full Multiplicity here as well would meet centred images
  // twice.
  const int m = search::operators_without_centring(spg);
  if (listing) write_operator_listing(*unit, spg, m, true);
  const std::vector<vec3<float>> centrings = search::centring_vectors(spg);
  const std::vector<std::vector<search::partner_image>> all_images = search::images_of_atoms(spg, m, atoms);
  search::image_grid grid(box, all_images, centrings);
  for (int i = 1; i <= atoms.natoms; ++i) {
    const vec3<float> x0 = atoms.atoms(i).x;
    const std::string li = short_label(atoms, i);
    if (listing)
      search::write_distance_header(*unit, dmax, li, x0,
                            " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. op.");
    // The count stays 0 until the search of this atom has finished, so slots written before an
    // overflow are not counted as neighbours.
    ci.Neighbour_Count(i) = 0;
    std::vector<vec3<float>> positions;
    const bool complete = grid.for_each_partner(x0, [&](int k, std::span<const search::partner_image> images) {
      return search::search_partner(box, x0, images, centrings, [&](const search::found_neighbour& f) {
        const int c = static_cast<int>(positions.size()) + 1;
        // Tested before anything is stored: with 1000 slots, neighbour 1001 raises the error and
        // returns false, which ends the walk over the partners.
        if (c > ci.Max_Neighbours) {
          latx::raise_error(geom_error_flag, geom_error_message, " => Too many distances around atom: " + li);
          return false;
        }
        // The position is needed for the angles of this atom only, so the vector starts empty for
        // each i.
        positions.push_back(f.z);
        ci.Neighbour_Distance(c, i) = f.d;
        ci.Neighbour_Index(c, i) = k;
        for (int l = 1; l <= 3; ++l) ci.Neighbour_Translation(l, c, i) = f.t[l - 1];
        if (listing)
          write_formatted(*unit, "(a,3I4,a,a,a,a,a,f9.4,a,3F8.4,a,t85,a)", " ", i, k, f.op, "  (", li, ")-(",
                          short_label(atoms, k), "):", f.d, "   ", f.z, "  " + search::translation_text(f.t),
                          search::trim(spg.SymopSymb(f.op)));
        return true;
      });
    });
    // An overflow ends the whole calculation. Atoms before i keep their complete lists; atom i and
    // those after it have a count of 0.
    if (!complete) return;
    // Must be set before list_angles, which reads the number of neighbours from the record.
    ci.Neighbour_Count(i) = static_cast<int>(positions.size());
    if (dangl <= 0.001f) continue;
    if (listing) {
      search::write_angle_header(*unit, li, x0);
      list_angles(*unit, i, dangl, atoms, positions, cell);
    }
  }
}

// Writes the distances without touching the coordination record or the error state. Nothing is
// stored, so no slot limit applies and the callback lets every search run to its end. The unit is
// used as given, without the test for a positive number made in Calc_Distances_Angles.
void List_Distances(int unit, float dmax, const Cell_Type& cell, const Space_Group_Type& spg,
                    const Atom_List_Type& atoms) {
  const search::search_box box =
      search::make_unbounded_box(cell, dmax, search::rounded_half_widths(cell, dmax, 1.0f));
  const int m = search::operators_without_centring(spg);
  write_operator_listing(unit, spg, m, false);
  const std::vector<vec3<float>> centrings = search::centring_vectors(spg);
  const std::vector<std::vector<search::partner_image>> all_images = search::images_of_atoms(spg, m, atoms);
  search::image_grid grid(box, all_images, centrings);
  for (int i = 1; i <= atoms.natoms; ++i) {
    const vec3<float> x0 = atoms.atoms(i).x;
    const std::string li = short_label(atoms, i);
    search::write_distance_header(unit, dmax, li, x0,
                          " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext");
    grid.for_each_partner(x0, [&](int k, std::span<const search::partner_image> images) {
      return search::search_partner(box, x0, images, centrings, [&](const search::found_neighbour& f) {
        write_formatted(unit, "(a,3i4,a,a,a,a,a,f10.4,a,t66,3F8.4)", " ", i, k, f.op, "   (", li, ")-(",
                        short_label(atoms, k), "):", f.d, "  " + search::translation_text(f.t), f.z);
        return true;
      });
    });
  }
}

}  // namespace latx_geometry
