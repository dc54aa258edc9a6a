// gmodevec as a program on an X server, driven by the kit's event script:
// started on an .smb file, it shows it in its form, runs Modevec on it and
// shows the listing in its editor window; Save writes the file back as it was
// read; Exit ends it. A file of no input line is said so, and a line the form
// cannot read is shown and asked about before the form is written back.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime_system.h"
#include "suite_testing.h"

namespace {

namespace fs = std::filesystem;

// Run makes Modevec read the job the form wrote, pnma_mn.smb, also beside a pnma_mn.cfl of
// another structure, which Modevec reads first for the code pnma_mn and read in its place.
TEST(GmodevecProgram, RunsModevecOnTheFileOfItsCommandLineAndShowsTheListing) {
  const fs::path dir = suite_testing::scratch_path();
  fs::copy_file(fs::path(SUITE_TEST_DATA) / "pnma_mn.smb", dir / "pnma_mn.smb");
  std::ofstream(dir / "pnma_mn.cfl") << "TITLE another job\nSPGR P -1\nKVEC 0 0 0 GM\n";
  const suite_testing::in_scratch_dir here;
  const auto picture = [&](const std::string& name) { return (dir / name).string(); };
  std::ofstream(dir / "script.txt") << "timeout 120\n"
                                       "wait window 0\n"
                                       "grab window 0 " << picture("main.png") << "\n"
                                       "command 0 40008\n"
                                       "command 0 40002\n"
                                       "wait window \"Modevec Text Editor\"\n"
                                       "grab window \"Modevec Text Editor\" " << picture("listing.png") << "\n"
                                       "close window \"Modevec Text Editor\"\n"
                                       "text 101 1020 3\n"
                                       "grab window 0 " << picture("atoms.png") << "\n"
                                       "command 0 40004\n"
                                       "wait exit\n";
  fs::create_directories(dir / "home");
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  unsetenv("QUARVEL");
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(GMODEVEC_PROGRAM, {"pnma_mn.smb"}, "screen.log", &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  EXPECT_EQ(suite_testing::read_file(dir / "pnma_mn.smb"),
            suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "pnma_mn.smb"));
  const std::string listing = suite_testing::read_file(dir / "pnma_mn.mvb");
  EXPECT_NE(listing.find(" => Input file: pnma_mn.smb\n => Title:Pnma, magnetic moments"), std::string::npos)
      << listing.substr(0, 1200);
  EXPECT_NE(listing.find(" -> GAMMA(Magnetic):   1 Irep_k( 1) + 2 Irep_k( 2)"), std::string::npos);
  for (const char* name : {"main.png", "listing.png", "atoms.png"})
    EXPECT_FALSE(QImage(QString::fromStdString(picture(name))).isNull()) << name;
}

// A start on a file in another folder, named by a relative or a long absolute path: Run saves the
// job and Modevec writes its results beside it, not in the folder the program was started in;
// a working directory typed into the form still takes them where it names.
TEST(GmodevecProgram, RunWritesBesideTheFileOfItsCommandLine) {
  struct Case {
    std::string name;
    bool absolute;     // the file named by its absolute path, else by one from the starting folder
    bool typed_dir;    // another working directory typed into the form before Run
  };
  const std::vector<Case> cases = {{"relative", false, false}, {"long", true, false}, {"typed", false, true}};
  const fs::path job = fs::path(EXAMPLES_DIR) / "irreps/lamno3.smb";
  const suite_testing::in_scratch_dir here;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = suite_testing::scratch_path() / c.name;
    fs::path folder = dir / "short";
    if (c.absolute)
      for (int i = 0; i < 4; ++i) folder /= "a folder of the jobs of this long path " + std::to_string(i);
    const fs::path elsewhere = dir / "elsewhere";
    for (const fs::path& d : {dir / "home", dir / "start", folder, elsewhere}) fs::create_directories(d);
    fs::copy_file(job, folder / "lamno3.smb");
    std::ofstream(dir / "script.txt") << "timeout 120\nwait window 0\n"
                                      << (c.typed_dir ? "text 101 1022 \"" + elsewhere.string() + "\"\n" : "")
                                      << "command 0 40002\n"
                                         "wait window \"Modevec Text Editor\"\n"
                                         "close window \"Modevec Text Editor\"\n"
                                         "command 0 40004\n"
                                         "wait exit\n";
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
    unsetenv("QUARVEL");
    fs::current_path(dir / "start");
    const std::string argument = c.absolute ? (folder / "lamno3.smb").string() : "../short/lamno3.smb";
    ASSERT_GT(argument.size(), c.absolute ? 150u : 0u);
    int status = -1;
    ASSERT_TRUE(runtime_system::execute_program_to_file(GMODEVEC_PROGRAM, {argument}, "../screen.log", &status));
    EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
    const fs::path results = c.typed_dir ? elsewhere : folder;
    EXPECT_NE(suite_testing::read_file(results / "lamno3.mvb").find("GAMMA"), std::string::npos);
    EXPECT_TRUE(fs::exists(results / "lamno3.qv"));
    // The job as the form writes it (the example's hand-written layout has one blank after SPGR).
    EXPECT_NE(suite_testing::read_file(results / "lamno3.smb").find("\nSPGR  P n m a\n"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir / "start")) << "nothing written where the program was started";
    if (c.typed_dir) {
      EXPECT_EQ(suite_testing::read_file(folder / "lamno3.smb"), suite_testing::read_file(job));
      EXPECT_FALSE(fs::exists(folder / "lamno3.mvb"));
    }
  }
}

