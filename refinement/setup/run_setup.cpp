// The run set-up sequence and the listing of the run conditions: data files,
// the conditions of each pattern, search counts and linear restraints, input
// and output options with the run header of the parameter-summary file,
// cycles, background points, excluded regions and scattering entries.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "codewords.h"
#include "control_reader.h"
#include "latx_atomic_tables.h"
#include "latx_powderprofiles_finger.h"
#include "latx_string_utilities.h"
#include "resolution_function.h"
#include "run_control.h"
#include "run_dimensions.h"
#include "run_files.h"
#include "scattering_species.h"
#include "setup_internal.h"
#include "work_arrays.h"

namespace run_setup {

using namespace detail;
namespace rd = run_dimensions;
namespace rf = run_files;

namespace {

// Job 0 counts as X-ray in every kind of run, while Job 2 does so only in a run with Cry 0.
// List_Background_Points_And_Regions uses this to decide whether the low-angle scale note for
// Sent0 applies to a pattern.
bool xray_pattern(int ip) {
  const int job = cm::Patterns(ip).Job;
  return job == 0 || (job == 2 && cm::Job_Options.Cry == 0);
}

// The codes that the words of each pattern's VARY line set (1.0, a
// refinement asked for without a number) and that the decoding left without
// a number: a file that numbers its codes itself (Aut 0) refines what its
// codes number. Counted in the decoded model, by pattern.
std::vector<int> unnumbered_vary_codes() {
  // One element more than there are patterns, so that the 1-based pattern number is the index;
  // element 0 stays zero and is not read.
  std::vector<int> counts(static_cast<std::size_t>(rd::NUM_PATT) + 1, 0);
  // With Aut on the automatic numbering handles these codes, so the counts stay zero and
  // unused_instructions prints no VARY line message.
  if (cm::Job_Options.Aut) return counts;
  for (const control_reader::Vary_Code& c : control_reader::Vary_Codes) {
    // A pattern number outside 1 to NUM_PATT would index past both the pattern table and counts,
    // so such an entry is passed over.
    if (c.Pattern < 1 || c.Pattern > rd::NUM_PATT) continue;
    const cm::Pattern_Type& pat = cm::Patterns(c.Pattern);
    // A slot counts when it has no parameter number but its code is still non-zero. A code of 1.0
    // with Glb_Lcode 0 is counted; a code of 0.0, or one that was decoded to a parameter number,
    // is not. The 0.001 margin stands in for an exact comparison of floats with zero.
    if (pat.Glb_Lcode(c.Slot) == 0 && std::abs(pat.Glb_Code(c.Slot)) > 0.001f)
      ++counts[static_cast<std::size_t>(c.Pattern)];
  }
  return counts;
}

// Whether phase ph gives instructions for the automatic numbering: VARY or
// FIX in its name, or a VARY, FIX, FIX_ or SAME command line.
bool phase_instructions(int ph) {
  // The search in the name is case-sensitive and takes the word anywhere, even inside a longer
  // one. A hit here makes the loop over the command lines end before its first pass.
  const cm::Phase_Type& p = cm::Phases(ph);
  bool given = p.Phase_Name.find("VARY") != std::string::npos || p.Phase_Name.find("FIX") != std::string::npos;
  // N_Cmd is capped at Max_Cmd_Lines so that a larger count cannot read beyond the stored lines.
  for (int i = 1; i <= std::min(p.N_Cmd, rd::Max_Cmd_Lines) && !given; ++i) {
    // The keyword is compared on the first four characters after the leading blanks are dropped.
    // The blank in "FIX " therefore matters: a line that starts with FIXED gives "FIXE" and is not
    // taken as an instruction.
    const std::string key = lsu::adjustl(p.Cmd_Lines(i)).substr(0, 4);
    given = key == "VARY" || key == "FIX " || key == "FIX_" || key == "SAME";
  }
  return given;
}

// The listing and the screen say that the refinement instructions of a file
// that numbers its codes itself (Aut 0) are not used: the words of a VARY
// line and the instructions of a phase ask the automatic numbering for the
// codes they mark, which such a file does not run; and so for the phase
// instructions of a simulated-annealing job.
void unused_instructions(const std::vector<int>& vary_codes) {
  // Each notice goes to the listing and to the screen messages with the same text, so the two
  // cannot drift apart.
  const auto both_ways = [](const std::string& line) {
    out(line);
    run_messages::Put_Message(line);
  };
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip)
    if (const int n = vary_codes[static_cast<std::size_t>(ip)]; n > 0)
      both_ways(format_line("(a,i3,a,i4,a)", " => Not used: the VARY line of pattern", ip, ", which asks for", n,
                            " refined parameters: the file numbers its codes itself (Aut 0), and only the automatic"
                            " numbering (Aut 1) numbers them"));
  // The phase notices are given in two cases: Aut is 0, or the job is simulated annealing (Cry 3
  // or -3) whatever Aut is. The wording of the reason is chosen by the same test on Cry, which
  // therefore wins when both hold.
  const cm::Job_Options_Type& jo = cm::Job_Options;
  if (jo.Aut && std::abs(jo.Cry) != 3) return;
  for (int ph = 1; ph <= jo.Nph; ++ph)
    if (phase_instructions(ph))
      both_ways(format_line("(a,i3,a)", " => Not used: the VARY and FIX instructions of phase", ph,
                            std::abs(jo.Cry) == 3 ? " (a simulated-annealing job)"
                                                  : ": the file numbers its codes itself (Aut 0), and only the"
                                                    " automatic numbering (Aut 1) applies them"));
}

// The tables serve the axial-divergence convolution of profiles 7 and 12. The Tables_Ready test
// lets several patterns ask for them without building them again when they are already there.
void init_profile_tables() {
  if (!latx_powderprofiles_finger::Tables_Ready) latx_powderprofiles_finger::init_prof_val();
}

// The job lines of pattern ip, each in a 132-character line buffer.
void job_lines(int ip) {
  // Jobs 2 and 3 print nothing here; List_Pattern_Conditions announces them itself, in a run with
  // Cry 0. For jobs 1 and 4 the size of Job picks the radiation and a negative sign adds a second
  // line: -1 gives the neutron heading followed by the time-of-flight line.
  const cm::Pattern_Type& pp = cm::Patterns(ip);
  // The integrated-intensity wording is used for a whole run with Cry other than 0, and also for a
  // single pattern marked Int inside a powder run.
  const bool intensities = cm::Job_Options.Cry != 0 || pp.Int;
  const auto line = [](std::string_view text) {
    std::string buffer(132, ' ');
    lsu::assign_text(buffer, text);
    both(lsu::trim(buffer));
  };
  if (pp.Job == 0) {
    line(intensities ? " => Refinement/Calculation of X-ray integrated intensity data (Laue or Monochromatic)"
                     : " => Global Refinement of X-ray powder diffraction data");
    if (pp.Uni == 2) line(" => Energy Dispersive X-ray data");
  } else if (std::abs(pp.Job) == 1) {
    line(intensities ? " => Refinement/Calculation of Neutron integrated intensity(Laue or monochromatic) data or "
                       "Flipping Ratios"
                     : " => Global Refinement of neutron powder data ");
    if (pp.Job < 0) line(" => Neutron Time-Of-Flight data");
  } else if (std::abs(pp.Job) == 4) {
    line(cm::Job_Options.Cry != 0 ? " => Refinement/Calculation of Electron Diffraction integrated intensity data"
                                  : " => Global Refinement of Electron diffraction data ");
    if (pp.Job < 0) line(" => Calculation of Electron Diffraction structure factors");
  }
}

// Iwg values 1 to 3 name a special scheme and any other value is listed as the conventional one.
// The text differs between integrated intensities and powder profiles because the weight is formed
// from different quantities, G or F squared against yobs. Nothing is computed here.
void weighting_lines(int ip) {
  const cm::Pattern_Type& pp = cm::Patterns(ip);
  const latx::barray1<float>& w = work_arrays::WGHT(ip).Wght_Coef;
  switch (pp.Iwg) {
    case 1:
      out(pp.Int ? " => Same weights for all reflections will be applied, using average variance"
                 : " => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )");
      break;
    case 2:
      out(pp.Int ? " => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)"
                 : " => Unit weights will be applied");
      break;
    case 3:
      if (pp.Int) {
        out(" => SHELX-like weights: w = q / [ variance(Fo^2) + (a*P)^2 + b*P + d + e*sin(theta)/Lambda ]");
        out("    with P = f*max(0,Fo^2)+(1-f)*Fc^2");
        out("    q=exp[c*(sin(theta)/lambda)^2] if c is positive");
        out("    q=1-exp[c*(sin(theta)/lambda)^2] if c is negative");
        out("");
        out("    User=gigen weighting coefficients:   a        b        c        d        e        f");
        out(format_line("(a,6f9.4)", "    WGHT                            ", w(1), w(2), w(3), w(4), w(5), w(6)));
      } else {
        // The powder formula has no q factor and no sin(theta)/lambda term, so the third and fifth
        // coefficients are left out of the line below: of the six stored values, 1, 2, 4 and 6 are
        // printed under a, b, d and f.
        out(" => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]");
        out("    with P = f*max(0,yobs)+(1-f)*ycal");
        out("");
        out("    User=gigen weighting coefficients:   a        b        d        f");
        out(format_line("(a,4f9.4)", "    WGHT                            ", w(1), w(2), w(4), w(6)));
      }
      break;
    default: out(" => Conventional weights: w=1.0/Variance(yobs)");
  }
}

// The kind of background is held in two members: Nba is a size and Nba_Sign tells whether the
// number counts as negative. Nba 8 with a positive sign is linear interpolation between 8 points,
// while the same 8 with a negative sign is a cubic spline through them.
void background_kind_line(int ip) {
  cm::Pattern_Type& pp = cm::Patterns(ip);
  const int nba = pp.Nba;
  if (nba == 0) {
    out(" => Background refined by polynomial function");
  } else if (nba == 1) {
    // For a value of 1 the sign chooses between two unrelated kinds, a file and a Debye-like
    // function, so it is treated before the general split by sign.
    out(pp.Nba_Sign > 0 ? " => Background read from file"
                        : " => Background refined by Debye-like and Polynomial functions");
  } else if (pp.Nba_Sign < 0) {
    // With a negative sign the values 2 to 5 are codes for a method, not counts of points; only
    // from 6 upward does the number mean points given.
    switch (nba) {
      case 2:
        out(" => Background adjusted by Fourier filtering ");
        // This is a change of state inside a listing routine: Fourier filtering forces the output
        // switch Ppl to 2, whatever the control file gave. List_Io_Options and the summary header
        // read Ppl later, so this routine has to run before them.
        pp.Ppl = 2;
        break;
      case 3: out(" => Background adjusted by 12-terms polynomial function "); break;
      case 4: out(" => Background adjusted by 12/18-terms cosine Fourier series "); break;
      case 5: out(" => Background adjusted by 24-terms Chebychev polynomials "); break;
      default:
        out(format_line("(a,i4,a)", " => Background interpolated by cubic splines between the ", nba, " points given"));
    }
  } else {
    out(format_line("(a,i4,a)", " => Background linearly interpolated between the ", nba, " points given"));
  }
}

// Profiles 7 and 12 share this text. It only prints; the quadrature tables that the method needs
// are prepared by the separate call to init_profile_tables that follows at both places.
void axial_divergence_lines() {
  out("    The function is convoluted with the asymmetry due to axial divergence,");
  out("    as formulated by van Laar and Yelon (J. Appl. Cryst. 17, 47 (1984)),");
  out("    with the method of Finger, Cox and Jephcoat (J. Appl. Cryst. 27, 892 (1994)):");
  out("    the asymmetric profile is the convolution of the pseudo-Voigt function");
  out("    with the axial-divergence window of the sample and detector heights,");
  out("    integrated by Gauss-Legendre quadrature, after the routine of those authors");
  out("    (J. Appl. Cryst. 27, 892-900 (1994)).");
}

// This routine does more than describe: for profile 12, and for profile 7 when the variable is not
// time of flight, it also makes sure that the axial-divergence tables exist. Dropping the call as
// mere listing would leave those profiles without that preparation. Numbers with no case print
// nothing beyond the selection line of the caller.
void profile_description(int ip) {
  const cm::Pattern_Type& pp = cm::Patterns(ip);
  switch (pp.Npr) {
    case 4:
      out(" => Tripled pseudo-Voigt function (ETA unique)");
      out("    p4(x) = pV(x) + pV(x-D) + pV(x+D): the sum of three peaks,");
      out("    shifted by D = Shp1*tan(theta) about the Bragg position,");
      out("    pV(x) = ETA*L(x) + (1-ETA)*G(x)");
      break;
    case 5:
      out(" => Pseudo-Voigt function (ETA variable)");
      out(pp.Uni == 2 ? "    ETA = ETA0 + X*E (energy in keV)" : "    ETA = ETA0 + X*2theta");
      out("    pV(x) = ETA*L(x) + (1-ETA)*G(x)");
      break;
    case 6:
      out(" => Normalized Pearson VII (m exponent variable)");
      out("    PVII(x) = C/(1+4(2^(1/m)-1)x^2)^m, with");
      out("    m = m0 + 100*X/2theta + 10000*Y/2theta**2");
      break;
    case 7:
      // The time-of-flight form has no axial-divergence part in its description, so it neither
      // prints those lines nor prepares the tables.
      if (pp.Uni == 1) {
        out(" => T-C-H Pseudo-Voigt function for Time-of-flight");
        out("    This function is supposedly appropriate for pulse-shaping TOF machines ");
        out("");
      } else {
        out(" => T-C-H Pseudo-Voigt function ");
        axial_divergence_lines();
        out("");
        init_profile_tables();
      }
      break;
    case 8: out(" => Numerical profile provided by user in file GLOBAL.SHP"); break;
    case 9:
    case 10:
      out(" => T.O.F Profile Function #1 ");
      out("    Decay double exponential convoluted with a pseudo-Voigt function:");
      out("    Omega(DT) = (1-ETA) N {exp(u) erfc(y) + exp(v) erfc(z)}");
      out("              + ETA 2N/pi {Im[exp(p) E1(p)] + Im[exp(q) E1(q)]}");
      break;
    case 11:
      out(" => Split pseudo-Voigt function ");
      out("    Different eta and FWHM on the low- and high-angle sides of the peak:");
      out("    SpV(x) = N [ETA_l L_l(x) + (1-ETA_l) G_l(x)] for x < 0, and with ETA_r, H_r for x > 0,");
      out("    L(x) = 2/(pi H) / (1 + 4 x^2/H^2),  G(x) = 2 sqrt(ln2/pi)/H exp(-4 ln2 x^2/H^2),");
      out("    N = 2/(H_l + H_r) normalises the sum of the two halves");
      out("    to unit area.");
      break;
    case 12:
      out(" => Pseudo-Voigt function (ETA variable)");
      out("    ETA = ETA0 + X*2theta");
      out("    pV(x) = ETA*L(x) + (1-ETA)*G(x)");
      axial_divergence_lines();
      out("");
      init_profile_tables();
      break;
    case 13:
      out(" => T.O.F Profile Function #3 ");
      out("    Ikeda-Carpenter function convoluted with a pseudo-Voigt function:");
      out("    Omega(DT) = sum of the moderator terms times the pseudo-Voigt of width H");
      break;
    default: break;
  }
}

void list_restraints() {
  const cm::Job_Options_Type& jo = cm::Job_Options;
  out("");
  out(" ==>  GLOBAL LINEAR RESTRAINTS");
  out("");
  out(format_line("(a,i2,a)", " =>  A set of ", jo.NLI, " linear restraints have been provided:"));
  // The heading above shows NLI as it was given, but the loop stops at Max_Lin_Restraints, the
  // size of the table, so that a larger count does not read past it.
  for (int i = 1; i <= std::min(jo.NLI, rd::Max_Lin_Restraints); ++i) {
    const cm::Lin_Restraint_Type& r = cm::Lin_Restraints(i);
    out(format_line("(a,a,a,i3,a)", "    Restraint named: ", r.Lin_Id, " with ", r.Lin_N_Coef, " coefficients"));
    std::string equation;
    // Each term is written with a trailing plus sign, and the last one is then turned into the
    // arrow before the value. Coefficients 1 and -1 on parameters 3 and 5 give "1.0000 * Par(  3)
    // + -1.0000 * Par(  5) ->", followed by the value and its sigma.
    for (int j = 1; j <= std::min(r.Lin_N_Coef, rd::Max_Lin_Terms); ++j)
      equation += format_line("(f8.4,a,i3,a)", r.Lin_Coef(j), " * Par(", r.Lin_Par(j), ") +");
    // A restraint without terms leaves the string empty, and taking the last character of an empty
    // string is undefined.
    if (!equation.empty()) {
      equation.back() = '-';
      equation += '>';
    }
    out(format_line("(a,f10.5,a,f10.5)", equation, r.Lin_Value, "+/-", r.Lin_Sigma));
  }
}

// Writes fixed-column records, each group of numbers under a REM line that names its columns. The
// unit must already be open, which Preliminary_Calculations sees to when Rpa is 1 or more. The
// order of the values in each list has to stay in step with the names in its REM text.
void rpa_header() {
  const cm::Job_Options_Type& jo = cm::Job_Options;
  const auto put = [](std::string_view line) { put_on(Rpa_Unit, lsu::trim(line)); };
  // Every number takes width characters followed by gap blanks, and the head comes first. With
  // width 5 and gap 3 a value of 7 becomes four blanks, the 7 and three blanks, so the columns
  // have a pitch of 8. The blanks left at the end of the line are trimmed by put.
  const auto ints = [](std::string_view head, std::initializer_list<int> values, int width, int gap) {
    std::string line(head);
    for (const int v : values)
      line += format_line("(i" + std::to_string(width) + ")", v) + std::string(static_cast<std::size_t>(gap), ' ');
    return line;
  };
  put("TITL " + title_text());
  put("FILES => PCR-file : " + lsu::trim(rf::codfil));
  std::string files = "FILES => DAT-files: ";
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    // Names are brought to the common length Name_Width, which keeps them in columns when several
    // share a line.
    std::string name(rf::Name_Width, ' ');
    lsu::assign_text(name, rf::Data_File_Name(ip));
    files += name;
    // Twenty names go on one line. The second condition avoids a last line with a heading and no
    // names: 40 patterns give two lines, the second written after the loop, and 41 give three.
    if (ip % 20 == 0 && ip < rd::NUM_PATT) {
      put(files);
      files = "FILES => DAT-files: ";
    }
  }
  put(files);
  // the date line of the run, as the run driver stamped it at the start
  if (lsu::trim(run_control::Run_Date_Line).empty()) {
    // The two local strings only satisfy the call and are not used afterwards; the text for the
    // header is read from Run_Date_Line below, after the call.
    std::string date, time;
    run_control::Write_Date_Line(date, time);
  }
  const std::string& date = run_control::Run_Date_Line;
  put("DATE & TIME " + date);
  put("REM   NPHASE    IDUM   IASG    NRELL   ICRYG ");
  put(ints("GLB1 ", {jo.Nph, jo.Dum, jo.Ias, jo.Nre, jo.Cry}, 5, 3));
  // Writes the REM line once and then one record per pattern. The callback receives the width and
  // gap so that they can be stated once, at the end of each call.
  const auto per_pattern = [&](std::string_view rem, auto values, int width, int gap) {
    put(rem);
    for (int ip = 1; ip <= rd::NUM_PATT; ++ip) put(values(cm::Patterns(ip), width, gap));
  };
  per_pattern("REM   JOBTYP   NPROF  NBCKGD   NEXCRG   NSCAT   NORI", [&](const cm::Pattern_Type& p, int w, int g) {
    return ints("GLB1 ", {p.Job, p.Npr, p.Nba, p.Nex, p.Nsc, p.Nor}, w, g);
  }, 5, 3);
  per_pattern("REM    IWGT    ILOR   IRESO    ISTEP    IXUNIT  ICORR ", [&](const cm::Pattern_Type& p, int w, int g) {
    return ints("GLB2 ", {p.Iwg, p.Ilo, p.Res, p.Ste, p.Uni, p.Cor}, w, g);
  }, 5, 3);
  per_pattern("REM   IOT   IPL   IPC   MAT   NXT  lst1  lst2  lst3  NLIN  PL_PRF",
              [&](const cm::Pattern_Type& p, int w, int g) {
                return ints("OUT1 ", {p.Ipr, p.Ppl, p.Ioc, jo.Mat, jo.Pcr, p.Ls1, p.Ls2, p.Ls3, jo.NLI, p.Prf}, w, g);
              }, 4, 2);
  per_pattern("REM   instr  JCIL  JSY  jlkh  jfou ISHOR ianaly", [&](const cm::Pattern_Type& p, int w, int g) {
    return ints("OUT2 ", {p.Ins, jo.Rpa, jo.Sym, p.Hkl, p.Fou, jo.Sho, p.Ana}, w, g);
  }, 4, 2);
  // From here the output switches are written a second time, with the run-wide ones apart from
  // those of each pattern. The labels OUT1 and OUT2 thus appear twice with different columns, and
  // it is the REM line before a record that tells which layout it has.
  put("REM    MAT   NXT   NLIN  JCIL  JSY  ISHOR ");
  put(ints("OUT1 ", {jo.Mat, jo.Pcr, jo.NLI, jo.Rpa, jo.Sym, jo.Sho}, 4, 2));
  per_pattern("REM    IOT   IPL   IPC  LST1  LST2  LST3  ", [&](const cm::Pattern_Type& p, int w, int g) {
    return ints("OUT2 ", {p.Ipr, p.Ppl, p.Ioc, p.Ls1, p.Ls2, p.Ls3}, w, g);
  }, 4, 2);
  per_pattern("REM  PL_PRF INSTR  JLKH JFOU  IANALY", [&](const cm::Pattern_Type& p, int w, int g) {
    return ints("OUT3 ", {p.Prf, p.Ins, p.Hkl, p.Fou, p.Ana}, w, g);
  }, 4, 2);
}

