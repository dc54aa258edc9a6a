// The fixed lines of the CIF submission form around a structure's own data:
// title box and global block, processing summary and text sections, chemical
// data, experimental and refinement sections, geometry loops and the closing
// character-set test. Every "?" stands in the column the form gives it.
#include <initializer_list>

#include "latx_string_utilities.h"
#include "latx_structure_files_internal.h"

namespace latx_structure_files::detail {

namespace lsu = latx_string_utilities;

namespace {

using lines_t = std::initializer_list<std::string_view>;

// The rule is 78 characters wide, and its leading "#" makes it a CIF comment. It is filled in when
// this source file is initialised at start-up, so the functions that write it must not be called
// from initialisers of other source files that may run earlier.
const std::string separator = "#" + std::string(77, '=');

// The text padded with blanks to n characters (unchanged when it is as long).
std::string pad(std::string_view text, int n) {
  // The length is made an int so that the comparison with n is signed. A width of -1, which q
  // passes on when hash is left at 0, then adds nothing, where an unsigned comparison would take
  // it for a huge width.
  const int len = static_cast<int>(text.size());
  // Longer text is kept whole, so a name that fills its width leaves no blank before what is
  // appended. For a "?" in column 38 the width is 37 and a name may have at most 36 characters,
  // which _diffrn_measured_fraction_theta_full has exactly.
  return len < n ? lsu::fit_width(text, static_cast<std::size_t>(n)) : std::string(text);
}

// The list holds views, not copies. Strings built by pad or blanks inside the braces of a call
// last until that statement ends, so a list of them may be passed down but not kept in a variable
// for later.
void lines(int u, lines_t texts) {
  for (std::string_view t : texts) put(u, t);
}

void blank(int u) { put(u, " "); }

// Blank, separator, blank, heading, blank.
void section(int u, std::string_view heading) { lines(u, {" ", separator, " ", heading, " "}); }

// An item with its "?" in column col and, when given, a comment whose "#" is in
// column hash, continued on further lines at the same column.
void q(int u, std::string_view item, int col, std::string_view comment = {}, int hash = 0, lines_t more = {}) {
  // Columns count from 1, so the padding stops one short of col. With _pd_spec_size_axial, col 35
  // and hash 43, the 19 characters are padded to 34, the "?" is character 35, the line is padded
  // to 42 and the "#" is character 43.
  std::string line = pad(item, col - 1) + "?";
  // A comment needs a hash greater than col + 1: with a smaller one, the default 0 included, it
  // follows the "?" without a blank between them.
  if (!comment.empty()) line = pad(line, hash - 1) + std::string(comment);
  put(u, line);
  // These lines depend on hash alone and are written even when the first comment is empty.
  for (std::string_view m : more) put(u, blanks(hash - 1) + std::string(m));
}

// Items each with its "?" in column col.
void qs(int u, int col, lines_t items) {
  for (std::string_view item : items) q(u, item, col);
}

// An item marked as not in version 2.0.1.
void qv(int u, std::string_view item, int hash = 42) { q(u, item, 38, "# Not in version 2.0.1", hash); }

// An item holding a text field of "?".
void text_item(int u, std::string_view item, std::string_view field = "; ?", std::string_view close = ";") {
  // Both the field and the closing line must start with ";" in their first column, since that is
  // what delimits a text field in CIF. cif_text_field_lines changes state at each such line, so
  // one without its partner would make the fields after it pair up wrongly.
  lines(u, {item, field, close});
}

// An item without a "?" whose comment "#" stands in column hash, then a text field.
void commented_text_item(int u, std::string_view item, int hash, lines_t comment) {
  // The name is written only together with the first comment line, so an empty list would leave
  // the text field without its item. The later lines carry blanks in place of the name.
  bool first = true;
  for (std::string_view c : comment) {
    put(u, first ? pad(item, hash - 1) + std::string(c) : blanks(hash - 1) + std::string(c));
    first = false;
  }
  lines(u, {"; ?", ";"});
}

// A loop of item names padded to width (after an indent), then its row.
void loop(int u, std::string_view indent, int width, lines_t items, std::string_view row) {
  put(u, "loop_");
  // The indent counts towards the width, and a width of 0 leaves the names without trailing
  // blanks.
  for (std::string_view item : items) put(u, pad(std::string(indent) + std::string(item), width));
  // The row is written as given. It must hold one value for each name, or a whole multiple of
  // that, for a CIF reader to share the values out among the columns.
  put(u, row);
}

// A row of n "?" three blanks apart.
std::string question_row(int n) {
  std::string row = "?";
  // Counting from 2 allows for the "?" already there: n = 6 adds five and gives 21 characters. Any
  // n below 2 still gives one "?".
  for (int k = 2; k <= n; ++k) row += "   ?";
  return row;
}

void specimen_block(int u) {
  lines(u, {"# The next three fields give the specimen dimensions in mm.  The equatorial",
            "# plane contains the incident and diffracted beam.", " "});
  q(u, "_pd_spec_size_axial", 35, "# perpendicular to ", 43, {"# equatorial plane"});
  q(u, "_pd_spec_size_equat", 35, "# parallel to ", 43, {"# scattering vector", "# in transmission"});
  q(u, "_pd_spec_size_thick", 35, "# parallel to ", 43, {"# scattering vector", "# in reflection"});
  blank(u);
  lines(u, {"# The next five fields are character fields that describe the specimen.", " "});
  // The name line carries no "?" of its own because the value is the text field that follows the
  // comment.
  commented_text_item(u, "_pd_spec_mounting", 43,
                      {"# This field should be", "# used to give details of the ", "# container."});
  q(u, "_pd_spec_mount_mode", 35, "# options are 'reflection'", 43, {"# or 'transmission'"});
  q(u, "_pd_spec_shape", 35, "# options are 'cylinder' ", 43, {"# 'flat_sheet' or 'irregular'"});
  q(u, "_pd_char_particle_morphology", 35);
  q(u, "_pd_char_colour", 35, "# use ICDD colour descriptions", 43);
  blank(u);
  lines(u, {"# The following three fields describe the preparation of the specimen.",
            "# The cooling rate is in K/min.  The pressure at which the sample was",
            "# prepared is in kPa.  The preparation temperature is in K.", " "});
  qs(u, 35, {"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"});
}

// Unlike most of the other blocks, this one and specimen_block write no blank line first: they go
// straight on from the text field of _cell_special_details.
void crystal_block(int u) {
  qs(u, 38, {"_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max"});
  blank(u);
  qs(u, 38, {"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
             "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
             "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas", "_exptl_crystal_density_method",
             "_exptl_crystal_F_000"});
}

void powder_instrument(int u) {
  blank(u);
  lines(u, {"# The following item is used to identify the equipment used to record",
            "# the powder pattern when the diffractogram was measured at a laboratory",
            "# other than the authors' home institution, e.g. when neutron or synchrotron",
            "# radiation is used.", " "});
  text_item(u, "_pd_instr_location");
  commented_text_item(u, "_pd_calibration_special_details", 43,
                      {"# description of the method used", "# to calibrate the instrument"});
}

void powder_measurement(int u) {
  q(u, "_pd_meas_scan_method", 38, "# options are 'step', 'cont',", 42, {"# 'tof', 'fixed' or", "# 'disp' (= dispersive)"});
  // This field has two blanks before its "?", which is why the default is replaced; the ";" stays
  // in the first column.
  text_item(u, "_pd_meas_special_details", ";  ?");
  blank(u);
  lines(u, {"#  The following four items give details of the measured (not processed)",
            "#  powder pattern.  Angles should be in degrees.", " "});
  qs(u, 35, {"_pd_meas_number_of_points", "_pd_meas_2theta_range_min", "_pd_meas_2theta_range_max",
             "_pd_meas_2theta_range_inc"});
  blank(u);
  lines(u, {"# The following three items are used for time-of-flight measurements only.", " "});
  qs(u, 35, {"_pd_instr_dist_src/spec", "_pd_instr_dist_spec/detc", "_pd_meas_2theta_fixed"});
}

void reflection_block(int u) {
  blank(u);
  qs(u, 38, {"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
             "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max"});
  // The items marked by qv are written one at a time between the plain ones, so the order of the
  // calls is the order of the items in the form.
  qv(u, "_diffrn_reflns_theta_full");
  qv(u, "_diffrn_measured_fraction_theta_max");
  qv(u, "_diffrn_measured_fraction_theta_full");
  qs(u, 38, {"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
             "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
             "_diffrn_reflns_reduction_process"});
  blank(u);
  qs(u, 38, {"_diffrn_standards_number", "_diffrn_standards_interval_count", "_diffrn_standards_interval_time",
             "_diffrn_standards_decay_%"});
  loop(u, "    ", 0,
       {"_diffrn_standard_refln_index_h", "_diffrn_standard_refln_index_k", "_diffrn_standard_refln_index_l"},
       "?   ?   ?");
}

void powder_refinement(int u) {
  blank(u);
  lines(u, {"# Use the next field to give any special details about the fitting of the", "# powder pattern.", " "});
  text_item(u, "_pd_proc_ls_special_details");
  blank(u);
  lines(u, {"# The next three items are given as text.", " "});
  qs(u, 35, {"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"});
  // The third of the items announced as text is a text field, so it cannot go in the list above
  // with its "?" in column 35.
  text_item(u, "_pd_proc_ls_pref_orient_corr");
  blank(u);
  qs(u, 35, {"_pd_proc_ls_prof_R_factor", "_pd_proc_ls_prof_wR_factor", "_pd_proc_ls_prof_wR_expected"});
  blank(u);
  lines(u, {"# The following four items apply to angular dispersive measurements.",
            "# 2theta minimum, maximum and increment (in degrees) are for the",
            "# intensities used in the refinement.", " "});
  qs(u, 35, {"_pd_proc_2theta_range_min", "_pd_proc_2theta_range_max", "_pd_proc_2theta_range_inc",
             "_pd_proc_wavelength"});
  blank(u);
  // Here the "?" is in column 35 and the "#" in column 38, and the 37 blanks of the next line put
  // its "#" under this one.
  put(u, pad("_pd_block_diffractogram_id", 34) + "?  # The id used for the block containing");
  put(u, blanks(37) + "# the powder pattern profile (section 11).");
  blank(u);
  lines(u, {"# Give appropriate details in the next two text fields.", " "});
  qs(u, 35, {"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"});
}

void refinement_items(int u) {
  blank(u);
  qs(u, 38, {"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
             "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all"});
  // The marked items alternate with plain ones so that each _gt or _ref figure stands directly
  // below its _all counterpart.
  qv(u, "_refine_ls_R_factor_gt");
  q(u, "_refine_ls_wR_factor_all", 38);
  qv(u, "_refine_ls_wR_factor_ref");
  q(u, "_refine_ls_goodness_of_fit_all", 38);
  qv(u, "_refine_ls_goodness_of_fit_ref");
  qs(u, 38, {"_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs", "_refine_ls_number_reflns",
             "_refine_ls_number_parameters", "_refine_ls_number_restraints", "_refine_ls_number_constraints",
             "_refine_ls_hydrogen_treatment", "_refine_ls_weighting_scheme", "_refine_ls_weighting_details"});
  qv(u, "_refine_ls_shift/su_max");
  qv(u, "_refine_ls_shift/su_mean");
  qs(u, 38, {"_refine_diff_density_max", "_refine_diff_density_min", "_refine_ls_extinction_method",
             "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details", "_refine_ls_abs_structure_Flack",
             "_refine_ls_abs_structure_Rogers"});
  blank(u);
  lines(u, {"# The following items are used to identify the programs used.", " "});
  qs(u, 38, {"_computing_data_collection", "_computing_cell_refinement", "_computing_data_reduction",
             "_computing_structure_solution", "_computing_structure_refinement", "_computing_molecular_graphics",
             "_computing_publication_material"});
}

}  // namespace

void cif_title_box(int u) {
  // The parentheses matter: with braces the string would be made of the two characters with codes
  // 78 and "#", not of 78 copies of "#".
  const std::string hashes(78, '#');
  lines(u, {hashes, "###    CIF submission form for molecular structure report (Acta Cryst. C)  ###", hashes});
  // The data_global line opens a data block, and items belong to the block opened last. What
  // cif_processing_summary writes must therefore come after this and before the data_ line of a
  // structure.
  lines(u, {" ", separator, "data_global", separator, " "});
}

void cif_structural_banner(int u) {
  const std::string hashes(66, '#');
  lines(u, {hashes, "###    CIF file from Lattix, contains only structural data    ###", hashes});
}

void cif_processing_summary(int u) {
  lines(u, {"# PROCESSING SUMMARY (IUCr Office Use Only)", " "});
  q(u, "_journal_data_validation_number", 38);
  blank(u);
  qs(u, 38, {"_journal_date_recd_electronic", "_journal_date_to_coeditor", "_journal_date_from_coeditor",
             "_journal_date_accepted", "_journal_date_printers_first", "_journal_date_printers_final",
             "_journal_date_proofs_out", "_journal_date_proofs_in", "_journal_coeditor_name",
             "_journal_coeditor_code"});
  text_item(u, "_journal_coeditor_notes");
  q(u, "_journal_techeditor_code", 38);
  text_item(u, "_journal_techeditor_notes");
  qs(u, 38, {"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume", "_journal_issue",
             "_journal_page_first", "_journal_page_last", "_journal_paper_category", "_journal_suppl_publ_number",
             "_journal_suppl_publ_pages"});
  section(u, "# 1. SUBMISSION DETAILS");
  // Padding to 37 puts the "?" in column 38 and the three blanks put the "#" in column 42, as q
  // would with those columns. The address line below is padded to 41 to bring its "#" under it.
  put(u, pad("_publ_contact_author_name", 37) + "?   # Name of author for correspondence");
  lines(u, {pad("_publ_contact_author_address", 41) + "# Address of author for correspondence", "; ?", ";"});
  qs(u, 38, {"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"});
  blank(u);
  text_item(u, "_publ_contact_letter");
  blank(u);
  qs(u, 38, {"_publ_requested_journal", "_publ_requested_coeditor_name"});
  put(u, pad("_publ_requested_category", 37) + "?   # Acta C: one of CI/CM/CO/FI/FM/FO");
  // This rule has 79 characters, one more than separator, and no blank line before it, so section
  // is not used for the heading.
  lines(u, {"#" + std::string(78, '='), " ", "# 3. TITLE AND AUTHOR LIST", " "});
  text_item(u, "_publ_section_title");
  // The footnote is an empty text field, without the "?" that text_item would put in it.
  lines(u, {"_publ_section_title_footnote", ";", ";", " "});
  lines(u, {"# The loop structure below should contain the names and addresses of all ",
            "# authors, in the required order of publication. Repeat as necessary.", " "});
  // The loop is written by hand because its row spans several lines: the "?" is the name, the
  // first text field the footnote and the second the address, in the order of the three item
  // names.
  lines(u, {"loop_", "    _publ_author_name", "    _publ_author_footnote", "    _publ_author_address",
            pad("?", 36) + "#<--'Last name, first name' ", "; ?", ";", "; ?", ";"});
  section(u, "# 4. TEXT");
  text_item(u, "_publ_section_synopsis", ";  ?");
  // The closing line has ten blanks after its ";". It still closes the field, as only the first
  // character counts.
  text_item(u, "_publ_section_abstract", "; ?", ";" + blanks(10));
  text_item(u, "_publ_section_comment");
  put(u, pad("_publ_section_exptl_prep", 30) + "# Details of the preparation of the sample(s)");
  lines(u, {blanks(30) + "# should be given here. ", "; ?", ";"});
  for (std::string_view item : {"_publ_section_exptl_refinement", "_publ_section_references",
                                "_publ_section_figure_captions", "_publ_section_acknowledgements"})
    text_item(u, item);
  lines(u, {" ", separator, " ", separator});
  // These comments speak of a data_? line below them, so the heading of the structure's data block
  // is expected to follow this function's output.
  lines(u, {"# If more than one structure is reported, the remaining sections should be ",
            "# completed per structure. For each data set, replace the '?' in the",
            "# data_? line below by a unique identifier."});
}

void cif_chemical_data(int u) {
  section(u, "# 5. CHEMICAL DATA");
  text_item(u, "_chemical_name_systematic");
  qs(u, 35, {"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
             "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
             "_chemical_formula_weight", "_chemical_melting_point"});
  q(u, "_chemical_compound_source", 35, "# for minerals and ", 43, {"# natural products"});
  blank(u);
  // The loop function is not used because the last name carries a comment in column 42. The row
  // must keep six values: five names from the list and the neutron scattering length.
  put(u, "loop_");
  for (std::string_view item : {"_atom_type_symbol", "_atom_type_description", "_atom_type_scat_dispersion_real",
                                "_atom_type_scat_dispersion_imag", "_atom_type_scat_source"})
    put(u, pad("    " + std::string(item), 36));
  put(u, pad("    _atom_type_scat_length_neutron", 41) + "# include if applicable");
  put(u, "    ?    ?    ?    ?    ?      ?    ");
}

// A form of 0 adds the single-crystal blocks and 1 the powder blocks. Any other value gives just
// the items common to both. The first items follow the caller's last line directly, with no
// heading or blank line.
void cif_experimental_sections(int u, int form) {
  qs(u, 38, {"_cell_formula_units_Z", "_cell_measurement_temperature"});
  text_item(u, "_cell_special_details");
  // The crystal or specimen block comes before the absorption items and so before heading 7, while
  // the measurement blocks below belong under that heading.
  if (form == 0) crystal_block(u);
  if (form == 1) specimen_block(u);
  blank(u);
  lines(u, {"# The next four fields are normally only needed for transmission experiments.", " "});
  qs(u, 38, {"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type", "_exptl_absorpt_process_details",
             "_exptl_absorpt_correction_T_min", "_exptl_absorpt_correction_T_max"});
  section(u, "# 7. EXPERIMENTAL DATA");
  text_item(u, "_exptl_special_details");
  if (form == 1) powder_instrument(u);
  blank(u);
  qs(u, 38, {"_diffrn_ambient_temperature", "_diffrn_radiation_type", "_diffrn_radiation_wavelength",
             "_diffrn_radiation_source", "_diffrn_source", "_diffrn_source_target", "_diffrn_source_type"});
  blank(u);
  qs(u, 38, {"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type", "_diffrn_measurement_method"});
  qv(u, "_diffrn_detector_area_resol_mean");
  q(u, "_diffrn_detector", 38);
  q(u, "_diffrn_detector_type", 38, "# make or model of detector", 42);
  if (form == 1) powder_measurement(u);
  if (form == 0) reflection_block(u);
  section(u, "# 8. REFINEMENT DATA");
  text_item(u, "_refine_special_details");
  if (form == 1) powder_refinement(u);
  if (form == 0) {
    blank(u);
    q(u, "_reflns_number_total", 38);
    // The "#" is put in column 41 here, one to the left of the default of qv.
    qv(u, "_reflns_number_gt", 41);
    qv(u, "_reflns_threshold_expression", 41);
  }
  // These items are written for every form, after the powder or reflection items where there are
  // any.
  refinement_items(u);
}

void cif_geometry_and_closing(int u) {
  lines(u, {" ", "# Note: if the displacement parameters were refined anisotropically",
            "# the U matrices should be given as for single-crystal studies."});
  section(u, "# 10. MOLECULAR GEOMETRY");
  q(u, "_geom_special_details", 38);
  blank(u);
  // One row serves the bond and contact loops, which have six names each. Adding a name to either
  // means giving that loop a row of its own.
  const std::string six = "    " + question_row(6);
  loop(u, "    ", 34,
       {"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_site_symmetry_1",
        "_geom_bond_site_symmetry_2", "_geom_bond_distance", "_geom_bond_publ_flag"},
       six);
  // The blank line also ends the loop for a reader that uses cif_loop_end, which takes an empty
  // line as the end of the rows.
  blank(u);
  loop(u, "    ", 36,
       {"_geom_contact_atom_site_label_1", "_geom_contact_atom_site_label_2", "_geom_contact_distance",
        "_geom_contact_site_symmetry_1", "_geom_contact_site_symmetry_2", "_geom_contact_publ_flag"},
       six);
  blank(u);
  // The count passed to question_row has to follow the list: three labels, three symmetries, the
  // angle and the flag make 8. The torsion loop has 10 in the same way and the hydrogen-bond loop
  // 11.
  loop(u, "", 30,
       {"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2", "_geom_angle_atom_site_label_3",
        "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_2", "_geom_angle_site_symmetry_3",
        "_geom_angle", "_geom_angle_publ_flag"},
       question_row(8));
  blank(u);
  loop(u, "", 32,
       {"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2", "_geom_torsion_atom_site_label_3",
        "_geom_torsion_atom_site_label_4", "_geom_torsion_site_symmetry_1", "_geom_torsion_site_symmetry_2",
        "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4", "_geom_torsion",
        "_geom_torsion_publ_flag"},
       question_row(10));
  blank(u);
  loop(u, "", 30,
       {"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H", "_geom_hbond_atom_site_label_A",
        "_geom_hbond_site_symmetry_D", "_geom_hbond_site_symmetry_H", "_geom_hbond_site_symmetry_A",
        "_geom_hbond_distance_DH", "_geom_hbond_distance_HA", "_geom_hbond_distance_DA", "_geom_hbond_angle_DHA",
        "_geom_hbond_publ_flag"},
       question_row(11));
  lines(u, {" ", separator, " ", separator});
  lines(u, {pad("# Additional structures (last six sections and associated data_? identifiers) ", 78),
            pad("# may be added at this point.", 78), separator, " "});
  // The test lines are written from here, so a caller of this function must not write them again;
  // the function stays callable by itself for output without the geometry loops.
  cif_character_set_test(u);
}

void cif_character_set_test(int u) {
  // Each line starts with "#", so a CIF reader skips it as a comment and the quotes and ";" in the
  // last one open nothing. The first three are padded to 78 characters, the last is written as it
  // stands.
  lines(u, {pad("# The following lines are used to test the character set of files sent by", 78),
            pad("# network email or other means. They are not part of the CIF data set.", 78),
            pad("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 78),
            "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ "});
}

}  // namespace latx_structure_files::detail