// A start on a file of which no line is one of an input file: a message box says so, and the
// program goes on with its form until Exit.
TEST(GmodevecProgram, AFileOfNoInputLineIsSaidSo) {
  const fs::path dir = suite_testing::scratch_path();
  const suite_testing::in_scratch_dir here;
  std::ofstream("garbage.smb", std::ios::binary) << std::string("\x7f\x45\x4c\x46\x02\x01", 6) << "\nno keyword\n";
  const std::string box = (dir / "box.png").string();
  std::ofstream(dir / "script.txt") << "timeout 120\n"
                                       "wait dialog \"Error Message\"\n"
                                       "grab dialog \"Error Message\" " << box << "\n"
                                       "button \"Error Message\" 1\n"
                                       "wait window 0\n"
                                       "command 0 40004\n"
                                       "wait exit\n";
  fs::create_directories(dir / "home");
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
  unsetenv("QUARVEL");
  int status = -1;
  ASSERT_TRUE(runtime_system::execute_program_to_file(GMODEVEC_PROGRAM, {"garbage.smb"}, "screen.log", &status));
  EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
  EXPECT_FALSE(QImage(QString::fromStdString(box)).isNull());
}

// A file with a line that the form cannot take: the line is shown as the file is read; Run asks
// before it writes the form back without it, and No writes nothing and runs nothing; Save as
// asks too, and Yes writes the form, after which a second Save as asks no more.
TEST(GmodevecProgram, ALineTheFormCannotReadIsShownAndAskedAboutBeforeTheFormIsWritten) {
  struct Case {
    std::string name, from, to;  // the line of the fixture replaced, and the text put in its place
    std::string typed;           // script lines typed into the form before Run
    std::string written;         // the lines of the form written at last
  };
  const std::string start = suite_testing::read_file(fs::path(SUITE_TEST_DATA) / "pnma_mn.smb");
  const std::string atom = "ATOM Mn   Mn    0.10000  0.25000  0.30000\n";
  const std::vector<Case> cases = {
      {"kvector", "KVEC   0.0000  0.0000  0.0000 GM\n", "KVEC 0.5 0.0 abc\n", "text 101 1012 GM\n",
       "KVEC   0.0000  0.0000  0.0000 GM\nBASIR AXIAL\n" + atom},
      // a component that Modevec refuses when it runs (and the F8.4 of the file would not hold 1e5)
      {"kbound", "KVEC   0.0000  0.0000  0.0000 GM\n", "KVEC 0.5 -12 0 X\n", "text 101 1012 GM\n",
       "KVEC   0.0000  0.0000  0.0000 GM\nBASIR AXIAL\n" + atom},
      {"atom", atom, atom + "ATOM Mn Mn 0.1 abc 0.3\n", "", "KVEC   0.0000  0.0000  0.0000 GM\nBASIR AXIAL\n" + atom},
      {"stray bytes", atom, atom + "AT\x01OM Fe Fe 0.5 0.5 0.5\n", "",
       "KVEC   0.0000  0.0000  0.0000 GM\nBASIR AXIAL\n" + atom},
      // a position of a group whose x begins before column 5, which Modevec refuses too (it was
      // read from column 5, x cut to 0)
      {"position", atom, "SUBL Mn 1\n0.10000  0.25000  0.30000\n", "", "KVEC   0.0000  0.0000  0.0000 GM\nBASIR AXIAL\n"},
  };
  const suite_testing::in_scratch_dir here;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = suite_testing::scratch_path() / (c.name == "stray bytes" ? "stray" : c.name);
    fs::create_directories(dir / "home");
    std::string text = start;
    ASSERT_NE(text.find(c.from), std::string::npos);
    text.replace(text.find(c.from), c.from.size(), c.to);
    std::ofstream(dir / "job.smb", std::ios::binary) << text;
    std::ofstream(dir / "script.txt") << "timeout 120\n"
                                         "wait dialog \"Error Message\"\n"
                                         "button \"Error Message\" 1\n"
                                         "wait window 0\n"
                                      << c.typed
                                      << "command 0 40002\n"
                                         "wait dialog \"Lines not read\"\n"
                                         "button \"Lines not read\" 2\n"
                                         "command 0 40009\n"
                                         "wait dialog \"Lines not read\"\n"
                                         "button \"Lines not read\" 1\n"
                                         "file " << (dir / "other.smb").string() << "\n"
                                         "command 0 40009\n"
                                         "file " << (dir / "third.smb").string() << "\n"
                                         "command 0 40004\n"
                                         "wait exit\n";
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
    unsetenv("QUARVEL");
    int status = -1;
    fs::current_path(dir);
    ASSERT_TRUE(runtime_system::execute_program_to_file(GMODEVEC_PROGRAM, {"job.smb"}, "screen.log", &status));
    EXPECT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
    EXPECT_EQ(suite_testing::read_file(dir / "job.smb"), text) << "No wrote nothing";
    EXPECT_FALSE(fs::exists(dir / "job.mvb")) << "and ran nothing";
    EXPECT_EQ(suite_testing::read_file(dir / "other.smb"),
              "TITLE Pnma, magnetic moments of an atom on 4c, k = 0\nSPGR  P n m a\n" + c.written);
    EXPECT_EQ(suite_testing::read_file(dir / "third.smb"), suite_testing::read_file(dir / "other.smb"));
  }
}

