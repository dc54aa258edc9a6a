// Overlatt as a program on an X server, driven by the kit's event script: each
// input runs its search to the closing line, where the typed Enter ends the
// program; the listing holds what the search found, and an input that cannot
// be read ends with a failure after its message.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "suite_scripted.h"

namespace {

namespace fs = std::filesystem;

// A cubic cell of 3.9 angstrom doubled on every axis: the reflections 111, 311
// and 331 of the 7.8 angstrom cell (2theta for 1.5406 angstrom) are indexed
// only by 2a x 2b x 2c.
constexpr const char* Doubled_Cell =
    "Doubled cubic cell\n"
    "3 0.05 5 1 3 0\n"
    "3.9 3.9 3.9 90 90 90 1.5406\n"
    "! the superstructure reflections\n"
    "19.698\n"
    "38.239\n"
    "50.995\n"
    "2 2 2\n";

// Satellites of a cubic cell of 4 angstrom with k = (1/2, 0, 0) or an equivalent,
// as d*, searched over the Brillouin zone after one change of the tolerance.
constexpr const char* Half_Vector =
    "Satellites of k = (1/2 0 0)\n"
    "3 0.002 5 2 1 1\n"
    "4 4 4 90 90 90 1.5406\n"
    "0.125\n"
    "0.2795085\n"
    "0.375\n"
    "1 0\n"
    "0 0 0 0 0 0 0 0\n"
    "5.0\n"
    "y\n"
    "0.01\n"
    "n\n";

// The input of a case that is a folder, not a file.
constexpr const char* Folder = "(a folder)";

TEST(OverlattWindow, SearchesRunToTheClosingLineAndTheTypedEnterEndsThem) {
  struct run_case {
    const char* what;
    const char* input;  // the .sat file; none: there is no such file
    int status;
    std::vector<std::string> listing;  // lines the .sup file holds, in order
  };
  const run_case cases[] = {
      {"superstructure cell",
       Doubled_Cell,
       0,
       {" => The best cell is: 2a x 2b x 2c   (F.O.M. =  83278.7 )",
        "   1   1   1     19.6980     19.6979     0.22206     0.22206     0.00000",
        "   1   3   3     50.9950     50.9947     0.55884     0.55883     0.00000", " => ORDERING by F.O.M."}},
      {"propagation vector",
       Half_Vector,
       0,
       {" => Brillouin Zone divided in       26 steps along a*",
        " =>  Total number of points in the grid :    3375",
        "  Solution:     1   k =( 0.0000 0.0000 0.5000)    R-Factor:   0.0000",
        "    0.5000    0.0000    0.0000      0.0000",
        "     1  1  1   1      0.3750      0.3750     33.5797     33.5797      0.0000",
        "                                   k  = (  0.5000  0.0000  0.0000) "}},
      {"more observations than 40", "Too many\n41 0.05 5 1 3 0\n", 1, {}},
      {"a cell that does not read whole", "Bad cell\n3 0.05 5 1 3 0\n3.9 3.9x 3.9 90 90 90 1.5406\n", 1,
       {" => Error in job.sat, line 3: cell parameters & Wavelength: Bad real number for item 2 of list input: "
        "'3.9x'"}},
      {"a number glued to a slash", "Bad cell\n3 0.05 5 1 3 0\n3.9 1/0 3.9 90 90 90 1.5406\n", 1,
       {" => Error in job.sat, line 3: cell parameters & Wavelength: Bad real number for item 2 of list input: "
        "'1/0'"}},
      {"an infinite wavelength", "Bad wavelength\n3 0.05 5 1 3 0\n3.9 3.9 3.9 90 90 90 Inf\n", 1,
       {" => Error in job.sat, line 3: cell parameters & Wavelength: Bad real number (not finite, or beyond range) "
        "for item 7 of list input: 'Inf'"}},
      {"a title that begins with a number and notes after the values",
       "1998 doubled cubic cell\n3 0.05 5 1 3 0 ! three lines\n3.9 3.9 3.9 90 90 90 1.5406 ! cubic\n19.698 ! 111\n"
       "38.239\n50.995\n2 2 2\n",
       0,
       {" => The best cell is: 2a x 2b x 2c   (F.O.M. =  83278.7 )"}},
      // Values that floats hold but that give no sound search: each is refused at its line.
      {"a tolerance of 180 degrees or more", "Wide\n3 3.4e38 5 1 3 0\n3.9 3.9 3.9 90 90 90 1.5406\n19.698\n38.239\n50.995\n2 2 2\n",
       1, {" => Error in job.sat, line 2: TOL = 3.400000E+38: the tolerance in 2theta must be below 180 degrees"}},
      {"a d* tolerance whose expected R-factor overflows",
       "Wide\n3 3.4e38 5 2 3 0\n4 4 4 90 90 90 1.5406\n0.125\n0.2795085\n0.375\n1 1 1\n", 1,
       {" => Error in job.sat, line 2: TOL = 3.400000E+38: the expected R-factor of the tolerance is beyond the range of "
        "a real"}},
      {"a wavelength whose inverse overflows", "Short\n3 0.05 5 1 3 0\n3.9 3.9 3.9 90 90 90 1e-45\n19.698\n", 1,
       {" => Error in job.sat, line 3: Lambda = 1.401298E-45: the inverse of the wavelength is beyond the range of a real"}},
      {"a 2theta whose d* is 0", "Low\n3 0.05 5 1 3 0\n3.9 3.9 3.9 90 90 90 1.5406\n1e-45\n38.239\n50.995\n2 2 2\n", 1,
       {" => Error in job.sat, line 4: observation 1 = 1.401298E-45: its d* = 1/d or its error is zero or beyond the "
        "range of a real"}},
      {"a cell whose volume overflows", "Huge\n3 0.05 5 1 3 0\n3.4e38 3.9 3.9 90 90 90 1.5406\n19.698\n", 1,
       {" => Error in job.sat, line 3: cell parameters: the cell volume or its inverse is zero or beyond the range of a "
        "real"}},
      // A wavelength no diffraction has is refused, where the search ran on it to no solution.
      {"a wavelength beyond any diffraction's",
       "Long\n3 0.05 5 1 3 0\n3.9 3.9 3.9 90 90 90 3.4e38\n19.698\n38.239\n50.995\n2 2 2\n", 1,
       {" => Error in job.sat, line 3: Lambda = 3.400000E+38: the wavelength must be above 0 and at most 100 "
        "angstroms, as a diffraction's is"}},
      {"no cell indexes the observations", "No cell\n1 0.001 3 2 1 0\n4 5 6 90 90 90 1.54\n0.01\n1 1 1\n", 1,
       {" => There is no SOLUTION!"}},
      {"no cell line", "No cell\n3 0.05 5 1 3 0\n", 1, {}},
      {"no input file", nullptr, 1, {}},
      {"a folder in place of the input", Folder, 1, {}},
  };
  const fs::path dir = suite_testing::scratch_path();
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "job.sat");
    fs::remove(dir / "job.sup");
    if (c.input == Folder) fs::create_directories(dir / "job.sat");
    else if (c.input) std::ofstream(dir / "job.sat") << c.input;
    const std::string picture = (dir / "window.png").string();
    const std::string script = "timeout 60\n"
                               "wait window 0\n"
                               "grab window 0 " + picture + "\n"
                               "type 0 \"\"\n"
                               "wait exit\n";
    const suite_testing::scripted_run run = suite_testing::run_scripted(OVERLATT_PROGRAM, script, {"job"}, {});
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_FALSE(QImage(QString::fromStdString(picture)).isNull());
    EXPECT_EQ(fs::exists(dir / "job.sup"), c.input != nullptr && c.input != Folder);
    // A folder is said to be one: its window is not the window of a missing file.
    if (!c.input) fs::copy_file(picture, dir / "missing.png", fs::copy_options::overwrite_existing);
    if (c.input == Folder) {
      EXPECT_NE(QImage(QString::fromStdString(picture)), QImage(QString::fromStdString((dir / "missing.png").string())));
    }
    const std::string listing = "\n" + suite_testing::read_file(dir / "job.sup");
    std::size_t at = 0;
    for (const std::string& line : c.listing) {
      const std::size_t found = listing.find("\n" + line + "\n", at);
      ASSERT_NE(found, std::string::npos) << line << "\n" << listing;
      at = found + 1;
    }
  }
}

}  // namespace
