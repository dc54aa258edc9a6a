// Files for other programs: the structure-drawing file of a phase and the
// control template of the Fourier map programs.
#include <cmath>
#include <algorithm>
#include <string>

#include "control_model.h"
#include "exports_internal.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "run_files.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "structure_exports.h"

namespace structure_exports {

namespace {

using namespace control_model;
namespace lsu = latx_string_utilities;
namespace sym = latx_crystallographic_symmetry;
using runtime_format::format_line;

constexpr int Sch_Unit = 18;
constexpr int Inp_Unit = 21;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The element and number parts of a label for the second drawing layout (five columns).
std::string element_and_number(const std::string& label) {
  std::string l = latx_string_utilities::fit_width(label, 4);
  if (is_digit(l[1])) return l.substr(0, 1) + " " + l.substr(1, 3);
  if (is_digit(l[2])) return l.substr(0, 2) + " " + l.substr(2, 2);
  l[2] = ' ';
  l[3] = '1';
  return l.substr(0, 2) + " " + l.substr(2, 2);
}

}  // namespace

void Write_Sch_File(int phase) {
  const Phase_Type& ph = Phases(phase);
  if (!Open_By_Code(15, 1, phase)) return;
  const auto put = [](std::string_view text) { Put(Sch_Unit, text); };
  const auto& c = Phase_Patterns(phase, 1).Cell_Par;
  const std::string cell = "CELL " + format_line("(6F10.4)", c(1), c(2), c(3), c(4), c(5), c(6));
  const int offset = Atom_Offset(phase);
  sym::latsym(ph.SpG_Symbol);
  const char letter = sym::Latt_Letter.empty() ? ' ' : sym::Latt_Letter[0];
  const bool known_lattice = !sym::err_symm;
  const std::string title = latx_string_utilities::fit_width(ph.Phase_Name, 70);
  if (ph.Jvi == 1) {
    put("TITL " + title);
    put("Remark: " + latx_string_utilities::fit_width(ph.SpG_Symbol, 20));
    put(cell);
    if (ph.Nat < 1) put("");
    for (int i = 1; i <= ph.Nat; ++i) {
      const Atom_Type& a = Atoms(offset + i);
      put("ATOM " + latx_string_utilities::fit_width(a.Atom, 6) + " " + format_line("(3F10.5)", a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)));
    }
    const auto& g = ph.Space_Group;
    for (int o = 1; o <= std::min(ph.Nsym, g.Multiplicity); ++o) {
      std::string line = "SYMM ";
      for (int k = 1; k <= 3; ++k)
        line += format_line("(F12.6,3I4)", g.SymOp(o).Transl[k - 1], g.SymOp(o).Rot_Mat(k, 1), g.SymOp(o).Rot_Mat(k, 2),
                            g.SymOp(o).Rot_Mat(k, 3));
      put(line);
    }
    if (ph.Cen == 2) put("DUPL  1-X,1-Y,1-Z");
    // The centrings of the group itself, as SHELX names them: none for an R
    // group on rhombohedral axes, which is primitive, whatever its letter.
    switch (std::abs(sym::shelx_lattice_number(g))) {
      case 5: put("DUPL X, 1/2+Y, 1/2+Z    "); break;
      case 6: put("DUPL 1/2+X, Y, 1/2+Z    "); break;
      case 7: put("DUPL 1/2+X, 1/2+Y, Z    "); break;
      case 2: put("DUPL 1/2+X, 1/2+Y, 1/2+Z"); break;
      case 3:
        put("DUPL 1/3+X, 2/3+Y, 2/3+Z");
        put("DUPL 2/3+X, 1/3+Y, 1/3+Z");
        break;
      case 4:
        put("DUPL X, 1/2+Y, 1/2+Z    ");
        put("DUPL 1/2+X, Y, 1/2+Z    ");
        put("DUPL 1/2+X, 1/2+Y, Z    ");
        break;
      default: break;
    }
    put("BOX    0.05  0.05  0.05");
    put("ADD");
    put("END");
  } else {
    // A lattice letter that cannot be read is written as "P".
    put("TITL " + title + "   " + std::string(1, known_lattice ? letter : 'P'));
    put(cell);
    put("SPGR " + latx_string_utilities::fit_width(ph.SpG_Symbol, 20));
    for (const char* line : {"FORM 4", "VIEW 1 0 0", "XYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20", "OCTA 90 10 2.1 0.1",
                             "TETR 109 10 1.7 0.36", "SHAD -1 ", "BZRR 3.25 !Put here the correct information",
                             "PARA 1 1 1 1 1 1 1 3.3", "END"})
      put(line);
    for (int i = 1; i <= ph.Nat; ++i) {
      const Atom_Type& a = Atoms(offset + i);
      put(element_and_number(a.Atom) + format_line("(3F10.5)", a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)));
    }
  }
  runtime_units::close(Sch_Unit);
}