// An empty result marks a number that is not known, and pattern_io_options relies on that to
// report it. The codes 4 and 11 share their text with -4 and -11; other negative codes are
// unknown.
std::string data_format_text(int ins) {
  switch (ins) {
    case 0: return " => Data supplied in free format for pattern:";
    case 1: return " => Data in J4P,J5Q (Vestrand) format for pattern:";
    case 2: return " => Data in J4Q(Vestrand) format, Step=0.2 in 2theta for pattern:";
    case 3: return " => Data in J4Q,J53 format for pattern:";
    case 4:
    case -4: return " => Data in BNBL(Synchrotron) format for pattern:";
    case 5: return " => Data in GENERAL FORMAT for TWO AXIS instrument for pattern:";
    case 6: return " => Data in J4P,J5Q format as prepared by J4P(J5Q)SUM for pattern:";
    case 7: return " => Data in J8,J53L format for pattern:";
    case 8: return " => Data in DMC format at Wurenlingen for pattern:";
    case 9: return " => UXD data from Socabim Eva-2 Software for pattern:";
    case 10: return " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:";
    case 11:
    case -11: return " => Variable time data collection (format as LHPM) for pattern:";
    case 12: return " => Data read from GSAS file for pattern:";
    default: return "";
  }
}

void pattern_io_options(int ip) {
  cm::Pattern_Type& pp = cm::Patterns(ip);
  const std::string text = data_format_text(pp.Ins);
  if (text.empty()) {
    // An unknown format number is reported in the summary but does not stop the run here; the
    // remaining options of the pattern are still listed.
    sum(format_line("(a,i3)", " => Invalid instr parameter for pattern:", ip));
  } else {
    both("");
    both(format_line("(a,i3)", text, ip));
  }
  // Merging needs at least two phases. Clearing Ls3 after the notice keeps the next test from
  // announcing a merged list, and changes the switch for whatever reads it later in the run.
  if (cm::Job_Options.Nph == 1) {
    Not_Used("Ls3", &pp.Ls3, "a run of one phase has no merged reflection list");
    pp.Ls3 = 0;
  }
  if (pp.Ls3 != 0) out(" => Print merged reflection list");
  if (pp.Ls2 == 1) out(" => Print corrected data");
  if (std::abs(pp.Ls2) == 4) out(" => Plot pattern at each cycle");
  if (pp.Ana == 1) sum(" => Analysis of refinement at the end");
  // Uni below 1 is the constant-wavelength case, where wavelengths, monochromator and asymmetry
  // limit have a meaning. For time of flight, energy and the other variables only the type of the
  // absorption correction is listed.
  if (pp.Uni < 1) {
    both(format_line("(a,2f8.5)", " => Wavelengths: ", pp.Lambda(1), pp.Lambda(2)));
    out(format_line("(a,f8.4)", " => Alpha2/Alpha1 ratio: ", pp.Lambda_Ratio(2)));
    if (pp.Ratio_Neg != 0) out(" => Different U,V,W parameters for Lambda(2) will be read");
    both(format_line("(a,f8.4)", " => Cos(Monochromator angle)= ", pp.Cthm));
    if (pp.Ins == 4) both(format_line("(a,f8.4)", " => Polarization= ", pp.Rpolarz));
    out(format_line("(a,f8.3,a)", " => Asymmetry correction for angles lower than ", pp.AsyLim, " degrees"));
    both(format_line("(a,2f8.4)", " => Absorption correction (AC), muR-eff = ", pp.muR(1), pp.muR(2)));
    // The geometry of the absorption correction is named only when there is a correction to make.
    // The small threshold treats a muR that is zero or next to it as none, so Iabscor is then not
    // mentioned.
    if (pp.muR(1) > 1.0e-6f) {
      if (pp.Iabscor == 1) both(" => AC : Transmission geometry (STOE)");
      if (pp.Iabscor == 2) both(" => AC : Cylinder Debye-Scherrer (Hewat formula)");
      if (pp.Iabscor == 4) both(" => AC : Cylinder Debye-Scherrer (formula of Lobanov and Alte da Veiga)");
    }
  } else {
    both(format_line("(a,i2)", " => Absorption correction type:", pp.Iabscor));
  }
  both(format_line("(a,f8.2)", " => Base of peaks: 2.0*HW*", pp.Wdt));
  List_Unused_Pattern_Values(ip);
}

}  // namespace

