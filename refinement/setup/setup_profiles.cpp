// The per-pattern profile block of a phase: scale, extinction, cell and
// profile parameters with their codewords, the microstructure models, and
// after the pass the propagation vectors and geometric constraints.
#include <algorithm>
#include <cmath>

#include "intensity_corrections.h"
#include "latx_crystal_metrics.h"
#include "latx_kvector_groups.h"
#include "run_dimensions.h"
#include "setup_internal.h"

namespace run_setup {

using namespace detail;
namespace rd = run_dimensions;

namespace {

// Profile slots by their role.
enum Slot {
  Scale = 1, Bover = 2, U = 3, V = 4, W = 5, Pref1 = 12, Pref2 = 13, Asym1 = 14, X = 15, Y = 16, Shape = 17,
  Str1 = 18, Str2 = 19, Str3 = 20, GSize = 34, Asym2 = 35, Asym3 = 36, Asym4 = 37, S_L = 41, D_L = 42, U2 = 43,
  Ur = 46, EtaR0 = 49, Xr = 50, LSize = 51, Alph0t = 60
};

std::string values(const cm::Phase_Pattern_Type& pp, std::initializer_list<int> slots, bool codes,
                   std::string_view f = "(f12.5)") {
  std::string line;
  for (const int s : slots) line += format_line(f, codes ? pp.Prof_Code(s) : pp.Prof_Par(s));
  return line;
}

std::string cell_values(const cm::Phase_Pattern_Type& pp) {
  std::string line;
  for (int i = 1; i <= 6; ++i) line += format_line("(f12.5)", pp.Cell_Par(i));
  return line;
}

// The profile lines of the phase in a powder pattern: values, or codewords.
void powder_lines(int ph, int ip, bool codes) {
  const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
  const cm::Pattern_Type& pat = cm::Patterns(ip);
  const auto line = [&](std::string_view text, std::initializer_list<int> slots) { out(std::string(text) + values(pp, slots, codes)); };
  const auto cell = [&] {
    if (codes) {
      std::string c;
      for (int s = 6; s <= 11; ++s) c += format_line("(f12.5)", pp.Prof_Code(s));
      out(" => Direct cell parameters: " + c);
    } else {
      out(" => Direct cell parameters: " + cell_values(pp));
    }
  };
  if (pat.Uni == 1) {
    line(" => Overall scale factor: ", {Scale});
    line(" => T.O.F. Extinction parameter: ", {Shape});
    line(" => Overall temperature factor: ", {Bover});
    line(" => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ", {U, V, W});
    line(" => T.O.F. <Unused> Xt,Yt parameters: ", {X, Y});
    line(" => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ", {GSize, LSize});
    line(" => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ", {Ur, Ur + 1, Ur + 2});
    line(" => T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ", {EtaR0, Xr});
    cell();
    line(" => Preferred orientation parameters: ", {Pref1, Pref2});
    line(" => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ", {Asym1, Asym2, Asym3, Asym4});
    line(" => Strain parameters s2,s1,s0: ", {Str1, Str2, Str3});
    if (pp.Npr == 10)
      line(codes ? "Codewords -  => Thermal TOF parameters (Ikeda-Carpenter-like) alpha0t,beta0t,alpha1t,beta1t: "
                 : " => Thermal TOF parameters (Ikeda-Carpenter-like) alpha0t,beta0t,alpha1t,beta1t: ",
           {Alph0t, Alph0t + 1, Alph0t + 2, Alph0t + 3});
  } else {
    line(" => Overall scale factor: ", {Scale});
    line(" => ETA (p-Voigt) OR M (Pearson VII): ", {Shape});
    line(" => Overall temperature factor: ", {Bover});
    line(" => Halfwidth U,V,W: ", {U, V, W});
    line(" => X and Y parameters: ", {X, Y});
    cell();
    line(" => Preferred orientation parameters: ", {Pref1, Pref2});
    line(" => Asymmetry parameters     : ", {Asym1, Asym2, Asym3, Asym4});
    line(" => Strain parameters        : ", {Str1, Str2, Str3});
    line(" => Size   parameters        : ", {GSize, LSize});
  }
  if (pat.Ratio_Neg != 0) line(codes ? " => CU2,CV2,CW2 for lambda(2) :" : " => U2,V2,W2 for lambda(2) :", {U2, U2 + 1, U2 + 2});
  if (pp.Npr == 11) {
    line(codes ? " => Split pV right halfwidth parameters CUr,CVr,CWr: " : " => Split pV right halfwidth parameters Ur,Vr,Wr: ",
         {Ur, Ur + 1, Ur + 2});
    line(codes ? " => Split pV right CEtaR0 and CXr parameters: " : " => Split pV right EtaR0 and Xr parameters: ",
         {EtaR0, Xr});
    line(codes ? " => Left and right CPar (FWHM~Par/TanT):" : " => Left and right Par (FWHM ~ Par/tanT):", {S_L, D_L});
  } else if (pp.Npr == 4) {
    line(" => Further shape parameters :", {S_L, D_L});
  } else if (pp.Npr == 12 || (pp.Npr == 7 && pat.Uni == 0)) {
    line(codes ? " => Further shape parameters :" : " => Further shape parameters (S_L and D_L):", {S_L, D_L});
    if (!codes) {
      out("    S_L is source width/detector distance");
      out("    D_L is detector width/detector distance");
    }
  }
}

void single_crystal_lines(int ph, int ip, bool codes) {
  const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
  const cm::Phase_Type& p = cm::Phases(ph);
  const auto group = [&](std::string_view text, int first, int count) {
    std::string line(text);
    for (int s = first; s < first + count; ++s) line += format_line("(f12.5)", codes ? pp.Prof_Code(s) : pp.Prof_Par(s));
    out(line);
  };
  if (p.N_Domains != 0) {
    out(codes ? " ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:" : " ==> Scale and Domain Fractions:");
    group(" => Scale factor : ", Scale, 1);
    const int fractions = p.N_Domains - 1;
    if (fractions < 6) group(" => Domain Fractions ( 1: 5): ", 2, std::max(fractions, 0));
    else
      for (int r = 0; r * 6 < fractions; ++r)
        group(r == 0 ? " => Domain Fractions ( 1: 6): " : format_line("(a,i2,a,i2,a)", "                     (", 6 * r + 1, ":", 6 * r + 6, "): "),
              2 + 6 * r, std::min(6, fractions - 6 * r));
  } else {
    if (codes) out(format_line("(a,i3)", " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern ", ip));
    const int n = std::max(pp.Num_ScaleFact, 1);
    for (int r = 0; r * 6 < n; ++r)
      group(format_line("(a,i2,a,i2,a)", " => Scale factors (", 6 * r + 1, ":", 6 * r + 6, codes ? "): " : ") : "), 1 + 6 * r, 6);
  }
  group(codes ? " => Extinction parameters: " : " => Extinction  parameters: ", 13, 7);
  if (!codes) {
    out(" => Direct cell parameters: " + cell_values(pp));
    group(" => Lambda/2    parameters: ", Asym2, 1);
  }
}

bool single_crystal(int ph, int ip) {
  return std::abs(cm::Phase_Patterns(ph, ip).Irf) == 4 || cm::Job_Options.Cry == 4;
}

void microstructure(int ph, int ip) {
  const cm::Phase_Type& p = cm::Phases(ph);
  const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
  if (p.Str < 2 && p.Size_Model != 0) {
    out(format_line("(a,i4,a)", " => The ", p.Size_Model, "th model for size is used"));
    Describe_Size_Model(p.Size_Model);
    if (std::abs(p.Size_Model) == 1)
      out(format_line("(a,3f8.4)", " => Platelet(1) or Needle(-1) axis: ", p.Size_Axis(1), p.Size_Axis(2), p.Size_Axis(3)));
  }
  if (p.Str == 0 && p.Strain_Model != 0) {
    out(format_line("(a,i4,a)", " => The ", p.Strain_Model, "th model for strain is used"));
    Describe_Strain_Model(p.Strain_Model);
    if (p.Strain_Model == 7)
      out(format_line("(a,3f8.4)", " => Microstrain axis: ", p.Strain_Axis(1), p.Strain_Axis(2), p.Strain_Axis(3)));
  }
  if (p.ModS != 0) {
    out(format_line("(a,i4,a)", " => The ", p.ModS, "th model for hkl-dependent Shift is used"));
    Describe_Shift_Model(p.ModS);
    out(" => Shift parameters: " + values(pp, {38, 39, 40}, false, "(f10.5)"));
    out("              Codes : " + values(pp, {38, 39, 40}, true, "(f10.2)"));
    if (std::abs(p.ModS) == 1)
      out(format_line("(a,3f8.4)", " => Shift-cos(1) or Shift-sin(-1) axis: ", p.Shift_Axis(1), p.Shift_Axis(2), p.Shift_Axis(3)));
  }
}

}  // namespace

namespace detail {

void Phase_Profiles(int ph) {
  cm::Phase_Type& p = cm::Phases(ph);
  bool first_pass = true;
  for (int ip = 1; ip <= rd::NPATT; ++ip) {
    cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
    const cm::Pattern_Type& pat = cm::Patterns(ip);
    if (pp.Cont != 1) continue;
    out("");
    out(format_line("(a,i3)", single_crystal(ph, ip) ? " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:"
                                                      : " =>-------> PROFILE PARAMETERS FOR PATTERN:", ip));
    const latx::barray1<float>& c = pp.Cell_Par;
    const double ca = std::cos(c(4) * M_PI / 180.0), cb = std::cos(c(5) * M_PI / 180.0), cg = std::cos(c(6) * M_PI / 180.0);
    Cell_Volume(ph, ip) = float(c(1) * c(2) * c(3) * std::sqrt(std::max(0.0, 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg)));
    if ((pp.Npr == 4 || pp.Npr >= 8) && pat.Uni == 1 && (pat.Iabscor == 2 || pat.Iabscor == 4))
      intensity_corrections::Cylinder_Absorption_Coeffs(0.5f * pat.Glb_Par(9));
    if (std::abs(p.Jbt) == 2 && pp.Prof_Code(Scale) != 0.0f) {
      run_messages::Put_Message_Values(" Scale factor fixed for phase:", ph, 0.0f, 1);
      pp.Prof_Code(Scale) = 0.0f;
    }
    if (single_crystal(ph, ip)) {
      single_crystal_lines(ph, ip, false);
    } else {
      if (pat.Nor == 1 && std::abs(pp.Prof_Code(Pref1)) >= 0.2f && std::abs(pp.Prof_Par(Pref1) - 1.0f) < 1.0e-5f)
        pp.Prof_Par(Pref1) = 0.999f;
      powder_lines(ph, ip, false);
      if (pp.Npr == 7 && (pp.Prof_Par(X) < 0.0f || pp.Prof_Par(Y) < 0.0f)) {
        run_messages::Put_Message(" Input X and/or Y parameters negative!");
        run_messages::Put_Message("                (value fixed at 0.001)");
        for (const int s : {int(X), int(Y)})
          if (pp.Prof_Par(s) < 0.0f) pp.Prof_Par(s) = 0.001f;
      }
      if (pat.Nor == 2 || pat.Nor == 3) {
        out(format_line("(a,2i4)", " =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)", pp.naxes,
                        pp.N_Int_steps));
        out("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
        for (int a = 1; a <= std::min(pp.naxes, 4); ++a)
          out(format_line("(3f6.2,4f12.4)", pp.PO_Axis(a, 1), pp.PO_Axis(a, 2), pp.PO_Axis(a, 3), pp.PO_Axis(a, 4),
                          0.0f, pp.PO_Axis(a, 5), 0.0f));
      }
    }
    List_Phase_Codewords(ph, ip);
    microstructure(ph, ip);
    out(" => Cell constraints according to Laue symmetry: ");
    if (first_pass && cm::Cells.Phase_Cell_Set(ph)) latx_crystal_metrics::write_crystal_cell(cm::Cells.Phase_Cell(ph), Listing_Unit);
    first_pass = false;
  }
}

void Phase_Vectors_And_Constraints(int ph) {
  cm::Phase_Type& p = cm::Phases(ph);
  if (p.Nvk != 0) {
    const int n = std::min(std::abs(p.Nvk), rd::Max_Kvectors);
    const bool augmented = p.Nvk_Neg == "Y";
    std::vector<int> equivalent(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
      p.Kvec_Used(i) = 1;
      equivalent[static_cast<std::size_t>(i)] =
          latx_kvector_groups::K_Equiv_Minus_K({p.PVK(i, 1), p.PVK(i, 2), p.PVK(i, 3)}, p.Space_Group.Latt_Symb) ? 1 : 0;
    }
    if (augmented)
      for (int i = n / 2 + 1; i <= n; ++i)
        if (equivalent[static_cast<std::size_t>(i)] == 1) p.Kvec_Used(i) = 0;
    if (augmented) {
      out(" => The list of [K] vectors has been augmented with [-K]");
      out(format_line("(a,i4)", " => Number of propagation vectors [K]+[-K] = ", n));
      out(" -> The effective number may be lower if some Ks are equivalent to -K");
    } else {
      out(format_line("(a,i4)", " => Number of propagation vectors [K] = ", n));
    }
    for (int i = 1; i <= n; ++i) {
      std::string line = format_line("(a,i3,3f10.5)", " => Vector [K]: ", i, p.PVK(i, 1), p.PVK(i, 2), p.PVK(i, 3));
      if (p.Kvec_Used(i) == 0) line += " -> Not used (eq. to a previous k-vector)";
      out(line);
      out(format_line("(a,i3,3f10.2)", "          Code: ", i, p.PVK_Code(i, 1), p.PVK_Code(i, 2), p.PVK_Code(i, 3)));
    }
  }
  if (p.Dis > 0) {
    both(with_number(" => Constraints on distances for phase", ph));
    for (int i = 1; i <= std::min(p.Dis, rd::Max_Soft_Restraints); ++i) {
      const cm::Dist_Restraint_Type& r = p.Dist_Restraints(i);
      const std::string line = format_line("(a,a,a,a,a,f8.4,a,f8.4)", "    Distance between ", r.Dist_Label1, " and ",
                                           r.Dist_Label2, " is ", r.Dist_Value, " with standard error: ", r.Dist_Sigma);
      both(line);
      out(" -> The following operation will be applied to the second atom:");
      out("    ITnum  Rotation part       Associated Translation");
      out(format_line("(a,i3,a,3f8.4,a)", "     (", r.Dist_Int, ")  + {", r.Dist_Vec[0], r.Dist_Vec[1], r.Dist_Vec[2], "}"));
    }
    sum("    (See output file *.OUT for symmetry details)");
  }
  if (p.Ang > 0) {
    both(with_number(" => Constraints on angles for phase", ph));
    for (int i = 1; i <= std::min(p.Ang, rd::Max_Soft_Restraints); ++i) {
      const cm::Ang_Restraint_Type& r = p.Ang_Restraints(i);
      both(format_line("(a,a,a,a,a,a,a,f8.3,a,f8.3)", "    Angle between atoms ", r.Ang_Label1, ", ", r.Ang_Label2, " and ",
                       r.Ang_Label3, " is ", r.Ang_Value, " with standard error: ", r.Ang_Sigma));
      out(" -> The following operation will be applied to the second and third atoms:");
    }
    sum("    (See output file *.OUT for symmetry details)");
  }
  if (p.Mom_Restr > 0) {
    both(with_number(" => Constraints on magnetic moments for phase", ph));
    for (int i = 1; i <= std::min(p.Mom_Restr, rd::Max_Soft_Restraints); ++i) {
      const cm::Mom_Restraint_Type& r = p.Mom_Restraints(i);
      both(format_line("(a,a,a,f8.4,a,f8.4)", "    Moment of ", r.Mom_Key, " is ", r.Mom_Value, " with standard error: ",
                       r.Mom_Sigma));
    }
  }
}

}  // namespace detail

void List_Phase_Codewords(int ph, int ip) {
  if (single_crystal(ph, ip)) {
    single_crystal_lines(ph, ip, true);
    return;
  }
  out(format_line("(a,i3)", " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#", ip));
  powder_lines(ph, ip, true);
}

void Describe_Size_Model(int model) {
  if (model >= 2 && model <= 7) {
    static const char* zones[] = {"00L", "0K0", "H00", "HK0", "H0L", "0KL"};
    out(std::string(" => Only ") + zones[model - 2] + " reflections are broadened by size");
    return;
  }
  if (model <= -2 && model >= -9) {
    out(" =>  Broadening of Bragg reflections according to the expressions: ");
    out("     HL(size) = SZ (0.360/pi^2) Lambda/cos(theta)  in 2theta space");
    out("     HL(size) = SZ (2.0/pi) d^5 Dtt1 1.E-03         in TOF space");
    out("     HL(size) = SZ 0.5 Dtt1/d 1.E-03                in energy space");
    out("     SZ is refined for the reflections satisfying");
    out("     n1.H+n2.K+n3.L = n4. n + n5");
    out("     (typical of antiphase domains)");
    return;
  }
  switch (model) {
    case 1:
      out(" => Platelet-like size effect: Lorentzian FWHM");
      out("    HL cos(theta) = Y + e cos(Phi), Y isotropic, e anisotropic,");
      out("    Phi the angle between [hkl] and the platelet axis [uvw]");
      break;
    case -1:
      out(" => Needle-like size effect: Lorentzian FWHM");
      out("    HL cos(theta) = Y + e sin(Phi), Y isotropic, e anisotropic,");
      out("    Phi the angle between [hkl] and the needle axis [uvw]");
      break;
    case 8: out(" => Only satellites are broadened by size effects"); break;
    case 9: out(" => Only h=2n+1,k=2m+1 are broadened by size effects"); break;
    case 10: out(" => Only (H0L) wiht H+L=2n are broadened by size effects"); break;
    case 11: out(" => Only (HKL) with H<>K are broadened by size effects"); break;
    case 12: out(" => Only (HKL) with h=2n+1 are broadened by size effects"); break;
    case 13: out(" => Only (HKL) with h=2n, k=2n+1 are broadened by size effects"); break;
    case 14:
      out(" => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 ");
      out("are broadened by size effects");
      break;
    case -14:
      out(" => Only (HKL) of the same parity are free ");
      out("from broadening effects (Cu3Au-Antiphase Domains) ");
      break;
    default:
      if (model >= 15 && model <= 22) out(" => Anisotropic Broadening using Spherical (or Cubic) Harmonics");
  }
}

void Describe_Strain_Model(int model) {
  static const char* first[] = {" => Orth. strain in a tetragonal lattice ",
                                " => Strain along a-axis ",
                                " => Strain along [110] in a monoclinic P112/m lattice ",
                                " => Strain along [1,1,0] and [1,-1,0] in a P112/m lattice ",
                                " => Strain along a and/or b in an orthorrombic lattice ",
                                " => Strain along a, b and c in an orthorrombic lattice ",
                                " => Uniaxial strain along a direction [S1,S2,S3] ",
                                " => Strain adapted for hexagonal lattices   ",
                                " => Strain adapted for compounds LaNi5-like. Formula by:  ",
                                " => Strain adapted for Orthogonal lattices   ",
                                " => Strain in Monoclinic lattices (001-> 2-fold axis)"};
  if (model < 1 || model > 11) return;
  out(first[model - 1]);
  out("    Gaussian FWHM of the strain broadening, with P = 180/pi sqrt(8 Ln2) 1.E-03 tan(theta)");
}

void Describe_Shift_Model(int model) {
  if (model == 1) {
    out(" => Uniaxial shifts along a direction [S1,S2,S3] ");
    out("     Shift of Bragg reflections of the form: ");
    out("             Shv = Shift1 * cos(Phi)    (Ishif= 1)");
    out("          or Shv = Shift1 * sin(Phi)    (Ishif=-1)");
    out("     Where Phi is the angle: between [hkl] and [S1,S2,S3]");
  } else if (model == 2) {
    out(" =>  Shift of Bragg reflections of the form (Ishif= 2): ");
    out("        Shv = coeff(hkl) * Shift1 * tan(theta)  ");
    out("     Where coeff(hkl) is a user-given coefficient for each");
    out("     reflection read in CODFILn.hkl");
  } else if ((model >= 101 && model <= 114) || model == -102 || (model >= -10 && model <= -2)) {
    out(" =>  Shifts of Bragg reflections according to the expressions: ");
    out("     Shv = Shift 2.0 d^2 tan(theta) 1.E-02  (2theta), -Shift d^3 Dtt1 1.E-02 (TOF),");
    out("     Shift 0.5 Dtt1/d 1.E-02 (energy)");
  } else {
    out(" ==> Sorry, no shift model available! ");
  }
}

}  // namespace run_setup
