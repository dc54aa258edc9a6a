// The CIF structure report of one pattern: a journal's submission template
// with the run's values filled in, one global block and one block per phase.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "codewords.h"
#include "control_model.h"
#include "exports_internal.h"
#include "latx_crystal_metrics.h"
#include "latx_crystallographic_symmetry.h"
#include "latx_string_utilities.h"
#include "lsq_state.h"
#include "run_setup.h"
#include "run_messages.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "scattering_species.h"
#include "structure_exports.h"

namespace structure_exports {

namespace {

using namespace control_model;
namespace lsu = latx_string_utilities;
using runtime_format::format_line;

constexpr double Eight_Pi2 = 78.95683520871486;

// Both rules are 78 characters long and start with '#', so a CIF reader takes them as comments.
// They can be put anywhere between items, but not inside a text field opened by ';'.
const std::string Separator = "#" + std::string(77, '=');
const std::string Banner(78, '#');

// The state of one report.
struct Report {
  // The default only holds until the report is opened: Write_Cif_Report replaces it with the unit
  // that Open_Cif_Unit returns, and every section writes through it.
  int unit = Cif_Unit;
  int pattern = 1;
  bool crystal = false;
  // Species already given a row in an atom type loop, indexed by species number from 1, so element
  // 0 stays unused. The flags last for the whole report and not for one block. The array covers
  // species 1 to 16, while atom_type_loop checks numbers against N_SPE, so a larger N_SPE needs a
  // larger array.
  std::array<bool, 17> listed{};
  void put(std::string_view text) const { Put(unit, text); }
  // Each element becomes a line of its own. The list holds views, not copies: a std::string placed
  // in it, such as Banner or the wavelength line, has to live until the call returns, which named
  // objects and temporaries of the same expression do.
  void put(std::initializer_list<std::string_view> lines) const {
    for (const auto line : lines) Put(unit, line);
  }
};

// Writes the data_global block, which has to come before any phase block. Apart from the title it
// is fixed text. The loop of extra items near its end declares the names of the non-standard
// R-factors that experimental_and_refinement_data writes later, so a tag renamed there has to be
// renamed here too.
void global_block(const Report& r) {
  // The words "-generated CIF output file" on the second line are also the mark by which
  // keep_file_of_the_user recognises a report of an earlier run. It looks at the first three lines
  // only, so rewording this banner or moving it down would make each new run set the previous
  // report aside as a user's file.
  r.put({Banner, "###      Quarvel-generated CIF output file  (version: May 2011)           ###",
         "###      Template of CIF submission form for structure report              ###", Banner, " ",
         "# This file has been generated using Quarvel taking one example of ",
         "# structure report provided by Acta Cryst. It is given as a 'template' with ",
         "# filled structural items. Many other items are left unfilled and it is the  ",
         "# responsibility of the user to properly fill or suppress them. In principle ",
         "# all question marks '?' should be replaced by the appropriate text or ",
         "# numerical value depending on the kind of CIF item. ",
         "# See the document: cifdic.C91 from the IUCr CIF web site for details.   ", " ",
         "# Please notify any error or suggestion to: ",
         "#           the maintainers of the suite (see the README of the distribution)",
         "# Improvements will be progressively added as needed.", " ", Separator, " data_global", Separator, " ",
         "# PROCESSING SUMMARY (IUCr Office Use Only)", " ", "_journal_data_validation_number      ?", " ",
         "_journal_date_recd_electronic        ?", "_journal_date_to_coeditor            ?",
         "_journal_date_from_coeditor          ?", "_journal_date_accepted               ?",
         "_journal_date_printers_first         ?", "_journal_date_printers_final         ?",
         "_journal_date_proofs_out             ?", "_journal_date_proofs_in              ?",
         "_journal_coeditor_name               ?", "_journal_coeditor_code               ?", "_journal_coeditor_notes",
         "; ?", ";", "_journal_techeditor_code             ?", "_journal_techeditor_notes", "; ?", ";",
         "_journal_coden_ASTM                  ?", "_journal_name_full                   ?",
         "_journal_year                        ?", "_journal_volume                      ?",
         "_journal_issue                       ?", "_journal_page_first                  ?",
         "_journal_page_last                   ?", "_journal_paper_category              ?",
         "_journal_suppl_publ_number           ?", "_journal_suppl_publ_pages            ?", " ", Separator, " ",
         "# 1. SUBMISSION DETAILS", " ", "_publ_contact_author_name            ?  # Name of author for correspondence",
         "_publ_contact_author_address            # Address of author for correspondence", "; ?", ";",
         "_publ_contact_author_email           ?", "_publ_contact_author_fax             ?",
         "_publ_contact_author_phone           ?", " ", "_publ_contact_letter", "; ?", ";", " ",
         "_publ_requested_journal              ?", "_publ_requested_coeditor_name        ?",
         "_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO", " ", " ",
         "# Definition of non standard CIF items (Reliability indices used in QUARVEL) ", " ", "loop_ ",
         "_publ_manuscript_incl_extra_item", "_publ_manuscript_incl_extra_info", "_publ_manuscript_incl_extra_defn",
         "#      Name                               Explanation                 Standard?",
         "#     ------                              -----------                 ---------",
         " '_pd_proc_ls_prof_cR_factor'    'Prof. R-factor CORRECTED for background'   no",
         " '_pd_proc_ls_prof_cwR_factor'   'wProf.R-factor CORRECTED for background'   no",
         " '_pd_proc_ls_prof_cwR_expected' 'wProf.Expected CORRECTED for background'   no",
         " '_pd_proc_ls_prof_chi2'         'Chi-square for all considered points'      no",
         " '_pd_proc_ls_prof_echi2'        'Chi-2 for points with Bragg contribution'  no", Separator, " ",
         "# 3. TITLE AND AUTHOR LIST", " ", "_publ_section_title"});
  // The title goes out whole only when the job has one pattern and the title does not begin with
  // "COMM"; otherwise its first four characters are dropped. The min keeps substr within range: a
  // title of two characters gives an empty text, where a start of 4 would throw std::out_of_range.
  const std::string& title = Head.Title;
  const bool whole = run_dimensions::NUM_PATT == 1 && title.substr(0, 4) != "COMM";
  // This line opens the text field that is the value of _publ_section_title, the last tag of the
  // list above, and the ';' that starts the next list closes it. Nothing may be written between
  // the three calls, and the ';' has to stay in the first column to count as a delimiter.
  r.put("; '" + trim(whole ? title : title.substr(std::min<std::size_t>(4, title.size()))) + "'");
  r.put({";", "_publ_section_title_footnote", ";", ";", " ",
         "# The loop structure below should contain the names and addresses of all ",
         "# authors, in the required order of publication. Repeat as necessary.", " ", "loop_",
         "    _publ_author_name", "    _publ_author_footnote", "    _publ_author_address",
         "?                                   #<--'Last name, first name' ", "; ?", ";", "; ?", ";", " ", Separator,
         " ", "# 4. TEXT", " ", "_publ_section_synopsis", ";  ?", ";", "_publ_section_abstract", "; ?",
         ";          ", "_publ_section_comment", "; ?", ";",
         "_publ_section_exptl_prep      # Details of the preparation of the sample(s)",
         "                              # should be given here. ", "; ?", ";", "_publ_section_exptl_refinement",
         "; ?", ";", "_publ_section_references", "; ?", ";", "_publ_section_figure_captions", "; ?", ";",
         "_publ_section_acknowledgements", "; ?", ";", " ", Separator, " ", Separator,
         "# If more than one structure is reported, the remaining sections should be ",
         "# completed per structure. For each data set, replace the '?' in the",
         "# data_? line below by a unique identifier."});
}

// ------------------------------------------------------------- sections 5 and 6

// The species of the phase not listed in an earlier block, each once; a
// phase without such species has no loop (a loop needs a row).
void atom_type_loop(Report& r, int p) {
  // The species are collected before anything is written, because the loop header may only go out
  // once a row is certain. The flags in the report make the result depend on block order: if phase
  // 1 has species 1, 2, 1 and phase 2 has 2, 3, the first block lists 1 and 2 and the second only
  // 3.
  const int n = r.pattern;
  // p is 0 for a run without phases; the radiation type is then read from phase slot 1, and the
  // atom loop below does not run at all.
  const int jtyp = Phase_Patterns(std::max(p, 1), n).Jtyp;
  // Decides both the header and the row layout, which have to agree. Type 4, which the
  // experimental section describes as electrons, also takes the form factor columns here; any type
  // other than 0, 2 and 4 gets the scattering length column.
  const bool xrays = jtyp == 0 || jtyp == 2 || jtyp == 4;
  const int offset = Atom_Offset(p);
  std::vector<int> species;
  for (int i = 1; p >= 1 && i <= Phases(p).Nat; ++i) {
    const int m = scattering_species::ATOM_SPE(offset + i, n);
    // An atom whose species number lies outside 1 to N_SPE is passed over without a row. The range
    // test comes first because the number is then used as an index.
    if (m < 1 || m > scattering_species::N_SPE || r.listed[m]) continue;
    r.listed[m] = true;
    species.push_back(m);
  }
  if (species.empty()) return;
  r.put({"loop_", "    _atom_type_symbol               "});
  if (xrays)
    r.put({"    _atom_type_scat_Cromer_Mann_a1 ", "    _atom_type_scat_Cromer_Mann_b1 ",
           "    _atom_type_scat_Cromer_Mann_a2 ", "    _atom_type_scat_Cromer_Mann_b2 ",
           "    _atom_type_scat_Cromer_Mann_a3 ", "    _atom_type_scat_Cromer_Mann_b3 ",
           "    _atom_type_scat_Cromer_Mann_a4 ", "    _atom_type_scat_Cromer_Mann_b4 ",
           "    _atom_type_scat_Cromer_Mann_c ", "    _atom_type_scat_dispersion_real ",
           "    _atom_type_scat_dispersion_imag ", "    _atom_type_scat_source          "});
  else
    r.put({"    _atom_type_scat_length_neutron      ", "    _atom_type_scat_source          "});
  for (const int m : species) {
    const std::string name = latx_string_utilities::fit_width(scattering_species::SPE_SYMB(m, n), 4);
    const auto ff = [&](int k) { return scattering_species::SPE_FF(k, m, n); };
    if (xrays) {
      // One loop row is spread over three lines, which CIF allows since a line break is only white
      // space between values. The count has to match the thirteen tags of the header: the symbol,
      // nine coefficients, two dispersion terms and the source. The coefficients are written in
      // stored order, so SPE_FF must hold a1, b1, a2, b2 and so on, with c ninth.
      r.put(name + format_line("(6F10.5)", ff(1), ff(2), ff(3), ff(4), ff(5), ff(6)));
      r.put("    " + format_line("(5F10.5)", ff(7), ff(8), ff(9), scattering_species::SPE_DFP(m, n),
                                 scattering_species::SPE_DFPP(m, n)));
      r.put(" International_Tables_for_Crystallography_Vol.C(1991)_Tables_6.1.1.4_and_6.1.1.5");
    } else {
      // For neutrons the scattering length is taken from SPE_DFP, the same table that supplies the
      // real dispersion term in the X-ray rows. The row has three values for three tags: symbol,
      // length and source. The source text uses underscores for blanks so that it stays one
      // unquoted value.
      r.put(name + format_line("(F10.5)", scattering_species::SPE_DFP(m, n)) + latx_string_utilities::fit_width(" V.F._Sears_Neutron_News_3_26_(1992)", 36));
    }
  }
}

// Writes sections 5 and 6 of a phase block. Unlike the two functions called after it, it accepts p
// = 0, meaning a run without phases: the symmetry items then become '?', while the cell is still
// read from phase slot 1.
void chemical_and_crystal_data(Report& r, int p) {
  const int n = r.pattern;
  r.put({" ", Separator, " ", "# 5. CHEMICAL DATA", " ", "_chemical_name_systematic", "; ?", ";",
         "_chemical_name_common             ?", "_chemical_formula_moiety          ?",
         "_chemical_formula_structural      ?", "_chemical_formula_analytical      ?",
         "_chemical_formula_iupac           ?", "_chemical_formula_sum             ?",
         "_chemical_formula_weight          ?", "_chemical_melting_point           ?",
         "_chemical_compound_source         ?       # for minerals and ",
         "                                          # natural products", " "});
  // This call needs the phase number before it is raised to 1 below: with p = 0 it writes no loop,
  // whereas with 1 it would go through the atoms of slot 1.
  atom_type_loop(r, p);
  r.put({" ", Separator, " ", r.crystal ? "# 6. CRYSTAL DATA" : "# 6. POWDER SPECIMEN AND CRYSTAL DATA", " "});

  // A run without phases writes the block of phase slot 1 with the symmetry items unknown.
  const bool real_phase = p >= 1;
  // From here on p is only an index and can no longer tell whether a phase exists; real_phase has
  // to be set before this line and asked afterwards.
  p = std::max(p, 1);
  const Phase_Type& ph = Phases(p);
  // A phase of a magnetic space group holds that group's symbol: its
  // structure is given with the group of its positions.
  latx_crystallographic_symmetry::Space_Group_Type family;
  // The order of the tests matters: the family group is only worked out for a phase that passes
  // the first two. If that call returns false, the phase's own space group is used. family is
  // declared outside the condition because g may refer to it until the symmetry operators are
  // written.
  const bool magnetic_group = std::abs(ph.Jbt) == 10 && ph.Isy == 2 && Magnetic_Family_Group(Phase_MGp(p), family);
  const auto& g = magnetic_group ? family : ph.Space_Group;
  r.put("_symmetry_cell_setting                " + (real_phase ? Cif_Text(lsu::trim(g.Cryst_Sys)) : std::string("?")));
  r.put("_symmetry_space_group_name_H-M       " + (real_phase ? Cif_Quoted(latx_crystallographic_symmetry::HM_Symbol_With_Choice(g)) : std::string("'?'")));
  r.put("_symmetry_space_group_name_Hall      " + (real_phase ? Cif_Quoted(g.Hall_Symb) : std::string("'?'")));
  r.put({" ", "loop_", "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'"});
  // A loop without a row is not valid CIF, so one unknown value stands in when there is no phase
  // or the group has no operators.
  if (!real_phase || g.Multiplicity < 1) r.put(" ?");
  // One row per operator up to the multiplicity, numbered from 1. The quotes keep an operator with
  // blanks inside it a single value.
  for (int k = 1; real_phase && k <= g.Multiplicity; ++k) r.put("'" + lsu::trim(g.SymopSymb(k)) + "'");
  r.put(" ");

  // Cell texts: refined parameters with their deviations, hexagonal b and angles from a and the stored values.
  const Phase_Pattern_Type& pp = Phase_Patterns(p, n);
  std::array<std::string, 6> cell;
  // The codes of the six cell parameters sit in Prof_Lcode(6) to Prof_Lcode(11), in the order a,
  // b, c, alpha, beta, gamma, while the texts are kept from index 0. The same order is assumed by
  // the tag table below.
  for (int e = 1; e <= 6; ++e) cell[e - 1] = Refined_Text(pp.Cell_Par(e), pp.Prof_Lcode(5 + e));
  // In these Laue classes b takes over the finished text of a, deviation included: if a reads
  // 4.759(2), b reads 4.759(2) as well, whatever is stored for b. The angles are printed again
  // with a deviation of zero, so a code on an angle does not show up as a refined value.
  if (ph.Laue >= 8 && ph.Laue <= 12) {
    cell[1] = cell[0];
    for (int e = 4; e <= 6; ++e) cell[e - 1] = Value_Text(pp.Cell_Par(e), 0.0f);
  }
  const char* tags[6] = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                         "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  for (int e = 0; e < 6; ++e) r.put(latx_string_utilities::fit_width(tags[e], 37) + lsu::trim(lsu::adjustl(cell[e])));
  // A run without refinement cycles (a simulation) has no refined volume: the volume of the cell, without deviation.
  const auto& vol = Lsq_Phase_Patterns(p, n).Vol_Pat;
  // A volume of zero marks the case without refinement. Both the value and its deviation depend on
  // this flag, so a calculated volume is never paired with a left-over variance.
  const bool refined_volume = vol(1) > 0.0f;
  // The second element is a variance, hence the root: 0.04 gives a deviation of 0.2. The abs keeps
  // a slightly negative variance from turning into NaN.
  r.put(latx_string_utilities::fit_width("_cell_volume", 37) +
        lsu::trim(lsu::adjustl(refined_volume ? Value_Text(vol(1), std::sqrt(std::abs(vol(2))))
                                              : Value_Text(Cells.Phase_Cell(p).volume, 0.0f))));
  r.put({"_cell_formula_units_Z                ?", "_cell_measurement_temperature        ?", "_cell_special_details",
         "; ?", ";"});
  // The two specimen descriptions exclude each other: single-crystal items here, powder items
  // (_pd_) in the other branch. The same flag chose the section title above and divides sections 7
  // and 8 in the same way.
  if (r.crystal) {
    r.put({"_cell_measurement_reflns_used        ?", "_cell_measurement_theta_min          ?",
           "_cell_measurement_theta_max          ?", " ", "_exptl_crystal_description           ?",
           "_exptl_crystal_colour                ?", "_exptl_crystal_size_max              ?",
           "_exptl_crystal_size_mid              ?", "_exptl_crystal_size_min              ?",
           "_exptl_crystal_size_rad              ?", "_exptl_crystal_density_diffrn        ?",
           "_exptl_crystal_density_meas          ?", "_exptl_crystal_density_method        ?",
           "_exptl_crystal_F_000                 ?"});
  } else {
    r.put({"# The next three fields give the specimen dimensions in mm.  The equatorial",
           "# plane contains the incident and diffracted beam.", " ",
           "_pd_spec_size_axial               ?       # perpendicular to ",
           "                                          # equatorial plane",
           "_pd_spec_size_equat               ?       # parallel to ",
           "                                          # scattering vector",
           "                                          # in transmission",
           "_pd_spec_size_thick               ?       # parallel to ",
           "                                          # scattering vector",
           "                                          # in reflection", " ",
           "# The next five fields are character fields that describe the specimen.", " ",
           "_pd_spec_mounting                         # This field should be",
           "                                          # used to give details of the ",
           "                                          # container.", "; ?", ";",
           "_pd_spec_mount_mode               ?       # options are 'reflection'",
           "                                          # or 'transmission'",
           "_pd_spec_shape                    ?       # options are 'cylinder' ",
           "                                          # 'flat_sheet' or 'irregular'",
           "_pd_char_particle_morphology      ?",
           "_pd_char_colour                   ?       # use ICDD colour descriptions", " ",
           "# The following three fields describe the preparation of the specimen.",
           "# The cooling rate is in K/min.  The pressure at which the sample was ",
           "# prepared is in kPa.  The temperature of preparation is in K.        ", " ",
           "_pd_prep_cool_rate                ?", "_pd_prep_pressure                 ?",
           "_pd_prep_temperature              ?"});
  }
  r.put({" ", "# The next four fields are normally only needed for transmission experiments.", " ",
         "_exptl_absorpt_coefficient_mu        ?", "_exptl_absorpt_correction_type       ?",
         "_exptl_absorpt_process_details       ?", "_exptl_absorpt_correction_T_min      ?",
         "_exptl_absorpt_correction_T_max      ?", " "});
}

// ------------------------------------------------------------- sections 7 and 8

// A tag followed by a number written in the field and left-adjusted ("?" for a
// value that is not finite, exponent form where the field cannot hold it).
std::string tag_number(std::string_view tag, std::string_view format, float value) {
  // The format fixes the number of decimals and the blanks in front are then removed: 10 in
  // (F12.5) is first right-aligned in twelve columns and ends up as 10.00000 straight after the
  // tag. The tag therefore has to bring its own trailing blanks, or tag and value would run
  // together.
  return std::string(tag) + lsu::trim(lsu::adjustl(Cif_Number(value, format)));
}

// Writes sections 7 and 8. p indexes the phase tables directly and has to be at least 1; the
// caller passes slot 1 for a run without phases. Most values belong to the pattern and so repeat
// in each phase block; the R_I factor, the reflection count and the restraints are those of the
// phase.
void experimental_and_refinement_data(const Report& r, int p) {
  const int n = r.pattern;
  const Pattern_Type& pat = Patterns(n);
  const int jtyp = Phase_Patterns(p, n).Jtyp;
  const float lambda = pat.Lambda(1);
  // Built once for the three sources that state a wavelength: electrons, reactor neutrons and
  // synchrotron. The time-of-flight and laboratory X-ray branches leave it out.
  const std::string wavelength = "_diffrn_radiation_wavelength      " + format_line("(F12.5)", lambda);
  r.put({Separator, " ", "# 7. EXPERIMENTAL DATA", " ", "_exptl_special_details", "; ?", ";"});
  if (!r.crystal)
    r.put({" ", "# The following item is used to identify the equipment used to record ",
           "# the powder pattern when the diffractogram was measured at a laboratory ",
           "# other than the authors' home institution, e.g. when neutron or synchrotron", "# radiation is used.", " ",
           "_pd_instr_location", "; ?", ";",
           "_pd_calibration_special_details           # description of the method used",
           "                                          # to calibrate the instrument", "; ?", ";"});
  r.put({" ", "_diffrn_ambient_temperature          ?"});
  // The chain depends on its order. Electrons have to be tested first, because the neutron
  // branches accept any type other than 0 and 2 and would take type 4 as well. Among the neutron
  // types, Uni == 1 separates time of flight from constant wavelength, and Ilo is only looked at
  // once types 0 and 2 remain.
  if (jtyp == 4) {
    r.put({"_diffrn_source                   'Electron Microscope' ", "_diffrn_radiation_type           'Electrons' ",
           wavelength, "_diffrn_source_type  ?  # Put here the type of electron microscope and site"});
  } else if (jtyp != 0 && jtyp != 2 && pat.Uni == 1) {
    r.put({"_diffrn_source           'spallation source'", "_diffrn_source_target     ?  # Put here the type of target ",
           "_diffrn_radiation_type   'TOF Neutron Diffraction' ",
           "_diffrn_source_type       ?  # Put here the diffractometer and site "});
  } else if (jtyp != 0 && jtyp != 2) {
    r.put({"_diffrn_source           'nuclear reactor' ",
           "_diffrn_radiation_type   'Constant Wavelength Neutron Diffraction' ", wavelength,
           "_diffrn_source_type      ?  # Put here the diffractometer and site"});
  } else if (pat.Ilo == 3) {
    r.put({"_diffrn_source          'Synchrotron' ",
           "_diffrn_radiation_type  '?  # Put here the name of the beam-line and site ", wavelength});
  } else {
    r.put({"_diffrn_source              ? # Put here: 'rotating-anode X-ray tube' or similar ",
           "_diffrn_radiation_type     'X-ray' ",
           "_diffrn_source_target       ? # Put here the chemical symbol of the anode"});
  }
  r.put({" ", "_diffrn_radiation_monochromator      ?", "_diffrn_measurement_device_type      ?",
         "_diffrn_measurement_method           ?", "_diffrn_detector_area_resol_mean     ? # Not in version 2.0.1",
         "_diffrn_detector                     ?", "_diffrn_detector_type                ? # make or model of detector"});
  if (!r.crystal) {
    r.put({"_pd_meas_scan_method      ?   # options are 'step', 'cont',", "                              # 'tof', 'fixed' or",
           "                              # 'disp' (= dispersive)", "_pd_meas_special_details", ";  ?", ";", " ",
           "#  The following four items give details of the measured (not processed)",
           "#  powder pattern.  Angles are in degrees.", " "});
    // The measured range is written as stored, without the zero shift; the processed range in
    // section 8 has it taken off. The two can therefore differ for the same pattern.
    r.put("_pd_meas_number_of_points         " + lsu::trim(lsu::adjustl(format_line("(I6)", pat.NPTS))));
    r.put(tag_number("_pd_meas_2theta_range_min         ", "(F12.5)", pat.Thmin));
    r.put(tag_number("_pd_meas_2theta_range_max         ", "(F12.5)", pat.Thmax));
    r.put(tag_number("_pd_meas_2theta_range_inc         ", "(F12.6)", pat.Step));
    // In a time-of-flight pattern the detector angle is fixed, so it is given as an item of its
    // own beside the range.
    if (pat.Uni == 1) {
      r.put({" ", "# The following three items are used for time-of-flight measurements only.", " ",
             "_pd_instr_dist_src/spec           ?", "_pd_instr_dist_spec/detc          ?"});
      r.put(tag_number("_pd_meas_2theta_fixed             ", "(F10.4)", pat.Bank_2Theta));
    }
  } else {
    r.put({" ", "_diffrn_reflns_number                ?", "_diffrn_reflns_av_R_equivalents      ?",
           "_diffrn_reflns_av_sigmaI/netI        ?", "_diffrn_reflns_theta_min             ?",
           "_diffrn_reflns_theta_max             ?", "_diffrn_reflns_theta_full            ?   # Not in version 2.0.1",
           "_diffrn_measured_fraction_theta_max  ?   # Not in version 2.0.1",
           "_diffrn_measured_fraction_theta_full ?   # Not in version 2.0.1",
           "_diffrn_reflns_limit_h_min           ?", "_diffrn_reflns_limit_h_max           ?",
           "_diffrn_reflns_limit_k_min           ?", "_diffrn_reflns_limit_k_max           ?",
           "_diffrn_reflns_limit_l_min           ?", "_diffrn_reflns_limit_l_max           ?",
           "_diffrn_reflns_reduction_process     ?", " ", "_diffrn_standards_number             ?",
           "_diffrn_standards_interval_count     ?", "_diffrn_standards_interval_time      ?",
           "_diffrn_standards_decay_%            ?", "loop_", "    _diffrn_standard_refln_index_h",
           "    _diffrn_standard_refln_index_k", "    _diffrn_standard_refln_index_l", "?   ?   ?"});
  }

  r.put({" ", Separator, " ", "# 8. REFINEMENT DATA", " ", "_refine_special_details", "; ?", ";"});
  if (!r.crystal) {
    // Two sets of statistics of the same pattern: a covers all points, b those with a Bragg
    // contribution. Only the chi-square of b is written, as echi2; each of the other profile
    // factors and chi2 comes from a.
    const auto& a = lsq_state::Stats_All(n);
    const auto& b = lsq_state::Stats_Bragg(n);
    // The agreement factors go through Cif_Number, so a factor that is not finite, for instance
    // after a division by zero, appears as '?' and not as text that a CIF reader would refuse. The
    // blanks left by the field width are harmless between a tag and its value.
    const auto f12 = [](float x) { return Cif_Number(x, "(F12.4)"); };
    r.put({" ", "# Use the next field to give any special details about the fitting of the", "# powder pattern.", " ",
           "_pd_proc_ls_special_details", "; ?", ";", " ", "# The next three items are given as text.", " ",
           "_pd_proc_ls_profile_function      ?", "_pd_proc_ls_background_function   ?",
           "_pd_proc_ls_pref_orient_corr", "; ?", ";", " ",
           "#  The following profile R-factors are NOT CORRECTED for background",
           "#  The sum is extended to all non-excluded points.", "#  These are the current CIF standard", " "});
    r.put("_pd_proc_ls_prof_R_factor          " + f12(a.Rp));
    r.put("_pd_proc_ls_prof_wR_factor         " + f12(a.Rwp));
    r.put("_pd_proc_ls_prof_wR_expected       " + f12(a.Rexp));
    r.put({" ", "#  The following profile R-factors are CORRECTED for background",
           "#  The sum is extended to all non-excluded points.",
           "#  These items are not in the current CIF standard, but are defined above", " "});
    r.put("_pd_proc_ls_prof_cR_factor          " + f12(a.cRp));
    r.put("_pd_proc_ls_prof_cwR_factor         " + f12(a.cRwp));
    r.put("_pd_proc_ls_prof_cwR_expected       " + f12(a.cRexp));
    r.put({" ", "#  The following items are not in the CIF standard, but are defined above", " "});
    r.put("_pd_proc_ls_prof_chi2           " + f12(a.Pattern_Chi2));
    r.put("_pd_proc_ls_prof_echi2          " + f12(b.Pattern_Chi2));
    r.put({" ", "#  Items related to LS refinement", " "});
    r.put("_refine_ls_R_I_factor           " + f12(Phase_Patterns(p, n).R_Bragg));
    r.put("_refine_ls_number_reflns          " + format_line("(I12)", Phase_Patterns(p, n).Nref));
    // N_Refined belongs to the whole job, not to a phase or pattern, so each block repeats the
    // same number. The reflection count above it and the restraints below it are taken for the
    // phase of the block.
    r.put("_refine_ls_number_parameters      " + format_line("(I12)", Job_Options.N_Refined));
    r.put("_refine_ls_number_restraints      " + format_line("(I12)", Phases(p).Dis + Phases(p).Ang));
    if (pat.Uni == 0) {
      // The limits are corrected by the first global parameter of the pattern: with Thmin = 10.0
      // and a zero of 0.02 the processed minimum is 9.98. The increment is a difference of two
      // angles, so the shift cancels and the step is written unchanged. All this applies only to
      // patterns with Uni == 0.
      const float zero = pat.Glb_Par(1);
      r.put({" ", "# The following four items apply to angular dispersive measurements.",
             "# 2theta minimum, maximum and increment (in degrees) are for the ",
             "# intensities used in the refinement.", " "});
      r.put("_pd_proc_2theta_range_min          " + format_line("(F12.4)", pat.Thmin - zero));
      r.put("_pd_proc_2theta_range_max          " + format_line("(F12.4)", pat.Thmax - zero));
      r.put("_pd_proc_2theta_range_inc          " + format_line("(F12.6)", pat.Step));
      r.put("_pd_proc_wavelength                " + format_line("(F12.6)", lambda));
    }
    r.put({" ", "_pd_block_diffractogram_id        ?  # The id used for the block containing",
           "                                     # the powder pattern profile (section 11)", " ",
           "# Give appropriate details in the next two text fields.", " ", "_pd_proc_info_excluded_regions    ?",
           "_pd_proc_info_data_reduction      ?"});
  } else {
    r.put({" ", "_reflns_number_total                 ?", "_reflns_number_gt                    ?  # Not in version 2.0.1",
           "_reflns_threshold_expression         ?  # Not in version 2.0.1", " ",
           "_refine_ls_structure_factor_coef     ?", "_refine_ls_matrix_type               ?",
           "_refine_ls_R_I_factor                ?", "_refine_ls_R_Fsqd_factor             ?",
           "_refine_ls_R_factor_all              ?", "_refine_ls_R_factor_gt               ?   # Not in version 2.0.1",
           "_refine_ls_wR_factor_all             ?", "_refine_ls_wR_factor_ref             ?   # Not in version 2.0.1",
           "_refine_ls_goodness_of_fit_all       ?", "_refine_ls_goodness_of_fit_ref       ?   # Not in version 2.0.1",
           "_refine_ls_restrained_S_all          ?", "_refine_ls_restrained_S_obs          ?",
           "_refine_ls_number_reflns             ?", "_refine_ls_number_parameters         ?",
           "_refine_ls_number_restraints         ?", "_refine_ls_number_constraints        ?",
           "_refine_ls_hydrogen_treatment        ?", "_refine_ls_weighting_scheme          ?",
           "_refine_ls_weighting_details         ?", "_refine_ls_shift/su_max              ?   # Not in version 2.0.1",
           "_refine_ls_shift/su_mean             ?   # Not in version 2.0.1", "_refine_diff_density_max             ?",
           "_refine_diff_density_min             ?", "_refine_ls_extinction_method         ?",
           "_refine_ls_extinction_coef           ?", "_refine_ls_abs_structure_details     ?",
           "_refine_ls_abs_structure_Flack       ?", "_refine_ls_abs_structure_Rogers      ?"});
  }
  r.put({" ", "# The following items are used to identify the programs used.", " ",
         "_computing_data_collection           ?"});
  if (r.crystal)
    r.put({"_computing_cell_refinement           ?", "_computing_data_reduction            'CORRINTA (LATX-v.1)'"});
  r.put({"_computing_structure_solution        ?", "_computing_structure_refinement      QUARVEL",
         "_computing_molecular_graphics        ?", "_computing_publication_material      ?"});
}

// ------------------------------------------------------------- sections 9 and 10

void atom_sites_and_geometry(const Report& r, int p) {
  // Eight columns are declared here, and each row below has to supply its values in this order:
  // label, x, y, z, U, occupancy, displacement type and type symbol. The row of question marks for
  // a phase without atoms has eight marks for the same reason. Adding a column means changing all
  // three places.
  r.put({" ", Separator, " ", "# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS", " ", "loop_",
         "    _atom_site_label", "    _atom_site_fract_x", "    _atom_site_fract_y", "    _atom_site_fract_z",
         "    _atom_site_U_iso_or_equiv", "    _atom_site_occupancy",
         "    _atom_site_adp_type              # Not in version 2.0.1", "    _atom_site_type_symbol"});
  const Phase_Type& ph = Phases(p);
  const auto& cell = Cells.Phase_Cell(p);
  const int offset = Atom_Offset(p);
  const int jbt = std::abs(ph.Jbt);
  // The multiplicity of the general position, M in m / M. The lower bound of 1 keeps the division
  // below defined for a group whose multiplicity was not set.
  const float general = static_cast<float>(std::max(ph.Space_Group.Multiplicity, 1));
  // Shared by both atom tables so that an atom has the same type symbol in each. The first flag
  // depends on the atom as well as the phase type, the second on the phase type alone.
  const auto type_of = [&](const Atom_Type& a) {
    return Cif_Type_Symbol(a.Atom, a.Typ, jbt == 10 && (a.N_t == 1 || a.N_t == 3),
                           jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15);
  };
  // The chemical occupancy: the control file's occupancy is the site fraction
  // m / M times the factor of the phase's occupancies times it, the factor
  // set by the fullest site, whatever the order of the atoms, when that site
  // is full or more than full, else 1 (Phase_Occupancies); a site full
  // within the precision of its occupancies is full.
  const latx_atoms::Occupancy_Factor factor = Phase_Occupancies(p);
  const float scale = factor.Q;
  for (int i = 1; i <= ph.Nat; ++i) {
    const Atom_Type& a = Atoms(offset + i);
    const float rr = static_cast<float>(run_setup::Mult(offset + i)) / general;
    // Example with m = 4 and M = 8: rr is 0.5, so a control file occupancy of 0.5 gives 0.5 / 0.5
    // = 1 with a scale of 1. With a scale of 0.5 an occupancy of 0.25 also gives 1. A filled site
    // bypasses the division and takes its stored chemical value, whose index starts at 0 while
    // atoms count from 1. With rr = 0 only the scale is applied.
    const float occ = latx_atoms::Filled_Site(factor, i) ? factor.chemical[static_cast<std::size_t>(i - 1)]
                                                         : (rr != 0.0f ? a.Atom_Par(5) / rr : a.Atom_Par(5)) / scale;
    // The deviation is divided by the same two factors as the occupancy, so the relative error is
    // kept: 0.01 on 0.5 with rr = 0.5 and scale 1 becomes 0.02 on 1. An atom whose occupancy has
    // no code gets zero.
    const float socc = rr != 0.0f && a.Atom_Lcode(5) != 0 ? Refined_Sigma(a.Atom_Lcode(5)) / rr / scale : 0.0f;
    std::string record = " " + latx_string_utilities::fit_width(a.Atom, 6);
    const std::string symbol = type_of(a);
    for (int k = 1; k <= 3; ++k) {
      // The usual case: the coordinate has a code of its own. For a symmetry-mode phase this value
      // is replaced below, because there the refined quantities are the amplitudes.
      float sigma = Refined_Sigma(a.Atom_Lcode(k));
      if (ph.Jbt == 6) {
        // Deviations of a symmetry-mode phase from the amplitudes that move the atom.
        double sum = 0.0;
        // The loop is bounded both by the phase's count of mode entries and by the table's first
        // dimension, and the test for an empty table has to come before its bound is asked.
        for (int c = 1; c <= ph.N_Vmodes && !Vmode_Table.empty() && c <= Vmode_Table.ubound(1); ++c) {
          const Vmode_Type& v = Vmode_Table(c, p);
          // Labels are compared at a width of six, padded with blanks, so the atom's name has to
          // be brought to that width first. Entries that point to an amplitude outside 1 to
          // N_Amodes are ignored, which also keeps the code lookup below in range.
          if (v.Atm != latx_string_utilities::fit_width(a.Atom, 6) || v.Nm < 1 || v.Nm > ph.N_Amodes) continue;
          const int number = Phase_Patterns(p, 1).Prof_Lcode(97 + v.Nm);
          // An amplitude without a code was not refined and adds nothing to the deviation.
          if (number == 0) continue;
          const float component = k == 1 ? v.Vx : k == 2 ? v.Vy : v.Vz;
          // Each amplitude moves the coordinate by coefficient times component, so its deviation
          // is scaled by that product and the contributions are added in squares: 0.003 and 0.004
          // give 0.005. Correlations between amplitudes do not enter.
          sum += std::pow(double(v.Coeff) * component * Refined_Sigma(number), 2);
        }
        sigma = static_cast<float>(std::sqrt(sum));
      }
      Append_Text(record, Value_Text(a.Atom_Par(k), sigma));
    }
    // Filled by Atom_U_Iso in the call below; its result decides whether the value or a '?' is
    // appended. adp is used afterwards as the displacement type of the row, so the call has to
    // come before the record is completed.
    float u = 0.0f, su = 0.0f;
    std::string adp;
    // An atom of no displacement kind has its U unknown: the row keeps a value for each column.
    Append_Text(record, Atom_U_Iso(a, cell, u, su, adp) ? Value_Text(u, su) : std::string(" ?"));
    Append_Text(record, Value_Text(occ, socc));
    record = trim(record) + " " + adp + " " + symbol;
    // A record is cut at 132 characters. The type symbol stands last, so a wider column takes its
    // room from there first.
    r.put(record.substr(0, std::min<std::size_t>(record.size(), 132)));
  }
  // A loop needs a row: none without an anisotropic atom.
  if (p >= 1 && ph.Nat < 1) r.put(" ?  ?  ?  ?  ?  ?  ?  ?");
  // N_t values 2 and 3 mark anisotropic atoms. The table is only started when at least one exists,
  // since its header would otherwise stand without a row. The row loop below repeats the same
  // test, and the two have to be changed together.
  bool anisotropic = false;
  for (int i = 1; i <= ph.Nat; ++i) anisotropic = anisotropic || Atoms(offset + i).N_t == 2 || Atoms(offset + i).N_t == 3;
  if (ph.Aniso_Level != 0 && anisotropic) {
    r.put({" ", "loop_", "    _atom_site_aniso_label ", "    _atom_site_aniso_U_11  ", "    _atom_site_aniso_U_22  ",
           "    _atom_site_aniso_U_33  ", "    _atom_site_aniso_U_12  ", "    _atom_site_aniso_U_13  ",
           "    _atom_site_aniso_U_23  ", "    _atom_site_aniso_type_symbol"});
    for (int i = 1; i <= ph.Nat; ++i) {
      const Atom_Type& a = Atoms(offset + i);
      if (a.N_t != 2 && a.N_t != 3) continue;
      latx_crystal_metrics::tensor6 u{}, su{};
      Atom_U_Values(a, cell, u, su);
      std::string record = " " + latx_string_utilities::fit_width(a.Atom, 6);
      // The components are written in stored order, so the tensor has to hold 11, 22, 33, 12, 13,
      // 23, the order of the tags above.
      for (int j = 0; j < 6; ++j) Append_Text(record, Value_Text(u[j], su[j]));
      record = trim(record) + "  " + type_of(a);
      r.put(record.substr(0, std::min<std::size_t>(record.size(), 132)));
    }
  }
  // Nothing is calculated for section 10: each loop is an empty form with one row of question
  // marks. The number of marks has to equal the number of tags, for example ten for the torsion
  // angles and eleven for the hydrogen bonds, or the reader would find an incomplete row.
  r.put({" ", "# Note: if the displacement parameters were refined anisotropically",
         "# the U matrices should be given as for single-crystal studies.", " ", Separator, " ",
         "# 10. DISTANCES AND ANGLES / MOLECULAR GEOMETRY ", " ", "_geom_special_details                ?", " ",
         "loop_", "    _geom_bond_atom_site_label_1  ", "    _geom_bond_atom_site_label_2  ",
         "    _geom_bond_site_symmetry_1    ", "    _geom_bond_site_symmetry_2    ", "    _geom_bond_distance           ",
         "    _geom_bond_publ_flag          ", "    ?   ?   ?   ?   ?   ?", " ", "loop_",
         "    _geom_contact_atom_site_label_1 ", "    _geom_contact_atom_site_label_2 ",
         "    _geom_contact_distance          ", "    _geom_contact_site_symmetry_1   ",
         "    _geom_contact_site_symmetry_2   ", "    _geom_contact_publ_flag         ", "    ?   ?   ?   ?   ?   ?",
         " ", "loop_", "_geom_angle_atom_site_label_1 ", "_geom_angle_atom_site_label_2 ",
         "_geom_angle_atom_site_label_3 ", "_geom_angle_site_symmetry_1   ", "_geom_angle_site_symmetry_2   ",
         "_geom_angle_site_symmetry_3   ", "_geom_angle                   ", "_geom_angle_publ_flag         ",
         "?   ?   ?   ?   ?   ?   ?   ?", " ", "loop_", "_geom_torsion_atom_site_label_1 ",
         "_geom_torsion_atom_site_label_2 ", "_geom_torsion_atom_site_label_3 ", "_geom_torsion_atom_site_label_4 ",
         "_geom_torsion_site_symmetry_1   ", "_geom_torsion_site_symmetry_2   ", "_geom_torsion_site_symmetry_3   ",
         "_geom_torsion_site_symmetry_4   ", "_geom_torsion                   ", "_geom_torsion_publ_flag         ",
         "?   ?   ?   ?   ?   ?   ?   ?   ?   ?", " ", "loop_", "_geom_hbond_atom_site_label_D ",
         "_geom_hbond_atom_site_label_H ", "_geom_hbond_atom_site_label_A ", "_geom_hbond_site_symmetry_D   ",
         "_geom_hbond_site_symmetry_H   ", "_geom_hbond_site_symmetry_A   ", "_geom_hbond_distance_DH       ",
         "_geom_hbond_distance_HA       ", "_geom_hbond_distance_DA       ", "_geom_hbond_angle_DHA         ",
         "_geom_hbond_publ_flag         ", "?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?"});
}

// A file of the report's name that no run wrote, such as the structure CIF
// that a control file was made from under the same name, is kept under a free
// name of its own before the report takes its place; false when it cannot be.
bool keep_file_of_the_user(const std::string& file_name) {
  // The error_code forms of the filesystem calls report a failure through ec and do not throw. If
  // the name does not exist or is not a regular file, there is nothing to keep and the report may
  // go ahead.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file_name, ec)) return true;
  {
    // The stream lives in a block of its own so that it is closed before the rename; some systems,
    // Windows among them, refuse to rename a file that is still open.
    std::ifstream in(file_name);
    std::string line;
    // Three lines are enough because global_block puts the mark on its second line. A shorter or
    // empty file just ends the loop early and counts as the user's.
    for (int k = 0; k < 3 && std::getline(in, line); ++k)
      if (line.find("-generated CIF output file") != std::string::npos) return true;
  }
  std::string kept = file_name + ".orig";
  // Looks for the first free name: for a report x.cif it tries x.cif.orig, then x.cif.orig1,
  // x.cif.orig2 and so on, so copies kept earlier are not overwritten.
  for (int n = 1; std::filesystem::exists(kept, ec); ++n) kept = file_name + ".orig" + std::to_string(n);
  std::filesystem::rename(file_name, kept, ec);
  // When the rename fails, the file stays where it is and false makes the caller return before it
  // opens the unit. The run loses its report, not the user's file.
  if (ec) {
    run_messages::Put_Message(" => The CIF report is not written: the file " + file_name +
                              ", which no run wrote, cannot be kept as " + kept + ": " + ec.message());
    return false;
  }
  run_messages::Put_Message(" => The file " + file_name + ", which no run wrote, is kept as " + kept +
                            ": the CIF report takes its name");
  return true;
}

}  // namespace

// Writes the report in a fixed order: set a foreign file aside, open the unit, write the global
// block, then one block per phase, then the closing comments. Moving the file has to come before
// the opening, which takes over the name. nph may be 0, which gives a single block of mostly
// unknown items.
void Write_Cif_Report(const std::string& file_name, int nph, int pattern) {
  if (!keep_file_of_the_user(file_name)) return;
  Report r;
  r.pattern = pattern;
  // Either the job option or the pattern's own flag selects the single-crystal form. It is fixed
  // here once, because each section reads it and the blocks would contradict themselves if it
  // changed in between.
  r.crystal = Job_Options.Cry != 0 || Patterns(pattern).Int;
  r.unit = Open_Cif_Unit(file_name, Cif_Unit);
  // Unit 0 means the file could not be opened; nothing has been written yet and there is nothing
  // to close.
  if (r.unit == 0) return;
  global_block(r);
  // More phases than the tables hold are not reported: the count is capped at NPHT, the largest
  // slot the loop may index.
  const int last = std::min(nph, run_dimensions::NPHT);
  // The names already used, in lower case, since CIF block names do not distinguish case. "global"
  // is there from the start because global_block has written data_global; a phase called Global in
  // slot 1 becomes Global_1.
  std::vector<std::string> names = {"global"};
  // With phases p runs from 1 to last; without any it takes the single value 0. So nph = 3 gives
  // 1, 2, 3 and nph = 0 gives one pass with p = 0 and q = 1.
  for (int p = last >= 1 ? 1 : 0; p <= std::max(last, 0); ++p) {
    const int q = std::max(p, 1);  // a run without phases writes one block of empty items
    r.put(" ");
    // A blank inside the block name would end the name: the CIF reader would see a value without a tag.
    std::string name = latx_string_utilities::fit_width(Phases(q).Phase_Name, 30);
    // Only blanks before the last visible character are replaced; the padding behind it is left
    // for trim. "Y2O3 main" becomes "Y2O3_main" without a tail of underscores. For a name of
    // blanks only, the search gives npos, the loop is skipped and the name ends up empty.
    const std::size_t last = name.find_last_not_of(' ');
    for (std::size_t c = 0; last != std::string::npos && c < last; ++c)
      if (name[c] == ' ') name[c] = '_';
    // A block needs a name, and a name of its own in the file: a phase without
    // a name, or named as an earlier one, is named by its number.
    name = trim(name);
    // The comparison comes after blanks have become underscores, so "Fe a" and "Fe_a" count as the
    // same name. A second "Fe" in slot 3 is written as Fe_3, and a phase without a name in slot 2
    // as phase_2.
    if (name.empty() || std::find(names.begin(), names.end(), lsu::l_case(name)) != names.end())
      name = (name.empty() ? std::string("phase") : name) + "_" + std::to_string(q);
    names.push_back(lsu::l_case(name));
    r.put("data_" + name);
    // The first section gets the real phase number, 0 included, so that it can mark the symmetry
    // as unknown. The two calls after it get q, because they index the phase tables without a
    // check of their own.
    chemical_and_crystal_data(r, p >= 1 ? p : 0);
    experimental_and_refinement_data(r, q);
    atom_sites_and_geometry(r, q);
    r.put({" ", Separator, " ", Separator,
           "# Additional structures (last six sections and associated data_? identifiers) ",
           "# may be added at this point.                                                 ", Separator});
    if (p == 0) break;
  }
  // Each of these lines starts with '#', so the closing lines add no data to the last phase block.
  r.put({" ", "# The following lines are used to test the character set of files sent by     ",
         "# network email or other means. They are not part of the CIF data set.        ",
         "# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ",
         "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ "});
  // Reached only when the unit was opened; both early returns above leave before there is a unit
  // to close.
  runtime_units::close(r.unit);
}

}  // namespace structure_exports
