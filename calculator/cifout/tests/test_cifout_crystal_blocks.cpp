// The crystal block with its face loop, the program block of a data-reduction
// package, the bond-lines code and the weighting scheme of the archive, read
// back by python3-gemmi.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "calc_cifout.h"
#include "calc_settings.h"
#include "calc_shell.h"
#include "calc_state.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace {

using suite_testing::read_file;
using suite_testing::python_check;

namespace cs = calc_state;
namespace co = calc_cifout;
namespace ru = runtime_units;

// Checks the text of CIF blocks, struct.cif and the archive by exact layout, spacing included, and
// where gemmi is present also as parsed CIF. The code under test takes its input from global
// state, so each test calls fresh() first, then enters a scratch directory, sets the globals it
// needs, writes a file and searches its text. Handlers are registered once per process through a
// static initialiser, while defaults, item texts and the face count are reset on every call.
void fresh() {
  static const bool registered = [] {
    calc_settings::register_settings_handlers();
    co::register_cifout_handlers();
    return true;
  }();
  (void)registered;
  ::unsetenv("TABULON");
  calc_shell::init_global_defaults();
  co::CIF_item_texts.clear();
  cs::nb_faces = 0;
}

// Blocks written to one file; its text.
std::string blocks(std::initializer_list<const char*> codes) {
  // The path is relative, so the caller must already be in its scratch directory. Each call
  // replaces blocks.cif, and only the codes of the last call can be read from it.
  ru::open(co::CIF_unit, "blocks.cif", {.status = "replace"});
  ru::write_line(co::CIF_unit, "data_blocks");
  for (const char* code : codes) co::write_CIF_file(code);
  ru::close(co::CIF_unit);
  return read_file("blocks.cif");
}

TEST(CrystalBlock, MeasuredFacesFollowTheSizes) {
  fresh();
  suite_testing::in_scratch_dir here;
  cs::current_crystal_size = {0.3f, 0.2f, 0.1f};
  cs::nb_faces = 2;
  cs::face_hkl[0] = {1, 0, 0}, cs::face_dist[0] = 0.15f;
  // The indices take six columns each and the distance ten with four decimals, so this face gives
  // "    -1     2   -10    0.0525".
  cs::face_hkl[1] = {-1, 2, -10}, cs::face_dist[1] = 0.0525f;
  const std::string text = blocks({"CRYSTAL_INFORMATION"});
  EXPECT_NE(text.find("_exptl_crystal_size_min                 0.100\n\nloop_\n_exptl_crystal_face_index_h\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n    -1     2   -10    0.0525\n"), std::string::npos) << text;
  // With no faces even the loop header must be absent, since a CIF loop without rows is not valid.
  cs::nb_faces = 0;
  EXPECT_EQ(blocks({"CRYSTAL_INFORMATION"}).find("loop_"), std::string::npos);
  cs::nb_faces = 2;
  // The call with no faces replaced blocks.cif, so the two faces are written again for gemmi to
  // read.
  blocks({"CRYSTAL_INFORMATION"});
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "t = b.find('_exptl_crystal_face_', ['index_h', 'index_k', 'index_l', 'perp_dist'])\n"
                         "assert [list(r) for r in t] == [['1', '0', '0', '0.1500'], ['-1', '2', '-10', '0.0525']]\n"
                         "assert b.find_value('_exptl_crystal_size_max') == '0.300'\n",
                         "blocks.cif"),
            "");
}

