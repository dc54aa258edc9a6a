// The transformation matrices through the program: an entry of the list, a
// lattice pair or axis texts followed by UPDATE or NO_UPDATE; a singular
// matrix or UB matrix refused; the labels of the list numbering their own
// entries and a change of monoclinic setting that keeps the hand; the user
// matrices listed by USER_MAT alone, each with its own label; the cell, the
// atoms and the group kept together without updating; the volume of the
// cell transformed; and a powder pattern of great peaks written at a scale
// that fits its file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite_testing.h"
#include "tabulon_runs.h"

namespace {

namespace fs = std::filesystem;
using suite_testing::read_file;
using tabulon_runs::lines_holding;
using tabulon_runs::run_tabulon;

using Outcome = tabulon_runs::Job_Run;
using tabulon_runs::run_job;

// The text after the last occurrence of a part.
std::string after_last(const std::string& text, const std::string& part) {
  const std::size_t at = text.rfind(part);
  return at == std::string::npos ? std::string() : text.substr(at);
}

const std::string cell = "CELL 5 6 7 90 90 90\n";

// An entry of the list, a lattice pair or three axis texts take UPDATE and
// NO_UPDATE after them, and give the matrix they give alone, where any of
// them followed by the option was refused ("Unknown matrix") or, for C P,
// taken as three axis texts of a singular matrix.
TEST(MatrixRuns, MatrixFormsTakeTheUpdatingOption) {
  suite_testing::in_scratch_dir here;
  const struct {
    const char* form;
    const char* cell;  // the new cell
  } forms[] = {{"#1", "5.0000   6.0000   7.0000"},
               {"I", "5.0000   6.0000   7.0000"},
               {"#17", "3.9051   3.9051   7.0000"},
               {"C P", "3.9051   3.9051   7.0000"},
               {"-C B A", "7.0000   6.0000   5.0000"}};
  for (const auto& f : forms) {
    const auto new_cell = [&](const std::string& option, const std::string& after) {
      const Outcome o = run_job(cell + "MAT " + f.form + option + "\nWRITE_CELL\n" + after);
      EXPECT_EQ(o.status, 0) << f.form << option << "\n" << o.screen;
      return o.screen;
    };
    const std::string alone = new_cell("", "");
    EXPECT_NE(alone.find(std::string("New cell parameters:\n               ") + f.cell), std::string::npos)
        << f.form << "\n" << alone;
    const std::string updated = new_cell(" UPDATE", "");
    EXPECT_EQ(lines_holding(updated, {"New cell", "     a =", "     c ="}), lines_holding(alone, {"New cell", "     a =", "     c ="}))
        << f.form;
    // Without updating, the cell written after is the cell before.
    const std::string kept = new_cell(" NO_UPDATE", "");
    EXPECT_NE(after_last(kept, "WRITE_CELL").find("     a =      5.00000 A"), std::string::npos) << f.form << "\n" << kept;
    EXPECT_EQ(kept.find("Unknown matrix"), std::string::npos) << f.form;
  }
}

// A singular matrix, typed in any form or of the user's, is refused with its
// determinant and changes nothing: the cell and the matrix before it stand
// and the run ends in failure, where the axis texts C P or a b a were taken
// and the cell left with "no new cell". A singular UB matrix is refused
// likewise, where its cell was written "0.00000 0.00000 0.00000 NaN NaN NaN".
TEST(MatrixRuns, SingularMatrixIsRefused) {
  suite_testing::in_scratch_dir here;
  for (const char* form : {"A B A", "1 0 0 0 1 0 0 0 0", "1 2 3 4 5 6 7 8 9 UPDATE"}) {
    const Outcome o = run_job(cell + "MAT 0 1 0 1 0 0 0 0 -1\nMAT " + form + "\nWRITE_CELL\n");
    EXPECT_NE(o.status, 0) << form;
    EXPECT_NE(o.screen.find("0.000: the matrix is singular and makes no cell; it is not used !"), std::string::npos)
        << form << "\n" << o.screen;
    EXPECT_EQ(o.screen.find("no new cell"), std::string::npos) << form;
    EXPECT_NE(after_last(o.screen, "WRITE_CELL").find("     a =      6.00000 A"), std::string::npos) << form << o.screen;
  }
  const Outcome user = run_job(cell + "USER_MAT 1\nWRITE_CELL\n", "[USER TRANSFORMATION MATRICES]\nmat_1 = 1 0 0 0 1 0 1 0 0\n");
  EXPECT_NE(user.status, 0);
  EXPECT_NE(user.screen.find("the matrix is singular and makes no cell"), std::string::npos) << user.screen;
  EXPECT_NE(after_last(user.screen, "WRITE_CELL").find("     c =      7.00000 A"), std::string::npos) << user.screen;
  for (const char* ub : {"UB_MAT 1 2 3 4 5 6 7 8 9", "UB_MAT 0.1 0 0 0.2 0 0 0 0 0.1"}) {
    const Outcome o = run_job(std::string(ub) + "\n");
    EXPECT_NE(o.status, 0) << ub;
    EXPECT_NE(o.screen.find("  > The UB matrix is singular (determinant "), std::string::npos) << ub << "\n" << o.screen;
    EXPECT_EQ(o.screen.find("NaN"), std::string::npos) << ub << "\n" << o.screen;
  }
  // A UB matrix of a cell gives it.
  const Outcome good = run_job("UB_MAT 0.2 0 0 0 0.1 0 0 0 0.125\n");
  EXPECT_EQ(good.status, 0) << good.screen;
  EXPECT_NE(good.screen.find("cell dimensions:      5.00000    10.00000     8.00000"), std::string::npos) << good.screen;
}

// A singular matrix writes no reflection or faces file and leaves the
// reflection list as it was: the identity after it writes the records of the
// file read, where the refused matrix wrote x_trans.HKL with every h = 0 and
// made it the reflection file. So in a file run line by line and read whole.
TEST(MatrixRuns, SingularMatrixLeavesTheReflectionsAndFaces) {
  suite_testing::in_scratch_dir here;
  const std::string records = "   3  -2   5  319.47   13.96   1\n  -6  -4  -5  331.47   17.43   1\n"
                              "   6   0  -4  684.54    1.90   1\n";
  for (const char* job : {"job.cfl", "job.txt"}) {
    tabulon_runs::empty_folder();
    std::ofstream("x.hkl") << records;
    std::ofstream("f.ins") << "FACE 1 0 0 0.1\nFACE 0 1 1 0.2\n";
    std::ofstream(job) << "CELL 5 6 7 90 100 90\nFILE x.hkl\nREAD_FACES f.ins\nMATR 0 0 0 0 1 0 0 0 1\n";
    EXPECT_EQ(run_tabulon({job}), 1) << job;
    EXPECT_NE(read_file("screen.txt").find("the matrix is singular and makes no cell; it is not used !"), std::string::npos)
        << job;
    for (const char* written : {"x_trans.HKL", "f_new.ins"}) EXPECT_FALSE(fs::exists(written)) << job << ": " << written;
  }
  std::ofstream("next.cfl") << "CELL 5 6 7 90 100 90\nFILE x.hkl\nMATR 0 0 0 0 1 0 0 0 1\nMATR #1\n";
  EXPECT_EQ(run_tabulon({"next.cfl"}), 1);
  std::istringstream transformed(read_file("x_trans.HKL"));
  std::string kept;
  for (std::string line; std::getline(transformed, line);) kept += line.substr(0, 32) + "\n";
  EXPECT_EQ(kept.substr(0, records.size()), records);
}

// A refused USER_MAT or MATR changes nothing: typed, or in a file run line
// by line, it leaves the cell and the atoms that the matrix before it made,
// where a refused USER_MAT applied that matrix again (the cell and C1 back
// where they were before it); in a file read whole the matrix of the line
// before is the one applied.
TEST(MatrixRuns, RefusedMatrixLeavesTheMatrixBefore) {
  suite_testing::in_scratch_dir here;
  const std::string before = "CELL 5 6 7 90 100 90\nATOM C1 C 0.1 0.2 0.3\nMATR #29\n";
  const std::string one_user_matrix = "[USER TRANSFORMATION MATRICES]\nmat_1 = 0 1 0 1 0 0 0 0 -1\n";
  const struct {
    const char* line;
    const char* settings;
    const char* said;
  } refused[] = {
      {"USER_MAT 1", "", " ... No matrix provided by user in the setting.ini file !"},
      {"USER_MAT 2", one_user_matrix.c_str(), " ... Numor of user matrix has to be in the 1- 1 range..."},
      {"USER_MAT $other", one_user_matrix.c_str(), " ... Matrix not defined in the setting file !"},
      {"MATR X Y", "", "  > Unknown matrix !! "},
  };
  for (const auto& r : refused) {
    for (const char* job : {"job.cfl", "job.txt"}) {
      tabulon_runs::empty_folder();
      if (*r.settings) std::ofstream("tabulon.ini") << r.settings;
      std::ofstream(job) << before << r.line << "\nWRITE_CELL\nLST_ATOMS\n";
      EXPECT_EQ(run_tabulon({job}), 1) << r.line << " " << job;
      const std::string screen = read_file("screen.txt");
      EXPECT_NE(screen.find(r.said), std::string::npos) << r.line << " " << job << "\n" << screen;
      EXPECT_EQ(tabulon_runs::count_of(screen, "New cell parameters:"), 1) << r.line << " " << job << "\n" << screen;
      EXPECT_NE(screen.find("ATOM     C1     C   0.200000  -0.200000   0.300000"), std::string::npos) << r.line << " " << job;
      EXPECT_EQ(screen.find("ATOM     C1     C   0.100000   0.200000   0.300000"), std::string::npos) << r.line << " " << job;
    }
  }
}

// The label of each entry of LST_MAT numbers it, so that MAT #n takes the
// matrix the list labels #n (#10 the reverse-to-obverse change, #12 P to A),
// where entries 10 to 13 carried the labels #12, #13, #10 and #11; every
// change of setting keeps the hand (determinant 1), #34 giving the cell of
// #28 and #31, where it had determinant -1.
TEST(MatrixRuns, ListLabelsNumberTheirEntriesAndSettingsKeepTheHand) {
  suite_testing::in_scratch_dir here;
  const Outcome list = run_job("LST_MAT\n");
  ASSERT_EQ(list.status, 0) << list.screen;
  std::istringstream lines(list.screen);
  int entry = 0, unit_determinants = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("==>") != std::string::npos) {
      ++entry;
      EXPECT_NE(line.find("#" + std::to_string(entry) + ":"), std::string::npos) << entry << ": " << line;
      continue;
    }
    if (line.find("> det =") != std::string::npos && entry >= 22)
      unit_determinants += std::abs(std::stod(line.substr(line.find('=') + 1)) - 1.0) < 1e-6;
  }
  EXPECT_EQ(entry, 34);
  EXPECT_EQ(unit_determinants, 34 - 21) << list.screen;  // the hexagonal and monoclinic settings, 22 to 34
  const auto matrix = [&](const std::string& form) {
    return lines_holding(run_job(cell + "MAT " + form + "\n").screen, {"          |"});
  };
  EXPECT_EQ(matrix("#10"), matrix("-1 0 0 0 -1 0 0 0 1"));
  EXPECT_EQ(matrix("#12"), matrix("P A"));
  EXPECT_EQ(matrix("#13"), matrix("A P"));
  const auto new_cell = [&](const std::string& form) {
    return lines_holding(run_job("CELL 5 6 7 90 110 90\nMAT " + form + "\n").screen, {"New cell parameters", "  90.0000"});
  };
  EXPECT_EQ(new_cell("#34"), new_cell("#31"));
  EXPECT_NE(run_job(cell + "MAT #34\n").screen.find("  > Matrix determinant:    1.000"), std::string::npos);
}