// Save with the full irreps from the data file of QUARVEL: a good file gives the FULL_GROUP_IR
// block; a matrix value that is none of the table's ends the program after a box that says so,
// and the .smb that was there is kept as it was. A file that ends inside the block of irrep 11,
// whose last value is left without one, or whose irrep 11 has operators of dimension 0, is said so
// in a box naming the file and the line, and the job is saved with the warning line in place of
// the block (it ended on a floating-point signal, the job not saved, or wrote an irrep matrix
// element of 0).
TEST(GmodevecProgram, SaveWithTheFullIrrepsOfTheDataFile) {
  struct Case {
    std::string name, value;  // the matrix value of the inversion in irrep GM1-
    std::string after_save;   // script lines after Save
    int status;
    std::string kept;         // the start of the .smb afterwards ("" when the old one is kept)
    bool last = false;        // irrep 11 ends the file, cut after the value
    std::string dim = "1";    // the dimension of irrep 11
  };
  const std::string old_smb = "TITLE an earlier job\nSPGR  P -1\nKVEC   0.0000  0.0000  0.0000 GM\nBASIR\n";
  const std::string warned = "wait dialog \"Warning Message\"\ngrab dialog \"Warning Message\" " +
                             (suite_testing::scratch_path() / "warning.png").string() +
                             "\nbutton \"Warning Message\" 1\ncommand 0 40004\n";
  const std::string without = "TITLE \nSPGR  P -1\n! Warning! The writing of the Irreps from the database PIR_data failed! \n"
                              "KVEC   0.0000  0.0000  0.0000 GM\nBASIR\nATOM Fe   Fe    0.10000  0.20000  0.30000\n";
  const std::vector<Case> cases = {
      {"good", "-1.0", "command 0 40004\n", 0,
       "TITLE \nSPGR  P -1\n! Put the number of operators, irreps and dimensions of each irrep   P -1\n"
       "FULL_GROUP_IR    2   2  1  1\nSG_SYMM: x,y,z\nIRREPR#1    1\nIRREPR#2    1\nSG_SYMM: -x,-y,-z\n"
       "IRREPR#1    1\nIRREPR#2   -1\nKVEC   0.0000  0.0000  0.0000 GM\nBASIR\n"
       "ATOM Fe   Fe    0.10000  0.20000  0.30000\n"},
      {"off the table", "0.86", "wait dialog \"Error Message\"\nbutton \"Error Message\" 1\n", 1, ""},
      {"ends inside a block", "", warned, 0, without, true},
      {"last value left without one", ",", warned, 0, without, true},
      // (it wrote FULL_GROUP_IR    2   2  0  1 and lines of no matrix, which Modevec refuses)
      {"an irrep of dimension 0", "-1.0", warned, 0, without, false, "0"},
  };
  const suite_testing::in_scratch_dir here;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = suite_testing::scratch_path() / c.name;
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "qv");
    // Irreps 10 and 11 of P-1 at k = 0 (the first two of the group), in the file's layout.
    const std::string irrep_10 =
        "10 1 'P-1' 'GM1+' 1 1 1 1 2\n0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1\n1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n1.0\n"
        "-1 0 0 0 0 -1 0 0 0 0 -1 0 0 0 0 1\n1.0\n";
    const std::string irrep_11 =
        "11 1 'P-1' 'GM1-' " + c.dim + " 1 1 1 2\n0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1\n1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n1.0\n" +
        std::string(c.last && c.value.empty() ? "-1 0 0 0 0 -1 0 0\n" : "-1 0 0 0 0 -1 0 0 0 0 -1 0 0 0 0 1\n" + c.value + "\n");
    std::ofstream(dir / "qv" / "PIR_data.txt")
        << "heading 1\nheading 2\nheading 3\n" << (c.last ? irrep_10 + irrep_11 : irrep_11 + irrep_10);
    std::ofstream(dir / "job.smb") << old_smb;
    std::ofstream(dir / "script.txt") << "timeout 60\n"
                                         "wait window 0\n"
                                         "text 101 1002 \"job\"\n"
                                         "text 101 1006 \"P -1\"\n"
                                         "cell 101 1007 1 1 \"0\"\n"
                                         "cell 101 1007 2 1 \"0\"\n"
                                         "cell 101 1007 3 1 \"0\"\n"
                                         "text 101 1012 \"GM\"\n"
                                         "check 101 1025\n"
                                         "text 101 1020 1\n"
                                         "cell 101 1013 1 1 \"Fe\"\n"
                                         "cell 101 1013 2 1 \"0.1\"\n"
                                         "cell 101 1013 3 1 \"0.2\"\n"
                                         "cell 101 1013 4 1 \"0.3\"\n"
                                         "command 0 40008\n"
                                      << c.after_save << "wait exit\n";
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
    setenv("QUARVEL", (dir / "qv").c_str(), 1);
    fs::current_path(dir);
    int status = -1;
    ASSERT_TRUE(runtime_system::execute_program_to_file(GMODEVEC_PROGRAM, {}, "screen.log", &status));
    unsetenv("QUARVEL");
    const std::string screen = suite_testing::read_file(dir / "screen.log");
    EXPECT_EQ(status, c.status) << screen;
    EXPECT_EQ(suite_testing::read_file(dir / "job.smb"), c.kept.empty() ? old_smb : c.kept);
    EXPECT_EQ(screen.find("Error in pir_data_constant: value of x not found.") != std::string::npos, c.status != 0)
        << screen;
  }
}

