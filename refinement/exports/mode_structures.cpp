// The structures of a phase described by symmetry modes: per mode (or per
// irreducible representation) a listing section and a viewer file with the
// displaced positions or the displacements drawn as arrows, and the final
// structure with every mode applied in the listing, the summary and a CFL
// file. The final positions replace the reference positions in the model, so
// the exports made afterwards show the distorted structure.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "control_model.h"
#include "exports_internal.h"
#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "structure_exports.h"
#include "viewer_internal.h"
#include "work_arrays.h"

namespace structure_exports {

namespace {

using namespace control_model;
namespace lsu = latx_string_utilities;
using runtime_format::format_line;

constexpr int Summary_Unit = 8;

// A free unit opened on the file with status "replace"; 0 when none can be had.
int open_free_unit(const std::string& name) {
  // A number below 1 means that no unit was found, and && then skips the open. The caller gets 0
  // both for a missing unit and for a failed open, so it has one value to test before writing.
  int u = -1;
  lsu::get_logunit(u);
  return u >= 1 && Open_Replace(u, name) ? u : 0;
}

// Writes text into the line from column c (counted from 1), replacing the rest of the line.
void place_from(std::string& line, std::size_t c, std::string_view text) {
  // The resize both pads a short line and cuts a long one, so fields must be placed from left to
  // right, and c must be at least 1. With c = 17 the first 16 characters stay and the text starts
  // in the 17th.
  line.resize(c - 1, ' ');
  line += text;
}

// The spin part of an operator text for the arrow block: -x+1/2,y,-z+1/2 gives -u,v,-w.
std::string arrow_spin_text(const std::string& op) {
  std::string t = op.substr(0, std::min<std::size_t>(40, op.size()));
  for (char& c : t) {
    // Blanking the digits 1 to 9, the plus and the slash removes the translation but leaves its
    // minus sign behind: x-1/2,y,z becomes u-,v,w once the blanks are squeezed out.
    if (c == '+' || c == '/' || (c >= '1' && c <= '9')) c = ' ';
    else if (c == 'x') c = 'u';
    else if (c == 'y') c = 'v';
    else if (c == 'z') c = 'w';
  }
  const auto squeeze = [](std::string s) {
    std::string r;
    for (char c : s)
      if (c != ' ') r += c;
    return r;
  };
  t = squeeze(t);
  // A minus directly before a comma is the rest of a negative translation and not the sign of a
  // component. It is blanked here and squeezed out below, so u-,v,w ends as u,v,w.
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == '-' && t[i + 1] == ',') t[i] = ' ';
  return squeeze(t);
}

// What the writers need to know about one phase, filled once by Write_Mode_Structures and then
// passed on as const. The vectors for the modes have one element more than there are modes, so a
// mode number counted from 1 is the index and element 0 stays unused.
struct Mode_Phase {
  // Phase number, index of the last atom before this phase in Atoms, and number of atoms; atom i
  // of the phase is Atoms(offset + i).
  int n = 0, offset = 0, nat = 0;
  // Pointers into Vmode_Table, not copies: the table must keep its storage while this object is in
  // use.
  std::vector<const Vmode_Type*> entries;
  std::vector<float> amplitude;  // A(m), m = 1..Na
  // Number of the refined parameter behind the amplitude, used to look up its value and its
  // standard deviation; 0 adds nothing to the sigma of a position.
  std::vector<int> number;       // r(m)
  std::vector<std::string> name;
  // The flag of mode 1 chooses for the whole phase: 2 or -2 groups the modes by representation.
  // Otherwise the flag of each mode decides about its own file: negative for none, 1 for arrows,
  // other values for displaced positions.
  std::vector<int> flag;         // F(m)
  std::string spaceg, cell_line, header;
  // Parallel lists: msym[i] is the spin form of symm[i], and arrow_block writes them in pairs.
  std::vector<std::string> symm, msym;
  char lattice = 'P';
};

// A mode number outside 1..Na gives 0, so a table entry with such a number moves no atom.
float amplitude(const Mode_Phase& mp, int m) { return m >= 1 && m < static_cast<int>(mp.amplitude.size()) ? mp.amplitude[m] : 0.0f; }

// One atom's displacement by the selected entries, its length and its arrow.
struct Displacement {
  // d is the shift in fractions of the cell edges. e is the same shift times the edge lengths and
  // times ten, used for the arrows.
  vec3<float> d{}, e{};
  float length = 0.0f;
};

// Sums the contributions of the table entries that belong to this atom and that select accepts.
// The predicate makes the same sum serve one mode or one whole representation.
template <class Select>
Displacement displacement(const Mode_Phase& mp, const Atom_Type& a, Select select) {
  Displacement r;
  for (const Vmode_Type* v : mp.entries) {
    // Entries are tied to atoms by label and not by index. The label is brought to six characters
    // before the comparison, so the labels in the table must have the same width to match.
    if (v->Atm != latx_string_utilities::fit_width(a.Atom, 6) || !select(*v)) continue;
    // A coefficient of 0.5 with an amplitude of 0.02 gives f = 0.01, so a mode vector (1, 0, 0)
    // shifts x by 0.01.
    const float f = v->Coeff * amplitude(mp, v->Nm);
    r.d[0] += f * v->Vx;
    r.d[1] += f * v->Vy;
    r.d[2] += f * v->Vz;
  }
  const auto& cell = Cells.Phase_Cell(mp.n);
  double dd = 0.0;
  // The length comes from the metric tensor, so it also holds for oblique axes. A shift of 0.01
  // along a 10 A edge gives 0.01 * 100 * 0.01 = 0.01, whose root is 0.1 A. The max with 0 keeps a
  // tiny negative rounding result out of the square root.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) dd += double(r.d[i - 1]) * cell.GD(i, j) * r.d[j - 1];
  r.length = static_cast<float>(std::sqrt(std::max(dd, 0.0)));
  for (int j = 0; j < 3; ++j) r.e[j] = 10.0f * r.d[j] * cell.lengths[j];
  return r;
}

// Label and species fill the first 16 columns, so x starts right behind them at 17. Each later
// field cuts what runs past its start, which leaves 12 columns each for x and y.
std::string atom_line(const Atom_Type& a, const vec3<float>& s) {
  std::string line = "Atom " + latx_string_utilities::fit_width(a.Atom, 6) + " " + latx_string_utilities::fit_width(a.Typ, 4);
  place_from(line, 17, Value_Text(s[0], 0.0f));
  place_from(line, 29, Value_Text(s[1], 0.0f));
  place_from(line, 41, Value_Text(s[2], 0.0f));
  return line;
}

std::string listing_line(const std::string& line, const Displacement& d) {
  std::string l = line;
  // Starting at column 52 limits the text of z to 11 columns. The line is taken as a copy, so the
  // viewer file keeps its own line without the displacement.
  place_from(l, 52, format_line("(3F10.5,F12.5)", d.d[0], d.d[1], d.d[2], d.length));
  return "     " + trim(l);
}

const char* Column_Header =
    "                         X           Y           Z           dx         dy        dz       Dist(A)";

// Passes the bond and polyhedron instructions kept in the atom comments on to the viewer file. The
// search runs on an upper-case copy, while the text from the keyword on is written in its own
// case.
void keyword_lines(int unit, const Mode_Phase& mp) {
  for (int i = 1; i <= mp.nat; ++i) {
    const std::string t = latx_string_utilities::fit_width(Atoms(mp.offset + i).Atom_Comment, 80);
    if (trim(t).empty()) continue;
    const std::string u = lsu::u_case(t);
    for (const char* key : {"BOND", "CONN", "POLY"}) {
      const std::size_t q = u.find(key);
      if (q != std::string::npos) Put(unit, t.substr(q));
    }
  }
}

// Draws the displacements with the viewer's means for magnetic moments: a zero propagation vector
// and one MATOM and SKP pair per moved atom. disp must hold one element for each atom of the
// phase, in atom order.
void arrow_block(int unit, const Mode_Phase& mp, const std::vector<Displacement>& disp) {
  Put(unit, "arrow_disp");
  Put(unit, "{");
  Put(unit, std::string("LATTICE ") + mp.lattice);
  Put(unit, "K   0.0   0.0   0.0");
  for (std::size_t i = 0; i < mp.symm.size(); ++i) {
    Put(unit, latx_string_utilities::fit_width(mp.symm[i], 80));
    Put(unit, latx_string_utilities::fit_width(mp.msym[i], 80));
  }
  float smax = -std::numeric_limits<float>::max();
  for (const auto& d : disp)
    for (float e : d.e) smax = std::max(smax, std::abs(e));
  // The largest component is brought to 1.2: a maximum of 0.6 gives a scale of 2. If nothing
  // moves, the maximum is 0, but then the test below skips all the atoms and the scale is not
  // written.
  const float scale = 1.2f / smax;
  for (int i = 1; i <= mp.nat; ++i) {
    const Displacement& d = disp[i - 1];
    // An atom that does not move gets no arrow. The limit applies to the enlarged components, not
    // to the fractional shifts.
    if (std::abs(d.e[0]) + std::abs(d.e[1]) + std::abs(d.e[2]) < 1e-5f) continue;
    const Atom_Type& a = Atoms(mp.offset + i);
    std::string line = "MATOM " + latx_string_utilities::fit_width(a.Atom, 6) + " " + latx_string_utilities::fit_width(a.Typ, 4);
    place_from(line, 18, format_line("(3F10.5)", a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)));
    Put(unit, trim(line) + "   Scale " + format_line("(F8.4)", scale));
    Put(unit, "SKP    1   1  " + format_line("(3F10.5)", d.e[0], d.e[1], d.e[2]) + "  0.00000  0.00000  0.00000    0.00000");
  }
  Put(unit, "}");
}