namespace detail {

// Besides listing the files, this copies each pattern's weight from the header into RelContrib, so
// it cannot be skipped when only the listing is unwanted. The title and the notes on defaults
// follow once, after all patterns.
void List_Data_Files_And_Title() {
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    std::string name = lsu::trim(rf::Data_File_Name(ip));
    // A pattern without a file name gets a single blank in its place.
    if (name.empty()) name = " ";
    const std::string ext = lsu::trim(rf::Data_File_Ext(ip));
    std::string line(132, ' ');
    lsu::assign_text(line, " => DAT file code: " + name + ext);
    // the pattern's weight scales its share of the normal equations
    cm::Patterns(ip).RelContrib = cm::Head.W_PAT(ip);
    // The contribution starts in column 40 and replaces the rest of the 132-character line (39 +
    // 93 = 132). The heading takes 19 characters, so 20 remain for name and extension and anything
    // longer is overwritten. The line must be at full length before this, since replacing from
    // beyond the end of a string throws.
    line.replace(39, 93, format_line("(a,f7.4)", " -> Relative contribution:", cm::Patterns(ip).RelContrib));
    // The text put in is shorter than the 93 characters it replaced, so the line has shrunk and is
    // filled with blanks to its full length again.
    line.resize(132, ' ');
    both(lsu::trim(line));
  }
  for (const std::string& note : control_reader::Default_Notes) out(note);
  sum(" => Title:" + title_text());
  sum("");
}