// Each symmetry job opened and saved without an edit, then opened and saved again: the two saves
// are one file, and Modevec gives the same listing, blocks and screen for the saved job as for
// the job as read (whose hand-written layout the form's writer lays out in its own columns; a
// basis line of axial vectors in the short form Modevec reads stays one of axial vectors).
TEST(GmodevecProgram, AnUneditedSaveKeepsTheJob) {
  const suite_testing::in_scratch_dir here;
  // (A job that gives its irreps by a LITTLE_GROUP block is not among them: the form holds no such
  // block, says so as it reads the file and asks before a save leaves it out.)
  for (const fs::path& job : {fs::path(EXAMPLES_DIR) / "irreps/lamno3.smb", fs::path(SUITE_TEST_DATA) / "pnma_mn.smb",
                              fs::path(SUITE_TEST_DATA) / "pnma_mn_short.smb"}) {
    const std::string code = job.stem().string(), smb = code + ".smb";
    SCOPED_TRACE(code);
    const fs::path dir = suite_testing::scratch_path() / code;
    for (const char* folder : {"home", "as read", "as saved"}) fs::create_directories(dir / folder);
    fs::copy_file(job, dir / smb);
    std::ofstream(dir / "script.txt") << "timeout 60\nwait window 0\ncommand 0 40008\ncommand 0 40004\nwait exit\n";
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("GUI_EVENT_SCRIPT", (dir / "script.txt").c_str(), 1);
    unsetenv("QUARVEL");
    fs::current_path(dir);
    std::vector<std::string> saves;
    for (int k = 0; k < 2; ++k) {
      int status = -1;
      ASSERT_TRUE(runtime_system::execute_program_to_file(GMODEVEC_PROGRAM, {smb}, "screen.log", &status));
      ASSERT_EQ(status, 0) << suite_testing::read_file(dir / "screen.log");
      saves.push_back(suite_testing::read_file(dir / smb));
    }
    EXPECT_EQ(saves[1], saves[0]);
    unsetenv("GUI_EVENT_SCRIPT");
    std::vector<std::string> results[2];
    int n = 0;
    for (const auto& [folder, text] : {std::pair<const char*, std::string>{"as read", suite_testing::read_file(job)},
                                       {"as saved", saves[0]}}) {
      fs::current_path(dir / folder);
      std::ofstream(smb, std::ios::binary) << text;
      int status = -1;
      ASSERT_TRUE(runtime_system::execute_program_to_file(MODEVEC_PROGRAM, {code}, "screen.log", &status));
      results[n++] = {std::to_string(status), suite_testing::read_file(code + ".mvb"), suite_testing::read_file(code + ".qv"),
                      suite_testing::read_file("screen.log")};
    }
    EXPECT_EQ(results[0][0], "0") << results[0][3];
    EXPECT_NE(results[0][1].find("GAMMA"), std::string::npos) << results[0][1];
    EXPECT_EQ(results[1], results[0]);
    EXPECT_NE(results[1][1].find("Calculation for axial vectors"), std::string::npos);
  }
}

}  // namespace