void Write_Fourier_Template(int pattern) {
  const Phase_Type& ph = Phases(1);
  if (!Open_By_Code(17, pattern, 1)) return;
  const auto put = [](std::string_view text) { Put(Inp_Unit, text); };
  const std::string& title = Head.Title;
  put("  ! Template file to be used with the program FOURIER");
  put("  ! Title of the job");
  put("Titl  " + trim(title.substr(0, 4) == "COMM" ? title.substr(4) : title));
  put("");
  put("  ! Cell parameters");
  const auto& c = Phase_Patterns(1, 1).Cell_Par;
  put("Cell  " + format_line("(6F10.4)", c(1), c(2), c(3), c(4), c(5), c(6)));
  put("");
  if (ph.Nat > 0) {
    put("  ! Atoms in the asymmetric unit ");
    const auto& g = ph.Space_Group;
    const float general = float(std::max(g.Multiplicity, 1));
    // The chemical occupancy of each atom: the control file's occupancy is the
    // site fraction m / M times the factor of the occupancies times it
    // (Phase_Occupancies); a site full within the precision of its
    // occupancies is full.
    const latx_atoms::Occupancy_Factor factor = Phase_Occupancies(1);
    const float Q = factor.Q;
    for (int j = 1; j <= ph.Nat; ++j) {
      const Atom_Type& a = Atoms(j);
      const int m = sym::get_multip_pos({a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)}, g);
      const float occ = m < 1                                 ? 0.0f
                        : latx_atoms::Filled_Site(factor, j) ? factor.chemical[static_cast<std::size_t>(j - 1)]
                                                             : a.Atom_Par(5) / (float(m) / general) / Q;
      put("Atom  " + latx_string_utilities::fit_width(a.Atom, 6) + format_line("(4F10.5)", a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3), occ));
    }
  }
  put("");
  put("  ! Space group symbol");
  put("Spgr " + latx_string_utilities::fit_width(ph.SpG_Symbol, 20));
  put("");
  put("  ! Type of Fourier synthesis ");
  const int fou = Patterns(pattern).Fou;
  const int jbt = std::abs(ph.Jbt);
  const bool patterson = jbt == 2 || jbt == 3;
  // The reflections of option 6 and -6 are the coefficients A and B of the map
  // (Fobs' cos phi and Fobs' sin phi, or the calculated A and B): the map of
  // those coefficients, whatever the sign.
  const bool coefficients = !patterson && std::abs(fou) == 6;
  put(patterson ? "Fourier Patt FOSQ" : coefficients ? "Fourier aabb " : fou < 0 ? "Fourier Diff " : "Fourier Fobs ");
  put("");
  put("  ! Name of the Fourier-reflection file");
  put("File  fou " + Code_Name() + (run_dimensions::NUM_PATT > 1 ? "_" + std::to_string(pattern) : std::string()) + ".fou");
  put("");
  put("  ! Format of the Fourier-reflection file");
  if (std::abs(fou) == 3) {
    put("Form    h k l   A  B  fo ");
    put("");
  } else if (std::abs(fou) == 4) {
    put("Form    h k l fo fc phase");
    put("");
  } else if (coefficients) {
    put("Form    h k l   A  B  si ");
    put("");
  } else if (patterson && fou == 6) {
    // a phase without structure factors has the phase 0: Fobs' cos phi is Fobs'
    put("Form    h k l  fo  B  si ");
    put("");
  } else if (patterson && fou == -6) {
    // the calculated A and B, which a phase without structure factors has not
    put("Form    h k l   A  B  si ");
    put("");
  }
  if (ph.Nat >= 0) {
    put("  ! List distances");
    put("List   dist  0.6  2.6");
    put("");
  }
  put("  ! Standard output binary file");
  put("File   bin");
  put("");
  put("  ! Peak search ");
  put("Scan " + format_line("(I3)", std::max(ph.Nat, 5)));
  put("");
  put("  ! End of file");
  put("End ");
  runtime_units::close(Inp_Unit);
}

}  // namespace structure_exports