// USER_MAT alone lists the user matrices of the settings file, each labelled
// by its own line's comment, and applies none, where it applied a zero
// matrix and failed; USER_MAT n and LIST_MATR name the matrix by that label,
// whatever the order of the lines.
TEST(MatrixRuns, UserMatricesListedWithTheirOwnLabels) {
  suite_testing::in_scratch_dir here;
  const std::string settings =
      "[USER TRANSFORMATION MATRICES]\nmat_2 = 1 1 0  0 1 0  0 0 1 ! a+b first\nmat_1 = 1 0 0  0 0 1  0 -1 0 ! b and c\n";
  const Outcome o = run_job(cell + "USER_MAT\nWRITE_CELL\nUSER_MAT 2\nLIST_MATR\nSETTING\n", settings);
  EXPECT_EQ(o.status, 0) << o.screen;
  const std::string listed = o.screen.substr(0, o.screen.find("WRITE_CELL"));
  EXPECT_NE(listed.find("  > User transformation matrices of the settings file:"), std::string::npos) << listed;
  EXPECT_LT(listed.find("#35: b and c"), listed.find("#36: a+b first")) << listed;
  EXPECT_EQ(listed.find("determinant equal to zero"), std::string::npos) << listed;
  EXPECT_NE(after_last(o.screen, "WRITE_CELL").find("     a =      5.00000 A"), std::string::npos);
  EXPECT_NE(o.screen.find("    #36: a+b first\n   \n    Transformation matrix for metrics:\n            |   1.0000   1.0000   0.0000|"),
            std::string::npos)
      << o.screen;
  EXPECT_NE(after_last(o.screen, "LIST_MATR").find("#36: a+b first"), std::string::npos);
  EXPECT_EQ(o.screen.find("user matrix #"), std::string::npos) << o.screen;
  // The listing of the settings puts each comment beside its matrix.
  EXPECT_NE(o.screen.find("   > MAT_1                      =   1. 0. 0.   0. 0. 1.   0. -1. 0.   !  b and c"), std::string::npos)
      << o.screen;
  EXPECT_NE(o.screen.find("   > MAT_2                      =   1. 1. 0.   0. 1. 0.   0. 0. 1.   !  a+b first"), std::string::npos);
}