// The values that the control file gives an integrated-intensity pattern
// (single crystal or Laue) and that such a pattern does not use: the
// profile, background and geometry switches of its job line, the powder
// outputs of its output line, its range (except the sin(theta)/lambda range
// of a simulation) and, when no pattern of the run is a powder pattern, the
// run-wide switches that only powder patterns use; the output switches
// that a single-crystal job (Cry not 0) clears or does not act on. A
// simulation (Cry 4) runs no cycle, so its weights, codes and cycle line are
// not used either.
void unused_by_integrated_pattern() {
  const cm::Job_Options_Type& jo = cm::Job_Options;
  const bool single = cm::Head.Single_Layout;
  const bool simulation = jo.Cry == 4;
  bool powder = false;
  // One powder pattern in the run is enough to keep Dum, Ias and Sho out of the lists, because
  // those switches then still have a use.
  for (int p = 1; p <= rd::NUM_PATT; ++p) powder = powder || !cm::Patterns(p).Int;
  // The lists grow by condition. For a simulation (Cry 4) in the single layout and without powder
  // patterns, the job list ends in "Ste, Dum, Ias" and the output list in "Ana, Sho, Ipr, Mat,
  // Hkl".
  std::string job = "Npr, Nba, Nex, Nor, Ilo, Res, Ste";
  if (!single) job += ", Anm";
  if (!powder) job += ", Dum, Ias";
  std::string output = "Ppl, Ioc, Ls1, Ls3, Ins, Ana";
  if (!powder) output += ", Sho";
  if (jo.Cry == 1 || simulation) output += ", Ipr";
  if (std::abs(jo.Cry) >= 2) output += ", Mat, Hkl";
  out(" => Not used by integrated intensities: " + job + " of the job line; " + output + " of the output line");
  if (simulation)
    out(" => Not used by a simulation: Iwg, Opt, Aut of the job line; NCY, Eps, R_at, R_an, R_pr, R_gl, Step, PSD,"
        " Sent0 of the cycle line");
  else if (single && jo.Cry <= 1)
    out(" => Not used by integrated intensities: Thmin, Step, Thmax, PSD, Sent0 of the cycle line");
}

