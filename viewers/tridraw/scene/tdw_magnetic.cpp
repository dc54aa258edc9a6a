// The magnetic tables, the magnetic atoms with their generated moments, and
// the moment arrows and envelopes.
#include "tdw_magnetic.h"

#include <GL/gl.h>

#include <cmath>

#include "latx_crystallographic_symmetry.h"
#include "latx_math_general.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "tdw_elements.h"
#include "tdw_lists.h"
#include "tdw_shapes.h"

namespace tdw_magnetic {

namespace doc = tdw_document;
namespace sym = latx_crystallographic_symmetry;
using latx_math_3d::mat3;
using latx_string_utilities::fit_width;
using cfloat = std::complex<float>;

namespace {

constexpr float two_pi = 6.2831855f;
// Compared with the Cartesian length before node.scale is applied, so the scale does not decide
// whether an arrow exists.
constexpr float shortest_moment = 1.0e-4f;

// The library's array counts from 1, vec3 from 0.
vec3<float> reduced(const vec3<float>& p) {
  const latx::barray1<float> r = latx_math_general::modulo_lat(p);
  return {r(1), r(2), r(3)};
}

// A propagation vector times a fractional position or shift gives cycles, which the callers turn
// into radians with two_pi.
float dot(const vec3<float>& a, const vec3<float>& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The propagation vector of a term's index; zero for an index outside the table.
vec3<float> kvector_of(int k_index) {
  const auto& k = doc::magnetic_structure.mag_kvectors;
  if (!k || k_index < 1 || k_index > static_cast<int>(k->size())) return {0.0f, 0.0f, 0.0f};
  return (*k)[static_cast<std::size_t>(k_index - 1)];
}

// Mdir of the drawn cell, the identity without a cell.
mat3<float> unit_edges() {
  // Turns moment components along the cell edges into Cartesian ones, for arrows and envelopes
  // alike.
  if (doc::cell_object) return doc::cell_object->Mdir;
  return {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}

// A magnetic operator: its moment rotation and its phase in cycles (the value after the last comma).
struct Moment_Operator {
  mat3<int> rotation{};
  float phase = 0.0f;
  bool valid = false;
};

Moment_Operator read_moment_operator(int s, int msym_index) {
  Moment_Operator op;
  const auto& texts = doc::magnetic_structure.mag_msym_text;
  // Both indices count from 1. An operator outside the table stays invalid, and add_magnetic_atom
  // then skips that term for the sites of this symmetry operation.
  if (!texts || s < 1 || s > texts->extent(1) || msym_index < 1 || msym_index > texts->extent(2)) return op;
  const std::string& text = (*texts)(s, msym_index);
  int sign = 0;
  sym::read_msymm(text, op.rotation, sign);
  // Without a comma the phase stays 0. A last field of 0.25 means a quarter cycle, the factor
  // exp(-i pi/2) = -i.
  const std::size_t comma = text.rfind(',');
  if (comma != std::string::npos) runtime_format::read_list(std::string_view(text).substr(comma + 1), op.phase);
  op.valid = true;
  return op;
}

// The size of the block of list ids behind node.display_list: the main list, a fan for each site
// and, with edges, an outline for each site. Four sites need 1, 5 or 9 ids. Allocation and
// deletion both use this count, so envelop, edge and the number of sites must not change in
// between.
int list_count(const Magnetic_Atom_Node& node) {
  const int n = static_cast<int>(node.site_positions.size());
  if (!node.envelop) return 1;
  return node.edge ? 2 * n + 1 : n + 1;
}

// With edges, fans and outlines alternate after the main list: for i = 3 the fan is at base + 7
// and its outline at base + 8, the last of 9. Without edges that fan is at base + 4.
unsigned fan_list(const Magnetic_Atom_Node& node, std::size_t i) {
  return node.display_list + static_cast<unsigned>(node.edge ? 2 * i + 1 : i + 1);
}

// Valid only for a node with edges; otherwise the id would fall on another fan or outside the
// block.
unsigned outline_list(const Magnetic_Atom_Node& node, std::size_t i) {
  return node.display_list + static_cast<unsigned>(2 * i + 2);
}

// Calls site(i, p) for every position i and lattice translation t whose copy p lies in the box, as
// far as the budget allows.
template <class Site>
void for_each_site(const Magnetic_Atom_Node& node, tdw_box::Copy_Budget& budget, Site site) {
  // The loop over the sites asks the budget itself, because the false returned below speaks only
  // to the loop over the translations.
  const tdw_box::Translation_Range t = tdw_box::box_translations(-1, 1);
  for (std::size_t i = 0; i < node.site_positions.size() && !budget.stopped(); ++i)
    tdw_box::for_each_translation(t, [&](int tx, int ty, int tz) {
      // Every candidate copy is put to try_one, but only those inside the box reach draw_one.
      if (!budget.try_one()) return false;
      const vec3<float> p = tdw_box::translated(node.site_positions[i], tx, ty, tz);
      if (!tdw_box::inside_box(p)) return true;
      if (!budget.draw_one()) return false;
      site(i, vec3<int>{tx, ty, tz}, p);
      return true;
    });
}

// The arrows at one copy: one per term, or one for their sum in the first term's colour.
std::vector<Moment_Arrow> arrows_at(const Magnetic_Atom_Node& node, std::size_t i, const vec3<int>& t,
                                    const vec3<float>& p) {
  std::vector<Moment_Arrow> arrows;
  const mat3<float> mdir = unit_edges();
  // Takes a moment along the cell edges; the stored arrow is Cartesian and scaled, while its
  // origin p stays fractional.
  const auto add = [&](const vec3<float>& m, const colour4& colour) {
    const vec3<float> d = latx_math_3d::matmul(mdir, m);
    if (tdw_elements::vector_length(d) > shortest_moment)
      arrows.push_back({p, {d[0] * node.scale, d[1] * node.scale, d[2] * node.scale}, colour});
  };
  if (!node.group) {
    for (const Skp_Entry& term : node.skp) add(term_moment(term, i, t), term.colour);
  } else if (!node.skp.empty()) {
    // Moments are added before the length test, so opposite terms such as (0,0,1) and (0,0,-1)
    // leave no arrow at all. The check for an empty skp above also protects front().
    vec3<float> sum{};
    for (const Skp_Entry& term : node.skp) {
      const vec3<float> m = term_moment(term, i, t);
      for (int l = 0; l < 3; ++l) sum[l] += m[l];
    }
    add(sum, node.skp.front().colour);
  }
  return arrows;
}

// OpenGL applies the last transformation first: the shared arrow is stretched along x, raised
// about y, then turned about z. For (0,0,2) the elevation is 90, and the turn by -90 about y takes
// +x to +z. Scaling x alone leaves the thickness the same for every length.
void draw_arrow(const Moment_Arrow& a) {
  const tdw_elements::Direction_Angles d = tdw_elements::direction_angles(a.moment);
  glPushMatrix();
  glRotatef(d.azimuth, 0.0f, 0.0f, 1.0f);
  glRotatef(-d.elevation, 0.0f, 1.0f, 0.0f);
  glScalef(d.r, 1.0f, 1.0f);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, a.colour.data());
  glCallList(tdw_shapes::moment_arrow_list);
  glPopMatrix();
}

// Needs the ids of list_count already reserved in node.display_list. The fans and outlines are
// compiled before the main list is opened, because OpenGL does not allow one glNewList inside
// another. Compiling again under the same ids replaces the old contents.
void compile_magnetic_atom_lists(Magnetic_Atom_Node& node, tdw_box::Copy_Budget& budget) {
  if (!doc::box_limits) tdw_box::reset_box();
  // Without an envelope no ids are reserved beyond the main list, so the loop must not run.
  for (std::size_t i = 0; node.envelop && i < node.site_positions.size(); ++i) {
    // Fan and outline share the curve, so the line follows the rim exactly.
    const std::vector<vec3<float>> curve = envelope_points(node, i);
    glNewList(fan_list(node, i), GL_COMPILE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, node.envelope_colour.data());
    glBegin(GL_TRIANGLE_FAN);
    // The fan is centred on the origin; the main list moves it to each copy, so one fan serves all
    // copies of a site.
    glVertex3f(0.0f, 0.0f, 0.0f);
    for (const vec3<float>& v : curve) glVertex3fv(v.data());
    glEnd();
    glEndList();
    if (!node.edge) continue;
    glNewList(outline_list(node, i), GL_COMPILE);
    glLineWidth(node.radius);
    // The last point of the curve falls on the first, so a strip closes without a loop.
    glBegin(GL_LINE_STRIP);
    glColor4fv(node.edge_colour.data());
    for (const vec3<float>& v : curve) glVertex3fv(v.data());
    glEnd();
    glEndList();
  }
  glNewList(node.display_list, GL_COMPILE);
  // The translation is passed on because the moment can change from cell to cell, even though the
  // site is the same.
  for_each_site(node, budget, [&](std::size_t i, const vec3<int>& t, const vec3<float>& p) {
    const vec3<float> c = tdw_box::frac_to_cart(p);
    glPushMatrix();
    glTranslatef(c[0], c[1], c[2]);
    for (const Moment_Arrow& a : arrows_at(node, i, t, p)) draw_arrow(a);
    // The envelope is the path of the sum of the terms, so it appears only where the arrows are
    // summed as well.
    if (node.group && node.envelop) {
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, node.envelope_colour.data());
      glCallList(fan_list(node, i));
      if (node.edge) {
        // Lighting and current colour return to their former state before the next copy is drawn.
        glPushAttrib(GL_LIGHTING_BIT | GL_CURRENT_BIT);
        glDisable(GL_LIGHTING);
        glColor4fv(node.edge_colour.data());
        glCallList(outline_list(node, i));
        glPopAttrib();
      }
    }
    glPopMatrix();
  });
  glEndList();
}

}  // namespace

// ---------------------------------------------------------------- tables

void store_magnetic_structure(std::string_view lattice, std::span<const vec3<float>> kvectors,
                              std::span<const std::string> symm_texts, const latx::barray2<std::string>& msym_texts,
                              int nk, int nsym, int nset) {
  doc::Magnetic_Structure& m = doc::magnetic_structure;
  // Counts are limited to what the spans hold, and negative ones become 0: nk = 5 with two vectors
  // stores two. nset has no such upper limit, as missing texts are filled in below.
  nk = std::clamp(nk, 0, static_cast<int>(kvectors.size()));
  nsym = std::clamp(nsym, 0, static_cast<int>(symm_texts.size()));
  nset = std::max(nset, 0);
  // An empty text is stored as a blank, so the 'P' used by add_magnetic_atom applies when no
  // lattice is stored at all.
  m.mag_lattice = lattice.empty() ? ' ' : lattice.front();
  m.mag_kvectors.emplace(kvectors.begin(), kvectors.begin() + nk);
  m.mag_symm_text.emplace();
  for (int i = 0; i < nsym; ++i) m.mag_symm_text->push_back(fit_width(symm_texts[static_cast<std::size_t>(i)], 80));
  m.mag_msym_text.emplace(nsym, nset);
  for (int i = 1; i <= nsym; ++i)
    for (int l = 1; l <= nset; ++l) {
      // A place that the given table does not cover gets the fitted empty text, so every cell of
      // the new table is set.
      const bool held = i <= msym_texts.extent(1) && l <= msym_texts.extent(2);
      (*m.mag_msym_text)(i, l) = fit_width(held ? msym_texts(i, l) : std::string(), 80);
    }
}

// Assigning a fresh structure empties the tables together; the atoms already in the list are not
// touched.
void free_magnetic_structure() { doc::magnetic_structure = {}; }

void add_kvector(const vec3<float>& k) {
  auto& v = doc::magnetic_structure.mag_kvectors;
  if (!v) v.emplace();
  v->push_back(k);
}

// Later vectors move down by one: after removing 1 of 3, the former 2 answers to index 1. An index
// outside the table changes nothing.
void remove_kvector(int i) {
  auto& v = doc::magnetic_structure.mag_kvectors;
  if (!v || i < 1 || i > static_cast<int>(v->size())) return;
  v->erase(v->begin() + (i - 1));
}

void replace_kvector(int i, const vec3<float>& k) {
  auto& v = doc::magnetic_structure.mag_kvectors;
  if (!v || i < 1 || i > static_cast<int>(v->size())) return;
  (*v)[static_cast<std::size_t>(i - 1)] = k;
}

// ---------------------------------------------------------------- magnetic atoms

void add_magnetic_atom(std::string_view label, std::string_view species, const vec3<float>& position,
                       const std::vector<Skp_Term>& terms, float scale, bool nodisplay, bool group,
                       std::optional<Envelope_Settings> envelope) {
  // The arrow's id is recorded when a node's lists are compiled, so the shared arrow has to exist
  // before that.
  if (doc::magnetic_atom_list.empty() && tdw_shapes::moment_arrow_list == 0) tdw_shapes::build_moment_arrow_list();
  Magnetic_Atom_Node& node = doc::magnetic_atom_list.emplace_back();
  node.label = fit_width(label, 10);
  node.species = fit_width(species, 2);
  node.position = reduced(position);
  // The shift made by the reduction, which the phase of each term has to make up for.
  const vec3<float> d0 = {node.position[0] - position[0], node.position[1] - position[1], node.position[2] - position[2]};
  node.scale = scale;
  node.nodisplay = nodisplay;
  node.group = group;

  const doc::Magnetic_Structure& ms = doc::magnetic_structure;
  // latsym leaves its result in the symmetry module: the loops below read Num_Latt_Pts and
  // Latt_Vectors from there.
  sym::latsym(std::string(1, ms.mag_lattice.value_or('P')));
  // An unusable lattice gives no sites, but the node is still added and receives its lists.
  const int ncent = sym::err_symm ? 0 : sym::Num_Latt_Pts;
  const int nsym = ms.mag_symm_text ? static_cast<int>(ms.mag_symm_text->size()) : 0;
  const int m = std::max(0, ncent * nsym);
  node.site_positions.resize(static_cast<std::size_t>(m));
  for (const Skp_Term& t : terms) {
    Skp_Entry& e = node.skp.emplace_back();
    e.k_index = t.k_index;
    e.msym_index = t.msym_index;
    e.sk = t.sk;
    // If x = 1.25 is reduced to 0.25, d0 is -1, and k = 0.5 adds -0.5 cycles. In term_moment the
    // translation t = 1 adds 0.5 again, so the copy at the position given by the caller has the
    // phase given by the caller.
    e.phase = t.phase + dot(kvector_of(t.k_index), d0);
    e.colour = t.colour;
    e.site_sk.resize(static_cast<std::size_t>(m));
  }
  for (int s = 1; s <= nsym; ++s) {
    sym::Sym_Oper_Type op;
    sym::read_xsym((*ms.mag_symm_text)[static_cast<std::size_t>(s - 1)], 1, op.Rot_Mat, &op.Transl);
    std::vector<Moment_Operator> ops;
    // Runs parallel to node.skp: ops[t] belongs to the term t.
    for (const Skp_Entry& e : node.skp) ops.push_back(read_moment_operator(s, e.msym_index));
    const vec3<float> p0 = sym::applyso(op, node.position);
    for (int c = 1; c <= ncent; ++c) {
      // Sites are grouped by centring vector: with nsym = 4, c = 2 and s = 3 give j = 6.
      // Coinciding sites are not merged, so the count stays ncent * nsym.
      const std::size_t j = static_cast<std::size_t>((c - 1) * nsym + s - 1);
      const vec3<float> p = reduced({p0[0] + sym::Latt_Vectors(1, c), p0[1] + sym::Latt_Vectors(2, c),
                                     p0[2] + sym::Latt_Vectors(3, c)});
      node.site_positions[j] = p;
      // Holds the centring vector and any lattice shift of the reduction together. With p0 at 0.75
      // and a centring of 0.5, x goes to 1.25 and then 0.25, so delta is -0.5.
      const vec3<float> delta = {p[0] - p0[0], p[1] - p0[1], p[2] - p0[2]};
      for (std::size_t t = 0; t < node.skp.size(); ++t) {
        Skp_Entry& e = node.skp[t];
        if (!ops[t].valid) continue;
        // The operator's phase and k times delta enter here. The term's own phase does not:
        // term_moment and envelope_points apply it, and including it here would count it twice.
        const cfloat w = std::exp(cfloat(0.0f, -two_pi * ops[t].phase)) *
                         std::exp(cfloat(0.0f, -two_pi * dot(kvector_of(e.k_index), delta)));
        for (int l = 1; l <= 3; ++l) {
          float re = 0.0f, im = 0.0f;
          for (int q = 1; q <= 3; ++q) {
            // The rotation is real, so the real and imaginary parts turn separately.
            re += static_cast<float>(ops[t].rotation(l, q)) * e.sk[q - 1].real();
            im += static_cast<float>(ops[t].rotation(l, q)) * e.sk[q - 1].imag();
          }
          e.site_sk[j][l - 1] = w * cfloat(re, im);
        }
      }
    }
  }
  node.envelop = envelope.has_value();
  if (!envelope) {
    node.envelope_colour = {0.4f, 0.4f, 0.0f, 0.5f};
    node.edge = false;
    node.edge_colour = {0.0f, 0.4f, 0.0f, 1.0f};
    node.radius = 1.0f;
  } else {
    // By default the envelope takes the first term's colour at half opacity, or grey when there
    // are no terms.
    const colour4 first = terms.empty() ? colour4{0.5f, 0.5f, 0.5f, 1.0f} : terms.front().colour;
    node.envelope_colour = envelope->envelope_colour.value_or(colour4{first[0], first[1], first[2], 0.5f});
    node.edge = envelope->edge;
    node.edge_colour = envelope->edge_colour.value_or(colour4{0.0f, 0.0f, 0.0f, 1.0f});
    node.radius = envelope->radius.value_or(2.0f);
  }
  // Must follow the settings of envelop, edge and site_positions, from which list_count works out
  // the block. The node's lists are compiled next, and the combined list that calls them comes
  // last.
  node.display_list = glGenLists(list_count(node));
  build_magnetic_atom_lists(node);
  build_all_magnetic_atoms_list();
}

void delete_magnetic_atom(int n) {
  // The ids are released while the node still exists, since their number is worked out from its
  // fields.
  tdw_lists::erase_nth(doc::magnetic_atom_list, n, doc::all_magnetic_atoms_list,
                       [](const Magnetic_Atom_Node& node) { glDeleteLists(node.display_list, list_count(node)); });
}

void clear_magnetic_atoms() {
  for (const Magnetic_Atom_Node& node : doc::magnetic_atom_list) glDeleteLists(node.display_list, list_count(node));
  doc::magnetic_atom_list.clear();
  // The id becomes 0, which draw_magnetic_atoms takes as nothing to draw.
  tdw_lists::forget_list(doc::all_magnetic_atoms_list);
}

// Hidden atoms keep their own lists, so showing them again needs just the short combined list.
void set_moments_nodisplay(bool value) {
  for (Magnetic_Atom_Node& node : doc::magnetic_atom_list) node.nodisplay = value;
  build_all_magnetic_atoms_list();
}

// ---------------------------------------------------------------- moments and drawing

vec3<float> term_moment(const Skp_Entry& term, std::size_t i, const vec3<int>& t) {
  if (i >= term.site_sk.size()) return {0.0f, 0.0f, 0.0f};
  const vec3<float> k = kvector_of(term.k_index);
  const vec3<float> tf = {static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])};
  // For k = (0.5, 0, 0) and phase 0, t = (1, 0, 0) gives exp(-i pi) = -1 and reverses the moment;
  // t = (2, 0, 0) restores it. The real part is taken after this turn, since the imaginary part of
  // site_sk contributes to it.
  const cfloat e = std::exp(cfloat(0.0f, -two_pi * (dot(k, tf) + term.phase)));
  vec3<float> m{};
  for (int l = 0; l < 3; ++l) m[l] = (term.site_sk[i][l] * e).real();
  return m;
}

