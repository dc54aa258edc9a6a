// One choice given two ways gives one result: the diffractometer named by
// its REF keyword or by the settings' [DEVICE] section, the beam named by
// the BEAM keyword or by the settings' radiation. The runs are the program's
// own, on keyword files run line by line (.cfl) and read whole (.txt); the
// results files are compared item by item by an independent CIF reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

using suite_testing::read_file;
using tabulon_runs::empty_folder;
using tabulon_runs::run_tabulon;

namespace fs = std::filesystem;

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
// REF line comes before or after MU.
TEST(TwoWays, DiffractometerByKeywordOrBySettingsWritesOneResultsFile) {
  if (!gemmi_present()) GTEST_SKIP() << "python3-gemmi absent";
  const std::string crystal = "CELL 5.0 6.0 7.0 90 90 90\nSPGR P n m a\nWAVE 0.71073\nCONT C 4 H 8 O 4\nZ 1\n"
                              "SIZE 0.3 0.2 0.1\n";
  const struct {
    const char* keyword;   // the REF keyword
    const char* setting;   // the [DEVICE] diffractometer
    const char* device_type;
    bool sadabs;
  } cases[] = {
      {"REF_APEX", "APEX", "'APEXII, Bruker-AXS'", true},
      {"REF_X2S", "X2S", "'Bruker SMART X2S benchtop'", true},
      {"REF_D8V_MO", "D8V_MO", "'D8 VENTURE Bruker AXS'", true},
      {"REF_D8V_CU", "D8V_CU", "'D8 VENTURE Bruker AXS'", true},
      {"REF_KCCD", "KCCD", "'KappaCCD, Nonius'", false},
  };
  for (const auto& c : cases) {
    for (const char* file : {"job.cfl", "job.txt"}) {
      suite_testing::in_scratch_dir here;
      std::vector<std::string> results;
      for (const std::string& requests : {std::string("ACTA\n") + c.keyword + "\nMU\n",
                                          std::string("ACTA\nMU\n") + c.keyword + "\n", std::string("ACTA\nMU\n")}) {
        empty_folder();
        const bool by_settings = requests.find("REF_") == std::string::npos;
        if (by_settings) std::ofstream("tabulon.ini") << "[DEVICE]\ndiffractometer = " << c.setting << "\n";
        std::ofstream(file) << crystal << requests;
        EXPECT_EQ(run_tabulon({file}), 0) << file << requests << read_file("screen.txt");
        // The SADABS ratio is looked for in import.cif, which is not there: said once.
        EXPECT_EQ(tabulon_runs::count_of(read_file("screen.txt"), ">>> import.cif does not exist !"), 1)
            << read_file("screen.txt");
        results.push_back(cif_items("tabulon.cif"));
      }
      const std::string& keyword_first = results[0];
      EXPECT_EQ(results[1], keyword_first) << c.keyword << " " << file;
      EXPECT_EQ(results[2], keyword_first) << c.setting << " " << file;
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

// The neutron beam named by the settings' radiation is the beam of BEAM
// NEUTRONS: WRITE_BEAM names it and lists its quantities, and a wavelength
// typed afterwards near an anode line keeps the beam neutrons.
TEST(TwoWays, NeutronBeamByKeywordOrBySettingsListsOneBeam) {
  auto beam_listing = [](const std::string& screen) {
    const std::size_t from = screen.rfind(" > Incident radiation beam");
    return from == std::string::npos ? std::string() : screen.substr(from, screen.find("\n  \n", screen.find("A-1", from)) - from);
  };
  for (const char* file : {"beam.cfl", "beam.txt"}) {
    suite_testing::in_scratch_dir here;
    std::vector<std::string> listings;
    for (const bool by_settings : {false, true}) {
      empty_folder();
      if (by_settings) std::ofstream("tabulon.ini") << "[DEVICE]\nradiation = NEUT\n";
      std::ofstream(file) << (by_settings ? "" : "BEAM NEUTRONS\n") << "WAVE 1.5406\nWRITE_BEAM\n";
      EXPECT_EQ(run_tabulon({file}), 0) << file << read_file("screen.txt");
      listings.push_back(beam_listing(read_file("screen.txt")));
    }
    EXPECT_NE(listings[0].find(" > Incident radiation beam : neutrons"), std::string::npos) << listings[0];
    EXPECT_NE(listings[0].find(". neutron wave vector [2pi/lambda]        :    4.07840 A-1"), std::string::npos)
        << listings[0];
    EXPECT_EQ(listings[1], listings[0]) << file;
  }
}

}  // namespace
