// Reflection lists, scattering factors and codes of the run set-up, the search
// settings and parameter names, the least-squares checks and the calculation
// modes of the patterns.
#include <algorithm>
#include <cmath>

#include "codewords.h"
#include "control_reader.h"
#include "integrated_intensities.h"
#include "latx_crystal_metrics.h"
#include "listing_fields.h"
#include "orbital_form_factors.h"
#include "parameter_names.h"
#include "reflection_lists.h"
#include "run_dimensions.h"
#include "run_messages.h"
#include "scattering_species.h"
#include "setup_internal.h"
#include "work_arrays.h"

namespace run_setup {

using namespace detail;
namespace rd = run_dimensions;
namespace wa = work_arrays;

// Indexed by CalcMode, 0 to 18, with every name cut or padded to 15 characters. Entries 11 to 18
// repeat modes 1 to 8 for the T-C-H profile, so Set_Calculation_Modes adds 10 to reach them: mode
// 5 is CM_XRAYS and 15 is PV_XRAYS.
const latx::barray1<std::string> Calc_Mode_Names = [] {
  const char* names[] = {"CM_GENERAL",      "CM_NEUTRONS_N",  "CM_NEUTRONS_NM", "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB",
                         "CM_XRAYS",        "CM_XRAYS_MIC",   "CM_XRAYS_RB",    "CM_PROFILEMATCH", "CM_GENERAL",
                         "CM_PSEUDO_VOIGT", "PV_NEUTRONS_N",  "PV_NEUTRONS_NM", "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB",
                         "PV_XRAYS",        "PV_XRAYS_MIC",   "PV_XRAYS_RB",    "PV_PROFILEMATCH"};
  latx::barray1<std::string> t(latx::bounds{0, 18});
  for (int i = 0; i <= 18; ++i) {
    t(i) = names[i];
    t(i).resize(15, ' ');
  }
  return t;
}();

namespace {

// Maps a wavelength to a table index by testing descending thresholds against lambda + 0.1, so the
// order of the tests matters. For 1.5406 the shifted value 1.6406 fails the first two tests,
// passes the third and gives 3. Anything too short for the fifth threshold gives 6, which
// Phase_Reflections clamps to 5.
int wavelength_tube(float lambda) {
  const float x = lambda + 0.1f;
  if (x > 2.28962f) return 1;
  if (x > 1.93597f) return 2;
  if (x > 1.54051f) return 3;
  if (x > 0.70926f) return 4;
  if (x > 0.556363f) return 5;
  return 6;
}

// The reflections first..last of phase ph in pattern ip, with a header before
// every sixtieth reflection of the pattern; for the T-C-H pseudo-Voigt function
// the Lorentzian and Gaussian widths and the mixing in place of the last columns.
void reflection_listing(int ph, int ip, int first, int last) {
  const cm::Phase_Type& p = cm::Phases(ph);
  const bool tch = cm::Phase_Patterns(ph, ip).Npr == 7;
  const bool vectors = p.Nvk > 0;
  const char* header =
      tch ? (vectors ? "1No.  Code    H   K   L  IVK    Mult     Hw     2theta/TOF       L-factor       HwL       HwG     ETA "
                     : "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       HWL       HWG     ETA ")
          : (vectors ? "(1No.  Code    H   K   L  IVK    Mult      Hw      2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta"
                     : "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta");
  for (int i = first; i <= last; ++i) {
    // i counts through the pattern, not the phase, so headers come at 1, 61, 121 and so on. A
    // phase whose first reflection is number 50 starts without a header and gets one at 61.
    if ((i - 1) % 60 == 0) out(header);
    const int a = std::abs(wa::IREFS(i, ip));
    // IREFS packs a reflection in one integer: l, k and h each take a byte shifted by 128, which
    // limits them to -128..127, and the code takes the three bits above. For example 25329791
    // unpacks to code 1 and (2 0 -1). The sign of the stored value is not part of the indices,
    // hence the abs above.
    const int l = a % 256 - 128, k = (a / 256) % 256 - 128, h = (a / 65536) % 256 - 128, code = (a / (1 << 24)) % 8;
    std::string line = format_line("(i5,i5,3i4)", i, code, h, k, l);
    if (vectors) line += format_line("(i5)", wa::IHKL(i, ip));
    if (tch)
      line += format_line("(i7,3f14.5,3f10.5)", wa::MLT(i, ip), wa::REFS(i, 1, ip), wa::REFS(i, 2, ip),
                          wa::REFS(i, 3, ip), wa::HALFL(i, ip), wa::HALFG(i, ip), wa::GAM(i, ip));
    else
      line += format_line("(i7,6f14.5)", wa::MLT(i, ip), wa::REFS(i, 1, ip), wa::REFS(i, 2, ip), wa::REFS(i, 3, ip),
                          wa::REFS(i, 4, ip), wa::REFS(i, 5, ip), wa::REFS(i, 6, ip));
    out(line);
  }
}

}  // namespace

namespace detail {

// Prints a form-factor table for those atoms of the phase whose type is one of the six model
// keywords; other atoms are passed over. MPOL goes through the magnetic form factor and the rest
// through the orbital one. Only the real part is printed.
void List_Initial_Form_Factors(int ph, int ip) {
  namespace off = orbital_form_factors;
  // the orbital models are listed along the local z axis of the orbital
  const latx_math_3d::vec3<float> local_z{0.0f, 0.0f, 1.0f};
  const int offset = cm::Atom_Offset(ph);
  for (int g = offset + 1; g <= offset + cm::Phases(ph).Nat; ++g) {
    const cm::Atom_Type& a = cm::Atoms(g);
    const std::string key = lsu::fit_width(a.Typ, 4);
    const bool mpol = key == "MPOL";
    if (!mpol && key != "MULT" && key != "DIPO" && key != "QUAD" && key != "HXAP" && key != "DISP") continue;
    out(format_line("(a,a6,2x,a4)", " => Initial magnetic form-factor for atom: ", a.Atom, key));
    out("    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): ");
    // The entry used lies NATS places beyond the atom's own number g, and its sign is turned
    // before it is passed on as an index.
    const int ff_index = -scattering_species::ATOM_SPE(rd::NATS + g, ip);
    std::string row;
    for (int i = 1; i <= 100; ++i) {
      const float s = 0.01f * float(i);
      float f_re = 0.0f, f_im = 0.0f;
      // Both routines take the square of sinTheta/Lambda, while the loop steps in sinTheta/Lambda
      // itself: i = 50 means s = 0.5 and an argument of 0.25.
      if (mpol)
        off::Magnetic_Form_Factor(ip, ff_index, g, s * s, f_re, f_im);
      else
        off::Orbital_Form_Factor(ip, g, s * s, local_z, f_re, f_im);
      row += format_line("(f10.5)", f_re);
      // Ten values make a row; as 100 is a multiple of 10, the last row is flushed inside the loop
      // and nothing is left over.
      if (i % 10 == 0) {
        out(row);
        row.clear();
      }
    }
  }
}

// For each pattern the phase contributes to, gets the reflections, sets the plot window and the
// scattering factors, prints the listings and finally folds the multiplicities into the
// reflections. The later steps use Nref and Lambda_Sx, so the reflections have to come first.
void Phase_Reflections(int ph) {
  cm::Phase_Type& p = cm::Phases(ph);
  const cm::Job_Options_Type& jo = cm::Job_Options;
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
    cm::Pattern_Type& pat = cm::Patterns(ip);
    if (pp.Cont != 1) continue;
    const bool refined = cm::Head.Patt_Flag(ip) != 0;
    const auto progress = [&](std::string_view what, std::string_view pad) {
      run_messages::Put_Message_Values(what, ip, 0.0f, 1);
      run_messages::Put_Message_Values(pad, ph, 0.0f, 1);
    };
    if (jo.Cry == 4) {
      // A simulation reads no reflection file: the wavelength, kind of data
      // and orientation come from the settings line of the control file.
      const cm::Sxtal_Type& sx = cm::Sxtal;
      pp.Lambda_Sx = sx.Lambda_Sx;
      pp.Itypdata = sx.itypd;
      pp.ipow = sx.ipow;
      // An orientation matrix on the settings line replaces the phase's own. If neither is given,
      // the generator receives a null pointer.
      if (sx.UB_Given) {
        p.UB_Given = true;
        p.UB_mat = sx.UB_Matrix;
      }
      integrated_intensities::Generate_Sxtal_Reflections(rd::MaxREFLX, ph, p.UB_Given ? &p.UB_mat : nullptr);
    } else if (pp.Irf != 0 && pp.Irf != -1) {
      const int irf = std::abs(pp.Irf);
      if (irf == 1 || irf == 2 || irf == 3) {
        if (refined) {
          progress(" => Reading reflections for pattern: ", "                       Phase number: ");
          reflection_lists::Read_Reflection_List(ip, rd::MaxREFLX, ph);
        }
      } else if (irf == 4) {
        if (pat.Uni != 10) {
          integrated_intensities::Read_Int_File(ip, ph);
          List_Unused_Integrated_Values(ph, ip);
        }
      } else {
        // The place in the control file where the value was read is reported before the stop, if
        // it is known.
        if (const std::string where = control_reader::Where_Read(&pp.Irf); !where.empty()) run_messages::Put_Message(where);
        stop(" Illegal IRF value ");
      }
    } else if (refined) {
      progress(" => Generating reflections for pattern: ", "                          Phase number: ");
      reflection_lists::Generate_Reflections(ip, rd::MaxREFLX, ph);
    }
    // plot window of the pattern within its usable data range
    float lo = pat.NPTS > 0 ? wa::TXV(1, ip) : pat.Thmin, hi = pat.NPTS > 0 ? wa::TXV(pat.NPTS, ip) : pat.Thmax;
    // Only the first and the last excluded region can trim the ends, which relies on the regions
    // being in ascending order. With data from 5 and a first region of 0 to 10, lo moves to 10; a
    // region strictly inside the data changes nothing.
    if (pat.Nex >= 1) {
      const int n = std::min(pat.Nex, rd::Max_Excl_Regions);
      if (pat.Excl_Low(1) <= lo && lo < pat.Excl_High(1)) lo = pat.Excl_High(1);
      if (pat.Excl_Low(n) < hi && hi <= pat.Excl_High(n)) hi = pat.Excl_Low(n);
    }
    // (the range the control file gives is kept for the file the run writes back)
    const float xmax = pat.NPTS > 0 ? wa::TXV(pat.NPTS, ip) : pat.Thmax;
    pat.Plot_Window_Min = pat.Plot_Min;
    pat.Plot_Window_Max = pat.Plot_Max;
    // A requested range narrower than one per cent of the upper data limit counts as not given.
    // With data up to 120, a range of 0 to 0 is below 1.2 and the window becomes lo to hi. Wider
    // requests are kept and then clipped to the usable range by the two tests that follow.
    if (pat.Plot_Window_Max - pat.Plot_Window_Min < 0.01f * xmax) {
      pat.Plot_Window_Min = lo;
      pat.Plot_Window_Max = hi;
    }
    if (pat.Plot_Window_Min <= 0.0f || pat.Plot_Window_Min < lo) pat.Plot_Window_Min = lo;
    if (pat.Plot_Window_Max <= 0.0f || pat.Plot_Window_Max > hi) pat.Plot_Window_Max = hi;
    // The pattern's tube index serves by default; integrated data (Irf 4) with Jtyp 0, 2 or 4 in
    // absolute value take it from their own wavelength instead.
    int k = Tube_Index(ip);
    if ((std::abs(pp.Jtyp) == 0 || std::abs(pp.Jtyp) == 2 || std::abs(pp.Jtyp) == 4) && std::abs(pp.Irf) == 4)
      k = wavelength_tube(pp.Lambda_Sx);
    // Scattering factors are skipped for Jbt 3, and for Jbt 2 when the phase has no atoms to
    // compute them for.
    if (!(std::abs(p.Jbt) == 3 || (std::abs(p.Jbt) == 2 && p.Nat == 0)))
      scattering_species::Set_Scattering_Factors(ip, ph, p.Nat, std::abs(pat.Nsc), std::clamp(k, 1, 5),
                                                 std::abs(pp.Jtyp));
    List_Initial_Form_Factors(ph, ip);
    // First_Reflection gives the position just before the phase's block: with 120 and Nref = 30
    // the block is 121 to 150. With Nref = 0, last is first - 1 and both the listing and the loop
    // below do nothing.
    const int first = reflection_lists::First_Reflection(ph, ip) + 1;
    const int last = first + pp.Nref - 1;
    if (pat.Ls1 == 1) reflection_listing(ph, ip, first, last);
    // Column 3 is changed in place, so the listing above still shows the factor without
    // multiplicity. The product must be applied once only to a given list, since a repeat would
    // multiply by MLT again.
    for (int i = first; i <= last; ++i) wa::REFS(i, 3, ip) *= float(wa::MLT(i, ip));
  }
}

// Turns the codes into parameter numbers, flags the refined atoms, then lists the limits and
// converts those of the cells. False means the code conversion failed, and then none of the later
// steps has been done.
bool Codes_And_Limits() {
  const cm::Job_Options_Type& jo = cm::Job_Options;
  codewords::Codes_To_Parameters();
  if (latx_string_utilities::findfmt_error > 0) {
    run_messages::Put_Message(" => W A R N I N G : error after modifying codes! ");
    return false;
  }
  codewords::Flag_Refined_Atoms();
  if (jo.Nre > 0) {
    out(" => The following parameter limits have been read:");
    for (int i = 1; i <= jo.Nre && i <= wa::ILI.extent(1); ++i) {
      // Two kinds of index meet here: VLIM1 and VLIM2 go by parameter number n, DVX and JPOUT by
      // position i in the list of limits. If ILI(2) is 7, the limits are VLIM1(7) and VLIM2(7) but
      // the step is DVX(2).
      const int n = wa::ILI(i);
      if (n < 1 || n > wa::VLIM1.extent(1)) continue;
      out(format_line("(a,i4,a,2f14.5,a,f10.5,i3)", "  -> Parameter no.: ", n, " Limits: ", wa::VLIM1(n), wa::VLIM2(n),
                      " Step for SA & BoundaryCond: ", wa::DVX(i), wa::JPOUT(i)));
    }
    bool converted = false;
    // Runs after the listing, so that the listing shows the cell limits as they were read and not
    // the converted ones.
    Convert_Cell_Limits(converted);
  }
  return true;
}

// Converts limits and steps of the angular parameters, which are recognised by name alone. The
// names must therefore be set beforehand; besides, comparing from position 1 throws on an empty
// string. Limits of -180 and 180 become -3.1416 and 3.1416, and a step of 10 becomes 0.1745.
void Angular_Limits_To_Radians() {
  constexpr float to_radians = 0.017453292519943295f;
  const cm::Job_Options_Type& jo = cm::Job_Options;
  for (int i = 1; i <= jo.Nre && i <= wa::ILI.extent(1) && i <= wa::VL_Ch.extent(1); ++i) {
    const int n = wa::ILI(i);
    // VL_Ch marks an entry as already converted, so calling this again does not scale the same
    // limits twice.
    if (n < 1 || n > wa::NAMPAR.extent(1) || n > wa::VLIM1.extent(1) || wa::VL_Ch(i)) continue;
    const std::string& name = wa::NAMPAR(n);
    if (!(name.compare(1, 4, "hRGB") == 0 || name.compare(0, 5, "PhiIn") == 0)) continue;
    wa::VL_Ch(i) = true;
    wa::VLIM1(n) *= to_radians;
    wa::VLIM2(n) *= to_radians;
    wa::DVX(i) *= to_radians;
    out("               WARNING! (Angular parameters changed internally to radians: ");
    out(format_line("(a,a,3f10.4)", "               Limits and step for Simulated Annealing: ", lsu::trim(name),
                    wa::VLIM1(n), wa::VLIM2(n), wa::DVX(i)));
  }
}

// Prints the settings of the configuration search (Cry 2) or of simulated annealing (Cry 3), then
// names the refined parameters and lists their starting values. Without refined parameters it ends
// after the settings.
void Search_Settings_And_Names() {
  const cm::Job_Options_Type& jo = cm::Job_Options;
  const cm::Search_Type& s = cm::Search;
  if (std::abs(jo.Cry) == 2) {
    out(format_line("(a,i6,a,i6,a)", "  => A number of ", jo.Nconfg, " random configurations will be tested on ", jo.Num_Ref,
                    " observations"));
    out(format_line("(a,i4,a)", "     The best ", jo.Nsolu, " solutions will be printed"));
    if (jo.Nscalef != 0) out("     The scale factor will be calculated automatically");
  } else if (std::abs(jo.Cry) == 3) {
    out("  => SIMULATED ANNELING PARAMETERS    ");
    out(format_line("(a,f10.3)", "  => The Initial temperature for SA is    :", s.T_ini));
    out(format_line("(a,f10.3)", "  => The annealing parameter        is    :", s.Anneal));
    out(format_line("(a,f10.3)", "  => The minimun accepted conf.(%)  is    :", s.Accept));
    out(format_line("(a,i6)", "  => The maximum number of temperatures is:", s.NumTemps));
    out(s.InitConf != 0 ? "  => The initial configuration is read from PCR file"
                        : "  => The initial configuration is selected at random");
    out(format_line("(a,i6,a,i6,a)", "  => A number of ", jo.Nconfg, " cycles/temperature will be performed on ", jo.Num_Ref,
                    " observations"));
    out(format_line("(a,i6,a)", "  => A number of ", s.NumThCyc, " thermalization cycles will be performed before taking averages"));
    out(format_line("(a,i4,a)", "     The best ", jo.Nsolu, " solutions will be printed"));
    if (jo.ISwap != 0) out("  => Swaping of coordinates are allowed in this SAn run");
    if (jo.Var_Real_Imag != 0) {
      std::string line = " => Coefficients allowed to switch Real/Imaginary:";
      for (int i = 1; i <= std::min(jo.Var_Real_Imag, 12); ++i) line += format_line("(i4)", jo.Var_Real_Imag_List(i));
      out(line);
    }
    out(jo.Nscalef != 0 ? "     The scale factor will be calculated automatically"
                        : "     The scale factor is fixed (or in the parameter set)");
    out(s.NAlgor != 0 ? "     The steps in parameter space are fixed by user"
                      : "     The Corana Algorithm is selected (variable steps)");
  }
  const int nref = jo.N_Refined;
  if (nref < 1) return;
  parameter_names::Set_Param_Names(nref);
  // Has to follow Set_Param_Names, because the angular parameters are found by their names.
  if (std::abs(jo.Cry) == 3) Angular_Limits_To_Radians();
  if (jo.Cry != 0)
    for (int i = 1; i <= nref && i <= wa::NAMPAR.extent(1); ++i) {
      std::string& name = wa::NAMPAR(i);
      // Drops the phase suffix and all that follows it, refills with blanks to the old length and
      // right-justifies the first eight characters. "X_Fe1_ph1" becomes "X_Fe1" with three blanks
      // before it and one after.
      const std::size_t at = name.rfind("_ph1");
      if (at == std::string::npos) continue;
      std::string cut = name.substr(0, at);
      cut.resize(name.size(), ' ');
      std::string head = lsu::trim(cut.substr(0, 8));
      cut.replace(0, 8, std::string(8 - head.size(), ' ') + head);
      name = cut;
    }
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip)
    for (int ph = 1; ph <= jo.Nph; ++ph) {
      const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
      const bool hexagonal = cm::Phases(ph).Laue >= 8 && cm::Phases(ph).Laue <= 12;
      for (int c = 1; c <= 6; ++c) {
        // The codes of the six cell parameters sit in slots 6 to 11 of Prof_Lcode. A code of 0
        // means not refined and is skipped.
        const int n = pp.Prof_Lcode(5 + c);
        if (n < 1 || n > wa::VALX.extent(1) - 1) continue;
        // For Laue classes 8 to 12 only the first and third cell parameters are written. Were a
        // parameter number shared between a and gamma, the later write would replace the length by
        // the angle.
        if (hexagonal && c != 1 && c != 3) continue;
        wa::VALX(n) = pp.Cell_Par(c);
      }
    }
  out(std::string(62, '-'));
  out(" SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:");
  out(std::string(62, '-'));
  for (int i = 1; i <= nref && i <= wa::NAMPAR.extent(1); ++i) {
    std::string name = lsu::trim(wa::NAMPAR(i));
    name = std::string(name.size() < 20 ? 20 - name.size() : 0, ' ') + name;
    out(format_line("(a,i4,a,a)", " ->  Parameter number ", i, "   -> Symbolic Name: ", name) +
        listing_fields::Fitted_Field(wa::VALX(i), 14, 6));
  }
}