std::vector<vec3<float>> envelope_points(const Magnetic_Atom_Node& node, std::size_t i) {
  const mat3<float> mdir = unit_edges();
  std::vector<vec3<float>> points;
  points.reserve(201);
  for (int g = 0; g <= 200; ++g) {
    // Runs from 0 to minus one full turn in 200 steps, so g = 50 is -pi/2. The 201st point repeats
    // the first and closes the curve.
    const float x = static_cast<float>(g) * two_pi / -200.0f;
    vec3<float> e{};
    for (const Skp_Entry& term : node.skp) {
      if (i >= term.site_sk.size()) continue;
      // The angle x is common to all terms, while each keeps its own phase. No lattice translation
      // enters, which lets a site's curve serve all its copies.
      const cfloat turn = std::exp(cfloat(0.0f, x)) * std::exp(cfloat(0.0f, -two_pi * term.phase));
      for (int l = 0; l < 3; ++l) e[l] += (term.site_sk[i][l] * turn).real();
    }
    // Half the factor that arrows_at uses: a scale of 2 leaves the curve at its natural size.
    for (float& c : e) c *= node.scale * 0.5f;
    points.push_back(latx_math_3d::matmul(mdir, e));
  }
  return points;
}

// Walks the copies with the same for_each_site and arrows_at as the drawing, so under an equal
// budget it lists the arrows that are drawn.
std::vector<Moment_Arrow> moment_arrows(const Magnetic_Atom_Node& node, tdw_box::Copy_Budget& budget) {
  std::vector<Moment_Arrow> arrows;
  for_each_site(node, budget, [&](std::size_t i, const vec3<int>& t, const vec3<float>& p) {
    for (const Moment_Arrow& a : arrows_at(node, i, t, p)) arrows.push_back(a);
  });
  return arrows;
}

void build_magnetic_atom_lists(Magnetic_Atom_Node& node) {
  // A node built alone has a budget to itself, whereas a redraw after a change shares one among
  // all atoms.
  tdw_box::Copy_Budget budget("moments");
  compile_magnetic_atom_lists(node, budget);
}

void build_all_magnetic_atoms_list() {
  tdw_lists::compile_combined(doc::magnetic_atom_list, doc::all_magnetic_atoms_list);
}

void draw_magnetic_atoms() {
  if (doc::all_magnetic_atoms_list == 0) return;
  // The recompiled lists keep their ids, so the combined list stays valid and needs no new
  // compilation. Hidden atoms are recompiled too, and are therefore up to date when shown again.
  if (tdw_box::box_changed || tdw_box::cell_changed) {
    tdw_box::Copy_Budget budget("moments");
    for (Magnetic_Atom_Node& node : doc::magnetic_atom_list) compile_magnetic_atom_lists(node, budget);
  }
  glCallList(doc::all_magnetic_atoms_list);
}

}  // namespace tdw_magnetic
