// The control-file writer: the head of a phase block (separators, name,
// COMMANDS block with the domain populations, control lines, contributions,
// bond-valence request, space group and symmetry lines), its tail
// (propagation vectors, chiral fraction, soft restraints), and the tail of
// the file (limits, search and single-crystal settings, linear restraints,
// plot line).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "control_model.h"
#include "control_reader.h"
#include "control_writer_internal.h"
#include "latx_crystallographic_symmetry.h"
#include "run_dimensions.h"
#include "runtime_format.h"
#include "work_arrays.h"

namespace control_writer::detail {

namespace {

using namespace control_model;
namespace rd = run_dimensions;
namespace wa = work_arrays;
namespace sym = latx_crystallographic_symmetry;

// One exclamation mark and 79 dashes make an 80-character comment line; write_phase_block puts it
// above and below the R_Bragg lines.
const std::string Separator = "!" + std::string(79, '-');

// Decides which restraint count fills the third field of the control line: Mom_Restr when |Jbt| is
// 1 or 5, Ang otherwise. It also picks the wording after the space group symbol.
bool magnetic_moment_phase(int jbt) { return iabs(jbt) == 1 || iabs(jbt) == 5; }

// With Nvk_Neg "Y" the count goes out halved and negative, so Nvk 4 is written as -2.
// write_phase_tail takes the absolute value of this same result, which keeps the number of vectors
// listed in step with the count on the control line.
int written_nvk(const Phase_Type& ph) { return ph.Nvk_Neg == "Y" ? -(ph.Nvk / 2) : ph.Nvk; }

// The COMMANDS block; MAGDOM lines get the current populations of their domains.
void write_commands(int k) {
  Phase_Type& ph = Phases(k);
  // A phase without commands gets neither the opening nor the closing keyword.
  if (ph.N_Cmd < 1) return;
  line("COMMANDS");
  // Dom_Set indexes Mag_Domains from 1; a value outside 1 to Max_Dom_Sets means no domain set is
  // looked up and the command lines go out as they are held.
  if (ph.Dom_Set >= 1 && ph.Dom_Set <= Max_Dom_Sets) {
    Mag_Domain_Type& d = Mag_Domains(ph.Dom_Set);
    const int t = d.N_Dom;
    // Clears the code of the last population in the model itself, before the loop prints it. With
    // three chiral domains this is Pop_Code(2, 3), otherwise Pop_Code(1, 3); the other codes keep
    // their values.
    if (t >= 1) (d.Chiral ? d.Pop_Code(2, t) : d.Pop_Code(1, t)) = 0.0f;
    int j = 0;
    for (int i = 1; i <= std::min(ph.N_Cmd, Max_Cmd_Lines); ++i) {
      std::string& cmd = ph.Cmd_Lines(i);
      const std::size_t colon = cmd.find(':');
      // The j-th MAGDOM line that has a colon belongs to domain j, so the order of these lines
      // must match the order of the domains. Lines of other kinds do not advance j, and MAGDOM
      // lines beyond the t-th keep their text.
      if (lsu::u_case(cmd).find("MAGDOM") == std::string::npos || colon == std::string::npos || j >= t) continue;
      ++j;
      const std::string word = d.Twin ? "TWIN" : "    ";
      const std::string populations =
          d.Chiral ? fitted_line("(2F10.5,2F8.2,4X,A)", d.Pop(1, j), d.Pop(2, j), d.Pop_Code(1, j),
                                                 d.Pop_Code(2, j), word)
                   : fitted_line("(F10.5,F8.2,4X,A)", d.Pop(1, j), d.Pop_Code(1, j), word);
      // Keeps the text up to and including the first colon and replaces all that follows. The
      // stored line is changed, not just a copy, and because the colon survives, a later write can
      // replace the populations again.
      lsu::assign_text(cmd, cmd.substr(0, colon + 1) + populations);
    }
  }
  for (int i = 1; i <= std::min(ph.N_Cmd, Max_Cmd_Lines); ++i) line(lsu::trim(ph.Cmd_Lines(i)));
  line("END COMMANDS");
}

// Writes per-pattern values on the main lines in the one-pattern layout, or in a pair of lines for
// each contributing pattern otherwise. It may change the model on the way: Sol 1 switches More on,
// and Irf can be set below.
void write_control_lines(int k) {
  // The shift block is read only when the further-options line, which carries its flag Sol, is there.
  if (Phases(k).Sol == 1) Phases(k).More = 1;
  const Phase_Type& ph = Phases(k);
  const int third = magnetic_moment_phase(ph.Jbt) ? ph.Mom_Restr : ph.Ang;
  const std::string label = magnetic_moment_phase(ph.Jbt) ? "Mom" : "Ang";
  if (one_pattern_layout()) {
    const Phase_Pattern_Type& kp = Phase_Patterns(k, 1);
    put("(A,A)", "!Nat Dis " + label + " Pr1 Pr2 Pr3 Jbt", " Irf Isy Str Furth       ATZ    Nvk Npr More");
    const std::array<float, 3> pr = written_pr(k, 1);
    put("(3I4,3F4.1,5I4,F15.3,3I4)", ph.Nat, ph.Dis, third, pr[0], pr[1], pr[2], ph.Jbt, written_irf(k, 1), ph.Isy, ph.Str, as_given(ph.Furth_In_File, ph.Furth), ph.ATZ, written_nvk(ph), kp.Npr, ph.More);
    line("!");
    // More on the line above announces this further-options line, so both must rest on the same
    // value; that is why More is settled before anything is written.
    if (ph.More != 0) {
      put("(A,A)", "!Jvi Jdi Hel Sol Mom Ter  Brind", "   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains");
      put("(6I4,4F8.4,I5,3I7)", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom, ph.Ter, written_brind(k, 1), written_rmua(k, 1),
          kp.RMub, kp.RMuc, written_jtyp(k, 1), kp.Nsp_Ref, kp.Ph_Shift, ph.N_Domains);
      line("!");
    }
    // The one-pattern layout has no contribution flags and no per-pattern lines, so the rest of
    // the method belongs to the other layout.
    return;
  }
  line("!Nat Dis " + label + " Jbt Isy Str Furth        ATZ     Nvk More");
  put("(7I4,F16.4,2I4)", ph.Nat, ph.Dis, third, ph.Jbt, ph.Isy, ph.Str, as_given(ph.Furth_In_File, ph.Furth), ph.ATZ, written_nvk(ph), ph.More);
  if (ph.More != 0) {
    line("!Jvi Jdi Hel Sol Mom Ter  N_Domains");
    put("(6I4,I7)", ph.Jvi, ph.Jdi, ph.Hel, ph.Sol, ph.Mom, ph.Ter, ph.N_Domains);
  }
  put("(A,I3,A)", "!Contributions (0/1) of this phase to the", rd::NUM_PATT, " patterns");
  std::vector<int> cont;
  for (int p = 1; p <= rd::NUM_PATT; ++p) cont.push_back(Phase_Patterns(k, p).Cont);
  put("(90I2)", cont);
  for (int p = 1; p <= rd::NUM_PATT; ++p) {
    Phase_Pattern_Type& kp = Phase_Patterns(k, p);
    // The flags line just written shows which patterns contribute; a pattern with flag 0 gets no
    // lines of its own.
    if (kp.Cont == 0) continue;
    // For |Jbt| 2 a run sets Irf to 2 whatever it was. The editor does so only when Irf is 0 and
    // the pattern's Job is 2 or more: Irf 0 with Job 0 stays 0, and Irf 1 stays 1. The value must
    // be in place before written_irf is called.
    if (iabs(ph.Jbt) == 2 && (!For_Editor || (kp.Irf == 0 && Patterns(p).Job >= 2))) kp.Irf = 2;
    put("(A,I3)", "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#", p);
    put("(2I4,I5,2I7)", written_irf(k, p), kp.Npr, written_jtyp(k, p), kp.Nsp_Ref, kp.Ph_Shift);
    put("(A,I3)", "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#", p);
    const std::array<float, 3> pr = written_pr(k, p);
    put("(7F7.3)", pr[0], pr[1], pr[2], written_brind(k, p), written_rmua(k, p), kp.RMub, kp.RMuc);
  }
  line("!");
}

// The distance and angle limits go out each time this is called; the ion counts, tolerance and
// names follow only when the key is exactly "BVS".
void write_bond_valence(const Phase_Type& ph) {
  line("! Max_dst(dist) (angles)  Bond-Valence Calc.");
  put("(2F12.4,8X,A3)", ph.Max_dst, ph.Max_ang, ph.BVS_Key);
  if (ph.BVS_Key != "BVS") return;
  line("!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions");
  put("(2(I8,4X),8X,F8.2)", ph.N_cations, ph.N_anions, ph.Tolerance);
  // The clamp keeps the span inside the first Max_Bvs_Ions names and turns a negative count into
  // an empty list; the anions below are handled alike.
  put("(16(A,1X))", std::span<const std::string>(&ph.Cation_Name(1), std::clamp(ph.N_cations, 0, Max_Bvs_Ions)));
  put("(16(A,1X))", std::span<const std::string>(&ph.Anion_Name(1), std::clamp(ph.N_anions, 0, Max_Bvs_Ions)));
  line("!");
}

// The rows of the standard rotation entry c (negated when c < 0) and a phase.
void write_matrix_line(int c, float phase) {
  // The matrix starts as zeros, and stays so for code 0 or a code beyond the table. Code -3 takes
  // entry 3 with all nine elements negated; the phase is printed unchanged in each case.
  latx_math_3d::mat3<int> m{};
  if (c != 0 && iabs(c) <= sym::Standard_Rotation_Table.extent(1)) {
    m = sym::Standard_Rotation_Table(iabs(c));
    if (c < 0)
      for (int& e : m.e) e = -e;
  }
  put("(9I4,F12.6)", m(1, 1), m(1, 2), m(1, 3), m(2, 1), m(2, 2), m(2, 3), m(3, 1), m(3, 2), m(3, 3), phase);
}

// Used for Isy 1 only, where operators are given as numbers instead of text. Each operator takes
// one line, followed by its matrix lines where |Jbt| calls for them.
void write_numeric_operators(const Phase_Type& ph) {
  if (ph.Nsym == 0) return;
  put("(A,A)", "!S11 S12 S13     T1        S21 S22 S23     T2", "    S31 S32 S33       T3");
  if (ph.MagMat != 0) line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
  if (ph.DepMat != 0) line("!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph");
  const int jbt = iabs(ph.Jbt);
  for (int n = 1; n <= std::min(ph.Nsym, Max_Sym_Ops); ++n) {
    latx_math_3d::mat3<int> r{};
    latx_math_3d::vec3<float> t{};
    // The rotation is parsed from the operator's text, while the translations printed come from
    // Sym_Transl.
    sym::read_xsym(ph.Sym_Op_Text(n), 1, r, &t);
    put("(3(3I4,F12.6))", r(1, 1), r(1, 2), r(1, 3), ph.Sym_Transl(1, n), r(2, 1), r(2, 2), r(2, 3), ph.Sym_Transl(2, n),
        r(3, 1), r(3, 2), r(3, 3), ph.Sym_Transl(3, n));
    // Within one operator the DepMat lines come before the MagMat lines. |Jbt| 15 can have both
    // kinds; 1, 5 and 10 have the MagMat lines only.
    if (jbt == 15)
      for (int j = 1; j <= std::min(ph.DepMat, Max_Mag_Matrices); ++j) write_matrix_line(ph.Dep_Rot(j, n), ph.Dep_Phase(j, n));
    if (jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15)
      for (int j = 1; j <= std::min(ph.MagMat, Max_Mag_Matrices); ++j) write_matrix_line(ph.Mag_Rot(j, n), ph.Mag_Phase(j, n));
  }
}

void write_symmetry(int k) {
  const Phase_Type& ph = Phases(k);
  const int jbt = iabs(ph.Jbt);
  // In this combination the stored symmetry lines take the place of the space group symbol, and no
  // count line or operator list follows.
  const bool group_lines = ph.Isy == 2 && jbt == 10;
  if (group_lines) {
    for (int i = 1; i <= std::min(ph.N_Sym_Lines, Max_Sym_Lines); ++i) line(lsu::trim(ph.Sym_Lines(i)));
  } else if (ph.Mag_Symbol_Flag != 0) {
    put("(A20,A)", ph.SpG_Symbol, " Magnetic symmetry below");
  } else if (ph.Hall_Flag == 1) {
    put("(A,A20)", "HALL ", ph.SpG_Symbol);
  } else {
    line("!");
    put(magnetic_moment_phase(ph.Jbt) ? "(A20,'     <--Space group symbol for hkl generation')"
                                      : "(A20,'     <--Space group symbol')",
        ph.SpG_Symbol);
  }
  // Isy 0 means no operators are listed, so after the symbol there is at most the time reversal
  // list, which needs Mag_Symbol_Flag 1 and |Jbt| 10 or 15.
  if (ph.Isy == 0) {
    if (ph.Mag_Symbol_Flag == 1 && (jbt == 10 || jbt == 15)) {
      line("! Time Reversal Operations on Crystal Space Group");
      // One entry for each operator, plus one more when Cen is not 1: Nsym 4 with Cen 2 gives 5
      // entries, with Cen 1 gives 4. The cap is therefore one above Max_Sym_Ops.
      const int count = std::min(ph.Nsym + (ph.Cen != 1 ? 1 : 0), Max_Sym_Ops + 1);
      put("(25I3)", std::span<const int>(&ph.Time_Rev(1), std::max(count, 0)));
    }
    return;
  }
  if (ph.Isy == 2 && jbt == 10) return;
  // The operator lines go out as the file gave them, so with the count it gave
  // (the editor's and the run's rewrite alike): the reading may have left out
  // the centring copies among them.
  const std::optional<Given_And_Made<int>>& read = ph.Nsym_In_File.value;
  // The given count is used only while Nsym still equals what the reading made. If 8 were given
  // and 4 made, 8 is written as long as Nsym is 4; once Nsym becomes 6, 6 is written. Isy 1 takes
  // Nsym itself, because write_numeric_operators loops over that count.
  const int nsym = ph.Isy != 1 && read && read->made == ph.Nsym ? read->given : ph.Nsym;
  if (jbt == 15) {
    line("!Nsym Cen Laue DepMat MagMat");
    put("(5I4)", nsym, ph.Cen, ph.Laue, ph.DepMat, ph.MagMat);
  } else if (ph.Isy == -2) {
    line("! Nsym   Cen  Laue Ireps N_Bas");
    put("(5I6)", nsym, ph.Cen, ph.Laue, ph.Ireps, ph.N_Bas);
    line("! Real(0)-Imaginary(1) indicator for Ci");
    // One indicator for each of the N_Bas basis functions, twelve to a line; the clamp bounds what
    // is taken from the array.
    put("(12I3)", std::span<const int>(&ph.Real_Imag(1), std::clamp(ph.N_Bas, 0, Max_Basis_Functions)));
  } else {
    line("!Nsym Cen Laue MagMat");
    put("(4I4)", nsym, ph.Cen, ph.Laue, ph.MagMat);
  }
  if (ph.Isy == 1) {
    write_numeric_operators(ph);
  } else {
    line("!");
    for (int i = 1; i <= std::min(ph.N_Sym_Lines, Max_Sym_Lines); ++i) line(lsu::trim(ph.Sym_Lines(i)));
    line("!");
  }
}

// --------------------------------------------------------------- file tail

void write_limits() {
  // Works in two passes: the cell limits held by the phases are first copied into the arrays
  // indexed by parameter number, then one line is written for each limited parameter. The copy
  // must come first, or the lines would show the older limits.
  const Job_Options_Type& job = Job_Options;
  for (int n = 1; n <= rd::NUM_PATT; ++n) {
    if (Head.Patt_Flag(n) == 0) continue;
    for (int j = 1; j <= job.Nph; ++j)
      for (int k = 1; k <= job.Nre; ++k)
        for (int c = 1; c <= 6; ++c) {
          // ILI(k) is the parameter number of the k-th limit. It is compared with the codes in
          // Prof_Lcode 6 to 11, one for each of the six cell limits, so c = 1 looks at 6 and c = 6
          // at 11.
          const int number = wa::ILI(k);
          const Phase_Type& ph = Phases(j);
          if (number != Phase_Patterns(j, n).Prof_Lcode(5 + c) || number < 1) continue;
          // Two zeros stand for no cell limit, so whatever VLIM1 and VLIM2 already hold for this
          // parameter is kept.
          if (ph.Cell_Lim(c, 1) == 0.0f && ph.Cell_Lim(c, 2) == 0.0f) continue;
          // When several phases or patterns share the parameter number, the last match in loop
          // order decides the limits.
          wa::VLIM1(number) = ph.Cell_Lim(c, 1);
          wa::VLIM2(number) = ph.Cell_Lim(c, 2);
        }
  }
  const bool search = iabs(job.Cry) >= 3;
  line(search ? "! Limits for selected parameters (+ steps & BoundCond for SA):" : "! Limits for selected parameters :");
  for (int k = 1; k <= job.Nre; ++k) {
    const int n = wa::ILI(k);
    // A number outside the bounds of VLIM1 would index past the limit arrays, so that entry gets
    // no line.
    if (n < 1 || n > wa::VLIM1.ubound(1)) continue;
    // The step and boundary condition of a search are written whatever Cry,
    // for a later search of the job. A least-squares run (|Cry| below 3) has
    // taken the arrays that hold them for its shifts: it writes those read.
    control_reader::Limit_Step held{.Step = wa::DVX(k), .Negative = wa::VX(k) > 0.01f, .Boundary = wa::JPOUT(k)};
    if (!search && !For_Editor) {
      const std::vector<control_reader::Limit_Step>& read = control_reader::Limit_Steps;
      // A remembered step is used only if it was read at the same position and for the same
      // parameter. If entry 2 was read for parameter 7 and ILI(2) is now 5, a default Limit_Step
      // is written instead.
      const bool same = k <= static_cast<int>(read.size()) && read[static_cast<std::size_t>(k - 1)].Number == n;
      held = same ? read[static_cast<std::size_t>(k - 1)] : control_reader::Limit_Step{};
    }
    // The sign of the step carries the Negative flag. A flagged step of 0.05 goes out as -0.05,
    // and a flagged step of 0 as -0.001, since a zero could not show the sign; 0.001 also survives
    // the four decimals of the format.
    const float step = held.Negative ? -std::max(held.Step, 0.001f) : held.Step;
    put("(I4,3F12.4,I4,2X,A)", n, wa::VLIM1(n), wa::VLIM2(n), step, held.Boundary, wa::NAMPAR(n));
  }
}

// Which settings go out depends on Cry: 2 and 3 count with either sign, 4 only when positive, and
// other values write nothing.
void write_search_settings() {
  const Job_Options_Type& job = Job_Options;
  const Search_Type& sa = Search;
  if (iabs(job.Cry) == 2) {
    line("! Nconfg   Nsolu  Num_Ref  Nscalef");
    put("(4I8)", job.Nconfg, job.Nsolu, job.Num_Ref, job.Nscalef);
  } else if (iabs(job.Cry) == 3) {
    // As with the steps of the limits, a flag travels in the sign: Accept_Neg makes the written
    // acceptance negative.
    const float accept = sa.Accept_Neg ? -sa.Accept : sa.Accept;
    // The seed column and its heading appear only for a nonzero seed.
    if (sa.Seed_Random != 0) {
      line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random");
      put("(F9.5,F9.4,F9.5,3I9,I13)", sa.T_ini, sa.Anneal, accept, sa.NumTemps, sa.NumThCyc, sa.InitConf,
          sa.Seed_Random);
    } else {
      line("!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf");
      put("(F9.5,F9.4,F9.5,3I9)", sa.T_ini, sa.Anneal, accept, sa.NumTemps, sa.NumThCyc, sa.InitConf);
    }
    line("! NCyclM   Nsolu Num_Ref Nscalef  NAlgor");
    put("(5I8)", job.Nconfg, job.Nsolu, job.Num_Ref, job.Nscalef, sa.NAlgor);
    line("! ISwap     Var-Real/Imag");
    put("(2I8)", job.ISwap, job.Var_Real_Imag);
    // The coefficient list needs a nonzero Var_Real_Imag and Isy -2 in phase 1; at most 12 values
    // go out, on one line.
    if (job.Var_Real_Imag != 0 && Phases(1).Isy == -2) {
      line("! Coefficients for Real/Imag switch");
      put("(12I8)", std::span<const int>(&job.Var_Real_Imag_List(1), std::clamp(job.Var_Real_Imag, 0, 12)));
    }
  } else if (job.Cry == 4) {
    const Sxtal_Type& sx = Sxtal;
    line("! Parameters for Single X-tal calculations");
    line("! Lambda   itypd    ipow    Polarp    Polarm  UB_mat");
    put("(F8.4,2I8,2F10.5,I5)", sx.Lambda_Sx, sx.itypd, sx.ipow, sx.Polarp, sx.Polarm, sx.UB_Given ? 1 : 0);
    // The last field of the line above is 1 exactly when these three matrix rows follow.
    if (sx.UB_Given) {
      line("! UB_matrix");
      for (int i = 1; i <= 3; ++i) put("(3F12.6)", sx.UB_Matrix(i, 1), sx.UB_Matrix(i, 2), sx.UB_Matrix(i, 3));
    }
  }
}

void write_linear_restraints() {
  // The clamp keeps the loop inside the restraint array, and the heading shows the clamped number,
  // so it agrees with the sets written.
  const int nli = std::clamp(Job_Options.NLI, 0, Max_Lin_Restraints);
  if (nli < 1) return;
  put("(A,I2,A)", "!  Set of ", nli, " linear restraints:");
  line("!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ");
  for (int k = 1; k <= nli; ++k) {
    const Lin_Restraint_Type& r = Lin_Restraints(k);
    put("(A,I3,2F16.6,A,F16.6)", r.Lin_Id, r.Lin_N_Coef, r.Lin_Value, r.Lin_Sigma,
        "          -> Current calculated value: ", r.Lin_Calc);
    // All coefficient and parameter pairs of one restraint are joined into a single line, with a
    // blank between pairs and none after the last.
    std::string pairs;
    const int terms = std::clamp(r.Lin_N_Coef, 0, Max_Lin_Terms);
    for (int j = 1; j <= terms; ++j)
      pairs += fitted_line("(F8.4,I3)", r.Lin_Coef(j), r.Lin_Par(j)) + (j < terms ? " " : "");
    line(pairs);
  }
}

}  // namespace

// Writes one phase from its heading to its restraints, in a fixed order. The two counters are
// references handed on to write_atom_block, so a caller that passes the same variables for
// successive phases carries the counts along.
void write_phase_block(int k, int& sash_counter, int& orbital_counter) {
  const Phase_Type& ph = Phases(k);
  line(Separator);
  for (int p = 1; p <= rd::NUM_PATT; ++p)
    if (Head.Patt_Flag(p) != 0 && Phase_Patterns(k, p).Cont != 0)
      put("(A,I3,A,I3,A,F8.2)", "!  Data for PHASE number: ", k, "  ==> Current R_Bragg for Pattern#", p, ": ",
          Phase_Patterns(k, p).R_Bragg);
  line(Separator);
  // the name as the file wrote it while the phase holds what the reading made of it
  line(lsu::trim(control_reader::Text_To_Write(control_reader::Phase_Names_Read, k, ph.Phase_Name)));
  line("!");
  // write_commands and write_control_lines may both alter phase k; ph refers to that same phase,
  // so the steps after them see the altered values.
  write_commands(k);
  write_control_lines(k);
  // Jdi 3 or 4 asks for the bond-valence lines, which stand between the control lines and the
  // symmetry.
  if (ph.Jdi == 3 || ph.Jdi == 4) write_bond_valence(ph);
  write_symmetry(k);
  write_atom_block(k, Atom_Offset(k), sash_counter, orbital_counter);
  write_profile_blocks(k);
  write_phase_tail(k);
}

// Writes the optional closing blocks of a phase; each appears only when its count or flag is
// nonzero, and the loops stop at the array limits even if a count is larger.
void write_phase_tail(int k) {
  const Phase_Type& ph = Phases(k);
  if (ph.Nvk != 0) {
    line("! Propagation vectors: ");
    // For Nvk 4 with Nvk_Neg "Y" this lists vectors 1 and 2 only, as the control line says -2.
    for (int v = 1; v <= std::min(iabs(written_nvk(ph)), Max_Kvectors); ++v) {
      put("(3F12.7,10X,A,I2)", ph.PVK(v, 1), ph.PVK(v, 2), ph.PVK(v, 3), "Propagation Vector ", v);
      put("(3F12.6)", ph.PVK_Code(v, 1), ph.PVK_Code(v, 2), ph.PVK_Code(v, 3));
    }
  }
  if (ph.Chir_Flag != 0)
    for (int n = 1; n <= rd::NUM_PATT; ++n) {
      // Every pattern gets a heading and a pair here, whether or not the phase contributes to it.
      line("! Chiral fraction + code");
      put("(2F14.5)", Phase_Patterns(k, n).Prof_Par(39), Phase_Patterns(k, n).Prof_Code(39));
    }
  if (ph.Dis != 0) {
    line("! Soft distance constraints:");
    for (int j = 1; j <= std::min(ph.Dis, Max_Soft_Restraints); ++j) {
      const Dist_Restraint_Type& r = ph.Dist_Restraints(j);
      put("(2(A,1X),I3,5(1X,F10.5))", r.Dist_Label1, r.Dist_Label2, r.Dist_Int, r.Dist_Vec[0], r.Dist_Vec[1],
          r.Dist_Vec[2], r.Dist_Value, r.Dist_Sigma);
    }
  }
  if (ph.Ang != 0) {
    line("! Soft angle constraints:");
    for (int j = 1; j <= std::min(ph.Ang, Max_Soft_Restraints); ++j) {
      const Ang_Restraint_Type& r = ph.Ang_Restraints(j);
      put("(3(A,1X),I3,I4,2(1X,3F7.4),F7.2,F5.2)", r.Ang_Label1, r.Ang_Label2, r.Ang_Label3, r.Ang_Int[0],
          r.Ang_Int[1], r.Ang_Vec(1, 1), r.Ang_Vec(2, 1), r.Ang_Vec(3, 1), r.Ang_Vec(1, 2), r.Ang_Vec(2, 2),
          r.Ang_Vec(3, 2), r.Ang_Value, r.Ang_Sigma);
    }
  }
  // Mom_Restr is also the count that write_control_lines puts in the third field when |Jbt| is 1
  // or 5.
  if (ph.Mom_Restr != 0) {
    line("! Soft moment constraints:");
    for (int j = 1; j <= std::min(ph.Mom_Restr, Max_Soft_Restraints); ++j) {
      const Mom_Restraint_Type& r = ph.Mom_Restraints(j);
      put("(A2,F8.3,F8.5)", r.Mom_Key, r.Mom_Value, r.Mom_Sigma);
    }
  }
}

// Writes what follows the last phase: limits, search or single-crystal settings, linear restraints
// and the plot line, in that order.
void write_file_tail() {
  const Job_Options_Type& job = Job_Options;
  if (job.Nre != 0) write_limits();
  write_search_settings();
  write_linear_restraints();
  // The clamped number is only for indexing. With Plot_Pattern 0 the range of pattern 1 is
  // written, while the last field still shows 0.
  const int plotted = std::clamp(job.Plot_Pattern, 1, rd::Max_Patterns);
  // The editor keeps the plot line of a file that gave one, as it keeps the file's Ls2.
  if (job.Rpa == 2 || iabs(written_ls2(plotted)) == 4 || (For_Editor && job.Plot_Line_In_File.value)) {
    line("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
    put("(2F12.3,I8)", Patterns(plotted).Plot_Min, Patterns(plotted).Plot_Max, job.Plot_Pattern);
  }
}

}  // namespace control_writer::detail