// Last checks before the refinement: every parameter number must be in use, points with vanishing
// variance are neutralised, and the points of a pattern must not reach the rows that hold magnetic
// reflection parts. The first and the last check stop the run.
void Least_Squares_Checks() {
  cm::Job_Options_Type& jo = cm::Job_Options;
  const int nref = jo.N_Refined;
  if (std::abs(jo.Cry) < 2 && nref > 0) {
    // one byte per parameter, not one bit: a mark is then a plain store
    std::vector<unsigned char> found(static_cast<std::size_t>(nref) + 1, 0);
    unsigned char* const marks = found.data();
    const auto mark = [marks, nref](int n) {
      // Codes outside 1..nref, including the 0 of a fixed parameter, are ignored, so tables can be
      // passed with all their slots.
      if (n >= 1 && n <= nref) marks[n] = 1;
    };
    // Entries 1..n of a table of numbers, read in place (the last one through
    // the table's own access too).
    const auto mark_row = [&](const latx::barray1<int>& numbers, int n) {
      if (n < 1) return;
      (void)numbers(n);
      const int* const first = &numbers(1);
      for (int s = 0; s < n; ++s) mark(first[s]);
    };
    for (int ip = 1; ip <= rd::NUM_PATT; ++ip) mark_row(cm::Patterns(ip).Glb_Lcode, rd::Glb_Slots);
    for (int ph = 1; ph <= jo.Nph; ++ph)
      for (int ip = 1; ip <= rd::NUM_PATT; ++ip) mark_row(cm::Phase_Patterns(ph, ip).Prof_Lcode, rd::Prof_Slots);
    // The offset of the phase after the last one equals the total number of atoms, so one loop
    // covers the atoms of all phases.
    for (int a = 1; a <= std::min(cm::Atom_Offset(jo.Nph + 1), rd::NATS); ++a)
      mark_row(cm::Atoms(a).Atom_Lcode, rd::Atom_Slots);
    for (int ph = 1; ph <= jo.Nph; ++ph) {
      const cm::Phase_Type& p = cm::Phases(ph);
      for (int v = 1; v <= std::min(std::abs(p.Nvk), rd::Max_Kvectors); ++v)
        for (int c = 1; c <= 3; ++c) mark(p.PVK_Lcode(v, c));
      if (p.Dom_Set >= 1 && p.Dom_Set <= rd::Max_Dom_Sets)
        for (int d = 1; d <= rd::Max_Domains; ++d)
          for (int r = 1; r <= 2; ++r) mark(int(cm::Mag_Domains(p.Dom_Set).Pop_Lcode(r, d)));
    }
    bool hole = false;
    // A number that no parameter carries would leave an empty row and column in the normal matrix,
    // which could then not be inverted. With nref = 4 and codes 1, 2 and 4, element 3 is reported.
    // All holes are listed before the run stops.
    for (int f = 1; f <= nref; ++f)
      if (!found[static_cast<std::size_t>(f)]) {
        hole = true;
        run_messages::Put_Message_Values(" => Hole in the matrix!, missing element:", f, 0.0f, 1);
        out(format_line("(a,i4,a)", " => Hole in the matrix!, element ", f, "in the Normal matrix is missing"));
      }
    if (hole) stop(" Hole(s) in the Normal Matrix ");
  }
  if (jo.Cry == 0)
    for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
      const cm::Pattern_Type& pat = cm::Patterns(ip);
      if (pat.Int || pat.NPTS < 1) continue;
      (void)wa::VAR(pat.NPTS, ip);
      const float* const var = &wa::VAR(1, ip);
      for (int i = 1; i <= pat.NPTS; ++i)
        if (var[i - 1] <= 1.0e-6f) {
          out(format_line("(a,i6,a,f12.4,a)", " => Zero counts at step no.", i, " at 2theta/TOF/E(KeV): ", wa::TXV(i, ip),
                          "  Intensity fixed to 1.0 and variance to 1E6"));
          wa::Y(i, ip) = 1.0f;
          wa::VAR(i, ip) = 1.0e6f;
        }
    }
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    int reflections = 0;
    bool magnetic = false;  // a phase whose profile keeps the magnetic parts of its reflections
    for (int ph = 1; ph <= jo.Nph; ++ph) {
      cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
      const int jbt = std::abs(cm::Phases(ph).Jbt);
      // This changes the phase's settings: with Irf 2, Phase_Reflections would read a reflection
      // list where 0 would have generated one.
      if (jbt == 2) pp.Irf = 2;
      magnetic = magnetic || jbt == 10 || jbt == 15;
      reflections += pp.Nref_Int + pp.Nref;
    }
    // The points and the reflections of a pattern have arrays of their own
    // (MaxPOINT and MaxREFLX rows); they share rows only where a phase keeps
    // the magnetic parts of its reflections, in the rows of BK from
    // MaxPOINT - MaxREFLX + 1 on: with a MaxREFLX above MaxPOINT less the
    // points, the points of a profile pattern reach them.
    const int points = cm::Patterns(ip).NPTS;
    const int first = wa::Magnetic_Row(1), last = wa::Magnetic_Row(reflections);
    // With MaxPOINT 30000 and MaxREFLX 20000 the magnetic rows start at 10001, so 12000 points
    // collide with them. The advice printed is then 12000 + 20000 = 32000, which moves the start
    // to 12001, just past the last point.
    if (magnetic && points > 0 && reflections > 0 && first <= points && last >= 1) {
      run_messages::Put_Message(format_line("(a,i0,a,i0,a,i0)", " => Pattern #", ip, ": ", points,
                                            " points reach the magnetic parts of its reflections, kept from "
                                            "MaxPOINT - MaxREFLX + 1 = ", first));
      run_messages::Put_Message(format_line("(a,i0,a)", " => raise MaxPOINT to ", points + rd::MaxREFLX,
                                            " (points + MaxREFLX) or above"));
      run_messages::Put_Message(" => in the file quarvel.dim (working folder, or the folder named by QUARVEL)");
      stop(" Too many reflections or too many points! ");
    }
  }
}

}  // namespace detail