// The listing narrows in steps: the heading and job lines are for every pattern, the part after
// the test on Cry is for powder runs, and the part after the weights is for patterns that are not
// Int. It must run before List_Io_Options, because the background part may change Ppl.
void List_Pattern_Conditions(int ip) {
  cm::Pattern_Type& pp = cm::Patterns(ip);
  const cm::Job_Options_Type& jo = cm::Job_Options;
  both("");
  both(format_line("(a,i3)", " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:", ip));
  both("");
  job_lines(ip);
  if (pp.Cor != 0) both(" => Intensities corrections in file *.cor");
  if (pp.Int) unused_by_integrated_pattern();
  // Everything below, including the test for an invalid Job, concerns runs with Cry 0.
  if (jo.Cry != 0) return;
  if (pp.Job == 2) out(" => Pattern calculation, X-ray");
  // The geometry named by Ilo is listed for the X-ray jobs 0 and 2 alone; a neutron or electron
  // pattern gets no line here even when Ilo is set.
  if (pp.Job == 0 || pp.Job == 2) {
    switch (pp.Ilo) {
      case 0: both("    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)"); break;
      case -1: both("    Lorentz-Polarisation not applied: profile LP-corrected"); break;
      case 1: both("    Flat plate with PSD"); break;
      case 2: both("    Transmission Geometry (Flat Sample)"); break;
      case -2: both("    Debye-Scherrer Geometry (X-rays)"); break;
      case 3: both("    Synchrotron Debye-Scherrer Geometry"); break;
      default: break;
    }
  }
  switch (pp.Uni) {
    case 1: both(" => Abcisa variable is T.O.F. in microsecs"); break;
    case 2: both(" => Abcisa variable is Energy in Kev"); break;
    case 3: both(" => Abcisa variable is Q in recipr. Angstr"); break;
    case 4: both(" => Abcisa variable is S in recipr. Angstr"); break;
    default: break;
  }
  if (std::abs(pp.Job) == 3) out(" => Pattern calculation, Neutrons");
  // Sizes up to 4 are valid jobs. The place where the value was read, if the control reader knows
  // it, is shown first because stop ends the set-up.
  if (std::abs(pp.Job) >= 5) {
    if (const std::string where = control_reader::Where_Read(&pp.Job); !where.empty()) run_messages::Put_Message(where);
    stop(" Invalid JOBTYP ");
  }
  out(" => Title:" + title_text());
  out(format_line("(a,i4)", " => Number of phases: ", jo.Nph));
  out(format_line("(a,i4)", " => Number of excluded regions: ", pp.Nex));
  // The sign of Nsc is not part of the count: a negative value tells Prepare_Scattering_Entries
  // that the entries are interpolation tables, so -2 is listed as 2.
  out(format_line("(a,i4)", " => Number of scattering factors supplied: ", std::abs(pp.Nsc)));
  if (pp.Nor == 1) out(" => March-Dollase model for preferred orientation");
  if (pp.Nor == 2) out(" => Multi-axial March-Dollase model for preferred orientation");
  if (pp.Nor == 3) out(" => Multi-axial March-Dollase-Wright model for preferred orientation");
  weighting_lines(ip);
  // A pattern of integrated intensities has no background and no peak profile, so it ends here and
  // takes no part in the Ppl change or the profile tables.
  if (pp.Int) return;
  out(" => Asymmetry correction as in J. Appl. Cryst. 26, 128 (1993)");
  background_kind_line(ip);
  both(format_line("(a,i4,a)", " => The ", pp.Npr, "th default profile function was selected"));
  profile_description(ip);
}

