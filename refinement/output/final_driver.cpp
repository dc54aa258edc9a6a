// The final-output driver: the ordered steps after the last cycle of a run.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "control_model.h"
#include "control_writer.h"
#include "final_output.h"
#include "final_output_internal.h"
#include "latx_string_utilities.h"
#include "lsq_state.h"
#include "profile_background.h"
#include "run_control.h"
#include "run_files.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "work_arrays.h"

namespace final_output {

namespace {

using namespace control_model;
using run_dimensions::NUM_PATT;
using run_messages::Put_Message;

bool active(int i) { return Head.Patt_Flag(i) == 1; }

// A pattern of calculated intensities: its "observed" profile is the calculated one.
bool calculated_pattern(int i) { return std::abs(Patterns(i).Job) >= 2 && Patterns(i).Job != 4; }

// The phases that pattern i takes its reflections from, in order.
std::vector<int> contributing_phases(int i) {
  std::vector<int> phases;
  for (int k = 1; k <= Job_Options.Nph; ++k)
    if (!Phases(k).Phase_Off && Phase_Patterns(k, i).Cont != 0) phases.push_back(k);
  return phases;
}

// The number of reflections of pattern i over the phases not excluded.
int reflection_count(int i) {
  int n = 0;
  for (int k = 1; k <= Job_Options.Nph; ++k)
    if (!Phases(k).Phase_Off) n += Phase_Patterns(k, i).Nref;
  return n;
}

// The refined control file, to CODE.pcr or, with Pcr 2, to CODE.new.
void write_control_file() {
  auto& jo = Job_Options;
  Calc.Chi2_Current = lsq_state::Chi2;
  // the file keeps the cycles it asked for where the run took one
  const int ncy = std::exchange(jo.NCY, jo.NCY_Asked);
  control_writer::Write_Control_File();
  jo.NCY = ncy;
}

// With the optimised calculation modes the cycles compute no Bragg R-factor,
// and the control file saved before the reflection step would give each
// phase's as 0.00: it is written again after that step, to the same file
// (unit 1 kept open until then), with the R-factors of the final listing.
bool rewritten_after_reflections() { return Job_Options.Opt && Job_Options.Pcr != 0 && Job_Options.Cry == 0; }

// Step 5: the refined control file, diverted to CODE.new when the run got worse.
void save_control_file(bool all_refinement) {
  auto& jo = Job_Options;
  if (jo.Pcr != 0) {
    const bool worse = std::abs(jo.Cry) < 2 && all_refinement && jo.Pcr != 2 &&
                       !(1.2f * lsq_state::Chi2_First_Cycle > lsq_state::Chi2) && Shell_Switches.Sequential_Mode == 0;
    if (worse) jo.Pcr = 2;
    write_control_file();
    if (worse) {
      Put_Message(" W A R N I N G! ");
      Put_Message(" Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2) ");
      Put_Message(" Current parameters are saved in a file of extension NEW ");
    }
  }
  if (!rewritten_after_reflections()) runtime_units::close(1);
}

// Step 10.3.4: the structure-viewer file of a plain phase k.
void write_viewer_file(int k, int atoms_before) {
  const int m = std::abs(Phases(k).Jbt);
  if (!Service.Write_Viewer_File) return;
  if (m == 1 || m == 5) {
    const std::string mark = "magph" + (k < 10 ? std::to_string(k) + " " : std::to_string(k));
    for (int j = 1; j < k; ++j) {
      if (Phases(j).Phase_Name.find(mark) != std::string::npos) {
        Service.Write_Viewer_File(k, atoms_before, Viewer_Unit_Base + j, j);
        return;
      }
    }
  }
  const int mode = (m == 1 || m == 5) ? -1 : m == 10 ? -10 : 0;
  const std::string name = Code_Name() + std::to_string(k) + ".tdw";
  if (Open_Replace(Viewer_Unit_Base + k, name)) Service.Write_Viewer_File(k, atoms_before, Viewer_Unit_Base + k, mode);
}

// Step 10.3: the structure exports of every phase for pattern i.
void structure_exports() {
  for (int k = 1; k <= Job_Options.Nph; ++k) {
    const Phase_Type& ph = Phases(k);
    const int before = Atom_Offset(k);
    const int m = std::abs(ph.Jbt);
    const bool plain = !(m == 10 && ph.Isy == 2);
    if ((m == 1 || m == 10) && ph.Nvk < 3 && plain) Write_P1_Mcif_File(k, before);
    if (!plain) {
      if (Service.Write_Vesta_File) Service.Write_Vesta_File("p", k);
      if (Service.Write_Mcif_File) Service.Write_Mcif_File(Code_Name() + std::to_string(k) + ".mcif", k, 1);
      continue;
    }
    if (ph.Jvi == 1 || ph.Jvi == 2) {
      if (Service.Write_Sch_File) Service.Write_Sch_File(k);
    } else if (m != 2 && m != 3) {
      write_viewer_file(k, before);
    }
    if (ph.Jdi == 3 || ph.Jdi == 4) Distances_And_Bvs(k);
  }
  for (int k = 1; k <= Job_Options.Nph; ++k)
    if (runtime_units::unit_opened(Viewer_Unit_Base + k)) runtime_units::close(Viewer_Unit_Base + k);
}

// Opens a run file by code; a failure stops the run with the opener's message.
void open_by_code(int code, int i, int k) {
  run_files::Open_File_By_Code(code, i, k);
  if (run_files::Run_Error_Flag != 0) run_messages::Stop_Warning(run_files::Run_Error_Text, 1);
}

// Whether a phase of pattern i lists its reflections in the pattern's
// reflection file (CODE.hkl): a phase of integrated intensities (|Irf| 4, or
// any phase of a simulation) writes there only its flipping ratios (Hkl 2),
// for which its agreement pass opens the file itself.
bool powder_reflection_file(int i) {
  for (int k = 1; k <= Job_Options.Nph; ++k) {
    const Phase_Pattern_Type& kp = Phase_Patterns(k, i);
    if (!Phases(k).Phase_Off && kp.Cont != 0 && std::abs(kp.Irf) != 4 && Job_Options.Cry != 4) return true;
  }
  return false;
}

// The listing's word that pattern i of integrated intensities writes no
// reflection file, unless its flipping ratios go there.
void no_reflection_file(int i) {
  const Pattern_Type& pat = Patterns(i);
  bool flipping = false;
  for (int k = 1; k <= Job_Options.Nph; ++k) flipping = flipping || Phase_Patterns(k, i).Itypdata == 2;
  if (pat.Hkl == 2 && pat.Uni != 10 && flipping) return;
  const std::string line = runtime_format::format_listing_line(
      "(a,i3,a)", " => Not used: Hkl =", pat.Hkl,
      " of the output line (integrated intensities write a reflection file of flipping ratios alone, with Hkl 2)");
  runtime_units::write_line(Listing_Unit, line);
}

// Step 10.15: the calculated-profile output of pattern i chosen by Prf.
void profile_files(int i) {
  const Pattern_Type& pat = Patterns(i);
  if (pat.Prf == 0 || pat.Int) return;
  if (pat.Ins == -11) Renormalise_Profile(i);
  const int nref = reflection_count(i);
  if (pat.Prf == 7) {
    Write_Grace_File(i, nref, Ymax(i), pat.NPTS);
    return;
  }
  if (pat.Prf == 4) Write_Plot_Files_Free(i, nref, Bmin(i), Ymax(i));
  if (pat.Prf == 5) Write_Plot_Files_Integer(i, nref, Bmin(i), Ymax(i));
  if (pat.Prf == 6) Write_Plot_Files_Real(i, nref, Bmin(i), Ymax(i));
  if (pat.Prf >= 4 && pat.Prf <= 6) return;
  int nvk_total = 0;
  for (int k = 1; k <= Job_Options.Nph; ++k) nvk_total += Phases(k).Nvk;
  open_by_code(11, i, 1);
  if (pat.Prf == 1)
    Write_Prf1_File(i, nvk_total, nref, pat.Glb_Par(1), Ymax(i));
  else if (pat.Prf == 2)
    Write_Igor_File(i, nref, Job_Options.Nph, pat.NPTS);
  else
    Write_Prf_File(i, nref, nvk_total, Bmin(i), Ymax(i));
  runtime_units::close(Prf_Unit);
}

// Step 15 with Rpa -1: the .vesta file of the run and its CIF files.
void cif_files() {
  if (Service.Write_Vesta_File) Service.Write_Vesta_File("", 0);
  const std::string code = Code_Name();
  const auto base = [](int m) { return latx_string_utilities::trim(run_files::Data_File_Name(m)); };
  if (Job_Options.Cry != 0 || NUM_PATT == 1) {
    if (Service.Write_Cif_Report) Service.Write_Cif_Report(code + ".cif", Job_Options.Nph, 1);
    if (Job_Options.Cry == 0 && !Patterns(1).Int && Service.Write_Cif_Instrument)
      Service.Write_Cif_Instrument(base(1) + "_prof.cif", 1);
    return;
  }
  // The profile file of a pattern whose data file shares its name with that of
  // another pattern of the run takes the pattern's number, as the reports
  // do, so that neither replaces the other.
  const auto profile_name = [&](int m) {
    int sharing = 0;
    for (int j = 1; j <= NUM_PATT; ++j) sharing += !Patterns(j).Int && base(j) == base(m);
    return base(m) + (sharing > 1 ? "_" + std::to_string(m) : std::string()) + "_prof.cif";
  };
  for (int m = 1; m <= NUM_PATT; ++m) {
    if (!Patterns(m).Int && Service.Write_Cif_Instrument) Service.Write_Cif_Instrument(profile_name(m), m);
    if (Service.Write_Cif_Report) Service.Write_Cif_Report(code + "_" + std::to_string(m) + ".cif", Job_Options.Nph, m);
  }
}

}  // namespace

void Final_Calculations(int max_phases) {
  auto& jo = Job_Options;
  const int nph = std::min(jo.Nph, std::min(max_phases, NPHT));
  R_Bragg_Final.fill(0.0f);
  Chi2_Int.fill(0.0f);
  Sum_Iobs.fill(0.0f);
  RF_Final.fill(0.0f);
  Wfrac.fill(0.0f);
  Wfrac_Sigma.fill(0.0f);

  // First pattern pass: total zero, background and difference files.
  bool all_refinement = true;
  int anomalous_reference = 0;
  for (int i = 1; i <= NUM_PATT; ++i) {
    Tof_Export(i) = Patterns(i).Res == 0 && Patterns(i).Uni == 1;
    if (!active(i)) continue;
    if (calculated_pattern(i)) all_refinement = false;
    Total_Zero(i) = Patterns(i).Glb_Par(1) + Instrumental_Zero(i);
    if (Patterns(i).Ppl >= 2 && Patterns(i).Ppl <= 4) Write_Background_File(i);
    if (Patterns(i).Anm == -1) anomalous_reference = i;
  }

  // Anomalous-dispersion patterns against the run's reference pattern.
  if (anomalous_reference != 0) {
    const int r = anomalous_reference;
    for (int j = 1; j <= NUM_PATT; ++j) {
      if (Patterns(j).Anm == 1) {
        Anomalous_Difference_Patterns(j, r, Patterns(j).NPTS, Patterns(r).NPTS);
        Put_Message(" Calculating Anomalous_Difference_Patterns ");
      } else if (Patterns(j).Anm == 2) {
        Anomalous_Simulated_Difference_Patterns(j, r, Patterns(j).NPTS, Patterns(1).NPTS);
        Put_Message(" Calculating Anomalous_Simulated_Difference_Patterns ");
      }
    }
  }

  // Cell masses of the phases that take part in the weight fractions.
  for (int k = 1; k <= nph; ++k) {
    const int m = std::abs(Phases(k).Jbt);
    if ((Phases(k).Jbt == 0 || m == 4 || m == 6 || m == 10 || m == 15) && Service.Calc_Phase_Mass) {
      float mass = 0.0f;
      Service.Calc_Phase_Mass(k, mass, Phases(k).ATZ, 0);
    }
  }

  save_control_file(all_refinement);

  for (int k = 1; k <= nph; ++k)
    if (std::abs(Phases(k).Jbt) == 6 && Service.Write_Mode_Structures) Service.Write_Mode_Structures(k, Phases(k).Nat);
  for (int k = 1; k <= nph; ++k)
    if (Phases(k).Dom_Set != 0 && Service.Write_Domain_Viewer_Files) Service.Write_Domain_Viewer_Files(k);

  Correlation_Listing();

  // Second pattern pass: the background joins the calculated profile.
  for (int i = 1; i <= NUM_PATT; ++i) {
    if (!active(i)) continue;
    if (Patterns(i).Ipr == -1 && jo.Cry == 0) Write_Spr_File(i, Patterns(i).NPTS);
    float ymax = 0.0f, bmin = 1.0e20f;
    const bool calculated = calculated_pattern(i);
    const float* const stored = profile_background::Stored_Background(i);
    float* const yc_col = &work_arrays::YC(1, i);
    float* const yo_col = &work_arrays::Y(1, i);
    for (int p = 1; p <= Patterns(i).NPTS; ++p) {
      const float b = stored ? stored[p - 1] : Background(p, i);
      float& yc = yc_col[p - 1];
      float& yo = yo_col[p - 1];
      const float y = yc + b;
      ymax = std::max({ymax, y, yo});
      bmin = std::min(bmin, b);
      if (calculated) yo = y;
      yc = y;
    }
    Ymax(i) = ymax;
    Bmin(i) = bmin;
  }

  bool any_tof = false;
  for (int i = 1; i <= NUM_PATT; ++i) any_tof = any_tof || Tof_Export(i);
  if (any_tof) Tof_Export_Start();

  // Main pattern pass.
  bool any_fou = false, any_hkl = false;
  for (int i = 1; i <= NUM_PATT; ++i) {
    if (!active(i)) continue;
    const Pattern_Type& pat = Patterns(i);
    if (Tof_Export(i)) Tof_Export_Bank(i);
    Weight_Fractions(i);
    structure_exports();
    // The SHELX reflections (Fourier option 2 or -2) of a pattern of several
    // phases: one file a structure program reads whole for each phase,
    // CODE<phase>.fou with its CODE<phase>.ins; of one phase, CODE.fou.
    const std::vector<int> phases = contributing_phases(i);
    const bool shelx_per_phase = std::abs(pat.Fou) == 2 && jo.Cry == 0 && phases.size() >= 2;
    if (pat.Fou != 0) {
      if (!shelx_per_phase) open_by_code(7, i, 1);
      any_fou = true;
    }
    if (pat.Hkl != 0 && pat.Hkl != 10) {
      if (powder_reflection_file(i)) open_by_code(8, i, 1);
      else no_reflection_file(i);
      any_hkl = true;
    }
    if (jo.Rpa == 2) open_by_code(9, i, 1);
    const int fou = std::abs(pat.Fou);
    if (fou == 2 && Service.Write_Ins_File && !shelx_per_phase && !phases.empty())
      Service.Write_Ins_File(i, phases.front(), false);
    if (fou == 7) {
      if (Service.Write_Superflip_File) Service.Write_Superflip_File(i);
      if (Service.Write_Edma_File) Service.Write_Edma_File(i);
    } else if (fou >= 3 && Service.Write_Fourier_Template) {
      Service.Write_Fourier_Template(i);
    }
    if (jo.Rpa == 2) Sav_Block_Header(i);
    for (const int k : phases) {
      if (shelx_per_phase) {
        open_by_code(27, i, k);
        if (pat.Fou == 2 && Service.Write_Ins_File) Service.Write_Ins_File(i, k, true);
      }
      Reflection_Step(i, k);
    }
    if (jo.Cry == 0 && !pat.Int) R_Factor_Table(i);
    if (jo.Rpa == 2) Sav_Block_End();
    if (std::abs(pat.Job) >= 2 && jo.Dum != 0) Write_Sim_File(i);
    for (int k = 1; k <= nph && i == 1; ++k) {
      if (pat.Fou == 4 && Phase_Patterns(k, 1).Itypdata == 2) {
        Put_Message(" => Generating binary file with calculated spin density ...");
        Write_Spin_Density_File(1, k, Atom_Offset(k), Phases(k).Nat);
      }
      if (Phases(k).Jdi != 0 && Service.Write_Atm_File) Service.Write_Atm_File(k, Atom_Offset(k));
    }
    if (jo.Cry != 0) break;
    if (Shell_Switches.Sequential_Mode != 0 && run_control::Save_Calc_Files) Write_Calc_File(i, Ymax(i));
    profile_files(i);
    if (pat.Ipr == 1) Write_Profile_Listing(i);
    for (int k = 1; k <= nph; ++k) {
      const Phase_Type& ph = Phases(k);
      const int irf = Phase_Patterns(k, i).Irf;
      if (ph.Isy != 0 && irf < 1 && irf != -4 && !(ph.Isy == 2 && std::abs(ph.Jbt) == 10) && Service.Write_Mstf_File)
        Service.Write_Mstf_File(i, reflection_count(i), k);
    }
    if (Tof_Export(i)) Tof_Export_End();
  }
  if (any_tof) Tof_Export_Close();
  if (any_fou) runtime_units::close(Fou_Unit);
  if (any_hkl) runtime_units::close(Hkl_Unit);

  if (rewritten_after_reflections()) {
    write_control_file();
    runtime_units::close(1);
  }

  if (jo.Cry == 0 && Service.Refinement_Analysis)
    for (int i = 1; i <= NUM_PATT; ++i)
      if (!Patterns(i).Int && std::abs(Patterns(i).Job) < 2 && jo.N_Refined != 0 && Patterns(i).Ana != 0)
        Service.Refinement_Analysis(i, jo.Nph, jo.N_Refined);

  Final_Parameter_Table();

  // The background at the points into the store, where it is not already there.
  for (int i = 1; i <= NUM_PATT; ++i)
    if (!profile_background::Stored_Background(i))
      for (int p = 1; p <= Patterns(i).NPTS; ++p) work_arrays::BK(p, i) = Background(p, i);

  if (jo.Rpa == -1) {
    cif_files();
  } else if (jo.Rpa == -2 || jo.Rpa == -3) {
    Write_Seq_Block();
  } else if (jo.Rpa >= 1 && runtime_units::unit_opened(Rpa_Unit)) {
    runtime_format::init_err_format();
    runtime_units::write_line(Rpa_Unit, std::string(80, '-'));
  }
  runtime_units::close(Rpa_Unit);
  runtime_units::close(29);

  for (int i = 1; i <= NUM_PATT; ++i) {
    if (Patterns(i).Ipr < 2) continue;
    for (int k = 1; k <= nph; ++k)
      if (Phase_Patterns(k, i).Cont != 0)
        Write_Sub_File(i, k, std::abs(Phases(k).Jbt) == 10 && Phases(k).Isy == 2 ? -1 : 0);
  }

  List_Dimensions(Listing_Unit);
}

}  // namespace final_output