// Replaces limits given as cell lengths and angles by limits on the metric elements, working
// through two bounding cells, one built from the lower limits and one from the upper. VLIM1 and
// VLIM2 are overwritten in place; converted tells the caller whether any cell limit was found.
void Convert_Cell_Limits(bool& converted) {
  converted = false;
  const cm::Job_Options_Type& jo = cm::Job_Options;
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    if (cm::Head.Patt_Flag(ip) == 0) continue;
    for (int ph = 1; ph <= jo.Nph; ++ph) {
      const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
      // Both bounding cells start from the current cell, so a parameter without limits keeps its
      // present value in each and the two metrics can still be computed.
      latx_math_3d::vec3<float> lo_len{pp.Cell_Par(1), pp.Cell_Par(2), pp.Cell_Par(3)};
      latx_math_3d::vec3<float> lo_ang{pp.Cell_Par(4), pp.Cell_Par(5), pp.Cell_Par(6)};
      latx_math_3d::vec3<float> hi_len = lo_len, hi_ang = lo_ang;
      bool phase_limits = false;
      for (int r = 1; r <= jo.Nre && r <= wa::ILI.extent(1); ++r)
        for (int k = 1; k <= 6; ++k)
          if (pp.Prof_Lcode(5 + k) != 0 && wa::ILI(r) == pp.Prof_Lcode(5 + k)) {
            const int n = wa::ILI(r);
            (k <= 3 ? lo_len[k - 1] : lo_ang[k - 4]) = wa::VLIM1(n);
            (k <= 3 ? hi_len[k - 1] : hi_ang[k - 4]) = wa::VLIM2(n);
            // the limits as the control file gave them, which its writer puts back
            cm::Phases(ph).Cell_Lim(k, 1) = wa::VLIM1(n);
            cm::Phases(ph).Cell_Lim(k, 2) = wa::VLIM2(n);
            phase_limits = converted = true;
          }
      // A phase without cell limits is left alone; otherwise the limits of all its refined cell
      // parameters are rewritten below.
      if (!phase_limits) continue;
      latx_crystal_metrics::Cell_Type low, high;
      latx_crystal_metrics::set_crystal_cell(lo_len, lo_ang, low);
      latx_crystal_metrics::set_crystal_cell(hi_len, hi_ang, high);
      static constexpr int row[] = {1, 2, 3, 1, 1, 2}, col[] = {1, 2, 3, 2, 3, 3};
      for (int k = 1; k <= 6; ++k) {
        const int n = pp.Prof_Lcode(5 + k);
        if (n < 1 || n > wa::VLIM1.extent(1)) continue;
        // Off-diagonal elements are doubled because a quadratic form contains each of them twice,
        // as G(i,j) and G(j,i).
        const float f = k <= 3 ? 1.0f : 2.0f;
        // Low and high change places because a reciprocal metric shrinks as the cell grows. In an
        // orthogonal cell with a from 5.0 to 5.2, 1/a² runs from 0.0400 down to 0.0370, so the
        // upper cell supplies the lower limit.
        wa::VLIM1(n) = f * high.GR(row[k - 1], col[k - 1]);
        wa::VLIM2(n) = f * low.GR(row[k - 1], col[k - 1]);
        // Each phase owns two columns, the lower cell in 2*ph - 1 and the upper in 2*ph; phase 2
        // uses columns 3 and 4.
        Cell_Limit_Cells(k, 2 * ph - 1) = k <= 3 ? lo_len[k - 1] : lo_ang[k - 4];
        Cell_Limit_Cells(k, 2 * ph) = k <= 3 ? hi_len[k - 1] : hi_ang[k - 4];
        out(format_line("(a,i4,a,2f14.6)", "  -> Modified internal limit for cell parameter no.: ", n, " Limits: ",
                        wa::VLIM1(n), wa::VLIM2(n)));
      }
    }
  }
}