// Without updating (the settings' update_parameters = 0, or MAT NO_UPDATE),
// the cell, the atoms and the space group all stay: the mirror atoms of
// P n m a keep multiplicity 4, where the group became P m n b over the cell
// and atoms of P n m a and gave them 8. With updating, all three change.
TEST(MatrixRuns, CellAtomsAndGroupStayTogether) {
  suite_testing::in_scratch_dir here;
  const std::string pbso4 =
      "CELL 8.46685 5.38953 6.94872 90 90 90\nSPGR P n m a\n"
      "ATOM Pb Pb 0.18738 0.25000 0.16728 1.510\nATOM O3 O 0.08081 0.02706 0.80929 1.432\n";
  const auto after = [&](const std::string& mat, const std::string& settings) {
    const Outcome o = run_job(pbso4 + mat + "\nWRITE_SG\nATOM_LIST\nWRITE_CELL\n", settings);
    EXPECT_EQ(o.status, 0) << o.screen;
    return lines_holding(after_last(o.screen, "WRITE_SG"), {"Hermann-Mauguin symbol", "   PB  ", "     a ="});
  };
  const std::string kept = after("MATR 0 1 0 1 0 0 0 0 -1", "[OPTIONS]\nupdate_parameters = 0\n");
  EXPECT_NE(kept.find("Hermann-Mauguin symbol: P n m a"), std::string::npos) << kept;
  EXPECT_NE(kept.find("0.16728   1.51000   0.50000   1.00000      4"), std::string::npos) << kept;
  EXPECT_NE(kept.find("     a =      8.46685 A"), std::string::npos) << kept;
  EXPECT_EQ(after("MATR 0 1 0 1 0 0 0 0 -1 NO_UPDATE", ""), kept);
  const std::string moved = after("MATR 0 1 0 1 0 0 0 0 -1", "");
  EXPECT_NE(moved.find("Hermann-Mauguin symbol: P m n b"), std::string::npos) << moved;
  EXPECT_NE(moved.find("     a =      5.38953 A"), std::string::npos) << moved;
  EXPECT_NE(moved.find("   0.50000   1.00000      4"), std::string::npos) << moved;
}