// A Monte Carlo or simulated-annealing job with no parameters to search has nothing to do, so Nre
// 0 stops the run. The count is printed before the test, which leaves the offending value in the
// listing.
void List_Search_Counts_And_Restraints() {
  const cm::Job_Options_Type& jo = cm::Job_Options;
  if (std::abs(jo.Cry) == 2) {
    both(format_line("(a,i3,a)", " => Montecarlo search for a number of ", jo.Nre, " parameters"));
    if (jo.Nre == 0) stop("Montecarlo search for 0 parameters???");
  }
  if (jo.NLI >= 1) list_restraints();
  if (std::abs(jo.Cry) == 3) {
    both(format_line("(a,i3,a)", " => Simulated Annealing for a number of ", jo.Nre, " parameters"));
    if (jo.Nre == 0) stop("Simulated Annealing for 0 parameters???");
  }
}

void List_Io_Options() {
  const cm::Job_Options_Type& jo = cm::Job_Options;
  out("");
  out(" ==> INPUT/OUTPUT OPTIONS:");
  out("");
  // Writes the title as the first record from this routine on the symmetry unit, which
  // Preliminary_Calculations has opened just before. Calling this routine ahead of that opening
  // would write on a unit that is not ready.
  if (jo.Sym == 1) put_on(Symmetry_Unit, " " + title_text());
  // The header is written before pattern_io_options runs, so in a run of one phase it still shows
  // Ls3 as it was before the clearing.
  if (jo.Rpa >= 1) rpa_header();
  if (jo.Cry == 0)
    for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
      const cm::Pattern_Type& pp = cm::Patterns(ip);
      if (pp.Int) continue;
      if (pp.Ipr != 0) out(" => Output Obs and Calc intensities on last cycle");
      if (pp.Ppl == 1) {
        out(" => Generate line printer plot");
        Not_Used("Ppl", &pp.Ppl, "the run draws no line-printer plot");
      }
      // Ppl 2 may come from the control file or from background_kind_line, which sets it for
      // Fourier filtering.
      if (pp.Ppl == 2) out(" => Generate bacground file *.bac");
      if (pp.Ppl == 3) out(" => Difference curve in file *.bac ");
      if (pp.Prf != 0) out(" => Generate file *.PRF for plot");
      if (pp.Ioc != 0) out(" => Output Integrated Intensities");
      if (pp.Ls1 != 0) out(" => Print reflection list");
    }
  // A correlation needs two parameters, so with fewer than two refined the matrix is not announced
  // even if Mat asks for it.
  if (jo.Mat != 0 && jo.N_Refined >= 2) out(" => Output Correlation Matrix");
  if (jo.Pcr != 0) out(" => Generate new input file *.PCR");
  if (jo.Cry == 0)
    for (int ip = 1; ip <= rd::NUM_PATT; ++ip)
      if (!cm::Patterns(ip).Int) pattern_io_options(ip);
}

// Settles the number of cycles as well as listing it, so NCY can differ after this call from what
// was read. The relaxation factors themselves are left as they are.
void List_Cycles() {
  cm::Job_Options_Type& jo = cm::Job_Options;
  bool calculated_pattern = false;
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    const int job = std::abs(cm::Patterns(ip).Job);
    // Jobs 2 and 3, of either sign, only calculate a pattern; 4 is excluded because electron data
    // can be refined. One such pattern is enough to set the flag for the whole run.
    if (job >= 2 && job != 4) calculated_pattern = true;
  }
  const bool calculation = jo.Cry >= 2 || calculated_pattern;
  // The number asked for is kept before it may be overwritten. If a Job 2 pattern comes with NCY
  // 10, NCY_Asked holds 10, NCY becomes 1, the listing shows 1, and the notice below appears
  // because 10 is greater than 1. Reversing these two steps would lose the 10 and the notice.
  jo.NCY_Asked = jo.NCY;
  if (calculation) jo.NCY = 1;
  out("");
  out(format_line("(a,i4)", " => Number of cycles: ", jo.NCY));
  if (calculated_pattern && jo.Cry == 0 && jo.NCY_Asked > 1)
    Not_Used("NCY", &jo.NCY, "a calculated pattern takes one cycle");
  out(format_line("(a,a,f5.2)", " => Relaxation factors ==>", "    for coordinates: ", jo.R_at));
  out(format_line("(a,f5.2)", " => for anisotropic temperature factors: ", jo.R_an));
  // a refinement of integrated intensities (Cry 1) relaxes the shifts of its scale factors by R_pr as well
  if (std::abs(jo.Cry) <= 1) {
    // the cycles relax the cell and the propagation vectors with the profile
    // parameters (R_pr), the global parameters of each pattern by R_gl
    out(format_line("(a,f5.2)",
                    " => for halfwidth/strain/size parameters, lattice constants and propagation vectors: ", jo.R_pr));
    out(format_line("(a,f5.2)", " => for global parameters of the patterns (zero, displacement, wavelength, background): ",
                    jo.R_gl));
  }
  // An Eps that one decimal shows as 0.0 (the 0.01 that the reading makes of a
  // value below 0.001 among them) is given with the decimals it needs.
  if (std::abs(jo.Cry) < 2)
    out(format_line(jo.Eps != 0.0f && std::abs(jo.Eps) < 0.05f ? "(a,f8.4)" : "(a,f6.1)",
                    " => EPS-value for convergence: ", jo.Eps));
  // The rest consists of notices about controls without effect, which apply to calculated patterns
  // of a run with Cry 0.
  if (!calculated_pattern || jo.Cry != 0) return;
  // the controls of the cycles, which a calculated pattern does not refine
  const char* const nothing = "a calculated pattern refines nothing";
  // A factor of exactly 1.0 is left unmentioned, so the notice appears only for a factor that
  // differs from it.
  for (const auto& [name, factor] : {std::pair{"R_at", &jo.R_at}, std::pair{"R_an", &jo.R_an}, std::pair{"R_pr", &jo.R_pr},
                                      std::pair{"R_gl", &jo.R_gl}})
    if (*factor != 1.0f) Not_Used(name, factor, nothing);
  Not_Used("Eps", &jo.Eps, "a calculated pattern takes one cycle");
  Not_Used("Ias", &jo.Ias, "a calculated pattern takes one cycle");
  Not_Used("Sho", &jo.Sho, "a calculated pattern takes one cycle");
  Not_Used("Opt", &jo.Opt, "a calculated pattern takes one cycle");
  Not_Used("Mat", &jo.Mat, nothing);
  Not_Used("Nre", &jo.Nre, nothing);
  Not_Used("NLI", &jo.NLI, nothing);
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) Not_Used("Ana", &cm::Patterns(ip).Ana, nothing);
  for (int ph = 1; ph <= jo.Nph; ++ph) {
    Not_Used("Dis", &cm::Phases(ph).Dis, nothing);
    Not_Used("Ang", &cm::Phases(ph).Ang, nothing);
  }
}