// Chooses for each pattern the calculation mode that its contributing phases have in common, and
// prints the choice. When Opt is off all modes stay 0, the general one.
void Set_Calculation_Modes() {
  const cm::Job_Options_Type& jo = cm::Job_Options;
  out(" ");
  latx::barray1<int> phase_mode = run_arrays::filled(rd::NPHT, 0);
  cm::Patterns.for_each_made([](cm::Pattern_Type& p) { p.CalcMode = 0; });
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    if (!jo.Opt) continue;
    const cm::Pattern_Type& pat = cm::Patterns(ip);
    // Stays true when no phase contributes, and such a pattern ends with mode 10.
    bool all_tch = true;
    for (int ph = 1; ph <= jo.Nph; ++ph)
      if (cm::Phase_Patterns(ph, ip).Cont == 1 && cm::Phase_Patterns(ph, ip).Npr != 7) all_tch = false;
    const int c = all_tch ? 10 : 0;
    // the optimised routines of modes 1 and 5 need every contributing phase in
    // that mode: the test runs over the contributing phases only
    bool all1 = false, all5 = false, any = false;
    for (int ph = 1; ph <= jo.Nph; ++ph) {
      const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
      if (pp.Cont != 1) continue;
      const cm::Phase_Type& p = cm::Phases(ph);
      // Simple means no size or strain model together with profile 5 or 12, or with profile 7 when
      // Uni is 0. It separates modes 1 and 5 from their general counterparts 3 and 6.
      const bool simple = p.Size_Model == 0 && p.Str == 0 && p.Strain_Model == 0 &&
                          (pp.Npr == 5 || pp.Npr == 12 || (pp.Npr == 7 && pat.Uni == 0));
      int mode = 0;
      const int jt = pp.Jtyp;
      if (p.Jbt == 4) mode = (jt == 0 || jt == 2) ? 7 : (std::abs(jt) == 1 || std::abs(jt) == 3) ? 4 : 0;
      else if (std::abs(p.Jbt) == 1) mode = 2;
      else if (p.Jbt == 0 || std::abs(p.Jbt) == 2 || std::abs(p.Jbt) == 3)
        mode = (jt == 0 || jt == 2) ? (simple ? 5 : 6) : (jt == 1 || jt == 3) ? (simple ? 1 : 3) : 0;
      phase_mode(ph) = mode;
      // The first contributing phase starts both flags from true through any; after that a single
      // phase in another mode clears them for good.
      all1 = (any ? all1 : true) && mode == 1;
      all5 = (any ? all5 : true) && mode == 5;
      any = true;
    }
    // Only a common mode 1 or 5 is passed on, giving 1, 5, 11 or 15; every other case falls back
    // to c. If all phases have mode 5 and profile 7 the result is 15, while a mixture of modes 1
    // and 5 gives 0 or 10.
    cm::Patterns(ip).CalcMode = any && all1 ? c + 1 : any && all5 ? c + 5 : c;
  }
  if (!jo.Opt) {
    out(" => No optimization for routine tasks");
    return;
  }
  out(" => Optimizations for routine tasks applied:");
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip)
    out(format_line("(a,i3,2x,a)", " => Calculation mode for patter#: ", ip,
                    Calc_Mode_Names(std::clamp(cm::Patterns(ip).CalcMode, 0, 18))));
}

}  // namespace run_setup
