// An atom list rewritten for a new setting, a subgroup or an enlarged cell:
// the positions of every old orbit taken into the new cell and split into
// the orbits of the new group, one atom per orbit.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "latx_crystal_search_internal.h"
#include "latx_numeric_cast.h"
#include "latx_geometry.h"
#include "latx_module_error.h"
#include "runtime_io.h"
#include "runtime_units.h"

namespace latx_geometry {

namespace {

using latx_atoms::Atom_List_Type;
using latx_atoms::Atom_Orbit_Type;
using latx_crystallographic_symmetry::Space_Group_Type;
using namespace latx_math_3d::vector_arithmetic;
using runtime_io::write_formatted;
namespace search = latx_crystal_search_internal;

// The debug trace: a unit open on "similar_debug.lis", or none.
struct debug_trace {
  int unit = -1;
  // A default trace has unit -1 and is therefore off, which lets trace_image be called
  // unconditionally.
  bool on() const { return unit > 0; }
};

debug_trace open_trace() {
  debug_trace trace;
  latx_string_utilities::get_logunit(trace.unit);
  runtime_units::open_options options;
  options.status = "replace";
  options.form = "formatted";
  // Having no unit, or failing to open the file, only switches the trace off; no error is raised
  // and the transformation goes on.
  if (trace.unit <= 0 || runtime_units::open(trace.unit, "similar_debug.lis", options) != 0) {
    trace.unit = -1;
    return trace;
  }
  runtime_units::write_line(trace.unit, "  Debugging SIMILAR calculations  ");
  runtime_units::write_line(trace.unit, "  ============================== ");
  runtime_units::write_line(trace.unit, "");
  return trace;
}

void trace_image(const debug_trace& trace, int number, const std::string& base, const vec3<float>& x,
                 const vec3<float>& image) {
  if (trace.on())
    write_formatted(trace.unit, "(i4,a,a,a,3f8.4,a,3f8.4,a)", number, "  Atom: ", base, " at (", x, ") trasform to (",
                    image, ")");
}

// Translations of the old cell inside the enlarged one, (0, 0, 0) left out.
std::vector<vec3<float>> cell_translations(const mat3<float>& t) {
  vec3<int> n{};
  // Column j of t sets the range along direction j: the nearest integer to its largest absolute
  // entry, less one, but at least 1. A column (3, 0, 0) gives 0 to 2, and (1, 0, 0) still gives 0
  // to 1. For a cell doubled along the first axis this lists 2*2*2 - 1 = 7 translations, more than
  // are needed; new_cell_images drops those that lead to a position it already has.
  for (int j = 1; j <= 3; ++j) {
    const float largest = std::max({std::fabs(t(1, j)), std::fabs(t(2, j)), std::fabs(t(3, j))});
    n[j - 1] = std::max(search::nint(largest) - 1, 1);
  }
  std::vector<vec3<float>> list;
  for (int t1 = 0; t1 <= n[0]; ++t1)
    for (int t2 = 0; t2 <= n[1]; ++t2)
      for (int t3 = 0; t3 <= n[2]; ++t3)
        if (t1 != 0 || t2 != 0 || t3 != 0) list.push_back(search::as_real(vec3<int>{t1, t2, t3}));
  return list;
}

// The part of a label before its first "_", in 12 characters.
std::string base_label(const std::string& label) {
  // A label "Fe1_3" gives "Fe1", so the letter that split_into_orbits adds follows the base name
  // and not the old suffix.
  const std::size_t under = label.find('_');
  return search::fit_width(under == std::string::npos ? label : label.substr(0, under), 12);
}

// Orbit numbers of the images under the new group, numbered in order of first appearance.
std::vector<int> orbit_tags(const Space_Group_Type& spg, const std::vector<vec3<float>>& images) {
  std::vector<int> tag(images.size(), 0);
  int r = 0;
  for (std::size_t p = 0; p < images.size(); ++p) {
    // Tag 0 means not yet assigned. An image still at 0 here was reached from no earlier image, so
    // it opens a new orbit.
    if (tag[p] != 0) continue;
    tag[p] = ++r;
    for (int j = 1; j <= spg.Multiplicity; ++j) {
      const vec3<float> y = search::modulo_lat(latx_crystallographic_symmetry::applyso(spg.SymOp(j), images[p]));
      // The comparison is up to a lattice translation of the new group, so two images that differ
      // by one share a tag.
      for (std::size_t q = 0; q < images.size(); ++q)
        if (tag[q] == 0 && latx_crystallographic_symmetry::lattice_trans(images[q] - y, spg.Latt_Symb)) tag[q] = r;
    }
  }
  return tag;
}

// What the new atoms are made of: a label and a position.
struct new_atom {
  std::string label;
  vec3<float> x{};
};

// The images in the new cell of the positions of one old orbit.
std::vector<vec3<float>> new_cell_images(const Atom_Orbit_Type& orbit, const mat3<float>& tinv, const vec3<float>& orig,
                                         const std::vector<vec3<float>>& translations, bool enlarged,
                                         const std::string& base, const debug_trace& trace) {
  std::vector<vec3<float>> images;
  // The untranslated images go in first and unfiltered, which makes the front of the list the
  // image of the orbit's first position.
  for (int m = 1; m <= orbit.site_mult; ++m) {
    const vec3<float> x = search::column(orbit.coords, m);
    // The origin shift is in the old axes, so it is subtracted before the inverse matrix is
    // applied.
    const vec3<float> image = latx_math_3d::matmul(tinv, x - orig);
    trace_image(trace, m, base, x, image);
    images.push_back(search::modulo_lat(image));
  }
  if (!enlarged) return images;
  for (int m = 1; m <= orbit.site_mult; ++m) {
    const vec3<float> x = search::column(orbit.coords, m);
    for (const vec3<float>& t : translations) {
      const vec3<float> y = search::modulo_lat(latx_math_3d::matmul(tinv, x + t - orig));
      bool known = false;
      // Different translations can bring a position to the same place in the new cell; without
      // this test the list would hold it several times.
      for (const vec3<float>& u : images) known = known || search::abs_difference(u, y) < 0.002f;
      if (known) continue;
      images.push_back(y);
      trace_image(trace, static_cast<int>(images.size()), base, x, y);
    }
  }
  return images;
}

// One atom for the first image, then one per further orbit, lettered a, b, ...
void split_into_orbits(const Space_Group_Type& spg, const std::vector<vec3<float>>& images, const std::string& base,
                       std::vector<new_atom>& made) {
  static const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  // Needs at least one image; the caller skips orbits without positions.
  made.push_back({search::fit_width(base, 20), images.front()});
  const std::vector<int> tag = orbit_tags(spg, images);
  std::size_t c = 0;
  int h = 1;
  for (std::size_t p = 1; p < images.size(); ++p) {
    // Tags rise by one at each first appearance, so a tag above h marks the first image of the
    // next orbit. Tags 1, 1, 2, 1, 3 give atoms at indices 0, 2 and 4, labelled with the base,
    // base + "a" and base + "b".
    if (tag[p] <= h) continue;
    made.push_back({search::fit_width(search::trim(base) + letters[c], 20), images[p]});
    // Wraps after "z" so that the index stays inside letters.
    c = (c + 1) % letters.size();
    ++h;
  }
}

int largest_site_mult(const latx_atoms::Atom_Orbit_List_Type& orbits) {
  int m = 0;
  for (int i = 1; i <= orbits.natoms; ++i) m = std::max(m, orbits.orbits(i).site_mult);
  return m;
}

}  // namespace

void Transform_Atoms_To_Setting(const Space_Group_Type& spg_new, const latx_atoms::Atom_Orbit_List_Type& orbits,
                                const mat3<float>& mat, const vec3<float>& orig, Atom_List_Type& new_atoms,
                                std::optional<std::string_view> matkind, const bool* debug) {
  // The list is emptied before anything can fail, so an early return leaves it with no atoms.
  latx_atoms::Deallocate_Atom_List(new_atoms);
  new_atoms.natoms = 0;
  const bool columns = matkind && matkind->size() >= 2 && (matkind->substr(0, 2) == "it" || matkind->substr(0, 2) == "IT");
  // The rest of the function expects the new axes in the columns of t. A matkind starting with
  // "it" or "IT" says that mat is already so; otherwise, or without matkind, mat is transposed.
  const mat3<float> t = columns ? mat : latx_math_3d::transpose(mat);
  mat3<float> tinv{};
  int status = 0;
  latx_math_3d::matrix_inverse(t, tinv, status);
  if (status != 0) {
    latx::raise_error(geom_error_flag, geom_error_message, "Inversion Matrix Failed on: Change_Setting_SG");
    return;
  }
  // Opened only after the inversion has succeeded, so the return above has no unit to close; the
  // exits below close it.
  const debug_trace trace = debug ? open_trace() : debug_trace{};
  // The volume of the new cell in old cells; above 1, an orbit needs the translated copies as
  // well.
  const float det = std::fabs(latx_math_3d::determ_a_r(t));
  const std::vector<vec3<float>> translations = det > 1.0001f ? cell_translations(t) : std::vector<vec3<float>>{};
  const int cap = latx::saturated_int(static_cast<double>(orbits.natoms) *
                                      latx::saturated_int(2.0f * static_cast<float>(largest_site_mult(orbits)) * det));
  // The product serves only as a check here: with 3 atoms, a largest site multiplicity of 4 and a
  // determinant of 2 it is 3 * 16 = 48, while an empty orbit list gives 0 and ends in the error.
  if (cap < 1) {
    latx::raise_error(geom_error_flag, geom_error_message, " Error allocating PL for " + runtime_format::format_line("(i8)", cap) + " values");
    if (trace.on()) runtime_units::close(trace.unit);
    return;
  }
  std::vector<new_atom> made;
  for (int i = 1; i <= orbits.natoms; ++i) {
    const Atom_Orbit_Type& orbit = orbits.orbits(i);
    // Both labels(1) and the first image need a position to exist.
    if (orbit.site_mult < 1) continue;
    const std::string base = base_label(orbit.labels(1));
    split_into_orbits(spg_new, new_cell_images(orbit, tinv, orig, translations, det > 1.0f, base, trace), base, made);
  }
  bool failed = false;
  latx_atoms::Allocate_Atom_List(static_cast<int>(made.size()), new_atoms, &failed);
  if (failed && trace.on())
    write_formatted(trace.unit, "(a,i4,a)", "  Error on Allocate_Atom_List for ", static_cast<int>(made.size()), " atoms");
  // After a failed allocation the loop is skipped, but the trace is still closed below. Atoms
  // count from 1 and made from 0.
  for (int a = 1; !failed && a <= new_atoms.natoms; ++a) {
    latx_atoms::Atom_Record_Type& atom = new_atoms.atoms(a);
    atom.x = made[static_cast<std::size_t>(a - 1)].x;
    atom.label = made[static_cast<std::size_t>(a - 1)].label;
    int mult = 0;
    latx::barray2<float> orb;
    latx_crystallographic_symmetry::get_orbit(atom.x, spg_new, mult, orb);
    atom.site_mult = mult;
    // The occupancy comes from the site alone: a position of multiplicity 4 in a group of 8
    // operators gets 0.5. No occupancy is taken over from the old atoms.
    atom.occ = static_cast<float>(mult) / static_cast<float>(spg_new.Multiplicity);
  }
  if (trace.on()) runtime_units::close(trace.unit);
}

}  // namespace latx_geometry
