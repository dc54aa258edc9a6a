// The viewer files of the magnetic domains of a phase: the standalone
// magnetic file of the phase with each domain's operator applied to the
// moments and, in a set with translations, to the positions.
#include <string>

#include "control_model.h"
#include "exports_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "structure_exports.h"
#include "viewer_internal.h"

namespace structure_exports {

using namespace control_model;

void Write_Domain_Viewer_Files(int n) {
  const Phase_Type& ph = Phases(n);
  const int set = ph.Dom_Set;
  if (set < 1 || set > Max_Dom_Sets) return;
  const Mag_Domain_Type& dom = Mag_Domains(set);
  if (dom.Twin) return;
  const int offset = Atom_Offset(n);
  for (int d = 1; d <= std::min(dom.N_Dom, Max_Domains); ++d) {
    Domain_Operator op;
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) op.rotation(i, j) = static_cast<float>(dom.Dom_Rot(i, j, d));
      op.translation[i - 1] = dom.Dom_Tr(i, d);
    }
    op.translations = dom.Full_Op;
    // Phase and domain numbers are written whole, so phases 10 to 16 and domains 10 to 24 keep names of their own.
    const std::string name = Code_Name() + "_ph" + std::to_string(n) + "_dom" + std::to_string(d) + ".tdw";
    int u = -1;
    latx_string_utilities::get_logunit(u);
    if (u < 1 || !Open_Replace(u, name)) return;
    Put(u, "!   FILE for Tridraw: Magnetic Domain #" + runtime_format::format_line("(I2)", d));
    Put(u, "!Title: " + latx_string_utilities::fit_width(ph.Phase_Name, 164));
    Put(u, "SPACEG " + latx_string_utilities::fit_width(ph.SpG_Symbol, 20));
    Write_Cell_And_Box(u, n, false);
    Write_Magnetic_Block(n, offset, u, -1, &op);
    runtime_units::close(u);
  }
}

}  // namespace structure_exports