// The volume of a new cell is the volume of that cell, also after an earlier
// matrix changed the cell: 5 x 6 x 6.9825 = 209.48 A3, where the second
// transformation gave the first cell's volume times its determinant (209.89).
TEST(MatrixRuns, NewCellVolumeIsTheVolumeOfTheNewCell) {
  suite_testing::in_scratch_dir here;
  const Outcome o = run_job("CELL 5 6 7\nMAT 1 0 0 0 1 0 0 0 0.998\nMAT 1 0 0 0 1 0 0 0 0.9995\nWRITE_CELL\n"
                            "MAT 2 0 0 0 1 0 0 0 1\n");
  ASSERT_EQ(o.status, 0) << o.screen;
  std::vector<double> volumes;
  for (std::size_t at = o.screen.find("New cell volume :"); at != std::string::npos; at = o.screen.find("New cell volume :", at + 1))
    volumes.push_back(std::stod(o.screen.substr(at + 17)));
  ASSERT_EQ(volumes.size(), 3u) << o.screen;
  EXPECT_NEAR(volumes[0], 5 * 6 * 7 * 0.998, 0.006);
  EXPECT_NEAR(volumes[1], 5 * 6 * 7 * 0.998 * 0.9995, 0.006);
  EXPECT_NEAR(volumes[2], 2 * 5 * 6 * 7 * 0.998 * 0.9995, 0.006);
  EXPECT_NE(o.screen.find("unit cell volume :          209.48 A3"), std::string::npos) << o.screen;
}

