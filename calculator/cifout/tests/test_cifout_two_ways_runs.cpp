// One choice given two ways gives one result: the diffractometer named by
// its REF keyword or by the settings' [DEVICE] section, the beam named by
// the BEAM keyword or by the settings' radiation. The runs are the program's
// own, on keyword files run line by line (.cfl) and read whole (.txt); the
// results files are compared item by item by an independent CIF reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using suite_testing::read_file;
using tabulon_runs::empty_folder;
using tabulon_runs::run_tabulon;

namespace fs = std::filesystem;

std::string lsu_pad(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

bool gemmi_present() { return std::system("/usr/bin/python3 -c 'import gemmi' >/dev/null 2>&1") == 0; }

// The items of the first block of a CIF, one "tag value" line each, sorted.
std::string cif_items(const std::string& file) {
  std::ofstream("items.py") << "import gemmi, sys\n"
                               "b = gemmi.cif.read_file(sys.argv[1])[0]\n"
                               "items = []\n"
                               "for i in b:\n"
                               "    if i.pair: items.append(i.pair[0] + ' ' + i.pair[1])\n"
                               "    elif i.loop: items += [t + ' ' + ' '.join(i.loop.values) for t in i.loop.tags]\n"
                               "print('\\n'.join(sorted(items)))\n";
  const std::string command = "/usr/bin/python3 items.py " + file + " > items.txt 2>&1";
  return std::system(command.c_str()) == 0 ? read_file("items.txt") : "unreadable: " + read_file("items.txt");
}

// A diffractometer named by its REF keyword, or by the settings, writes the
// same results file: its data-collection block with the texts of that
// diffractometer and, for the diffractometers whose absorption SADABS
// corrects, the SADABS items beside the expected transmissions, whether the
// REF line comes before or after MU, and whatever other diffractometer the
// settings name beside the keyword: the keyword's, whole.
TEST(TwoWays, DiffractometerByKeywordOrBySettingsWritesOneResultsFile) {
  if (!gemmi_present()) GTEST_SKIP() << "python3-gemmi absent";
  const std::string crystal = "CELL 5.0 6.0 7.0 90 90 90\nSPGR P n m a\nWAVE 0.71073\nCONT C 4 H 8 O 4\nZ 1\n"
                              "SIZE 0.3 0.2 0.1\n";
  const struct {
    const char* keyword;   // the REF keyword
    const char* setting;   // the [DEVICE] diffractometer
    const char* other;     // another diffractometer of the settings beside the keyword
    const char* device_type;
    const char* foreign;   // a text of the other diffractometer only
    bool sadabs;
  } cases[] = {
      {"REF_APEX", "APEX", "X2S", "'APEXII, Bruker-AXS'", "GIS (Bruker)", true},
      {"REF_X2S", "X2S", "APEX", "'Bruker SMART X2S benchtop'", "APEXII", true},
      {"REF_D8V_MO", "D8V_MO", "D8V_CU", "'D8 VENTURE Bruker AXS'", "CuK", true},
      {"REF_D8V_CU", "D8V_CU", "KCCD", "'D8 VENTURE Bruker AXS'", "KappaCCD", true},
      {"REF_KCCD", "KCCD", "D8V_CU", "'KappaCCD, Nonius'", "D8 VENTURE", false},
  };
  for (const auto& c : cases) {
    for (const char* file : {"job.cfl", "job.txt"}) {
      suite_testing::in_scratch_dir here;
      std::vector<std::string> results;
      const struct {
        std::string requests;
        const char* setting;
      } runs[] = {{std::string("ACTA\n") + c.keyword + "\nMU\n", nullptr},
                  {std::string("ACTA\nMU\n") + c.keyword + "\n", nullptr},
                  {std::string("ACTA\nMU\n"), c.setting},
                  {std::string("ACTA\n") + c.keyword + "\nMU\n", c.other}};
      for (const auto& r : runs) {
        empty_folder();
        if (r.setting) std::ofstream("tabulon.ini") << "[DEVICE]\ndiffractometer = " << r.setting << "\n";
        std::ofstream(file) << crystal << r.requests;
        EXPECT_EQ(run_tabulon({file}), 0) << file << r.requests << read_file("screen.txt");
        // The SADABS ratio is looked for in import.cif, which is not there: said once.
        EXPECT_EQ(tabulon_runs::count_of(read_file("screen.txt"), ">>> import.cif does not exist !"), 1)
            << read_file("screen.txt");
        results.push_back(cif_items("tabulon.cif"));
      }
      const std::string& keyword_first = results[0];
      EXPECT_EQ(results[1], keyword_first) << c.keyword << " " << file;
      EXPECT_EQ(results[2], keyword_first) << c.setting << " " << file;
      EXPECT_EQ(results[3], keyword_first) << c.keyword << " beside " << c.other << " " << file;
      EXPECT_EQ(results[3].find(c.foreign), std::string::npos) << c.keyword << " beside " << c.other << "\n" << results[3];
      EXPECT_NE(keyword_first.find(std::string("_diffrn_measurement_device_type ") + c.device_type), std::string::npos)
          << c.keyword << " " << file << "\n" << keyword_first;
      EXPECT_EQ(keyword_first.find("_exptl_absorpt_correction_type multi-scan") != std::string::npos, c.sadabs)
          << c.keyword << " " << file << "\n" << keyword_first;
      EXPECT_NE(keyword_first.find("_exptl_absorpt_correction_T_min"), std::string::npos) << keyword_first;
    }
  }
  // Without a diffractometer, neither block: the results file of the crystal alone.
  suite_testing::in_scratch_dir here;
  empty_folder();
  std::ofstream("job.cfl") << crystal << "ACTA\nMU\n";
  EXPECT_EQ(run_tabulon({"job.cfl"}), 0);
  const std::string plain = cif_items("tabulon.cif");
  EXPECT_EQ(plain.find("_diffrn_measurement_device_type"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("_exptl_absorpt_correction_type"), std::string::npos) << plain;
  EXPECT_NE(plain.find("_diffrn_radiation_wavelength 0.71073"), std::string::npos) << plain;
}

// The anode of the settings' [DEVICE] section, by its radiation or by its
// diffractometer, is the anode of WAVE typed with that anode: one wavelength,
// one set of cross sections and one absorption coefficient, in the listing
// and in the results file, for a keyword file run line by line or read whole.
// The wavelength table that XRAYS_WAVELENGTH chooses leaves the anode alone.
TEST(TwoWays, AnodeOfTheSettingsIsTheAnodeOfWave) {
  if (!gemmi_present()) GTEST_SKIP() << "python3-gemmi absent";
  const std::string crystal = "CELL 8.48 5.397 6.958 90 90 90\nSPGR P n m a\nCHEM Pb S O4\nZUNIT 4\n"
                              "SIZE 0.30 0.20 0.10\nACTA\n";
  // The listing's last anode line and coefficient, and the results file.
  const auto absorption = [](const std::string& screen) {
    const std::size_t anode = screen.rfind("Wavelength Ka_"), mu = screen.rfind("> mu:");
    if (anode == std::string::npos || mu == std::string::npos) return std::string("none");
    return screen.substr(anode, screen.find('\n', anode) - anode) + " | " + screen.substr(mu, screen.find('\n', mu) - mu);
  };
  const struct {
    const char* setting;  // the [DEVICE] lines
    const char* wave;     // WAVE of the same anode
    const char* anode;
    const char* wavelength;
  } cases[] = {
      {"diffractometer = D8V CU", "WAVE XCU", "Wavelength Ka_Cu =    1.54060 A", "1.54060"},
      {"radiation = X_Mo", "WAVE XMO", "Wavelength Ka_Mo =    0.70932 A", "0.70932"},
      {"diffractometer = D8V MO", "WAVE X_MO\nX_WAVE CU", "Wavelength Ka_Mo =    0.70932 A", "0.70932"},
  };
  for (const auto& c : cases) {
    for (const char* file : {"job.cfl", "job.txt"}) {
      suite_testing::in_scratch_dir here;
      std::vector<std::string> listed, items;
      for (const bool by_settings : {true, false}) {
        empty_folder();
        if (by_settings) std::ofstream("tabulon.ini") << "[DEVICE]\n" << c.setting << "\n";
        std::ofstream(file) << crystal << (by_settings ? "" : std::string(c.wave) + "\n") << "MU\n";
        EXPECT_EQ(run_tabulon({file}), 0) << file << read_file("screen.txt");
        listed.push_back(absorption(read_file("screen.txt")));
        // The items of the wavelength and the absorption (the settings' diffractometer adds its block).
        std::istringstream all(cif_items("tabulon.cif"));
        std::string kept;
        for (std::string l; std::getline(all, l);)
          if (l.starts_with("_diffrn_radiation_wavelength") || l.starts_with("_exptl_absorpt_coefficient") ||
              l.starts_with("_exptl_absorpt_correction_T") || l.starts_with("_exptl_crystal_F_000"))
            kept += l + "\n";
        items.push_back(kept);
      }
      EXPECT_NE(listed[0].find(c.anode), std::string::npos) << c.setting << " " << file << ": " << listed[0];
      EXPECT_EQ(listed[0], listed[1]) << c.setting << " " << file;
      EXPECT_EQ(items[0], items[1]) << c.setting << " " << file;
      EXPECT_NE(items[0].find(std::string("_diffrn_radiation_wavelength ") + c.wavelength), std::string::npos) << items[0];
      // The coefficient of the results file is the listing's, in mm-1.
      const std::size_t cm = listed[0].find("> mu:");
      const double mu_cm = std::stod(listed[0].substr(cm + 5));
      const std::size_t item = items[0].find("_exptl_absorpt_coefficient_mu ");
      ASSERT_NE(item, std::string::npos) << items[0];
      EXPECT_NEAR(std::stod(items[0].substr(item + 30)), mu_cm / 10.0, 6e-4) << items[0];
    }
  }
}

// The wavelength of a diffractometer's data is the one WAVE gives, whether
// the WAVE line comes before its REF line or after it, and whether the REF
// keyword or the settings name it; without WAVE, the diffractometer named
// either way gives the same items, its REF keyword the wavelength of its
// record (the D8 VENTURE's K-alpha, where the K-alpha1 line that its anode
// locks the calculator to was written), the settings that anode line.
TEST(TwoWays, WavelengthOfTheDiffractometerIsOneWhateverTheOrder) {
  if (!gemmi_present()) GTEST_SKIP() << "python3-gemmi absent";
  const std::string crystal = "TITL x\nCELL 8.4800 5.3970 6.9580 90 90 90\nSPGR P n m a\nCHEM Pb S O4\nZUNIT 4\n"
                              "SIZE 0.30 0.20 0.10\nACTA\n";
  const struct {
    const char* keyword;
    const char* setting;
    const char* wave;        // the WAVE line, or none
    const char* wavelength;  // the item written, or none
    const char* of_settings; // the item written when the settings name the diffractometer
  } cases[] = {
      {"REF_APEX", "APEX", "WAVE 0.6500", "0.65000", "0.65000"},
      {"REF_D8V_CU", "D8V CU", "WAVE 0.6500", "0.65000", "0.65000"},
      {"REF_KCCD", "KCCD", "WAVE 0.6500", "0.65000", "0.65000"},
      {"REF_D8V_CU", "D8V CU", nullptr, "1.54178", "1.54060"},
      {"REF_D8V_MO", "D8V MO", nullptr, "0.71073", "0.70932"},
  };
  for (const auto& c : cases) {
    for (const char* file : {"job.cfl", "job.txt"}) {
      suite_testing::in_scratch_dir here;
      const std::string wave = c.wave ? std::string(c.wave) + "\n" : std::string();
      const struct {
        std::string requests;
        bool by_settings;
      } runs[] = {{std::string(c.keyword) + "\n" + wave + "MU\n", false},
                  {wave + c.keyword + "\nMU\n", false},
                  {wave + "MU\n", true}};
      std::vector<std::string> items;
      for (const auto& r : runs) {
        empty_folder();
        if (r.by_settings) std::ofstream("tabulon.ini") << "[DEVICE]\ndiffractometer = " << c.setting << "\n";
        std::ofstream(file) << crystal << r.requests;
        EXPECT_EQ(run_tabulon({file}), 0) << file << r.requests << read_file("screen.txt");
        EXPECT_EQ(read_file("screen.txt").find("Wavelength value of incident beam is mandatory"), std::string::npos)
            << file << r.requests;
        items.push_back(cif_items("tabulon.cif"));
      }
      EXPECT_NE(items[0].find(std::string("_diffrn_radiation_wavelength ") + c.wavelength), std::string::npos)
          << c.keyword << " " << file << "\n" << items[0];
      EXPECT_NE(items[0].find("_exptl_absorpt_coefficient_mu"), std::string::npos) << items[0];
      EXPECT_EQ(tabulon_runs::count_of(items[0], "_diffrn_radiation_wavelength "), 1) << items[0];
      EXPECT_EQ(items[1], items[0]) << c.keyword << " after " << (c.wave ? c.wave : "") << " " << file;
      const std::string by_keyword = std::string("_diffrn_radiation_wavelength ") + c.wavelength,
                        by_settings = std::string("_diffrn_radiation_wavelength ") + c.of_settings;
      std::string settings_items = items[2];
      if (const std::size_t at = settings_items.find(by_settings); at != std::string::npos)
        settings_items.replace(at, by_settings.size(), by_keyword);
      EXPECT_EQ(settings_items, items[0]) << c.setting << " " << file << "\n" << items[2];
    }
  }
}

// The neutron beam named by the settings' radiation is the beam of BEAM
// NEUTRONS, the word read as the keyword reads it (NEUT, neutrons,
// Neutron): WRITE_BEAM names it and lists its quantities, a wavelength typed
// afterwards near an anode line keeps the beam neutrons, and the absorption
// coefficient of a formula is the neutron one, where "neutrons" left the
// beam X-rays and gave lead sulphate the X-ray coefficient of the copper
// line (3025 cm-1 against 0.37). A word of no beam is said with its line.
TEST(TwoWays, NeutronBeamByKeywordOrBySettingsListsOneBeam) {
  auto beam_listing = [](const std::string& screen) {
    const std::size_t from = screen.rfind(" > Incident radiation beam");
    return from == std::string::npos ? std::string() : screen.substr(from, screen.find("\n  \n", screen.find("A-1", from)) - from);
  };
  const std::string content = "CELL 8.48 5.398 6.958\nCHEM Pb S O4\nZ 4\nMU\n";
  for (const char* file : {"beam.cfl", "beam.txt"}) {
    suite_testing::in_scratch_dir here;
    std::vector<std::string> listings;
    for (const char* radiation : {"", "NEUT", "neutrons", "Neutron"}) {
      empty_folder();
      const bool by_settings = *radiation != '\0';
      if (by_settings) std::ofstream("tabulon.ini") << "[DEVICE]\nradiation = " << radiation << "\n";
      std::ofstream(file) << (by_settings ? "" : "BEAM NEUTRONS\n") << "WAVE 1.5406\n" << content << "WRITE_BEAM\n";
      EXPECT_EQ(run_tabulon({file}), 0) << file << read_file("screen.txt");
      const std::string screen = read_file("screen.txt");
      listings.push_back(beam_listing(screen) + tabulon_runs::lines_holding(screen, {"> mu:"}));
    }
    EXPECT_NE(listings[0].find(" > Incident radiation beam : neutrons"), std::string::npos) << listings[0];
    EXPECT_NE(listings[0].find(". neutron wave vector [2pi/lambda]        :    4.07840 A-1"), std::string::npos)
        << listings[0];
    EXPECT_NE(listings[0].find("> mu:      0.372"), std::string::npos) << listings[0];
    for (std::size_t i = 1; i < listings.size(); ++i) EXPECT_EQ(listings[i], listings[0]) << file << " " << i;
  }
  suite_testing::in_scratch_dir here;
  std::ofstream("tabulon.ini") << "[DEVICE]\nlab = L1\nradiation = Cu\n";
  std::ofstream("beam.cfl") << "WAVE 1.5406\nWRITE_BEAM\n";
  EXPECT_EQ(run_tabulon({"beam.cfl"}), 0);
  const std::string screen = read_file("screen.txt");
  EXPECT_NE(screen.find("  > tabulon.ini, line 3: the value \"Cu\" of \"radiation\" is none of X (X-rays), NEUT "
                        "(neutrons) or ELEC (electrons): the line is not used\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find(" > Incident radiation beam : X-rays"), std::string::npos) << screen;
}

// The radiation of a diffractometer's data-collection block is that of the
// wavelength written beside it and of the run's beam, whichever names the
// diffractometer (its REF keyword or the settings) and whichever line comes
// first: the anode line the wavelength lies on, "?" for a wavelength of no
// anode line, and the probe of the beam. A diffractometer that no wavelength
// of the run overrides (the settings' wave line is of their own device)
// states the radiation and wavelength of its record. The block wrote the radiation of
// the diffractometer's own anode beside another wavelength (MoK\a beside
// 1.54060, CuK\a beside 0.55940).
TEST(TwoWays, RadiationOfTheDataIsThatOfItsWavelengthAndBeam) {
  if (!gemmi_present()) GTEST_SKIP() << "python3-gemmi absent";
  const std::string crystal = "CELL 8.48 5.397 6.958 90 90 90\nSPGR P n m a\nACTA\n";
  const struct {
    const char* settings;  // the [DEVICE] lines, or none
    const char* ref;       // the REF line, or none
    const char* wave;      // the lines of the beam and the wavelength, or none
    const char* wavelength;
    const char* type;
    const char* probe;
    const char* source = "'fine-focus sealed tube'";
    const char* monochromator = "graphite";
  } cases[] = {
      {nullptr, "REF_APEX", "WAVE 1.5406", "1.54060", "CuK\\a", "x-ray"},
      {nullptr, "REF_D8V_CU", "WAVE 0.5594", "0.55940", "AgK\\a", "x-ray", "'Incoatec microfocus sealed tube'",
       "'multilayer monochromator'"},
      {nullptr, "REF_KCCD", "WAVE 0.6500", "0.65000", "?", "x-ray", "'fine-focus sealed tube'", "graphite"},
      {nullptr, "REF_D8V_MO", nullptr, "0.71073", "MoK\\a", "x-ray", "'Incoatec microfocus sealed tube'",
       "'multilayer monochromator'"},
      {"diffracto = APEX\nradiation = X_MO\nwave_A = 0.71073", "REF_D8V_CU", nullptr, "1.54178", "CuK\\a", "x-ray",
       "'Incoatec microfocus sealed tube'", "'multilayer monochromator'"},
      {nullptr, "REF_APEX", "WAVE 0.71073", "0.71073", "MoK\\a", "x-ray"},
      {nullptr, "REF_APEX", "BEAM NEUTRONS\nWAVE 1.5406", "1.54060", "?", "neutron", "?", "?"},
      {"diffracto = APEX\nradiation = X_CU", nullptr, nullptr, "1.54060", "CuK\\a", "x-ray"},
      {"diffracto = APEX\nradiation = NEUT\nwave = 1.5406", nullptr, nullptr, "1.54060", "?", "neutron", "?", "?"},
      {"diffracto = D8V_CU", nullptr, "WAVE 0.70932", "0.70932", "MoK\\a", "x-ray", "'Incoatec microfocus sealed tube'",
       "'multilayer monochromator'"},
  };
  for (const auto& c : cases) {
    for (const char* file : {"job.cfl", "job.txt"}) {
      for (const bool ref_first : {true, false}) {
        suite_testing::in_scratch_dir here;
        empty_folder();
        if (c.settings) std::ofstream("tabulon.ini") << "[DEVICE]\n" << c.settings << "\n";
        const std::string ref = c.ref ? std::string(c.ref) + "\n" : "", wave = c.wave ? std::string(c.wave) + "\n" : "";
        std::ofstream(file) << crystal << (ref_first ? ref + wave : wave + ref);
        EXPECT_EQ(run_tabulon({file}), 0) << file << read_file("screen.txt");
        const std::string items = cif_items("tabulon.cif");
        const std::string lines = std::string(file) + "\n" + (ref_first ? ref + wave : wave + ref) + items;
        EXPECT_NE(items.find(std::string("\n_diffrn_radiation_wavelength ") + c.wavelength + "\n"), std::string::npos) << lines;
        EXPECT_NE(items.find(std::string("\n_diffrn_radiation_type ") + c.type + "\n"), std::string::npos) << lines;
        EXPECT_NE(items.find(std::string("\n_diffrn_radiation_probe ") + c.probe + "\n"), std::string::npos) << lines;
        EXPECT_NE(items.find(std::string("\n_diffrn_radiation_source ") + c.source + "\n"), std::string::npos) << lines;
        EXPECT_NE(items.find(std::string("\n_diffrn_radiation_monochromator ") + c.monochromator + "\n"),
                  std::string::npos)
            << lines;
        // Without the CIF output, the listing of a REF keyword after the
        // beam and wavelength is the block of the file.
        if (!c.ref || ref_first) continue;
        std::ofstream(file) << crystal.substr(0, crystal.find("ACTA")) << (ref_first ? ref + wave : wave + ref);
        EXPECT_EQ(run_tabulon({file}), 0) << file << read_file("screen.txt");
        const std::string screen = read_file("screen.txt");
        for (const auto& [tag, value] : {std::pair{"_diffrn_radiation_wavelength", c.wavelength},
                                         std::pair{"_diffrn_radiation_probe", c.probe},
                                         std::pair{"_diffrn_radiation_source", c.source},
                                         std::pair{"_diffrn_radiation_monochromator", c.monochromator}})
          EXPECT_NE(screen.find(" " + lsu_pad(tag, std::string(c.ref) == "REF_KCCD" ? 40 : 34) + value + "\n"),
                    std::string::npos)
              << tag << "\n" << lines << screen;
      }
    }
  }
}

// An X-ray beam declared with no wavelength leaves the wavelength of the
// results CIF unknown, "?", run line by line or read whole, where it wrote
// 0.00000 beside the Mo coefficient that the absorption falls back on.
TEST(TwoWays, BeamWithoutWavelengthLeavesTheWavelengthUnknown) {
  if (!gemmi_present()) GTEST_SKIP() << "python3-gemmi absent";
  for (const char* lines : {"ACTA\nBEAM XRAYS\nCELL 5.431 5.431 5.431 90 90 90\nCONT Si 8\n",
                            "ACTA\nCELL 5.431 5.431 5.431 90 90 90\nCONT Si 8\nBEAM XRAYS\n"}) {
    for (const char* file : {"job.cfl", "job.txt"}) {
      suite_testing::in_scratch_dir here;
      std::ofstream(file) << lines;
      EXPECT_EQ(run_tabulon({file}), 0) << file << read_file("screen.txt");
      const std::string items = cif_items("tabulon.cif");
      EXPECT_NE(items.find("\n_diffrn_radiation_wavelength ?\n"), std::string::npos) << file << "\n" << lines << items;
      EXPECT_NE(items.find("\n_exptl_absorpt_coefficient_mu 1.548\n"), std::string::npos) << file << "\n" << lines << items;
    }
  }
}

// The references of the data are one of each kind in the results CIF, which
// gemmi reads: the diffractometer, the programs of the reduction and the
// absorption correction. A package named (REF_EVAL, REF_DENZO) gives the
// programs in place of the diffractometer's, whichever comes first; of two
// of a kind the one given last stands, run line by line or read whole, and
// the absorption correction named stands for the SADABS items that the
// transmissions of a Bruker diffractometer bring. Two of a kind wrote their
// items twice ("duplicate tag _computing_data_collection").
TEST(TwoWays, ReferencesOfTheDataOnceEach) {
  if (!gemmi_present()) GTEST_SKIP() << "python3-gemmi absent";
  const std::string crystal = "ACTA\nCELL 5.0 6.0 7.0 90 90 90\nSPGR P n m a\nWAVE 0.71073\nSIZE 0.3 0.2 0.1\n"
                              "CONT C 4 H 8 O 4\nZ 1\n";
  const std::string apex = "'Bruker APEX2 (Bruker, 2014)'", eval = "'EvalCCD (Duisenberg & Schreurs 1990-2000)'";
  const std::string denzo = "'HKL Denzo and Scalepack (Otwinowski & Minor 1997)'";
  const struct {
    const char* lines;
    const char* device_type;  // "none" for no data-collection block
    std::string reduction;    // the data-reduction program, "none" for none
    const char* correction;   // a text of the correction written, or none
  } cases[] = {
      {"REF_APEX\nREF_EVAL\n", "'APEXII, Bruker-AXS'", eval, "SADABS Bruker AXS"},
      {"REF_EVAL\nREF_APEX\n", "'APEXII, Bruker-AXS'", eval, "SADABS Bruker AXS"},
      {"REF_D8V_MO\nREF_EVAL\n", "'D8 VENTURE Bruker AXS'", eval, "SADABS Bruker AXS"},
      {"REF_KCCD\nREF_DENZO\n", "'KappaCCD, Nonius'", denzo, nullptr},
      {"REF_EVAL\n", "none", eval, nullptr},
      {"REF_EVAL\nREF_DENZO\n", "none", denzo, nullptr},
      {"REF_DENZO\nREF_EVAL\n", "none", eval, nullptr},
      {"REF_KCCD\nREF_APEX\n", "'APEXII, Bruker-AXS'", apex, "SADABS Bruker AXS"},
      {"REF_APEX\nREF_KCCD\n", "'KappaCCD, Nonius'", "none", nullptr},
      {"REF_APEX\nREF_X2S\n", "'Bruker SMART X2S benchtop'", "none", "SADABS Bruker AXS"},
      {"REF_SADABS\nREF_ABS_CRYSALIS\n", "none", "none", "CrysAlisPro, Agilent Technologies"},
      {"REF_ABS_CRYSALIS\nREF_SADABS\n", "none", "none", "SADABS Bruker AXS"},
      {"REF_APEX\nREF_ABS_CRYSALIS\n", "'APEXII, Bruker-AXS'", apex, "CrysAlisPro, Agilent Technologies"},
  };
  for (const auto& c : cases) {
    for (const char* file : {"job.cfl", "job.txt"}) {
      suite_testing::in_scratch_dir here;
      empty_folder();
      std::ofstream(file) << crystal << c.lines;
      EXPECT_EQ(run_tabulon({file}), 0) << file << c.lines << read_file("screen.txt");
      const std::string cif = read_file("tabulon.cif"), items = cif_items("tabulon.cif");
      const std::string about = std::string(file) + "\n" + c.lines + cif;
      ASSERT_EQ(items.find("unreadable"), std::string::npos) << about << items;
      const auto value = [&](const std::string& tag) {
        const std::size_t at = items.find("\n" + tag + " ");
        return at == std::string::npos ? std::string("none") : items.substr(at + tag.size() + 2, items.find('\n', at + 1) - at - tag.size() - 2);
      };
      EXPECT_EQ(value("_diffrn_measurement_device_type"), c.device_type) << about;
      EXPECT_EQ(value("_computing_data_reduction"), c.reduction) << about;
      EXPECT_LE(tabulon_runs::count_of(cif, "DATA COLLECTION"), 1) << about;
      EXPECT_LE(tabulon_runs::count_of(cif, "COMPUTER PROGRAMS USED"), 1) << about;
      EXPECT_EQ(tabulon_runs::count_of(cif, "_exptl_absorpt_correction_type "), c.correction ? 1 : 0) << about;
      if (c.correction) {
        EXPECT_NE(cif.find(c.correction), std::string::npos) << about;
      }
    }
  }
}

// The results CIF of REF keywords of every kind is one file whatever their
// order: the data collection, then the programs, then the absorption
// correction, each of the last keyword of its kind, a fixed order that the
// order of the lines cannot change (the programs of a package came right
// after an absorption correction given before them).
TEST(TwoWays, ReferenceBlocksInOneOrderWhateverTheOrderOfTheLines) {
  const std::string crystal = "ACTA\nCELL 5.0 6.0 7.0 90 90 90\nSPGR P n m a\nWAVE 0.71073\n";
  const std::vector<std::string> lines = {"REF_SADABS", "REF_KCCD", "REF_D8V_CU", "REF_SUPERNOVA", "REF_ABS_CRYSALIS",
                                          "REF_DENZO"};
  // The last of each kind stands: the SuperNova, the CrysAlis correction, Denzo.
  const std::vector<std::vector<std::string>> orders = {
      lines, {"REF_DENZO", "REF_SADABS", "REF_ABS_CRYSALIS", "REF_D8V_CU", "REF_KCCD", "REF_SUPERNOVA"}};
  std::vector<std::string> files;
  for (const auto& order : orders) {
    suite_testing::in_scratch_dir here;
    empty_folder();
    std::ofstream job("job.cfl");
    job << crystal;
    for (const std::string& l : order) job << l << "\n";
    job.close();
    ASSERT_EQ(run_tabulon({"job.cfl"}), 0) << read_file("screen.txt");
    std::istringstream in(read_file("tabulon.cif"));
    std::string kept;
    for (std::string l; std::getline(in, l);)
      if (l.find("_audit_creation_date") == std::string::npos) kept += l + "\n";
    files.push_back(kept);
  }
  EXPECT_EQ(files[0], files[1]);
  const std::string& cif = files[0];
  const std::size_t collection = cif.find("DATA COLLECTION"), programs = cif.find("COMPUTER PROGRAMS USED"),
                    absorption = cif.find("_exptl_absorpt_correction_type");
  ASSERT_NE(absorption, std::string::npos) << cif;
  EXPECT_LT(collection, programs) << cif;
  EXPECT_LT(programs, absorption) << cif;
  EXPECT_NE(cif.find("'SuperNova, Dual, Cu at zero, Atlas'"), std::string::npos) << cif;
  EXPECT_NE(cif.find("'HKL Denzo and Scalepack (Otwinowski & Minor 1997)'"), std::string::npos) << cif;
}

}  // namespace
