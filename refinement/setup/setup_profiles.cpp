// The per-pattern profile block of a phase: scale, extinction, cell and
// profile parameters with their codewords, the microstructure models, and
// after the pass the propagation vectors and geometric constraints.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "control_writer.h"
#include "intensity_corrections.h"
#include "latx_crystal_metrics.h"
#include "latx_kvector_groups.h"
#include "listing_fields.h"
#include "lsq_restraints.h"
#include "orbital_form_factors.h"
#include "rigid_body_groups.h"
#include "run_dimensions.h"
#include "setup_internal.h"

namespace run_setup {

using namespace detail;
namespace rd = run_dimensions;

namespace {

// Closing line shared by the descriptions of the eight harmonic size models, 15 to 22, in
// Describe_Size_Model.
const char* const Harmonics_Reference =
    "    Symmetrised harmonics after M. Jarvinen, J. Appl. Cryst. 26, 525 (1993)";

// Profile slots by their role.
enum Slot {
  // A slot number indexes Prof_Par and Prof_Code alike, so one name reaches both a value and its
  // codeword. U2, Ur and Alph0t each open a run that the code reads as U2 + 1, U2 + 2 and so on.
  // The roles hold for powder patterns; integrated-intensity phases read many of the same numbers
  // as scale factors or extinction parameters, so changing a number here affects both.
  Scale = 1, Bover = 2, U = 3, V = 4, W = 5, Pref1 = 12, Pref2 = 13, Asym1 = 14, X = 15, Y = 16, Shape = 17,
  Str1 = 18, Str2 = 19, Str3 = 20, GSize = 34, Asym2 = 35, Asym3 = 36, Asym4 = 37, S_L = 41, D_L = 42, U2 = 43,
  Ur = 46, EtaR0 = 49, Xr = 50, LSize = 51, Alph0t = 60
};

// The values or codes of the slots in (Fw.d) fields; a value too wide for its
// field (a scale of 10^9, a time-of-flight variance of 10^5) takes fewer
// decimals in it.
std::string values(const cm::Phase_Pattern_Type& pp, std::initializer_list<int> slots, bool codes, int w = 12,
                   int d = 5) {
  std::string line;
  for (const int s : slots) line += listing_fields::Fitted_Field(codes ? pp.Prof_Code(s) : pp.Prof_Par(s), w, d);
  return line;
}

// The six cell values come from Cell_Par, while their codewords stand in slots 6 to 11 of
// Prof_Code. That is why the cell has its own helper instead of a slot list given to values().
std::string cell_values(const cm::Phase_Pattern_Type& pp) {
  std::string line;
  for (int i = 1; i <= 6; ++i) line += format_line("(f12.5)", pp.Cell_Par(i));
  return line;
}

// The profile lines of the phase in a powder pattern: values, or codewords.
void powder_lines(int ph, int ip, bool codes) {
  const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
  const cm::Pattern_Type& pat = cm::Patterns(ip);
  // The codes flag is captured here, so one body lists both passes and each codeword lands in the
  // same column as its value.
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
  // The unit of the pattern decides how a slot is read. Slot 17, for example, is listed as the
  // extinction parameter for time of flight and as eta or m otherwise, and slots 14 and 35 to 37
  // change from asymmetry to alpha and beta. A new line has to go into the right branch, with the
  // meaning its slots have there.
  if (pat.Uni == 1) {
    line(" => Overall scale factor: ", {Scale});
    line(" => T.O.F. Extinction parameter: ", {Shape});
    line(" => Overall temperature factor: ", {Bover});
    line(" => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ", {U, V, W});
    line(" => T.O.F. <Unused> Xt,Yt parameters: ", {X, Y});
    line(" => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ", {GSize, LSize});
    line(" => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ", {Ur, Ur + 1, Ur + 2});
    line(" => T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ", {EtaR0, Xr});
    // Notes of this kind are tied to the values pass, because the function runs a second time for
    // the codewords and would repeat them.
    if (!codes && pp.Prof_Par(Xr) != 0.0f)
      out(" => LSiz is not used by the time-of-flight profiles: their Lorentzian size is that of the size model");
    cell();
    line(" => Preferred orientation parameters: ", {Pref1, Pref2});
    line(" => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ", {Asym1, Asym2, Asym3, Asym4});
    if (!codes && pp.Npr == 7)
      out(" => Profile 7 of a time-of-flight pattern is a symmetric pseudo-Voigt: the exponentials alph0, beta0, "
          "alph1, beta1 and S_L, D_L of its line are not used");
    line(" => Strain parameters s2,s1,s0: ", {Str1, Str2, Str3});
    const cm::Phase_Type& phase = cm::Phases(ph);
    // The note needs both Str and Strain_Model at zero and at least one nonzero value. With Str3 =
    // 0.2 and no model it is written; with Strain_Model = 7 the same value passes without it.
    if (!codes && phase.Str == 0 && phase.Strain_Model == 0 &&
        (pp.Prof_Par(Str1) != 0.0f || pp.Prof_Par(Str2) != 0.0f || pp.Prof_Par(Str3) != 0.0f))
      out(" => Str1, Str2, Str3 are not used without a strain model (Strain-Model 0)");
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
  // The widths of the second wavelength take slots 43 to 45 and are listed whenever the pattern
  // has a nonzero Ratio_Neg, whatever the profile number.
  if (pat.Ratio_Neg != 0) line(codes ? " => CU2,CV2,CW2 for lambda(2) :" : " => U2,V2,W2 for lambda(2) :", {U2, U2 + 1, U2 + 2});
  // Slots 41 and 42 are labelled by profile: left and right Par for 11, plain shape parameters for
  // 4, and the two source and detector ratios for 12. Profile 7 lists them only when Uni is 0,
  // which agrees with the time-of-flight note above that they are not used there.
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

// What the extinction model of an integrated-intensity phase takes of the
// seven extinction parameters. The mosaic models (2, 3) need the mean path
// length that a flipping-ratio file gives with each reflection; a Laue
// pattern corrects by models 1 and 4 only.
std::string extinction_model_line(int model, bool laue) {
  const std::string head = format_line("(a,i0)", " => Extinction model ", model);
  switch (model) {
    case 1: return head + " (isotropic): Ext1 is used, Ext2 to Ext7 are not";
    case 2:
    case 3:
      // The Laue test stands inside the mosaic cases only, since models 1 and 4 use the same
      // parameters for Laue and other data.
      if (laue) return head + " (mosaic) is not applied to Laue data: Ext1 to Ext7 are not used";
      return head + (model == 2 ? " (mosaic, Gaussian)" : " (mosaic, Lorentzian)") +
             ": Ext1 and Ext2 are used, Ext3 to Ext7 are not; it corrects reflections that carry a path length"
             " (flipping ratios)";
    case 4: return head + " (anisotropic): Ext1 to Ext6 are used, Ext7 is not";
    default: return head + ": no extinction correction, Ext1 to Ext7 are not used";
  }
}

// Runs twice for a pattern: with codes false from Phase_Profiles, then with codes true through
// List_Phase_Codewords. Both passes list the scale factors or domain fractions and the extinction
// parameters from the same slots; the values pass adds the notes, the cell and the Lambda/2
// parameter.
void single_crystal_lines(int ph, int ip, bool codes) {
  const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
  const cm::Phase_Type& p = cm::Phases(ph);
  // This local helper hides the file's values() function. It takes a span because the slot lists
  // are built at run time, which an initializer list does not allow.
  const auto values = [&](std::string_view text, std::span<const int> slots) {
    std::string line(text);
    for (const int s : slots) line += listing_fields::Fitted_Field(codes ? pp.Prof_Code(s) : pp.Prof_Par(s), 12, 5);
    out(line);
  };
  // Serves only parameters in consecutive slots, such as the extinction run 13 to 19. The scale
  // factors are scattered and go through scale_group.
  const auto group = [&](std::string_view text, int first, int count) {
    std::vector<int> slots;
    for (int s = first; s < first + count; ++s) slots.push_back(s);
    values(text, slots);
  };
  // The slots of the 24 scale factors of an integrated-intensity phase (with
  // domains: the overall scale, then the domain fractions).
  static constexpr std::array<int, 24> scale_slots{1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                   26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
  // Here first is a position in scale_slots counted from 0, not a slot number. The table skips 6
  // to 11 (cell codewords), 13 to 19 (extinction) and 35 (Lambda/2), so those slots are not listed
  // as scales. The count is cut to the places left: from position 19 at most 5 slots are taken,
  // which keeps the subspan inside the 24 entries.
  const auto scale_group = [&](std::string_view text, int first, int count) {
    values(text, std::span<const int>(scale_slots).subspan(static_cast<std::size_t>(first),
                                                          static_cast<std::size_t>(std::clamp(count, 0, 24 - first))));
  };
  if (p.N_Domains != 0) {
    out(codes ? " ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:" : " ==> Scale and Domain Fractions:");
    group(" => Scale factor : ", Scale, 1);
    // One fraction fewer than the number of domains is listed, and at most 23, because position 0
    // of the table holds the overall scale. With N_Domains = 8 there are 7 fractions: the first
    // row takes slots 2, 3, 4, 5, 12 and 20, the second row slot 21 alone.
    const int fractions = std::min(p.N_Domains - 1, 23);
    // A single domain gives 0 fractions and a negative N_Domains gives a negative number; both end
    // as the label without values.
    if (fractions < 6) scale_group(" => Domain Fractions ( 1: 5): ", 1, std::max(fractions, 0));
    else
      for (int r = 0; r * 6 < fractions; ++r)
        scale_group(r == 0 ? " => Domain Fractions ( 1: 6): "
                           : format_line("(a,i2,a,i2,a)", "                     (", 6 * r + 1, ":", 6 * r + 6, "): "),
                    1 + 6 * r, std::min(6, fractions - 6 * r));
  } else {
    if (codes) out(format_line("(a,i3)", " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern ", ip));
    // Rows are written whole, six factors at a time. A Num_ScaleFact of 7 gives two rows and lists
    // twelve slots, and 0 is raised to 1 so that the first row still appears.
    const int n = std::clamp(pp.Num_ScaleFact, 1, 24);
    for (int r = 0; r * 6 < n; ++r)
      scale_group(format_line("(a,i2,a,i2,a)", " => Scale factors (", 6 * r + 1, ":", 6 * r + 6, codes ? "): " : ") : "),
                  6 * r, 6);
  }
  // Ext1 to Ext7 are slots 13 to 19, numbers that a powder phase uses for preferred orientation,
  // asymmetry, X, Y, shape and strain.
  group(codes ? " => Extinction parameters: " : " => Extinction  parameters: ", 13, 7);
  if (!codes) {
    out(extinction_model_line(p.Ext_Model, cm::Patterns(ip).Uni == 10));
    out(" => Not used by integrated intensities: Npr, Pr1, Pr2, Pr3, Brind, Ph_Shift of the phase's lines for the"
        " pattern (its Jtyp is the pattern's Job)");
    out(" => Direct cell parameters: " + cell_values(pp));
    group(" => Lambda/2    parameters: ", Asym2, 1);
    if (cm::Patterns(ip).Uni == 10) out(" => Not used by Laue data: x-Lambda/2 (each observation has its own wavelength)");
  }
}

// An Irf of 4 or -4 selects integrated intensities for one pattern, Cry = 4 for the whole run.
// Phase_Profiles and List_Phase_Codewords both ask here, so the values and the codewords of a
// pattern take the same branch.
bool single_crystal(int ph, int ip) {
  return std::abs(cm::Phase_Patterns(ph, ip).Irf) == 4 || cm::Job_Options.Cry == 4;
}

// The harmonic coefficients of an anisotropic size model: lattice line and the
// coefficient names, each header line followed by the values and codewords.
struct Harmonic_Table {
  const char* lattice;
  // The number, not the text, decides how many slots a row reads, and the next row goes on from
  // there. If the two disagree, every later coefficient of the model stands under a wrong name.
  std::vector<std::pair<const char*, int>> headers;  // names, number of coefficients
};

// The position in the table is the model number minus 15, so the order of the entries is part of
// their meaning: model 17 is entry 2, the cubic one. Describe_Size_Model keeps its texts in the
// same order, and a new entry has to go into both. The result points to static data and is null
// outside 15 to 22, which the caller has to test.
const Harmonic_Table* harmonic_table(int model) {
  static const Harmonic_Table tables[] = {
      {"    broadening for a monoclinic lattice (b-unique)",
       {{"    Y00        Y22+        Y22-       Y20         Y44+      Y44-", 6}, {"    Y42+       Y42-        Y40", 3}}},
      {"    broadening for a trigonal lattice (hexagonal setting)",
       {{"    Y00        Y20         Y40        Y43-        Y60       Y63", 6}, {"       Y66+", 1}}},
      {"    broadening for a cubic lattice", {{"    K00        K41         K61        K62         K81 ", 5}}},
      {"    broadening for an orthorhombic lattice ", {{"    Y00        Y20         Y22+       Y40         Y42+      Y44+", 6}}},
      {"    broadening for a hexagonal lattice ", {{"    Y00        Y20         Y40        Y60         Y66+      Y66-", 6}}},
      {"    broadening for a trigonal lattice (hexagonal setting)",
       {{"    Y00        Y20         Y40        Y43+        Y43- ", 5}}},
      {"    broadening for a tetragonal lattice ",
       {{"    Y00        Y20         Y40        Y44+        Y44-      Y60", 6}, {"    Y64+       Y64-", 2}}},
      {"    broadening for a triclinic lattice ", {{"    Y00        Y20         Y21+       Y21-        Y22+      Y22-", 6}}},
  };
  return model >= 15 && model <= 22 ? &tables[model - 15] : nullptr;
}

void harmonic_coefficients(int ph, int ip) {
  const cm::Phase_Type& p = cm::Phases(ph);
  const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
  const Harmonic_Table* table = harmonic_table(std::abs(p.Size_Model));
  // Models without harmonics end here, so microstructure can call this for any size model.
  if (!table) return;
  out(std::abs(p.Size_Model) == 17 ? " => Coefficients of Cubic Harmonics for anisotropic size "
                                   : " => Coefficients of Spherical Harmonics for anisotropic size ");
  out(table->lattice);
  int slot = GSize + 17;  // the coefficients stand from slot 51 on
  for (const auto& [names, count] : table->headers) {
    std::string v, c;
    // The slot runs on across the header rows. For model 15 the first row reads slots 51 to 56 and
    // the second 57 to 59.
    for (int i = 0; i < count; ++i, ++slot) {
      v += format_line("(f11.5)", pp.Prof_Par(slot));
      c += format_line("(f11.2)", pp.Prof_Code(slot));
    }
    out(names);
    out(v);
    out(c);
  }
}

// The anisotropic shift coefficients of the models 101 to 114 and -102, line
// by line as the control file gives them: the names with the Laue class,
// the values and their codewords.
void shift_coefficients(int ph, int ip) {
  const std::vector<std::pair<std::string, std::vector<int>>> lines =
      control_writer::Shift_Coefficient_Lines(cm::Phases(ph).ModS);
  // A model with no coefficient lines ends here, before the heading is written.
  if (lines.empty()) return;
  const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
  out(" => Shift coefficients D2_HKL and D4_HKL, and their codes:");
  for (const auto& [names, slots] : lines) {
    std::string v, c;
    for (const int slot : slots) {
      v += listing_fields::Fitted_Field(pp.Prof_Par(slot), 12, 5);
      c += listing_fields::Fitted_Field(pp.Prof_Code(slot), 12, 2);
    }
    // The first character of the control-file line is replaced by a blank. The names line must not
    // be empty, because substr(1) throws on an empty string.
    out(" " + names.substr(1));
    out(v);
    out(c);
  }
}

// Str decides which blocks are listed. The size model is described for Str below 2 and the strain
// model for Str = 0 only, while the shift model depends on ModS alone. Values and codewords stand
// together here, unlike the profile lines, which are listed in two passes.
void microstructure(int ph, int ip) {
  const cm::Phase_Type& p = cm::Phases(ph);
  const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
  if (p.Str < 2) {
    if (p.Size_Model != 0) {
      out(format_line("(a,i4,a)", " => The ", p.Size_Model, "th model for size is used"));
      Describe_Size_Model(p.Size_Model);
    }
    if (std::abs(p.Size_Model) == 1)
      out(format_line("(a,3f8.4)", " => Platelet(1) or Needle(-1) axis: ", p.Size_Axis(1), p.Size_Axis(2), p.Size_Axis(3)));
    // For these models the negated number is also the count of conditions. Model -3 lists three of
    // them, with their size parameters in slots 51, 52 and 53.
    if (p.Size_Model >= -9 && p.Size_Model <= -2) {
      out(" => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): ");
      for (int k = 1; k <= -p.Size_Model; ++k) {
        // The condition numbers are rounded before the integer format. Plain truncation would turn
        // a stored 2.9999 into 2.
        const auto n = [&](int i) { return int(std::lround(p.Size_Cond_N(i, k))); };
        out(format_line("(i3,a,i3,a,i3,a,i3,a,i3,a,a,f10.5,a,f8.2,a,3i1)", n(1), " H + ", n(2), " K + ", n(3), " L = ",
                        n(4), " n +/- ", n(5), " ; ", "   Size-param:", pp.Prof_Par(50 + k), "  Code: ",
                        pp.Prof_Code(50 + k), "  Additional condition:", p.Size_Cond_Hkl(1, k), p.Size_Cond_Hkl(2, k),
                        p.Size_Cond_Hkl(3, k)));
      }
    }
    harmonic_coefficients(ph, ip);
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
    // Slots 38 to 40 hold the general shift parameters. An integrated-intensity phase lists slot
    // 38 as the last of its 24 scale factors.
    out(" => Shift parameters: " + values(pp, {38, 39, 40}, false, 10, 5));
    out("              Codes : " + values(pp, {38, 39, 40}, true, 10, 2));
    if (std::abs(p.ModS) == 1)
      out(format_line("(a,3f8.4)", " => Shift-cos(1) or Shift-sin(-1) axis: ", p.Shift_Axis(1), p.Shift_Axis(2), p.Shift_Axis(3)));
    shift_coefficients(ph, ip);
    // As with the size conditions, the negated model number is the count. Model -4 lists four
    // conditions, with their shifts in slots 64 to 67, directly after the thermal time-of-flight
    // slots 60 to 63.
    if (p.ModS >= -10 && p.ModS <= -2) {
      out(" => Shift conditions and shift parameters");
      for (int k = 1; k <= std::min(-p.ModS, 10); ++k)
        out(format_line("(i3,a,i3,a,i3,a,i3,a,i3,a,a,f10.5,a,f8.2)", p.Shift_Cond(1, k), "H + ", p.Shift_Cond(2, k), "K + ",
                        p.Shift_Cond(3, k), "L = ", p.Shift_Cond(4, k), "n +/- ", p.Shift_Cond(5, k), " ; ",
                        "   Shift-param:", pp.Prof_Par(63 + k), "  Code: ", pp.Prof_Code(63 + k)));
    }
  }
}

// Only the first four characters count, and they are compared as upper case. A type has to be
// added here before local_axes will build a rotation for its atoms.
bool orbital_key(const std::string& typ) {
  const std::string key = typ.substr(0, 4);
  return key == "MULT" || key == "DIPO" || key == "QUAD" || key == "HXAP" || key == "DISP";
}

// The rotation to the local Cartesian axes of every orbital atom of phase ph,
// from the atoms that define it or from its axis and angle, and its listing.
// One operator of a distance or angle constraint: its number, the rotation
// the constraint applies and its translation.
std::string operator_row(int n, const latx_math_3d::vec3<float>& t) {
  // An empty text means that no rotation belongs to the number, and the row then says that none is
  // applied.
  std::string rotation = lsq_restraints::Rotation_Text(n);
  if (rotation.empty()) rotation = "(none: not applied)";
  // Pads to 18 columns but does not shorten. The text for a missing rotation has 19 characters,
  // and a plain resize to 18 would cut off its closing bracket.
  rotation.resize(std::max<std::size_t>(rotation.size(), 18), ' ');
  return format_line("(a,i3,a,a,a,3f8.4,a)", "     (", n, ") ", rotation, " + {", t[0], t[1], t[2], "}");
}

// Needs the cell of the phase, which the caller tests first. It scans the atoms of the phase in
// the common atom list, builds the rotation of each orbital atom in place in Local_Rotation, and
// lists it. The rotation belongs to the record, not to the atom, so atoms with the same record
// number write the same matrix. It runs for each pattern in use and so repeats its listing.
void local_axes(int ph) {
  const cm::Phase_Type& p = cm::Phases(ph);
  const int offset = cm::Atom_Offset(ph);
  namespace off = orbital_form_factors;
  for (int j = 1; j <= std::min(p.Nat, rd::NATS - offset); ++j) {
    const cm::Atom_Type& a = cm::Atoms(offset + j);
    std::string key(4, ' ');
    lsu::assign_text(key, a.Typ);
    if (!orbital_key(key)) continue;
    const int record = a.Spc;
    // A record number outside either array is skipped. The rotations and the orbital records have
    // their own sizes, so the smaller one is the limit.
    if (record < 1 || record > std::min(off::Max_Orbital_Records, cm::Form_Factors.Orbital.extent(1))) continue;
    const cm::Orbital_Record_Type& r = cm::Form_Factors.Orbital(record);
    // The record says how its frame was given: by four atom labels in a text, or in the form that
    // Build_Local_Rotation reads.
    if (r.Local_Frame_By_Atoms)
      Local_Axes_From_Atoms(offset, ph, r.Local_Frame_Text, off::Local_Rotation(record));
    else
      off::Build_Local_Rotation(record, ph);
    const latx_math_3d::mat3<float>& m = off::Local_Rotation(record);
    out(format_line("(a,a6,2x,a4)", " => Rotation matrix to local cartesian axis for atom: ", a.Atom, key));
    out(format_line("(9f9.5)", m(1, 1), m(1, 2), m(1, 3), m(2, 1), m(2, 2), m(2, 3), m(3, 1), m(3, 2), m(3, 3)));
  }
}

}  // namespace

namespace detail {

// Lists each pattern to which the phase contributes: values, codewords, microstructure, then cell
// and local axes. It also changes stored data, so the order matters. The scale codeword and the
// first preferred orientation parameter are adjusted before they are listed, whereas negative X
// and Y are listed as given and replaced afterwards. Cell_Volume and Shift_Cond_Zero are set on
// the way.
void Phase_Profiles(int ph) {
  cm::Phase_Type& p = cm::Phases(ph);
  // the shift conditions whose n1, n2 and n3 are all zero, which the shift model does not try
  p.Shift_Cond_Zero = 0;
  if (p.ModS >= -10 && p.ModS <= -2)
    for (int k = 1; k <= -p.ModS; ++k)
      if (p.Shift_Cond(1, k) == 0 && p.Shift_Cond(2, k) == 0 && p.Shift_Cond(3, k) == 0) ++p.Shift_Cond_Zero;
  // Stays true until the first pattern with Cont = 1 is finished, since skipped patterns leave the
  // loop body before it is cleared. It limits the crystal cell to one listing per phase.
  bool first_pass = true;
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
    const cm::Pattern_Type& pat = cm::Patterns(ip);
    if (pp.Cont != 1) continue;
    out("");
    out(format_line("(a,i3)", single_crystal(ph, ip) ? " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:"
                                                      : " =>-------> PROFILE PARAMETERS FOR PATTERN:", ip));
    const latx::barray1<float>& c = pp.Cell_Par;
    const double ca = std::cos(c(4) * M_PI / 180.0), cb = std::cos(c(5) * M_PI / 180.0), cg = std::cos(c(6) * M_PI / 180.0);
    // The volume is a b c times the root of 1 - ca² - cb² - cg² + 2 ca cb cg. Angles of 90, 90 and
    // 120 degrees give 0.75 under the root, a factor of 0.866. Angles that no cell can have, such
    // as three of 130 degrees, give about -0.77; the limit at zero turns this into a volume of 0
    // instead of a NaN.
    Cell_Volume(ph, ip) = float(c(1) * c(2) * c(3) * std::sqrt(std::max(0.0, 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg)));
    if ((pp.Npr == 4 || pp.Npr >= 8) && pat.Uni == 1 && (pat.Iabscor == 2 || pat.Iabscor == 4))
      intensity_corrections::Cylinder_Absorption_Coeffs(0.5f * pat.Glb_Par(9));
    // The codeword is cleared before List_Phase_Codewords runs, so the listing shows the scale as
    // fixed. The message appears only when a nonzero codeword was given.
    if (std::abs(p.Jbt) == 2 && pp.Prof_Code(Scale) != 0.0f) {
      run_messages::Put_Message_Values(" Scale factor fixed for phase:", ph, 0.0f, 1);
      pp.Prof_Code(Scale) = 0.0f;
    }
    if (single_crystal(ph, ip)) {
      single_crystal_lines(ph, ip, false);
    } else {
      // A first preferred orientation parameter that has a codeword of at least 0.2 in size and
      // starts at 1 is moved to 0.999. This is done before powder_lines, so the listed value is
      // the one that is kept.
      if (pat.Nor == 1 && std::abs(pp.Prof_Code(Pref1)) >= 0.2f && std::abs(pp.Prof_Par(Pref1) - 1.0f) < 1.0e-5f)
        pp.Prof_Par(Pref1) = 0.999f;
      powder_lines(ph, ip, false);
      // Comes after powder_lines, so the listing keeps the values as they were given. Each
      // parameter is tested on its own: X = -0.1 with Y = 0.2 becomes X = 0.001 with Y unchanged,
      // and an exact 0 stays 0.
      if (pp.Npr == 7 && (pp.Prof_Par(X) < 0.0f || pp.Prof_Par(Y) < 0.0f)) {
        run_messages::Put_Message(" Input X and/or Y parameters negative!");
        run_messages::Put_Message("                (value fixed at 0.001)");
        for (const int s : {int(X), int(Y)})
          if (pp.Prof_Par(s) < 0.0f) pp.Prof_Par(s) = 0.001f;
      }
      List_Unused_Profile_Values(ph, ip, first_pass);
      if (pat.Nor == 2 || pat.Nor == 3) {
        out(format_line("(a,2i4)", " =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)", pp.naxes,
                        pp.N_Int_steps));
        out("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
        for (int a = 1; a <= pp.naxes; ++a) {
          // Each axis owns two neighbouring slots, the March-Dollase coefficient and then its
          // fraction, starting at 85. The third axis has its coefficient in slot 89 and its
          // fraction in slot 90.
          const int md = 85 + 2 * (a - 1), fraction = md + 1;
          out(format_line("(3f6.2,4f12.4)", pp.PO_Axis(1, a), pp.PO_Axis(2, a), pp.PO_Axis(3, a), pp.Prof_Par(md),
                          pp.Prof_Code(md), pp.Prof_Par(fraction), pp.Prof_Code(fraction)));
        }
      }
    }
    List_Phase_Codewords(ph, ip);
    microstructure(ph, ip);
    out(" => Cell constraints according to Laue symmetry: ");
    if (first_pass && cm::Cells.Phase_Cell_Set(ph)) latx_crystal_metrics::write_crystal_cell(cm::Cells.Phase_Cell(ph), Listing_Unit);
    first_pass = false;
    // The local axes need the orthogonalisation matrix of the phase cell, hence the test.
    if (cm::Cells.Phase_Cell_Set(ph)) local_axes(ph);
  }
}

// Lists the propagation vectors and the distance, angle and moment constraints of the phase. It
// also sets Kvec_Used and Kvec_Equiv, so it has a lasting effect beyond the listing.
void Phase_Vectors_And_Constraints(int ph) {
  cm::Phase_Type& p = cm::Phases(ph);
  // Cleared before the test on Nvk, so a phase without vectors keeps no marks from earlier.
  cm::Lsq_Phases(ph).Kvec_Equiv.fill(0);
  if (p.Nvk != 0) {
    // The sign of Nvk plays no part in the count, which is cut to the size of the vector arrays.
    const int n = std::min(std::abs(p.Nvk), rd::Max_Kvectors);
    const bool augmented = p.Nvk_Neg == "Y";
    // which vectors are equivalent to their opposite: kept for the cycle reports
    latx::barray1<int>& equivalent = cm::Lsq_Phases(ph).Kvec_Equiv;
    for (int i = 1; i <= n; ++i) {
      p.Kvec_Used(i) = 1;
      // A vector is equivalent to its opposite when 2k is a reciprocal lattice vector, which
      // depends on the centring. For k = (1/2, 0, 0), 2k = (1, 0, 0) belongs to the reciprocal
      // lattice of a P cell, but not to that of a C cell, where h + k must be even.
      equivalent(i) =
          latx_kvector_groups::K_Equiv_Minus_K({p.PVK(i, 1), p.PVK(i, 2), p.PVK(i, 3)}, p.Space_Group.Latt_Symb) ? 1 : 0;
    }
    // In an augmented list the second half holds the opposite vectors. With n = 4, vector 3 or 4
    // is dropped when it is equivalent to its own opposite, as it would then repeat one of the
    // first half. The first half stays in use. The loop above must have set every flag to 1 first.
    if (augmented)
      for (int i = n / 2 + 1; i <= n; ++i)
        if (equivalent(i) == 1) p.Kvec_Used(i) = 0;
    if (augmented) {
      out(" => The list of [K] vectors has been augmented with [-K]");
      out(format_line("(a,i4)", " => Number of propagation vectors [K]+[-K] = ", n));
      out(" -> The effective number may be lower if some Ks are equivalent to -K");
    } else {
      out(format_line("(a,i4)", " => Number of propagation vectors [K] = ", n));
    }
    for (int i = 1; i <= n; ++i) {
      std::string line = format_line("(a,i3,3f10.5)", " => Vector [K]: ", i, p.PVK(i, 1), p.PVK(i, 2), p.PVK(i, 3));
      // A dropped vector is still listed with its codes, so the numbering agrees with PVK.
      if (p.Kvec_Used(i) == 0) line += " -> Not used (eq. to a previous k-vector)";
      out(line);
      out(format_line("(a,i3,3f10.2)", "          Code: ", i, p.PVK_Code(i, 1), p.PVK_Code(i, 2), p.PVK_Code(i, 3)));
    }
  }
  if (p.Dis > 0) {
    both(with_number(" => Constraints on distances for phase", ph));
    // The count given for the phase can exceed the storage, so the loop stops at the array limit.
    // The angle and moment lists do the same.
    for (int i = 1; i <= std::min(p.Dis, rd::Max_Soft_Restraints); ++i) {
      const cm::Dist_Restraint_Type& r = p.Dist_Restraints(i);
      const std::string line = format_line("(a,a,a,a,a,f8.4,a,f8.4)", "    Distance between ", r.Dist_Label1, " and ",
                                           r.Dist_Label2, " is ", r.Dist_Value, " with standard error: ", r.Dist_Sigma);
      both(line);
      out(" -> The following operation will be applied to the second atom:");
      out("    ITnum  Rotation part       Associated Translation");
      out(operator_row(r.Dist_Int, r.Dist_Vec));
    }
    // The operator rows above go through out() alone, so the summary gets this pointer to them.
    sum("    (See output file *.OUT for symmetry details)");
  }
  if (p.Ang > 0) {
    both(with_number(" => Constraints on angles for phase", ph));
    for (int i = 1; i <= std::min(p.Ang, rd::Max_Soft_Restraints); ++i) {
      const cm::Ang_Restraint_Type& r = p.Ang_Restraints(i);
      both(format_line("(a,a,a,a,a,a,a,f8.3,a,f8.3)", "    Angle between atoms ", r.Ang_Label1, ", ", r.Ang_Label2, " and ",
                       r.Ang_Label3, " is ", r.Ang_Value, " with standard error: ", r.Ang_Sigma));
      out(" -> The following operation will be applied to the second and third atoms:");
      out("    ITnum  Rotation part       Associated Translation");
      // An angle has two operators, one for the second atom and one for the third. Ang_Int counts
      // them from 0 and the columns of Ang_Vec from 1, hence j + 1.
      for (int j = 0; j < 2; ++j)
        out(operator_row(r.Ang_Int[j], {r.Ang_Vec(1, j + 1), r.Ang_Vec(2, j + 1), r.Ang_Vec(3, j + 1)}));
    }
    sum("    (See output file *.OUT for symmetry details)");
  }
  if (p.Mom_Restr > 0) {
    both(with_number(" => Constraints on magnetic moments for phase", ph));
    // A moment constraint concerns one named moment and has no symmetry operator to list.
    for (int i = 1; i <= std::min(p.Mom_Restr, rd::Max_Soft_Restraints); ++i) {
      const cm::Mom_Restraint_Type& r = p.Mom_Restraints(i);
      both(format_line("(a,a,a,f8.4,a,f8.4)", "    Moment of ", r.Mom_Key, " is ", r.Mom_Value, " with standard error: ",
                       r.Mom_Sigma));
    }
  }
}

}  // namespace detail

// The generalised strain coefficients of a strain model chosen by Laue class
// (-2 2/m with c unique, then the class numbers 1 to 14): the names of each
// row and the slot of its first name. Quartic S_HKL terms for Str 1, the
// symmetrised harmonics for Str 4.
struct Strain_Names_Row {
  std::vector<std::string_view> names;
  // The names of a row take consecutive slots from here. Five names from 18 fill slots 18 to 22,
  // so the next row has to start at 23; a wrong start would print values under the wrong
  // coefficients.
  int first;
};

// The same model number gives different names for the two kinds of coefficients, so the caller
// passes whether Str is 4. A number outside the list gives no rows, and the caller then prints
// only its heading.
std::vector<Strain_Names_Row> strain_names(int model, bool harmonics) {
  using R = std::vector<Strain_Names_Row>;
  if (harmonics) {
    switch (model) {
      case -2:
      case 2: return R{{{"Y00", "Y20", "Y22+", "Y22-", "Y40"}, 18}, {{"Y42+", "Y42-", "Y44+", "Y44-"}, 23}};
      case 1: return R{{{"Y00", "Y20", "Y21+", "Y21-", "Y22+"}, 18}, {{"Y22-"}, 23}};
      case 3: return R{{{"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"}, 18}};
      case 4: return R{{{"Y00", "Y20", "Y40", "Y44+"}, 18}, {{"Y44-", "Y60", "Y64+", "Y64-"}, 22}};
      case 5: return R{{{"Y00", "Y20", "Y40", "Y44+"}, 18}, {{"Y60", "Y64+"}, 22}};
      case 6:
      case 8: return R{{{"Y00", "Y20", "Y40", "Y43+"}, 18}, {{"Y43-"}, 22}};
      case 7:
      case 9:
      case 10: return R{{{"Y00", "Y20", "Y40", "Y43-"}, 18}, {{"Y60", "Y63-", "Y66+"}, 22}};
      case 11: return R{{{"Y00", "Y20", "Y40", "Y60"}, 18}, {{"Y66+", "Y66-"}, 22}};
      case 12: return R{{{"Y00", "Y20", "Y40", "Y60"}, 18}, {{"Y66+"}, 22}};
      case 13: return R{{{"K00", "K41", "K61", "K62", "K81"}, 18}};
      case 14: return R{{{"K00", "K41", "K61", "K81"}, 18}};
      default: return {};
    }
  }
  switch (model) {
    case -2:
      // The setting with c unique keeps the terms that are even in l, such as S_112, S_310 and
      // S_130. Model 2 below, with b unique, keeps those even in k: S_121, S_301 and S_103. The
      // harmonic names are the same for both settings, so there the two cases share one row set.
      return R{{{"S_400", "S_040", "S_004", "S_220", "S_202"}, 18}, {{"S_022", "S_112", "S_310", "S_130"}, 23}};
    case 1:
      // The triclinic class has no symmetry to remove terms, so all 15 products of fourth degree
      // in h, k and l are listed, in slots 18 to 32.
      return R{{{"S_400", "S_040", "S_004", "S_220", "S_202"}, 18},
               {{"S_022", "S_211", "S_121", "S_112", "S_310"}, 23},
               {{"S_301", "S_130", "S_103", "S_013", "S_031"}, 28}};
    case 2:
      return R{{{"S_400", "S_040", "S_004", "S_220", "S_202"}, 18}, {{"S_022", "S_121", "S_301", "S_103"}, 23}};
    case 3: return R{{{"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"}, 18}};
    case 4:
    case 5: return R{{{"S_400", "S_004", "S_220", "S_202"}, 18}};
    case 6:
    case 7: return R{{{"S_400", "S_004", "S_112", "S_211"}, 18}};
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return R{{{"S_400", "S_004", "S_112"}, 18}};
    case 13:
    case 14: return R{{{"S_400", "S_220"}, 18}};
    default: return {};
  }
}

// The 5-character name of Laue class 1 to 14; blanks for another number.
std::string laue_class_name(int laue) {
  // Each name fills exactly five characters, blanks included, so the string has to be read by
  // position and not by its gaps. Class 7 starts at character 30 and gives "-3m R"; class 6 before
  // it is " -3 R". Adding or removing one blank would shift every later name.
  static constexpr std::string_view names = " -1   2/m  mmm  4/m 4/mmm -3 R-3m R -3   -3m1 -31m 6/m 6/mmm m3   m3m ";
  if (laue < 1 || laue > 14) return std::string(5, ' ');
  return std::string(names.substr(static_cast<std::size_t>(5 * (laue - 1)), 5));
}

// An integrated-intensity phase has only its scale and extinction codewords listed and leaves at
// once. For a powder pattern the codewords of the profile lines come first, then the parameters
// that the Jbt, Str, size and strain options call for. Those stand with their values, because
// powder_lines does not cover most of them.
void List_Phase_Codewords(int ph, int ip) {
  if (single_crystal(ph, ip)) {
    single_crystal_lines(ph, ip, true);
    return;
  }
  out(format_line("(a,i3)", " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#", ip));
  powder_lines(ph, ip, true);
  const cm::Phase_Type& p = cm::Phases(ph);
  const cm::Phase_Pattern_Type& pp = cm::Phase_Patterns(ph, ip);
  // the further microstructure parameters that the phase's options read, values and codewords
  const auto rows = [&](std::string_view head, int first, int count) {
    out(head);
    // Writes at most six parameters in a row, the last row being shorter where needed. Twelve from
    // slot 21 give 21 to 26 and 27 to 32; five from slot 21 give a single row, 21 to 25.
    for (int r = first; r < first + count; r += 6) {
      std::string v, c;
      for (int s = r; s < std::min(r + 6, first + count); ++s) {
        v += format_line("(f12.5)", pp.Prof_Par(s));
        c += format_line("(f12.2)", pp.Prof_Code(s));
      }
      out(v);
      out(c);
    }
  };
  // Slots 21 to 25 continue the three strain parameters in 18 to 20. Together they hold the eight
  // parameters that strain model 11 describes.
  if (p.Str == 0 && p.Strain_Model >= 9) rows(" => Additional strain parameters and codes: ", 21, 5);
  if (std::abs(p.Jbt) == 4 && p.Furth > 0) {
    out(" => TLS parameters : ");
    // The first TLS parameter stands one slot after TLS_First_Slot, since k starts at 1. The limit
    // keeps the last one within Prof_Slots when Furth is larger than the room left.
    const int last = std::min(p.Furth, rd::Prof_Slots - rigid_body_groups::TLS_First_Slot);
    for (int k = 1; k <= last; ++k) {
      const int slot = rigid_body_groups::TLS_First_Slot + k;
      out(format_line("(a,f14.6,f14.2)", lsu::fit_width(p.Furth_Name(k), cm::Further_Name_Width), pp.Prof_Par(slot),
                      pp.Prof_Code(slot)));
    }
  }
  if (std::abs(p.Jbt) == 6) {
    if (p.Has_Max_Amplitude)
      out(format_line("(a,2f10.4,a)", " => Amplitudes of symmetry modes limited to interval: (", -p.Max_Amplitude,
                      p.Max_Amplitude, " )"));
    else
      out(" => Amplitudes of symmetry modes not constrained ");
  }
  if (std::abs(p.Str) == 1 || p.Str == 4) {
    // Without a strain model no Laue class assigns names to the coefficients, so slots 21 to 32
    // are listed as plain rows. Otherwise the named rows start at slot 18 and repeat the three
    // strain parameters of powder_lines under their coefficient names.
    if (p.Strain_Model == 0) {
      rows(" => Generalized Strain parameters and codes", 21, 12);
    } else {
      out(" => Generalized S_HKL Strain parameters and codes for Laue Class " + laue_class_name(p.Laue));
      for (const Strain_Names_Row& r : strain_names(p.Strain_Model, p.Str == 4)) {
        std::string names, v, c;
        for (std::size_t i = 0; i < r.names.size(); ++i) {
          const int slot = r.first + static_cast<int>(i);
          names += format_line("(a14)", std::string(r.names[i]));
          v += format_line("(f14.6)", pp.Prof_Par(slot));
          c += format_line("(f14.2)", pp.Prof_Code(slot));
        }
        out(names);
        out(v);
        out(c);
      }
    }
  }
  // Slots 51 to 56 are the ones that the size conditions and the size harmonics also use. The size
  // options of the phase decide how they are read.
  if (p.Str == 2 || p.Size_Model == 30) rows(" => Generalized Size parameters and codes", 51, 6);
  if (p.Strain_Model != 0 && pp.Npr >= 7) rows(" =>  Lorentzian strain coeff.+ code ", 33, 1);
}

// Writes text only and changes nothing. The two ranges are tested first and return, the single
// models go through the switch, and a number with no text here prints nothing.
void Describe_Size_Model(int model) {
  if (model >= 2 && model <= 7) {
    static const char* zones[] = {"00L", "0K0", "H00", "HK0", "H0L", "0KL"};
    // The zones follow the model numbers from 2, so model 4 takes entry 2 and reports H00.
    out(std::string(" => Only ") + zones[model - 2] + " reflections are broadened by size");
    return;
  }
  // Models -1 and -14 lie outside this range and have their own cases below.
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
    default: {
      static const std::vector<std::vector<const char*>> harmonics = {
          {" => Lorentzian broadening for Monoclinic with b-axis up to",
           "    4th order, Laue class 2/m: only Lorentzian size broadening is modelled",
           "    Ylm: Y00, Y22+, Y22-, Y20, Y44+, Y44-, Y42+, Y42-, Y40", Harmonics_Reference},
          {" => Trigonal Anisotropic Broadening using Spherical Harmonics up",
           "    to 6th order, Laue class -3 m, hexagonal setting",
           "    Ylm: Y00, Y20, Y40, Y43-, Y60, Y63, Y66+", Harmonics_Reference},
          {" => Cubic Anisotropic Broadening using Cubic Harmonics up",
           "    to 8th order", "    Klm: K00, K41, K61, K62, K81",
           "    K62 = 0 for the Laue class m -3 m (groups 207-230)",
           "    no restriction for the Laue class m -3 (groups 195-206)", Harmonics_Reference},
          {" => Orthorhombic Anisotropic Broadening using Spherical Harmonics up",
           "    to 4th order, Laue class mmm (groups 16-74)",
           "    Ylm: Y00, Y20, Y22+, Y40, Y42+, Y44+", Harmonics_Reference},
          {" => Hexagonal Anisotropic Broadening using Spherical Harmonics up",
           "    to 6th order", "    Ylm: Y00, Y20, Y40, Y60, Y66+, Y66-",
           "    Y66- = 0 for the Laue class 6/mmm (groups 177-194)",
           "    no restriction for the Laue class 6/m (groups 168-176)", Harmonics_Reference},
          {" => Trigonal Anisotropic Broadening using Spherical Harmonics up to 4-th order",
           "    Laue class -3 (groups 143-148), hexagonal setting",
           "    Ylm: Y00, Y20, Y40, Y43+, Y43-", Harmonics_Reference},
          {" => Tetragonal Anisotropic Broadening using Spherical Harmonics up",
           "    to 6th order", "    Ylm: Y00, Y20, Y40, Y44+, Y44-, Y60, Y64+, Y64-",
           "    Y44- = 0 and Y64 = 0 for the Laue class 4/mmm (groups 89-142)",
           "    no restriction for the Laue class 4/m (groups 75-88)", Harmonics_Reference},
          {" => Triclinic Anisotropic Broadening using Spherical Harmonics up",
           "    to 2nd order", "    Ylm: Y00, Y20, Y21+, Y21-, Y22+, Y22-", Harmonics_Reference},
      };
      // The entry is the model number minus 15, in the order of harmonic_table: model 20 takes
      // entry 5, the trigonal class -3. The test is needed because the default case also receives
      // every other number.
      if (model >= 15 && model <= 22)
        for (const char* line : harmonics[static_cast<std::size_t>(model - 15)]) out(line);
    }
  }
}

// Called for the strain models of a phase with Str = 0. The numbers chosen by Laue class for other
// values of Str, such as -2 or 14, mean something else and are listed through strain_names.
void Describe_Strain_Model(int model) {
  // In P the root of 8 ln 2, about 2.355, turns a standard deviation into a full width at half
  // maximum, and 180/pi turns radians into degrees. With the factor of 1/1000 this makes P about
  // 0.135 tan(theta).
  static const char* const P_Line = "    P = 180/pi sqrt(8 Ln2) 1.E-03 tan(theta)";
  // The entry is the model number minus 1, so the order must not change. Model 9 has no closing
  // line for P because its width is given directly in terms of tan(theta).
  static const std::vector<std::vector<const char*>> models = {
      {" => Orth. strain in a tetragonal lattice ", "    Gaussian FWHM = 2.0 P e abs(H*H-K*K)/(a*a)/SQ", P_Line},
      {" => Strain along a-axis ", "    Gaussian FWHM = 2.0 P e H*H/(a*a)/SQ", P_Line},
      {" => Strain along [110] in a monoclinic P112/m lattice ",
       "    Gaussian FWHM = P e {(H+K)/(a cos(gam/2))}^2/(2 SQ)", P_Line},
      {" => Strain along [1,1,0] and [1,-1,0] in a P112/m lattice ", "    FWHM^2 = D1^2 + D2^2, with",
       "    D1 = P e1 {(H+K)/(a cos(gam/2))}^2/(2 SQ)", "    D2 = P e2 {(H-K)/(a sin(gam/2))}^2/(2 SQ)", P_Line},
      {" => Strain along a and/or b in an orthorrombic lattice ",
       "    FWHM^2 = 4 P^2 {sx^2 (h/a)^4 + sy^2 (k/b)^4 + 2 corr(ab) sx sy (h/a)^2 (k/b)^2}/SQ^2",
       "    refined parameters: sx, sy and corr(ab)", "    (corr(ab) is the correlation of the strains along a and b)",
       P_Line},
      {" => Strain along a, b and c in an orthorrombic lattice ", "    with corr(a,b) = corr(a,c) = -1 and corr(b,c) = 0:",
       "    FWHM^2 = 4 P^2 {sx^2 (h/a)^4 + sy^2 (k/b)^4 + sz^2 (l/c)^4",
       "             - 2 sx sy (h/a)^2 (k/b)^2 - 2 sx sz (h/a)^2 (l/c)^2}/SQ^2",
       "    refined parameters: sx, sy and sz", P_Line},
      {" => Uniaxial strain along a direction [S1,S2,S3] ", "    Gaussian FWHM = P E cos(Phi)",
       "    Phi is the angle between [hkl] and [S1,S2,S3]", P_Line},
      {" => Strain adapted for hexagonal lattices   ", "    Three parameters: Saa, Scc, Cac",
       "    SQ = A m^2 + C l^2, with m^2 = h^2+k^2+hk",
       "    Var(SQ) = Saa m^4 + Scc l^4 + 2 Cac m^2 l^2", "    FW^2 = Var(SQ) (P/SQ)^2", P_Line},
      {" => Strain adapted for compounds LaNi5-like. Formula by:  ",
       "    a formula published for the anisotropic strain of LaNi5-type hydrides",
       "    Four parameters: Gaussian FWHM = sqrt(S(1)+S(2)+S(3)+S(4)) tan(theta), with",
       "    S(1) = Par(1)", "    S(2) = l^4/(h^2+k^2+l^2) Par(2)", "    S(3) = (h^2 k^2 + k^2 l^2)/(h^2+k^2+l^2) Par(3)",
       "    S(4) = h^2 k^2/(h^2+k^2+l^2) Par(4)"},
      {" => Strain adapted for Orthogonal lattices   ", "    Six parameters: Saa, Sbb, Scc, Cab, Cac, Cbc",
       "    SQ = A h^2 + B k^2 + C l^2", "    Var(SQ) = Saa h^4 + Sbb k^4 + Scc l^4",
       "            + 2 Cab h^2 k^2", "            + 2 Cac h^2 l^2 + 2 Cbc k^2 l^2", "    FW^2 = Var(SQ) (P/SQ)^2",
       "    (A, B, C are the metric coefficients of the lattice)", P_Line},
      {" => Strain in Monoclinic lattices (001-> 2-fold axis)",
       "    Eight parameters: Saa, Sbb, Scc, Sdd, Cab, Cac, Cbc, Ccd", "    SQ = A h^2 + B k^2 + C l^2 + D hk",
       "    Var(SQ) = Saa h^4 + Sbb k^4 + Scc l^4 + Sdd h^2 k^2", "            + 2 Cab h^2 k^2 + 2 Cac h^2 l^2",
       "            + 2 Cbc k^2 l^2", "            + 2 Ccd l^2 hk", "    FW^2 = Var(SQ) (P/SQ)^2",
       "    (A, B, C, D are the metric coefficients of the lattice)", P_Line},
  };
  if (model < 1 || model > 11) return;
  for (const char* line : models[static_cast<std::size_t>(model - 1)]) out(line);
}

// Tests the model ranges one after another; they do not overlap. The calling code skips ModS = 0,
// so the last branch is met by nonzero numbers outside the ranges, such as 3 or 120.
void Describe_Shift_Model(int model) {
  // 1 and -1 are the cosine and sine forms of the same model
  if (std::abs(model) == 1) {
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
  } else if ((model >= 101 && model <= 114) || model == -102) {
    out(" =>  Shifts of Bragg reflections according to the expressions: ");
    out("     Shv = Shift 2.0 d^2 tan(theta) 1.E-02  in 2theta space");
    out("     Shv = -Shift d^3 Dtt1 1.E-02          in TOF space");
    out("     Shv = Shift 0.5 Dtt1/d 1.E-02         in energy space");
    out("     Shift = Sum{H+K+L=2} D2_HKL h^H k^K l^L");
    out("           + Sum{H+K+L=4} D4_HKL h^H k^K l^L");
    out("     The refined parameters are the coefficients D2_HKL and D4_HKL:");
    // There are 6 products of second degree in h, k and l and 15 of fourth degree, which gives the
    // total of 21.
    out("     at most 21 of them (6 + 15)");
  } else if (model >= -10 && model <= -2) {
    out(" =>  Shifts of Bragg reflections according to the expressions: ");
    out("     Shv = Shift(i) 2.0 d^2 tan(theta) 1.E-02  in 2theta space");
    out("     Shv = -Shift(i) d^3 Dtt1 1.E-02          in TOF space");
    out("     Shv = Shift(i) 0.5 Dtt1/d 1.E-02         in energy space");
    out("     Shift(i) is refined for the reflections satisfying");
    out("     n1.H+n2.K+n3.L = n4. n + n5");
    out("     (typical of stacking and twin faults)");
  } else {
    out(" ==> Sorry, no shift model available! ");
  }
}

// The text holds two axis numbers, c and d, and four atom labels. Axis c runs from the first atom
// to the second. The remaining axis is normal to that direction and to the line from the third
// atom to the fourth, and axis d completes the set. The result is either the full frame or the
// unit matrix with a warning. The phase cell must be set before the call.
void Local_Axes_From_Atoms(int offset, int ph, const std::string& text, latx_math_3d::mat3<float>& rotation) {
  using latx_math_3d::vec3;
  using namespace latx_math_3d::vector_arithmetic;
  rotation = latx_math_3d::identity3<float>();
  const cm::Phase_Type& p = cm::Phases(ph);
  std::istringstream words(text);
  int c = 0, d = 0;
  std::array<std::string, 4> labels;
  // The chain stops at the first word that cannot be read, so fewer than six words or an axis that
  // is not a number fails. Words after the sixth are ignored.
  const bool read = static_cast<bool>(words >> c >> d >> labels[0] >> labels[1] >> labels[2] >> labels[3]);
  // Every failure ends here, so a caller gets a usable matrix in any case. The return type is
  // void, which lets each test leave with return fail().
  const auto fail = [&] {
    rotation = latx_math_3d::identity3<float>();
    out("  => WARNING! The given atom information cannot be used for calculating the rotation matrix");
    out("     The input line is:" + lsu::trim(text) + " -> The rotation matrix is fixed to be the unit matrix");
  };
  if (!read || c < 1 || c > 3 || d < 1 || d > 3 || c == d) return fail();
  // The axis that is neither c nor d, found from their sum: 3 leaves axis 3, 4 leaves axis 2, and
  // 5 leaves axis 1. This needs c and d to be different and between 1 and 3, as tested just
  // before.
  const int f = c + d == 3 ? 3 : c + d == 4 ? 2 : 1;
  std::array<vec3<float>, 4> x{};
  for (int i = 0; i < 4; ++i) {
    std::string label(6, ' ');
    lsu::assign_text(label, labels[static_cast<std::size_t>(i)]);
    bool found = false;
    // The search stops at the first atom of the phase with the label, so a repeated label means
    // the earlier atom. The stored position is taken as it is, without any symmetry operation.
    for (int j = 1; j <= std::min(p.Nat, rd::NATS - offset) && !found; ++j) {
      const cm::Atom_Type& a = cm::Atoms(offset + j);
      if (a.Atom.substr(0, 6) != label) continue;
      x[static_cast<std::size_t>(i)] = {a.Atom_Par(1), a.Atom_Par(2), a.Atom_Par(3)};
      found = true;
    }
    // a label of no atom of the phase leaves the frame undefined
    if (!found) return fail();
  }
  // The atom positions are fractions of the cell edges. The differences are turned into Cartesian
  // vectors first, because lengths and cross products in cell coordinates hold only for a cubic
  // cell.
  const latx_math_3d::mat3<float>& M = cm::Cells.Phase_Cell(ph).Cr_Orth_cel;
  const auto length = [](const vec3<float>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
  vec3<float> u = latx_math_3d::matmul(M, x[1] - x[0]);
  const vec3<float> v = latx_math_3d::matmul(M, x[3] - x[2]);
  // The first two atoms coincide, or one label is given twice. Without this test the next line
  // would divide by zero.
  if (length(u) < 1.0e-7f) return fail();
  u = u / length(u);
  vec3<float> w = latx_math_3d::cross_product_sp(u, v);
  // The two directions are parallel, or the last two atoms coincide, so no plane is defined and
  // the normal has no direction.
  if (length(w) < 1.0e-7f) return fail();
  w = w / length(w);
  // Already of unit length, since w and u are perpendicular unit vectors. It lies in the plane of
  // u and v, on the side of v: u = (0, 0, 1) and v = (1, 0, 1) give w = (0, 1, 0) and t = (1, 0,
  // 0).
  const vec3<float> t = latx_math_3d::cross_product_sp(w, u);
  // The axes go into the columns of the matrix. Since c, d and f are all different, every element
  // is overwritten and nothing of the unit matrix remains.
  for (int i = 1; i <= 3; ++i) {
    rotation(i, c) = u[i - 1];
    rotation(i, d) = t[i - 1];
    rotation(i, f) = w[i - 1];
  }
}

}  // namespace run_setup