// The peaks of a pattern beyond the columns of the PRF file (a million
// counts) are written at the settings' scale divided by ten as often as it
// takes, said, where the simulation stopped the program without a pattern:
// both files hold the pattern of that scale given in the settings, and each
// count of the PRF file reads in its column of eight.
TEST(MatrixRuns, PatternOfGreatPeaksIsWrittenAtAScaleThatFits) {
  suite_testing::in_scratch_dir here;
  const std::string job =
      "CELL 8.46685 5.38953 6.94872 90 90 90\nSPGR P n m a\nWAVE 1.5406\n"
      "ATOM Pb Pb 0.18738 0.25 0.16728 1.51\nATOM S S 0.0648 0.25 0.68241 0.459\n"
      "ATOM O3 O 0.08081 0.02706 0.80929 1.432\nGEN_HKL 2THETA_MIN=10 2THETA_MAX=40 PAT\n";
  const auto files = [&](const std::string& scale) {
    const Outcome o = run_job(job, "[PATTERN SIMULATION]\nx_pattern_scale = " + scale + "\n");
    EXPECT_EQ(o.status, 0) << scale << "\n" << o.screen;
    return std::pair{o.screen, read_file("tabulon_pat.xy") + read_file("tabulon_pat.prf")};
  };
  const auto [screen, great] = files("1");
  EXPECT_NE(screen.find("  > The scale factor 1 of the settings takes the greatest peak to 5.3"), std::string::npos) << screen;
  EXPECT_NE(screen.find("    the pattern is written with the scale factor 0.01."), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Ymax too high"), std::string::npos);
  const auto [plain_screen, fitting] = files("0.01");
  EXPECT_EQ(plain_screen.find("The scale factor"), std::string::npos) << plain_screen;
  EXPECT_EQ(great, fitting);
  // Each point line of the PRF file: the angle in twelve columns, then the
  // counts, each of eight characters.
  std::istringstream prf(read_file("tabulon_pat.prf"));
  int points = 0;
  double greatest = 0;
  for (std::string line; std::getline(prf, line);) {
    if (line.size() < 13 || line[12] != '\t' || line.find('(') != std::string::npos) continue;
    ++points;
    std::istringstream fields(line.substr(13));
    for (std::string field; std::getline(fields, field, '\t');) {
      EXPECT_EQ(field.size(), 8u) << line;
      greatest = std::max(greatest, std::stod(field));
    }
  }
  EXPECT_GT(points, 2990);
  EXPECT_LT(greatest, 1.0e6);
  EXPECT_GT(greatest, 1.0e5);
}

}  // namespace