// The package codes write the citations of their package, whatever
// diffractometer the settings name, and the CrysAlis code the programs of
// that diffractometer; the bond lines code writes nothing here, where an
// unknown code writes an empty line.
TEST(ProgramBlocks, PackageCodesTakeTheirPackagesProgramsAndBondLinesWriteNothing) {
  fresh();
  suite_testing::in_scratch_dir here;
  auto& texts = calc_settings::current_CIF_texts;
  // The quotes belong to the texts: the CrysAlis block writes them as they stand, 21 for
  // collection, 22 for cell refinement and 23 for reduction.
  texts[21] = "'Collect (test)'", texts[22] = "'Cell (test)'", texts[23] = "'Reduce (test)'";
  const struct {
    const char* code;
    const char* programs;
  } cases[] = {
      {"EVAL_PROGRAMS", "\n_computing_data_collection     'Collect (Nonius BV, 1997-2000)'\n"
                        "_computing_cell_refinement     'Dirax/lsq (Duisenberg & Schreurs, 1989-2000)'\n"
                        "_computing_data_reduction      'EvalCCD (Duisenberg & Schreurs 1990-2000)'\n"},
      {"DENZO_PROGRAMS", "\n_computing_data_collection     'Collect (Nonius BV, 1997-2000)'\n"
                         "_computing_cell_refinement     'HKL Scalepack (Otwinowski & Minor 1997)'\n"
                         "_computing_data_reduction      'HKL Denzo and Scalepack (Otwinowski & Minor 1997)'\n"},
      {"CRYSALIS_PROGRAMS", "\n_computing_data_collection     'Collect (test)'\n"
                            "_computing_cell_refinement     'Cell (test)'\n"
                            "_computing_data_reduction      'Reduce (test)'\n"},
  };
  for (const auto& c : cases) {
    const std::string text = blocks({c.code});
    EXPECT_NE(text.find(c.programs), std::string::npos) << c.code << "\n" << text;
  }
  // The two codes differ only in case, so this pair also shows that codes are matched
  // case-sensitively.
  EXPECT_EQ(blocks({"DIST_values"}), "data_blocks\n");
  EXPECT_EQ(blocks({"DIST_VALUES"}), "data_blocks\n\n");
}

// struct.cif counts the reflections of the cell measurement in six columns, -1 when unknown.
TEST(StructCif, CellReflectionsInSixColumns) {
  fresh();
  suite_testing::in_scratch_dir here;
  // The tag has 29 characters and ten blanks follow, so the count fills columns 40 to 45,
  // right-aligned: 2345 becomes "  2345".
  const std::string tag = "_cell_measurement_reflns_used" + std::string(10, ' ');
  for (const auto& [text, written] : {std::pair{"2345", "  2345"}, std::pair{"?", "    -1"}}) {
    co::CIF_item_texts["_cell_measurement_reflns_used"] = text;
    // GoogleTest allows one stdout capture at a time, so each pass must end its own before the
    // next begins.
    testing::internal::CaptureStdout();
    co::create_struct_CIF_for_solve();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(read_file("struct.cif").find("\n" + tag + written + "\n"), std::string::npos) << text;
  }
}

// The weighting scheme of the refinement CIF stands on the line after its tag.
TEST(ArchiveItems, WeightingSchemeOnTheLineAfterItsTag) {
  fresh();
  suite_testing::in_scratch_dir here;
  for (const char* f : {"job.cif", "import.cif"})
    std::filesystem::copy_file(std::string(SUITE_TEST_DATA) + "/" + f, f);
  // Only the two CIF files are copied here, so the archive is made without the .res and .hkl
  // files.
  calc_settings::options.include_res_file = calc_settings::options.include_hkl_file = false;
  testing::internal::CaptureStdout();
  const std::string name = co::create_archive_CIF({"job"});
  testing::internal::GetCapturedStdout();
  // The returned name is the file opened next, so a wrong one ends the test here.
  ASSERT_EQ(name, "tabulon_archive.cif");
  const std::string text = read_file(name);
  EXPECT_NE(text.find("\n_refine_ls_weighting_details\n        "
                      "'w=1/[\\s^2^(Fo^2^)+(0.0453P)^2^+0.1234P] where P=(Fo^2^+2Fc^2^)/3'\n"),
            std::string::npos)
      << text;
  if (!suite_testing::have_python_module("gemmi")) GTEST_SKIP() << "python3-gemmi absent";
  // The backslash is escaped for C++ and again for Python: four in this source are two in the
  // script and one in the compared value. as_string strips the CIF quotes first.
  EXPECT_EQ(python_check("import gemmi, sys\n"
                         "b = gemmi.cif.read_file(sys.argv[1]).sole_block()\n"
                         "w = gemmi.cif.as_string(b.find_value('_refine_ls_weighting_details'))\n"
                         "assert w == 'w=1/[\\\\s^2^(Fo^2^)+(0.0453P)^2^+0.1234P] where P=(Fo^2^+2Fc^2^)/3', w\n",
                         name),
            "");
}

}  // namespace
