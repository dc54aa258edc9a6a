// Start values of the settings, the default CIF texts with the presets of the
// diffractometers and the program references, and the anode wavelengths.
#include "calc_settings.h"

#include "calc_shell.h"
#include "calc_state.h"
#include "latx_string_utilities.h"

namespace calc_settings {

namespace cs = calc_state;
namespace lsu = latx_string_utilities;

namespace {

// Puts the module's shared settings, and some of the shell's, at their start values, and passes
// anode codes on to the shell. The reset runs in a fixed order: the program references first, then
// the current CIF texts that quote two of them, then the computing triples, and last the device
// presets, which copy from both. The results stay in the module's inline variables, so a second
// reset overwrites whatever the fields it sets had gained since.
const char* const Solution_Cif_Ref = "SIR97 (Altomare et al., 1999)";
const char* const Refinement_Cif_Ref = "SHELXL-97 (Sheldrick, 2008)";
// Carries its own CIF quotes, because it goes into item 26 directly and not through quoted().
const char* const Graphics_Line = "'SXGRAPH (Farrugia, 1999), Mercury (CSD, 2014)'";
const char* const Publication_1 = "WinGX publication routines (Farrugia, 2012),";
const char* const Publication_2 = "TABULON (Z. Tabor, local program, 2016)";

// Trims before quoting, so that blanks around the text do not end up inside the CIF quotes. Quotes
// already in the text are kept, so pass only unquoted text.
std::string quoted(std::string_view text) { return "'" + lsu::trim(text) + "'"; }

// The position of a triple is its meaning: the presets pick triples by number, and the two copies
// at the end take 6 and 7. A triple inserted in the middle would shift them all.
void fill_computing_triples() {
  const std::string collect = "'Collect (Nonius BV, 1997-2000)'";
  const std::string apex = "'Bruker APEX2 (Bruker, 2014)'";
  const std::string supernova = "'CrysAlisPro, Agilent Technologies,Version 1.171.36'";
  const std::string saphire = "'CrysAlis CCD, Oxford Diffraction Ltd.,Version 1.171.26'";
  computing_triples = {{
      {collect, "'HKL Scalepack (Otwinowski & Minor 1997)'", "'HKL Denzo and Scalepack (Otwinowski & Minor 1997)'"},
      {collect, "'Dirax/lsq (Duisenberg & Schreurs, 1989-2000)'", "'EvalCCD (Duisenberg & Schreurs 1990-2000)'"},
      {apex, apex, apex},
      {"'GIS (Bruker)'", "'APEX2 (Bruker, 2010); SAINT (Bruker, 2009)'",
       "'SAINT (Bruker, 2009); XPREP (Sheldrick, 2008)'"},
      {"'Bruker APEX3 (Bruker, 2015)'", "'APEX3 (Bruker, 2015)'", "'SAINT (Bruker, 2014)'"},
      {"'Bruker APEX3 (Bruker, 2015)'", "'APEX3 (Bruker, 2015); SAINT (Bruker, 2014)'", "'SAINT (Bruker, 2014)'"},
      {saphire, saphire, saphire},
      {supernova, supernova, supernova},
  }};
  SAPHIRE_computing_texts = computing_triples[6];
  SUPERNOVA_computing_texts = computing_triples[7];
}

// One preset block: items 8 to 18 as given (nullptr: not set), the program
// triple in 21 to 23, and 24 to 28 copied from the current texts unless told.
struct Preset_Values {
  // Index in CIF_text_presets, which differs from the triple's number: block 1 takes triple 0, and
  // block 0 takes triple 2.
  int block;
  std::array<const char*, 11> item_8_to_18;
  int triple;
  // What happens to items 24 to 28: copied from the current texts, set to "?", or left as the
  // initial fill made them, which is "?" too.
  enum { copy_current, unknown, none } programs;
};

// Needs computing_triples and items 24 to 28 of current_CIF_texts filled beforehand, since it
// copies their values; later changes to those do not reach the presets.
void fill_presets() {
  // Gives a value to the items that no row sets, such as 1 to 7, and to block 7, which no row
  // names.
  for (CIF_Text_Block& b : CIF_text_presets) b.fill("?");
  const Preset_Values presets[] = {
      {1, {"'Enraf Nonius FR590'", "0.71073", "MoK\\a", "'fine-focus sealed tube'", "graphite", "x-ray",
           "'95mm CCD camera on \\k-goniostat'", "'KappaCCD, Nonius'", "'CCD rotation images, thin slices'",
           "'CCD plate'", "9"},
       0, Preset_Values::unknown},
      {0, {"?", "0.71073", "MoK\\a", "'fine-focus sealed tube'", "graphite", "x-ray", "?", "'APEXII, Bruker-AXS'",
           "'CCD rotation images, thin slices'", "'CCD plate'", "?"},
       2, Preset_Values::copy_current},
      {5, {"Incoatec microfocus sealed tube", "1.54178", "CuK\\a", "'Incoatec microfocus sealed tube'",
           "'multilayer monochromator'", "x-ray", "?", "'D8 VENTURE Bruker AXS'", "'rotation images, thin slices'",
           "'(CMOS) PHOTON 100'", "?"},
       4, Preset_Values::copy_current},
      {6, {"Incoatec microfocus sealed tube", "0.71073", "MoK\\a", "'Incoatec microfocus sealed tube'",
           "'multilayer monochromator'", "x-ray", "?", "'D8 VENTURE Bruker AXS'", "'rotation images'",
           "'(CMOS) PHOTON 100'", "?"},
       5, Preset_Values::copy_current},
      {3, {"?", "0.71073", "MoK\\a", "'XOS X-beam microfocus source'", "'doubly curved silicon crystal'", "x-ray", "?",
           "'Bruker SMART X2S benchtop'", "'omega scans'", "'CCD plate'", "?"},
       3, Preset_Values::copy_current},
      {4, {nullptr, "0.71073", nullptr, "sealed X-ray tube", "graphite", "x-ray", nullptr, "'CCD Saphire 3 Xcalibur'",
           "'omega scan'", "'CCD plate'", "19.64"},
       6, Preset_Values::none},
      {2, {nullptr, "", nullptr, "X-ray microsource", "multiplayer optics", "x-ray", nullptr,
           "'SuperNova, Dual, Cu at zero, Atlas'", "'omega scans'", "'CCD plate'", "5.2474"},
       7, Preset_Values::copy_current},
  };
  for (const Preset_Values& p : presets) {
    CIF_Text_Block& b = CIF_text_presets[std::size_t(p.block)];
    // Entry i belongs to item 8 + i, so entry 0 is item 8 and entry 10 is item 18. A nullptr must
    // be skipped: it leaves the "?" of the fill, and a string cannot be assigned from it.
    for (int i = 0; i < 11; ++i)
      if (p.item_8_to_18[std::size_t(i)]) b[std::size_t(8 + i)] = p.item_8_to_18[std::size_t(i)];
    for (int i = 0; i < 3; ++i) b[std::size_t(21 + i)] = computing_triples[std::size_t(p.triple)][std::size_t(i)];
    for (int i = 24; i <= 28; ++i) {
      if (p.programs == Preset_Values::copy_current) b[std::size_t(i)] = current_CIF_texts[std::size_t(i)];
      if (p.programs == Preset_Values::unknown) b[std::size_t(i)] = "?";
    }
  }
}

}  // namespace

// Gives each program a full citation and a short form for the CIF items. The absorption correction
// is not set here and keeps the "?" of its member initialisers.
Structure_Programs default_structure_programs() {
  Structure_Programs p;
  p.structure_solution_name = "SIR97";
  p.structure_solution_reference =
      "A. Altomare, M. C. Burla, M. Camalli, G. Cascarano, C. Giacovazzo, A. Guagliardi, A. G. G. Moliterni, "
      "G. Polidori, R. Spagna, J. Appl. Cryst. (1999) 32, 115-119";
  p.structure_solution_cif_ref = Solution_Cif_Ref;
  p.structure_refinement_name = "SHELXL-97";
  p.structure_refinement_reference = "G. M. Sheldrick, Acta Cryst. (2008) A64, 112-122";
  p.structure_refinement_cif_ref = Refinement_Cif_Ref;
  return p;
}

// Assigning {} brings back the member initialisers of a record, so those start values are changed
// in the header and not here.
void init_settings_defaults() {
  identity = {};
  paths = {};
  applications = {};
  for (int i = 0; i < 10; ++i) web_address_table.name[std::size_t(i)].clear(), web_address_table.address[std::size_t(i)].clear();
  experimenter = {};
  device = {};
  // A reference to the shell's variable, so this sets the shell's capacity itself.
  hkl_reflections = 500000;
  create_ins = {};
  command_line_files = {};
  // Options has reference members and therefore no copy assignment, so only its base part is
  // reset. The two flags it refers to are set through the shell's state below.
  static_cast<Option_Values&>(options) = {};
  cs::keep_nexdist = false;
  cs::expert_mode = false;
  cs::skip_start_menu = true;
  cs::LOCK_wave_value = 0.02f;
  cs::update_parameters = true;
  cs::hkl_file.statistics = true;
  cs::choose_cartesian_frame('A');
  // Values follow the member order of Pattern_Set: u, v, w, eta0, eta1, step, xmin, xmax,
  // background, scale, extra_real, job. Here the step is 0.01 from 0 to 120, with job 2 for
  // X-rays.
  x_pattern = {0.0055f, -0.0015f, 0.0036f, 0.3f, 0.0f, 0.01f, 0.0f, 120.0f, 50.0f, 0.01f, 20.0f, 2};
  n_pattern = {0.0146f, -0.0375f, 0.0475f, 0.01f, 0.0f, 0.025f, 0.0f, 140.0f, 50.0f, 100.0f, 20.0f, 3};
  // The user matrices start as the identity, kept where a settings line cannot be read.
  user_matrix_table.count = 0;
  user_matrix_table.label.fill("?");
  for (auto& m : user_matrix_table.matrix) m = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  structure_programs = default_structure_programs();
  news_year = "all";

  // The CIF texts: everything not given, then the program references.
  current_CIF_texts.fill("?");
  // Items 24 and 25 come from structure_programs, which must have been set by now, and get their
  // quotes here.
  current_CIF_texts[24] = quoted(structure_programs.structure_solution_cif_ref);
  current_CIF_texts[25] = quoted(structure_programs.structure_refinement_cif_ref);
  current_CIF_texts[26] = Graphics_Line;
  current_CIF_texts[27] = Publication_1;
  current_CIF_texts[28] = Publication_2;
  fill_computing_triples();
  fill_presets();
  // One array element per line of CIF text; the lone semicolons open and close a multi-line text
  // field, so they must stay at the start of their lines.
  SADABS_absorption_block = {lsu::fit_width("_exptl_absorpt_correction_type", 53) + "multi-scan",
                             "_exptl_absorpt_process_details", ";",
                             "  [Sheldrick, G.M. (2014). SADABS Bruker AXS Inc., Madison, Wisconsin, USA]", ";"};
  CRYSALIS_absorption_block = {lsu::fit_width("_exptl_absorpt_correction_type", 56) + "multi-scan",
                               "_exptl_absorpt_process_details",
                               ";",
                               "  CrysAlisPro, Agilent Technologies, Version 1.171.36.28c",
                               "  Empirical absorption correction using spherical harmonics",
                               "  emplemented in SCALE3 ABSPACK scaling algorithm.",
                               ";"};
  // The user matrices stand as entries 35 to 39 of the transformation list.
  for (int k = 1; k <= 5; ++k)
    cs::user_matrix_names[std::size_t(k - 1)] =
        "#u" + std::to_string(k) + ": user matrix #" + std::to_string(k);
  cs::user_matrix_count = 0;
}

// The shell interprets the code and sets the wavelength; the device record then takes over the
// shell's anode_known flag, which is why the call comes first.
void set_anode_wavelength(std::string_view text) {
  calc_shell::set_anode_wavelength(std::string(text));
  device.anode_selected = cs::anode_known;
}

}  // namespace calc_settings