// One viewer file and listing section for a selection of the modes.
template <class Select>
void selection_output(const Mode_Phase& mp, const std::string& file_name, const std::string& title, bool file,
                      bool arrows, Select select) {
  // Unit 0 stands both for a file that is not wanted and for one that could not be opened. In
  // either case the listing section is still written.
  const int unit = file ? open_free_unit(file_name) : 0;
  if (unit != 0) {
    Put(unit, title);
    Put(unit, mp.spaceg);
    Put(unit, mp.cell_line);
    Put(unit, "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  }
  std::vector<Displacement> disp;
  for (int i = 1; i <= mp.nat; ++i) {
    const Atom_Type& a = Atoms(mp.offset + i);
    const Displacement d = displacement(mp, a, select);
    // Atoms that stay in place are stored too, because arrow_block finds the displacement of atom
    // i at index i - 1.
    disp.push_back(d);
    const vec3<float> x{a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)};
    const vec3<float> p{x[0] + d.d[0], x[1] + d.d[1], x[2] + d.d[2]};
    // With arrows the atom stays at its reference position and the arrow shows the shift; without
    // them the shifted position is written. The listing takes the same line, so its x, y, z follow
    // this choice as well.
    const std::string line = atom_line(a, arrows ? x : p);
    if (unit != 0) {
      const std::string display = Viewer_Colour_Text(Viewer_Display_Text(a.Atom_Comment, {"BOND", "CONN", "POLY"}));
      Put(unit, trim(line) + "  " + lsu::trim(display));
    }
    Put(Listing_Unit, listing_line(line, d));
  }
  if (unit == 0) return;
  keyword_lines(unit, mp);
  if (arrows) arrow_block(unit, mp, disp);
  runtime_units::close(unit);
}

float sd(int r) { return Refined_Sigma(r); }
// Value of refined parameter r, or 0 when r is outside the array or the array is empty. The test
// for an empty array comes before its bounds are asked for.
float val(int r) {
  const auto& v = work_arrays::VALX;
  return r >= 1 && !v.empty() && r >= v.lbound(1) && r <= v.ubound(1) ? v(r) : 0.0f;
}

}  // namespace

