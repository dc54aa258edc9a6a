// The listing of the magnetic moments of the document.
#include <cmath>
#include <string>

#include "latx_math_3d.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "tdw_box.h"
#include "tdw_document.h"
#include "tdw_files.h"
#include "tdw_magnetic.h"

namespace tdw_files {

namespace {
namespace doc = tdw_document;
using latx_math_3d::vec3;
using runtime_format::format_line;
}  // namespace

// Works from the document alone and changes nothing in it. With no magnetic atoms it writes one
// line and returns, so a lattice or k-vectors without atoms are not listed.
void list_magnetic_moments(int unit) {
  const auto put = [unit](const std::string& line) { runtime_units::write_line(unit, line); };
  if (doc::magnetic_atom_list.empty()) {
    put("No moments found");
    return;
  }
  const doc::Magnetic_Structure& m = doc::magnetic_structure;
  if (m.mag_lattice) put(std::string(" Magnetic lattice type : ") + *m.mag_lattice);
  put(" ");
  if (m.mag_kvectors) {
    put(" Magnetic k-vectors :");
    for (const vec3<float>& k : *m.mag_kvectors) put(format_line("(3F8.3)", k[0], k[1], k[2]));
  }
  put(" ");
  if (m.mag_symm_text && m.mag_msym_text) {
    put(" Symmetry operations :");
    for (int i = 1; i <= static_cast<int>(m.mag_symm_text->size()); ++i) {
      put("SYMM " + latx_string_utilities::fit_width((*m.mag_symm_text)[static_cast<std::size_t>(i - 1)], 80));
      // The text table counts rows and columns from 1, as i does here. The test on i keeps an
      // operator beyond the table's rows from indexing outside it; such an operator gets its SYMM
      // line alone.
      for (int j = 1; i <= m.mag_msym_text->extent(1) && j <= m.mag_msym_text->extent(2); ++j)
        put(latx_string_utilities::fit_width((*m.mag_msym_text)(i, j), 80));
    }
  }
  put(" ");
  // Without a cell the identity stands in, so the total is the plain root of the squares: a sum of
  // (3, 4, 0) gives 5.000.
  const latx_math_3d::mat3<float> mdir =
      doc::cell_object ? doc::cell_object->Mdir : latx_math_3d::mat3<float>{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  // One budget serves all atoms and sites, so it must stay outside the loops.
  tdw_box::Copy_Budget budget("moments");
  for (const doc::Magnetic_Atom_Node& a : doc::magnetic_atom_list) {
    put("Atom : " + a.label + a.species);
    put(std::string(84, '-'));
    put("        x        y        z        Translation    k MSYM     m(a)     m(b)     m(c)     Mtot");
    for (std::size_t i = 0; i < a.site_positions.size(); ++i) {
      const vec3<float>& p = a.site_positions[i];
      put(format_line("(3F9.3)", p[0], p[1], p[2]));
      tdw_box::for_each_translation(tdw_box::box_translations(-1, 1), [&](int tx, int ty, int tz) {
        if (!budget.try_one()) return false;
        // A copy outside the box has used a try but no draw, and the walk goes on.
        if (!tdw_box::inside_box(tdw_box::translated(p, tx, ty, tz))) return true;
        if (!budget.draw_one()) return false;
        put(std::string(30, ' ') + "(" + format_line("(I4)", tx) + "," + format_line("(I4)", ty) + "," +
            format_line("(I4)", tz) + ")");
        vec3<float> sum{};
        for (const doc::Skp_Entry& t : a.skp) {
          // The site index i, counted from 0, and the translation both enter the term, so copies
          // of one atom can differ in moment.
          vec3<float> moment = tdw_magnetic::term_moment(t, i, {tx, ty, tz});
          for (float& c : moment) c += 0.0f;  // no negative zeros listed
          for (int l = 0; l < 3; ++l) sum[l] += moment[l];
          // 46 blanks match the translation line above: 30 blanks and 16 characters of
          // "(tx,ty,tz)". The two I5 fields then end at column 56, where the rule and the sums
          // start.
          put(std::string(46, ' ') + format_line("(2I5)", t.k_index, t.msym_index) +
              format_line("(3F9.3)", moment[0], moment[1], moment[2]));
        }
        // The printed components stay along the cell axes; only the length is taken from the
        // converted vector, since squares add up only on orthogonal axes.
        const vec3<float> cart = latx_math_3d::matmul(mdir, sum);
        const float total = std::sqrt(cart[0] * cart[0] + cart[1] * cart[1] + cart[2] * cart[2]);
        put(std::string(56, ' ') + std::string(36, '-'));
        put(std::string(56, ' ') + format_line("(4F9.3)", sum[0], sum[1], sum[2], total));
        return true;
      });
    }
  }
  if (budget.stopped()) put(tdw_box::limit_message);
}

}  // namespace tdw_files