// The first loop lists the low-angle scale factor for a run of any kind. The second, for Cry 0
// only, lists background points and excluded regions and also switches off the refinement of
// points that fall in such a region.
void List_Background_Points_And_Regions() {
  const cm::Job_Options_Type& jo = cm::Job_Options;
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    const cm::Pattern_Type& pp = cm::Patterns(ip);
    if (pp.Int) continue;
    // The factor is announced for X-ray patterns with the geometries 0, 3 and -1 and a positive
    // limit angle; zero means that no such factor was asked for.
    if (pp.Sent0 > 0.0f && (pp.Ilo == 0 || pp.Ilo == 3 || pp.Ilo == -1) && xray_pattern(ip))
      out(format_line("(a,f8.2)", " => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=", pp.Sent0));
  }
  if (jo.Cry != 0) return;
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    cm::Pattern_Type& pp = cm::Patterns(ip);
    if (pp.Int) continue;
    // Nba can exceed the room for points, so the loops below use this capped count.
    const int npoints = std::min(pp.Nba, rd::Max_Bck_Points);
    if (pp.Nba >= 6 && !Background_File_Flag(ip)) {
      out(" => Background ==> ");
      out("    Position   Intensity");
      // The height of background point i is global parameter 13 + i, so the first point is in slot
      // 14. The columns are position, height and code, of which the heading names the first two.
      for (int i = 1; i <= npoints; ++i)
        out(format_line("(3f12.2)", pp.Bck_Pos(i), pp.Glb_Par(13 + i), pp.Glb_Code(13 + i)));
      out("");
      out(" ");
    }
    // a background point inside an excluded region is no longer refined
    for (int k = 1; k <= std::min(pp.Nex, rd::Max_Excl_Regions); ++k) {
      // Without refined background heights there is no code to clear, so the points are not
      // compared with the regions.
      if (!pp.Bck_Refined) continue;
      for (int i = 1; i <= npoints; ++i) {
        const float p = pp.Bck_Pos(i);
        // Both limits belong to the region. With a region from 20 to 25 a third point at exactly
        // 25.0 is inside, and its code in slot 16 is cleared.
        if (p < pp.Excl_Low(k) || p > pp.Excl_High(k)) continue;
        // A zero code takes the height out of the refinement while its value stays. This has to
        // precede Codes_And_Limits, which treats the codewords after such changes. A point that
        // lies in two overlapping regions is cleared twice without harm and listed twice.
        pp.Glb_Code(13 + i) = 0.0f;
        out(format_line("(a,f12.2,a,f12.2)", " => Background height fixed to", pp.Glb_Par(13 + i),
                        " at point (in excluded region): ", p));
      }
    }
    if (pp.Nex >= 1) {
      out("");
      out(format_line("(a,i3)", " => Excluded regions for Pattern#", ip));
      out("    From     to");
      for (int k = 1; k <= std::min(pp.Nex, rd::Max_Excl_Regions); ++k)
        out(format_line("(2f12.4)", pp.Excl_Low(k), pp.Excl_High(k)));
      out("");
    }
  }
}

// Completes the scattering entries supplied for each pattern and then lists them in one of three
// forms: scattering lengths, interpolation tables, or nine coefficients. The coefficients of type
// 2 entries are looked up first, so the listing shows the values after the lookup.
void Prepare_Scattering_Entries() {
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    cm::Pattern_Type& pp = cm::Patterns(ip);
    if (pp.Nsc == 0) continue;
    // The sign of Nsc only selects tables, so the count is its size, limited to the room for
    // species.
    const int n = std::min(std::abs(pp.Nsc), rd::Max_Sf_Species);
    // A zero sum is taken to mean that all entries are of type 0. One entry of another type in a
    // neutron pattern thus moves the whole pattern from the scattering lengths to the listing of
    // scattering factors.
    int type_sum = 0;
    for (int k = 1; k <= n; ++k) type_sum += pp.Sf_Type(k);
    const int job = std::abs(pp.Job);
    for (int k = 1; k <= n; ++k) {
      // Names of type 0 entries are put in lower case except for the neutron jobs 1 and 3. Entries
      // of type 2 keep their name as given for the lookup that follows.
      if (job != 1 && job != 3 && pp.Sf_Type(k) == 0) pp.Sf_Name(k) = lsu::l_case(pp.Sf_Name(k));
      if (pp.Sf_Type(k) == 2) scattering_species::Lookup_Xray_Coeffs(k, ip);
    }
    if (pp.Job != 0 && pp.Job != 2 && job != 4 && type_sum == 0) {
      out(" => Scattering lengths (real & imaginary parts) ==>");
      for (int k = 1; k <= n; ++k) {
        out(format_line("(a,a4,a,2f10.6)", "    For ", pp.Sf_Name(k), " ", pp.Sf_Re(k), pp.Sf_Im(k)));
        // A scattering length is held in the real and imaginary parts alone, so the nine
        // coefficients are cleared and no earlier value can add an angular dependence.
        for (int i = 1; i <= 9; ++i) pp.Sf_Coef(i, k) = 0.0f;
      }
      continue;
    }
    // Electron patterns take no anomalous terms from the entry, so both parts are zeroed before
    // the listing, which then shows Dfp and Dfpp as zero.
    if (job == 4)
      for (int k = 1; k <= n; ++k) pp.Sf_Re(k) = pp.Sf_Im(k) = 0.0f;
    out(" => Scattering factors ==>");
    // With a negative Nsc the array Sf_Coef holds the ordinates of a table, paired with the
    // abscissae in Sf_X; with a positive one its first nine elements are the coefficients of an
    // analytical form. Code that reads Sf_Coef has to test the sign first.
    if (pp.Nsc < 0) {
      out("");
      out("     *(Tables for Linear Interpolation)*");
      out("");
      for (int k = 1; k <= n; ++k) {
        out(format_line("(a,a4,a,f10.6,a,f10.6)", " => For ", pp.Sf_Name(k), " Dfp=", pp.Sf_Re(k), " Dfpp=", pp.Sf_Im(k)));
        out(" =>  R*=1000/d       F(R*)   ");
        out("");
        // The number of points is limited to Sf_Table_Points, so a larger stored count cannot read
        // outside the table.
        for (int j = 1; j <= std::min(pp.Sf_Count(k), rd::Sf_Table_Points); ++j)
          out(format_line("(4x,f10.5,4x,f10.5)", pp.Sf_X(j, k), pp.Sf_Coef(j, k)));
        out(" ");
      }
    } else {
      if (job == 4) {
        out(" => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2");
        out("    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
      }
      for (int k = 1; k <= n; ++k) {
        out(format_line("(a,a4,a,f10.6,a,f10.6)", " -> For ", pp.Sf_Name(k), " Dfp=", pp.Sf_Re(k), " Dfpp=", pp.Sf_Im(k)));
        out(format_line("(a,9f10.6)", "    Coefficients: ", pp.Sf_Coef(1, k), pp.Sf_Coef(2, k), pp.Sf_Coef(3, k),
                        pp.Sf_Coef(4, k), pp.Sf_Coef(5, k), pp.Sf_Coef(6, k), pp.Sf_Coef(7, k), pp.Sf_Coef(8, k),
                        pp.Sf_Coef(9, k)));
      }
    }
  }
}

}  // namespace detail