// Gathers the data of the phase, writes the structures of the single representations or modes, and
// then the complete one. The order matters: the last loop overwrites the reference positions from
// which the single structures start. For the same reason a second call adds the displacements
// again unless the positions are restored first.
void Write_Mode_Structures(int n, int nat) {
  Phase_Type& ph = Phases(n);
  Mode_Phase mp;
  mp.n = n;
  mp.nat = nat;
  mp.offset = Atom_Offset(n);
  const auto& cell = Cells.Phase_Cell(n);
  const auto& g = ph.Space_Group;
  // The test for an empty table comes before its bound is asked for, and the count of the phase is
  // cut to the rows that the table has.
  for (int c = 1; c <= ph.N_Vmodes && !Vmode_Table.empty() && c <= Vmode_Table.ubound(1); ++c)
    mp.entries.push_back(&Vmode_Table(c, n));
  const int na = ph.N_Amodes;
  mp.amplitude.assign(na + 1, 0.0f);
  mp.number.assign(na + 1, 0);
  mp.name.assign(na + 1, std::string());
  mp.flag.assign(na + 1, 0);
  // The amplitude of mode m is kept in profile slot 97 + m of the phase's first pattern, so mode 1
  // is in slot 98. Modes past the last slot keep the amplitude 0 and the parameter number 0 set
  // above.
  for (int m = 1; m <= na && 97 + m <= Prof_Slots; ++m) {
    mp.amplitude[m] = Phase_Patterns(n, 1).Prof_Par(97 + m);
    mp.number[m] = Phase_Patterns(n, 1).Prof_Lcode(97 + m);
    mp.name[m] = ph.Furth_Name(m);
    mp.flag[m] = ph.Amode_Flag(m);
  }

  const std::string rule = "   " + std::string(71, '=');
  Put(Listing_Unit, "");
  Put(Listing_Unit, rule);
  Put(Listing_Unit, "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: " + format_line("(I3)", n));
  Put(Listing_Unit, "   ===    Preceded by the structures corresponding to single modes     ===");
  Put(Listing_Unit, rule);
  Put(Listing_Unit, "");
  Put(Summary_Unit, "");
  Put(Summary_Unit, rule);
  Put(Summary_Unit, "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: " + format_line("(I3)", n));
  Put(Summary_Unit, rule);
  Put(Summary_Unit, "");

  const std::string base = Code_Name() + "_" + std::to_string(n);
  const int cfl = open_free_unit(base + ".cfl");
  // Drops the text when the CFL file could not be opened, so the listing and the summary are
  // completed without it.
  const auto to_cfl = [cfl](std::string_view text) {
    if (cfl != 0) Put(cfl, text);
  };
  to_cfl("!");
  to_cfl("Title  CFL-file generated from Quarvel for phase: " + trim(ph.Phase_Name));
  std::string cell_cfl = "CELL";
  for (int j = 0; j < 3; ++j) cell_cfl += " " + lsu::trim(Value_Text(cell.lengths[j], cell.lengths_std[j]));
  for (int j = 0; j < 3; ++j) cell_cfl += " " + lsu::trim(Value_Text(cell.angles[j], cell.angles_std[j]));
  to_cfl(cell_cfl);
  to_cfl("!");
  to_cfl("SpGR  " + lsu::trim(g.HM_Symb));
  to_cfl("!");

  mp.cell_line = "CELL " + format_line("(3F11.5,3F11.4)", cell.lengths[0], cell.lengths[1], cell.lengths[2],
                                       cell.angles[0], cell.angles[1], cell.angles[2]);
  mp.spaceg = "SPACEG " + latx_string_utilities::fit_width(g.HM_Symb, 20);
  mp.lattice = latx_string_utilities::fit_width(g.Latt_Symb, 1)[0];
  // Takes the operators up to the reduced set and its inversion and leaves the rest of the group
  // out; the arrow block gives the lattice letter on its own line. Four reduced operators with a
  // Centre_Kind of 2 or 0 give 8, even if the multiplicity is 16. The min keeps the index within
  // the operators of the group.
  const int nop = std::min(g.Centre_Kind == 0 ? 2 * g.Num_Red_Ops : g.Num_Red_Ops * g.Centre_Kind, g.Multiplicity);
  for (int i = 1; i <= nop; ++i) {
    mp.symm.push_back("SYMM " + latx_string_utilities::fit_width(g.SymopSymb(i), 50));
    mp.msym.push_back("MSYM " + arrow_spin_text(latx_string_utilities::fit_width(g.SymopSymb(i), 50)) + ", 0.0");
  }

  if (nat >= 1) {
    // A phase without modes gets 0 here and takes the branch by modes, whose loop then does
    // nothing.
    const int f1 = na >= 1 ? mp.flag[1] : 0;
    if (f1 == 2 || f1 == -2) {
      std::vector<std::string> irreps;
      for (const Vmode_Type* v : mp.entries) {
        bool known = false;
        // A plain search keeps the labels in the order of their first appearance, which is also
        // the order of the files and of the global amplitudes.
        for (const auto& l : irreps) known = known || l == v->Irrep;
        if (!known) irreps.push_back(v->Irrep);
      }
      // A mode can have several entries, for instance one for each atom it moves, but its
      // amplitude must enter the sum once. The marks are not reset between labels.
      std::vector<bool> counted(std::max(na, 1000) + 1, false);
      for (const auto& label : irreps) {
        double sum = 0.0, sum_sd = 0.0;
        for (const Vmode_Type* v : mp.entries) {
          if (v->Irrep != label || v->Nm < 1 || v->Nm > na || counted[v->Nm]) continue;
          counted[v->Nm] = true;
          const int r = mp.number[v->Nm];
          sum += double(val(r)) * val(r);
          sum_sd += std::pow(double(val(r)) * sd(r), 2);
        }
        // The global amplitude is the root of the summed squares, and its sigma follows by error
        // propagation: amplitudes 0.3 and 0.4, each with sigma 0.01, give G = 0.5 and sG = 0.005 /
        // 0.5 = 0.01. The limit on G avoids a division by almost zero.
        const double G = std::sqrt(sum);
        const double sG = G > 1e-6 ? std::sqrt(sum_sd) / G : sum_sd;
        const std::string t = trim(label);
        Put(Listing_Unit, "");
        Put(Listing_Unit, " => Structure corresponding to the single Irreducible representation:" + t);
        Put(Listing_Unit, Column_Header);
        // A representation always asks for a viewer file. Flag 2 draws arrows and flag -2 writes
        // the displaced positions.
        selection_output(mp, base + "_Irrep_" + t + ".tdw",
                         "!Title: Structure corresponding to the single Irreducible representation:" + t, true, f1 == 2,
                         [&](const Vmode_Type& v) { return v.Irrep == label; });
        const std::string global = "   => Global Amplitude of Representation " + latx_string_utilities::fit_width(label, 12) + " : " +
                                   lsu::trim(Value_Text(float(G), float(sG)));
        Put(Listing_Unit, "");
        Put(Listing_Unit, global);
        Put(Summary_Unit, global);
        Put(Listing_Unit, "");
      }
      Put(Summary_Unit, " ");
    } else {
      for (int m = 1; m <= na; ++m) {
        const std::string head = " with amplitude " + trim(mp.name[m]) + " :" + format_line("(F10.5)", mp.amplitude[m]);
        Put(Listing_Unit, "");
        Put(Listing_Unit, " => Structure corresponding to the single mode #" + format_line("(I3)", m) + head);
        Put(Listing_Unit, Column_Header);
        // Mode numbers of three digits and more are written whole, so every mode keeps a file of its own.
        selection_output(mp, base + "_mode_" + std::to_string(m) + ".tdw",
                         "!Title: Structure corresponding to the single mode #" + format_line("(I3)", m) + head,
                         mp.flag[m] >= 0, mp.flag[m] == 1, [m](const Vmode_Type& v) { return v.Nm == m; });
        Put(Listing_Unit, "");
      }
    }
  }

  Put(Listing_Unit, "");
  Put(Listing_Unit, " => Final Complete Structure with contribution of all modes ");
  Put(Listing_Unit,
      "                           X             Y             Z           Biso           Occ             dx        dy        dz"
      "       Dist(A)");
  Put(Summary_Unit, "");
  Put(Summary_Unit, latx_string_utilities::fit_width("                           X             Y             Z           Biso           Occ     ", 90));
  to_cfl("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
  for (int i = 1; i <= nat; ++i) {
    Atom_Type& a = Atoms(mp.offset + i);
    std::string species = latx_string_utilities::fit_width(a.Typ, 4);
    // With the BVS key the species is the name of the ion. Spc counts the cations first and then
    // the anions: with 3 cations, Spc = 5 is the second anion. A number outside both lists keeps
    // the atom's own type.
    if (lsu::trim(ph.BVS_Key) == "BVS") {
      const int s = a.Spc;
      if (s >= 1 && s <= ph.N_cations && s <= Max_Bvs_Ions) species = latx_string_utilities::fit_width(ph.Cation_Name(s), 4);
      else if (s - ph.N_cations >= 1 && s - ph.N_cations <= Max_Bvs_Ions) species = latx_string_utilities::fit_width(ph.Anion_Name(s - ph.N_cations), 4);
    }
    vec3<float> p{a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)}, sigma{};
    for (int j = 0; j < 3; ++j) {
      double s2 = 0.0;
      for (const Vmode_Type* v : mp.entries) {
        if (v->Atm != latx_string_utilities::fit_width(a.Atom, 6)) continue;
        const float vj = j == 0 ? v->Vx : j == 1 ? v->Vy : v->Vz;
        // The same sum as in displacement(), over all the modes, but taken per coordinate because
        // each one also needs its sigma.
        p[j] += v->Coeff * vj * amplitude(mp, v->Nm);
        const int r = v->Nm >= 1 && v->Nm <= na ? mp.number[v->Nm] : 0;
        // The squares are added as for independent amplitudes, with no covariance between modes. A
        // mode without a refined parameter shifts the atom but adds no uncertainty.
        if (r != 0) s2 += std::pow(double(v->Coeff) * vj * sd(r), 2);
      }
      sigma[j] = static_cast<float>(std::sqrt(s2));
    }
    std::string line = "Atom " + latx_string_utilities::fit_width(a.Atom, 6) + " " + species;
    // Each value is cut to 14 characters, the distance to the next field, so a long value with its
    // sigma cannot run into its neighbour.
    place_from(line, 19, Value_Text(p[0], sigma[0]).substr(0, 14));
    place_from(line, 33, Value_Text(p[1], sigma[1]).substr(0, 14));
    place_from(line, 47, Value_Text(p[2], sigma[2]).substr(0, 14));
    place_from(line, 61, Value_Text(a.Atom_Par(4), sd(a.Atom_Lcode(4))).substr(0, 14));
    place_from(line, 75, Value_Text(a.Atom_Par(5), sd(a.Atom_Lcode(5))));
    // The CFL file and the summary take the line here, before the displacement columns for the
    // listing are added to it.
    to_cfl(trim(line));
    Put(Summary_Unit, "     " + trim(line));
    Displacement d;
    // The shift is the difference from the reference position, so it must be taken before the loop
    // below replaces Atom_Par.
    d.d = {p[0] - a.Atom_Par(1), p[1] - a.Atom_Par(2), p[2] - a.Atom_Par(3)};
    double dd = 0.0;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) dd += double(d.d[r - 1]) * cell.GD(r, c) * d.d[c - 1];
    d.length = static_cast<float>(std::sqrt(std::max(dd, 0.0)));
    place_from(line, 88, format_line("(3F10.5,F12.5)", d.d[0], d.d[1], d.d[2], d.length));
    Put(Listing_Unit, "     " + trim(line));
    // From here on the model holds the distorted structure. The sigmas computed above are only
    // printed and are not stored with the atom.
    for (int j = 0; j < 3; ++j) a.Atom_Par(1 + j) = p[j];
  }
  to_cfl("!");
  Put(Summary_Unit, "");
  Put(Listing_Unit, "");
  to_cfl("!   Nexdist instructions ");
  if (ph.Jdi != 4) {
    to_cfl("DISTANCE ");
    to_cfl("RESTRAINTS ");
  }
  to_cfl("DMAX " + format_line("(2F8.4)", ph.Max_dst, ph.Max_ang));
  to_cfl("TOL  " + format_line("(F8.4)", ph.Tolerance));
  if (cfl != 0) runtime_units::close(cfl);
}

}  // namespace structure_exports
