// The control file of fourier: what each keyword line sets, and the errors
// that stop the reading, named in the listing with the line they stand on.
#include <gtest/gtest.h>

#include <functional>

#include "fourier_run.h"
#include "fourier_test_support.h"
#include "latx_string_utilities.h"
#include "runtime_system.h"
#include "runtime_units.h"

namespace {

namespace fr = fourier_run;
using fr::run;
using fourier_test::text_of;
using fourier_test::write_file;

// Reads a control file of the lines; the listing's text.
std::string read_control(const std::string& lines) {
  // The reflection and atom files are written for every case, so that lines naming them find
  // something to open.
  write_file("map.inp", lines);
  write_file("map.fou", "1 0 0 1 1 0\n");
  write_file("a.atm", "Fe1 0.1 0.2 0.3\n");
  // The names are set after the initialisation, which would otherwise overwrite them. Setting them
  // by hand takes the place of read_command_line, so a case depends on its control lines alone.
  fr::init_fourier_run();
  run.input_file = "map.inp";
  run.output_file = "map.fout";
  run.reflection_file = latx_string_utilities::fit_width("map.fou", 150);
  fr::open_run_files();
  // Checked before the reading, so that a failure to open the files is not mistaken for an error
  // in the control lines.
  EXPECT_FALSE(run.run_error);
  fr::read_fourier_input();
  // The listing has to be closed before its text is read back, or lines still in the buffer could
  // be absent.
  fr::close_run_files();
  return text_of("map.fout");
}

// Each case is read into a freshly initialised record, and its check then looks at the global run.
// Items that a case does not mention therefore show their initial values, as dist_max 2.5 does
// after a bare "List dist".
TEST(FourierControlFile, KeywordLinesSetTheirItems) {
  const suite_testing::in_scratch_dir here;
  // With its extension the name has 104 characters, beyond 80 but within the 150 of the record's
  // field. It is static so that the lambda without captures below can use it.
  static const std::string long_name = std::string(100, 'r') + ".fou";
  // The file must exist, because the reading opens the reflection file that it names.
  write_file(long_name, "1 0 0 1 1 0\n");
  // The two "Tran matr" cases start the matrix on the keyword line and on the line after it; the
  // Grid line behind the second shows that the reading resumes just past the third row. The last
  // case ends with a line that would be an error if End did not stop the reading.
  struct Case {
    std::string lines;
    std::function<void()> check;
  } cases[] = {
      {"   Fourier Patterson FOSQ\n", [] { EXPECT_EQ(run.fourier_type, fr::Patterson_Fobs); }},
      {"four patt fcsq\n", [] { EXPECT_EQ(run.fourier_type, fr::Patterson_Fcal); }},
      {"Fourier user\n", [] { EXPECT_EQ(run.fourier_type, fr::Fourier_AB); }},
      {"Title\n", [] { EXPECT_EQ(latx_string_utilities::trim(run.title), " !****  Fourier Maps Calculations Program ****!"); }},
      {"Title My Map\n", [] { EXPECT_EQ(latx_string_utilities::trim(run.title), "my map"); }},
      {"Spgr p 21/c\n", [] { EXPECT_EQ(latx_string_utilities::trim(run.spg_symbol), "P 21/C"); }},
      {"Atom Fe1a 0.1 0.2 0.3\nAtom Oxygen1_long 0.5 0.5 0.5 0.25\n",
       [] {
         // A failed ASSERT leaves only this lambda, which is enough to keep the lines below from
         // looking at atoms that were not read.
         ASSERT_EQ(run.atoms.natoms, 2);
         EXPECT_EQ(latx_string_utilities::trim(run.atoms.atoms(1).label), "Fe1a");
         EXPECT_EQ(latx_string_utilities::trim(run.atoms.atoms(1).chem_symbol), "Fe");
         // The label is cut to ten characters.
         EXPECT_EQ(latx_string_utilities::trim(run.atoms.atoms(2).label), "Oxygen1_lo") << "as an atom file's";
         EXPECT_FLOAT_EQ(run.atoms.atoms(2).occ, 0.25f);
       }},
      {"Form h k l A B fo\n",
       [] {
         // Columns count from 1 and h, k, l take the first three, so A stands in column 4. Items
         // that the Form line does not name have column 0.
         EXPECT_EQ(run.col_a, 4);
         EXPECT_EQ(run.col_b, 5);
         EXPECT_EQ(run.col_fo, 6);
         EXPECT_EQ(run.col_fc, 0);
         EXPECT_EQ(run.col_phase, 0);
       }},
      {"Reflec Srange 0.5 0.1\nrefl sigm 3\n",
       [] {
         // The range is given with the larger value first and must come out in order; the sigma
         // line after it leaves the range untouched.
         EXPECT_FLOAT_EQ(run.s_min, 0.1f);
         EXPECT_FLOAT_EQ(run.s_max, 0.5f);
         EXPECT_FLOAT_EQ(run.sigma_cut, 3.0f);
       }},
      {"List dist 2.6 0.6\nList atom\n",
       [] {
         EXPECT_FLOAT_EQ(run.dist_min, 0.6f);
         EXPECT_FLOAT_EQ(run.dist_max, 2.6f);
         // Distances (2) and atoms (1) add up to 3: the second List line must not replace the
         // first.
         EXPECT_EQ(run.list_mode, 3);
       }},
      {"List dist\n", [] { EXPECT_FLOAT_EQ(run.dist_max, 2.5f); }},
      {"Tran matr 1 0 0\n0 2 0\n  0 0 3\n", [] { EXPECT_FLOAT_EQ(run.u_matrix[2][2], 3.0f); }},
      {"Tran matr\n1 0 0\n0 1 0\n0 0 1\nGrid 10 20 30\n", [] { EXPECT_EQ(run.grid[2], 30); }},
      {"File bin maps/out\n", [] { EXPECT_EQ(latx_string_utilities::trim(run.binary_file), "maps/out.bin"); }},
      {"File fou\nFile atom a.atm\n", [] { EXPECT_EQ(run.file_kind, 3); }},
      // densivue writes the full path of the file that its dialog chose: more than 80 characters.
      {"File fou " + long_name + "\n", [] { EXPECT_EQ(latx_string_utilities::trim(run.reflection_file), long_name); }},
      {"! a comment\n\nScan 7\nEnd\nUnknown line after the end\n", [] { EXPECT_EQ(run.npeaks_wanted, 7); }},
  };
  // The listing is streamed with the failing lines, since it holds the message that explains the
  // failure.
  for (const Case& c : cases) {
    const std::string listing = read_control(c.lines);
    EXPECT_FALSE(run.run_error) << c.lines << listing;
    c.check();
  }
}

// Every case is followed by a valid "Scan 3" line. As the number of peaks starts at 0, it stays 0
// only if the reading ended before that line.
TEST(FourierControlFile, AnErrorStopsTheReadingAndNamesItsLine) {
  const suite_testing::in_scratch_dir here;
  struct Case {
    std::string lines, message, line;
  } cases[] = {
      {"Title x\n# comment\n", "Unknown command name: # co", "Line 2 of map.inp: # comment"},
      {"four patt xxxx\n", "Patterson type wrong", "Line 1 of map.inp: four patt xxxx"},
      {"Fourier nonsense\n", "Fourier Synthesis Type Wrong", "Line 1"},
      {"Atom 12 0.1 0.2 0.3\n", "Name of the atom not found", "Line 1"},
      {"Atom O1 0.1 0.2\n", "Coordinates of the atom are wrong", "Line 1"},
      {"Cell 1 2 3\n", "Cell Parameters in Input File", "Line 1"},
      {"F000 1 2 3\n", "F000 Parameters in Input File", "Line 1"},
      {"Grid 8 8\n", "In Grid values", "Line 1"},
      {"List dist 3.0\n", "In List Dist values", "Line 1"},
      {"Reflec smax\n", "Write the value for Smax", "Line 1"},
      {"Reflec other 1\n", "In reflections limits", "Line 1"},
      {"Form h k l zz\n", "In the format instructions", "Line 1"},
      {"Scan\n", "You need indicate the number of peaks to found...", "Line 1"},
      {"Tran matr 1 0 0\n0 1\n0 0 1\n", "Invalid format for transformation U matrix", "Line 2 of map.inp: 0 1"},
      {"File fou missing.fou\n", "Opening the HKL - F's Data File: missing.fou (does not exist)", "Line 1"},
      {"Atom Fe 0 0 0\nFile atom a.atm\n", "Atom command incompatible with atoms file", "Line 2"},
      {"Fourier fobs mem none.mem\n", "File with Maximum Entropy Density doesn't exist!", "Line 1"},
  };
  for (const Case& c : cases) {
    const std::string listing = read_control(c.lines + "Scan 3\n");
    EXPECT_TRUE(run.run_error) << c.lines;
    // The newline after the message fixes its end, so a longer text does not pass.
    EXPECT_NE(listing.find(" => Message Error: " + c.message + "\n"), std::string::npos) << c.lines << listing;
    EXPECT_NE(listing.find(" => " + c.line), std::string::npos) << c.lines << listing;
    EXPECT_EQ(run.npeaks_wanted, 0) << "the reading stops at the first error";
  }
}

TEST(FourierControlFile, AtomsBeyondTheLimitAreDroppedWithANote) {
  const suite_testing::in_scratch_dir here;
  std::string lines = "Spgr P -1\n";
  // One atom more than the record takes, 801 in all, labelled C1 to C801.
  for (int i = 1; i <= fr::max_atoms + 1; ++i) lines += "Atom C" + std::to_string(i) + " 0.1 0.2 0.3 0.5\n";
  const std::string listing = read_control(lines + "Scan 2\n");
  EXPECT_FALSE(run.run_error);
  EXPECT_EQ(run.atoms.natoms, fr::max_atoms);
  EXPECT_EQ(run.npeaks_wanted, 2) << "the reading goes on";
  EXPECT_NE(listing.find(" => You have exceeded the maximum number of atoms, skipping..."), std::string::npos);
  // The position 0.1 0.2 0.3 is not its own inverse, so the two operators of P -1 give it two
  // images.
  EXPECT_EQ(run.atoms.atoms(1).site_mult, 2) << "multiplicities from the group read";
}

// The atom-coordinates files that the refinement program writes, in each of their layouts (lines
// as its writer lays them out), give the atoms of their positions: the header lines, the codes and
// moments of the magnetic layout and the MK_P lines are no atoms. The species of a numbered image
// gives its chemical symbol (S_1 of species S is S, where its label gave "S_"), and without a
// species column the label's leading letters do (S_1 is S, Pb_1 Pb, O1_1 O, where they gave "S_").
TEST(FourierAtomFile, TheRefinementProgramsAtomFilesGiveTheirPositions) {
  const std::string header = "TITLE  Atom coordinates of phase no:  1\n"
                             "CELL    5.000000   5.000000   5.000000  90.000000  90.000000  90.000000\n"
                             "SPGR P -1                \n";
  const std::string magnetic = "JBTV   1\nVECK   1\nVk_1   0.50000  0.00000  0.00000     MAG            \n";
  // The default label and symbol serve the layouts whose atom is Fe1; the others name their own.
  const struct {
    const char* layout;
    std::string text;
    const char *label = "Fe1", *symbol = "Fe";
  } cases[] = {
      {"nuclear", header + "Fe1_1     0.10000 0.20000 0.30000\nFe1_2     0.90000 0.80000 0.70000\n"},
      {"nuclear with species",
       header + "S_1      S    0.10000 0.20000 0.30000\nS_2      S    0.90000 0.80000 0.70000\n", "S", "S"},
      {"nuclear without species, S", header + "S_1 0.10000 0.20000 0.30000\nS_2 0.90000 0.80000 0.70000\n", "S", "S"},
      {"nuclear without species, Pb", header + "Pb_1 0.10000 0.20000 0.30000\nPb_2 0.90000 0.80000 0.70000\n", "Pb",
       "Pb"},
      {"nuclear without species, O", header + "O1_1 0.10000 0.20000 0.30000\nO1_2 0.90000 0.80000 0.70000\n", "O1", "O"},
      {"magnetic",
       header + magnetic +
           "Fe1_1  MFE3  1  1 0.10000 0.20000 0.30000 0.50000 1.00000   1.000   2.000   3.000\n"
           "                    0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
           "   0.000   0.000   0.000   0.000   0.000   0.000 0.00000\n"
           "    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
           "Fe1_2  MFE3  1  1 0.90000 0.80000 0.70000 0.50000 1.00000  -1.000  -2.000  -3.000\n"
           "                    0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
           "   0.000   0.000   0.000   0.000   0.000   0.000 0.00000\n"
           "    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"},
      {"ATOM and MK_P",
       header + magnetic +
           "ATOM Fe1_1   0.10000  0.20000  0.30000  0.50000  1.00000     MFE3\n"
           "MK_P   1    1.000    2.000    3.000    0.000    0.000    0.000  0.00000\n"
           "ATOM Fe1_2   0.90000  0.80000  0.70000  0.50000  1.00000     MFE3\n"
           "MK_P   1   -1.000   -2.000   -3.000    0.000    0.000    0.000  0.00000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    // A new scratch directory for each layout keeps the files of one from reaching the next.
    const suite_testing::in_scratch_dir here;
    write_file("map.inp",
               "Titl atoms\nCell 5 5 5 90 90 90\nSpgr P -1\nFourier Fobs\nFile fou map.fou\nFile atom a.atm\nEnd\n");
    write_file("map.fou", "1 0 0 1 1 0\n");
    write_file("a.atm", c.text);
    fr::init_fourier_run();
    // Here the names come from the command line: the argument "map" leads to map.inp and map.fout.
    runtime_system::set_command_line(2, std::array<const char*, 2>{"fourier", "map"}.data());
    fr::read_command_line();
    fr::open_run_files();
    fr::read_fourier_input();
    fr::check_and_read_data();
    fr::close_run_files();
    ASSERT_FALSE(run.run_error) << text_of("map.fout");
    // A higher count would mean that a header, moment or MK_P line was taken for an atom.
    ASSERT_EQ(run.atoms.natoms, 2);
    for (int i = 1; i <= 2; ++i) {
      // The image number stays in the label, as in Pb_2, while the symbol is Pb without the
      // underscore.
      EXPECT_EQ(latx_string_utilities::trim(run.atoms.atoms(i).label), c.label + std::string("_") + std::to_string(i));
      EXPECT_EQ(latx_string_utilities::trim(run.atoms.atoms(i).chem_symbol), c.symbol);
    }
    for (int k = 0; k < 3; ++k) {
      // The second atom is the inverse of the first, 1 - x along each axis: 0.9 0.8 0.7 for 0.1
      // 0.2 0.3. Values taken from the wrong columns, such as the codes or the occupancy, would
      // not match.
      EXPECT_NEAR(run.atoms.atoms(1).x[k], 0.1f * (k + 1), 1e-6);
      EXPECT_NEAR(run.atoms.atoms(2).x[k], 1.0f - 0.1f * (k + 1), 1e-6);
    }
  }
}

}  // namespace