// Runs the whole set-up in a fixed order, since many steps change the model that later ones read.
// Codes are decoded before anything is listed, files are opened before they are written, and the
// phases are treated after all patterns have been prepared. There are two early returns: when
// Codes_And_Limits gives false, and when a pattern has a Job of size 2 or more.
void Preliminary_Calculations() {
  cm::Job_Options_Type& jo = cm::Job_Options;
  namespace lat = latx_atomic_tables;
  // 1-2: scattering tables, codewords decoded and written back
  lat::Fill_Periodic_Table();
  lat::Fill_Anomalous_Table();
  lat::Fill_Xray_FF_Table();
  lat::Fill_Magnetic_FF_Tables();
  codewords::Codes_To_Parameters();
  // This has to stand between the two codeword calls: the count needs the parameter numbers that
  // decoding gives, and the codes as they are before they are written back. The result is kept
  // until the conditions have been listed and is reported by unused_instructions.
  const std::vector<int> vary_codes = unnumbered_vary_codes();
  codewords::Parameters_To_Codes();
  // 3-4: data files, title and the conditions of every pattern
  List_Data_Files_And_Title();
  // The numerical profile is read once per run, with the number of the first pattern that needs
  // it; later patterns find the flag set and do not read again.
  bool profile_read = false;
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip) {
    cm::Pattern_Type& pp = cm::Patterns(ip);
    // the profile of a pattern of profile 8, or of a phase that takes profile 8 in its pattern
    bool numerical = pp.Npr == 8;
    // A phase counts only if it contributes to this pattern (Cont not 0), so profile 8 chosen for
    // a phase absent from the pattern does not cause the file to be read.
    for (int ph = 1; ph <= cm::Job_Options.Nph; ++ph)
      numerical = numerical || (cm::Phase_Patterns(ph, ip).Cont != 0 && cm::Phase_Patterns(ph, ip).Npr == 8);
    if (numerical && !profile_read) {
      Read_Numerical_Profile(ip);
      profile_read = true;
    }
    if (pp.Cor != 0) Read_Intensity_Corrections(ip);
    // True for Nba 1 with a positive sign and for 2 or 3 with a negative one. Thus 1, -2 and -3
    // set the flag, while -1, -4 and a list of 8 points clear it.
    Background_File_Flag(ip) = (pp.Nba == 1 && pp.Nba_Sign > 0) || (pp.Nba_Sign < 0 && (pp.Nba == 2 || pp.Nba == 3));
    List_Pattern_Conditions(ip);
  }
  // 5-7: search counts and linear restraints
  List_Search_Counts_And_Restraints();
  // 8: symmetry and parameter-summary files
  const auto open_or_stop = [](int code) {
    // The opening reports failure through a flag and a text in run_files and not by a return
    // value, so the flag has to be tested directly after each call.
    rf::Open_File_By_Code(code, 1, 1);
    if (rf::Run_Error_Flag != 0) stop(lsu::trim(rf::Run_Error_Text));
  };
  // Both files must be open before List_Io_Options, which writes the title on the first and the
  // header on the second.
  if (jo.Sym >= 1) open_or_stop(3);
  if (jo.Rpa >= 1) open_or_stop(4);
  // 9-15: options, cycles, background points, scattering entries, resolution
  List_Io_Options();
  List_Cycles();
  List_Background_Points_And_Regions();
  Prepare_Scattering_Entries();
  // A pattern with Res 0 has no resolution function to list.
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip)
    if (cm::Patterns(ip).Res != 0) resolution_function::List_Resolution_Function(ip);
  unused_instructions(vary_codes);
  out(format_line("(a,i5)", " => Number of Least-Squares parameters varied: ", jo.N_Refined));
  // 16-21: patterns, then every phase
  Prepare_Patterns();
  Check_Conversion_Constants();
  // A loop of its own, so that Phase_Jobs has run for every phase before the data of the first one
  // are treated. Joining it with the next loop would let phase 1 be processed while the later
  // phases have not been through this step.
  for (int ph = 1; ph <= jo.Nph; ++ph) Phase_Jobs(ph);
  // Each phase goes through all four steps before the next one starts, with its reflections last,
  // after its data, profiles, vectors and constraints.
  for (int ph = 1; ph <= jo.Nph; ++ph) {
    Phase_Data(ph);
    Phase_Profiles(ph);
    Phase_Vectors_And_Constraints(ph);
    Phase_Reflections(ph);
  }
  Check_Exponential_Rates();
  // 22-25: codewords after the changes, limits, search settings and names
  if (!Codes_And_Limits()) return;
  // Reached only when Codes_And_Limits has returned true; otherwise the set-up has already ended.
  Search_Settings_And_Names();
  // 26-27
  out("  ");
  run_messages::Put_Message(" => End of preliminary calculations !");
  // A single pattern with a Job of size 2 or more ends the set-up for the whole run at this point.
  // The steps below, from the least-squares checks to Set_Calculation_Modes, are then not carried
  // out.
  for (int ip = 1; ip <= rd::NUM_PATT; ++ip)
    if (std::abs(cm::Patterns(ip).Job) >= 2) return;
  // 28-31
  Least_Squares_Checks();
  if (jo.Sym == 1) runtime_units::close(Symmetry_Unit);
  // The four tables filled at the start are released here, so a step that looks up atomic data
  // from them has to be placed above. Set_Calculation_Modes runs after the release and must not
  // depend on them.
  lat::Free_Periodic_Table();
  lat::Free_Anomalous_Table();
  lat::Free_Magnetic_FF_Tables();
  lat::Free_Xray_FF_Table();
  Set_Calculation_Modes();
}

}  // namespace run_setup
