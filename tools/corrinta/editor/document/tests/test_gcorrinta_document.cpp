// The editor's reader and writer of control files: files in the editor's
// layout come back unchanged, the reader's key rules, and the failures it
// names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gcorrinta_document.h"
#include "suite_testing.h"

namespace {

namespace gd = gcorrinta_document;
using suite_testing::read_file;
using suite_testing::scratch_file;

void write(const std::string& name, const std::string& text) { std::ofstream(scratch_file(name)) << text; }

// Reads a file into a new document; the reader's result.
bool load(const std::string& name) {
  gd::clear_red_document();
  gd::error_flag = 0;
  return gd::read_red_file(scratch_file(name));
}

// Files as the editor writes them: the plain settings, every optional keyword, a twin law.
const char* const Editor_Files[] = {
    "TITLE PbSO4 neutron intensities\n"
    "INPFIL pbso4_all.hkl\n"
    "OUTFIL plain\n"
    "CELL     8.480000    5.398000    6.958000     90.0000     90.0000     90.0000\n"
    "SPGR P n m a\n"
    "WAVE      0.80000\n"
    "HKL_T    0\n",

    "TITLE every keyword\n"
    "INPFIL data/run 7.col\n"
    "OUTFIL every\n"
    "CELL    10.000000   10.000000   10.000000     90.0000     90.0000    120.0000\n"
    "SPGR P 63/m m c\n"
    "WAVE      1.54056\n"
    "HKL_T    4\n"
    "TRANSF       1.0000      0.0000      0.0000      0.0000     -1.0000      0.0000      0.0000      0.0000"
    "     -1.0000\n"
    "NFRDL \n"
    "SCALE    2.000    \n"
    "POWDER \n"
    "EPSIL       0.0200\n"
    "KVEC       0.5000      0.0000      0.2500\n"
    "DOMAIN \n",

    "TITLE twinned\n"
    "INPFIL tw.hkl\n"
    "OUTFIL twin\n"
    "HKL_T    1\n"
    "SCALE   0.2500E-01\n"
    "TWIN \n"
    "TWIN_nam twofold along [110]\n"
    "TWIN_typ    2\n"
    "TWIN_trf       0.0000      1.0000      0.0000      1.0000      0.0000      0.0000      0.0000      0.0000"
    "      1.0000\n"
    "TWIN_mat       1.0000      0.0000      0.0000      0.0000      1.0000      0.0000      0.0000      0.0000"
    "      1.0000\n"
    "TWIN_mat       0.0000      0.0000      0.0000      0.0000      0.0000      0.0000      0.0000      0.0000"
    "      0.0000\n"
    "TWIN_ubm       0.1000      0.0000      0.0000      0.0000      0.1000      0.0000      0.0000      0.0000"
    "      0.2000\n"
    "TWIN_mac D10\n"
    "TWIN_spg I 4/m\n"
    "TWIN_end \n",

    // a reflection file whose line passes 132 characters
    "TITLE deep\n"
    "INPFIL /data/long_folder_name_01/long_folder_name_02/long_folder_name_03/long_folder_name_04"
    "/long_folder_name_05/long_folder_name_06/long_folder_name_07/long_folder_name_08/long_folder_name_09"
    "/pbso4_all.hkl\n"
    "OUTFIL deep\n"
    "HKL_T    0\n"};

TEST(GcorrintaDocument, FilesInTheEditorsLayoutAreWrittenBackUnchanged) {
  const char* const codes[] = {"plain", "every", "twin", "deep"};
  for (int n = 0; n < 4; ++n) {
    const std::string name = std::string(codes[n]) + ".red";
    write(name, Editor_Files[n]);
    ASSERT_TRUE(load(name)) << name;
    // written under another name, the file gets that name's code as its OUTFIL
    ASSERT_TRUE(gd::write_red_file(scratch_file("other.red")));
    std::string expected = Editor_Files[n];
    const std::string outfil = "OUTFIL " + std::string(codes[n]) + "\n";
    expected.replace(expected.find(outfil), outfil.size(), "OUTFIL other\n");
    EXPECT_EQ(read_file(scratch_file("other.red")), expected) << name;
    ASSERT_TRUE(gd::write_red_file(scratch_file(name)));
    EXPECT_EQ(read_file(scratch_file(name)), Editor_Files[n]) << name;
  }
}

// The words of a text: each line without the blanks before it, its runs of blanks one blank.
std::string words_of(const std::string& text) {
  std::string out;
  bool blank = true;
  for (const char c : text) {
    if (c == ' ') {
      if (!blank) out += ' ';
      blank = true;
    } else {
      if (c == '\n' && !out.empty() && out.back() == ' ') out.pop_back();
      out += c;
      blank = c == '\n';
    }
  }
  return out;
}

// A tab before a line or for a blank between its words is white space: the
// files indented so and with a tab after each keyword load as they are.
TEST(GcorrintaDocument, TabsBeforeAndBetweenTheWordsOfALineAreBlanks) {
  for (const char* const given : Editor_Files) {
    std::string tabbed;
    std::istringstream lines(given);
    for (std::string line; std::getline(lines, line);) {
      if (const std::size_t blank = line.find(' '); blank != std::string::npos) line[blank] = '\t';
      tabbed += "\t" + line + "\n";
    }
    write("tabbed.red", tabbed);
    ASSERT_TRUE(load("tabbed.red")) << tabbed;
    ASSERT_TRUE(gd::write_red_file(scratch_file("tabbed.red")));
    const std::string written = read_file(scratch_file("tabbed.red"));
    write("plain.red", given);
    ASSERT_TRUE(load("plain.red"));
    ASSERT_TRUE(gd::write_red_file(scratch_file("tabbed.red")));
    EXPECT_EQ(words_of(written), words_of(read_file(scratch_file("tabbed.red")))) << tabbed;
  }
}

// The keys are found anywhere; the WARN and statistics lines and the comments, which the form has
// no field for, are written back as they were read, after the other keywords; the lines of values,
// unchanged, as they were read too, and the lines of the twin block, which the end of the file ends,
// in their order (a type the block does not give is not written as 0, which Corrinta refuses).
TEST(GcorrintaDocument, TheEditorFindsItsKeysAnywhereAndKeepsTheLinesItHasNoFieldFor) {
  write("hand.red",
        "  ! written by hand\n"
        "hkl_t 3\n"
        "   Title   Hand made\n"
        "OUTFIL elsewhere\n"
        "INPFIL   in.int\n"
        "WARN  0.5\n"
        "STATISTICS\n"
        "TRANS 0 1 0 1 0 0 0 0 1\n"
        "kvec 0.5 0.5 0\n"
        "TWIN\n"
        "   twin_mat 1 0 0 0 1 0 0 0 1\n"
        "TWIN_nam    keeps its words  ! and its comment\n"
        "TWIN_mat 1 0 0 0 1 0 0 0 1  ! trailing comment\n"
        "TWIN_mac    D9\n");  // no TWIN_end: the end of the file ends the block
  ASSERT_TRUE(load("hand.red"));
  const auto& d = gd::document;
  EXPECT_EQ(d.hkl_type, 3);
  EXPECT_FLOAT_EQ(d.warn, 0.5f);
  EXPECT_TRUE(d.statistics);
  EXPECT_EQ(d.trans(1, 2), 1.0f);
  EXPECT_TRUE(d.twin);
  EXPECT_EQ(d.twin_law.domain_count, 1);  // the lower-case item is ignored
  ASSERT_TRUE(gd::write_red_file(scratch_file("hand.red")));
  EXPECT_EQ(read_file(scratch_file("hand.red")),
            "TITLE Hand made\nINPFIL in.int\nOUTFIL hand\nHKL_T    3\n"
            "TRANS 0 1 0 1 0 0 0 0 1\n"
            "kvec 0.5 0.5 0\n"
            "! written by hand\nWARN  0.5\nSTATISTICS\n"
            "TWIN\n   twin_mat 1 0 0 0 1 0 0 0 1\nTWIN_nam    keeps its words  ! and its comment\n"
            "TWIN_mat 1 0 0 0 1 0 0 0 1  ! trailing comment\n"
            "TWIN_mac    D9\nTWIN_end \n");
}

// A line of values is written as the file gave it while the document holds the values read
// from it, digits beyond the editor's fields among them; a value changed is written in the
// editor's field, and the lines of the values left alone stay as they were.
TEST(GcorrintaDocument, ALineOfValuesKeepsItsTextUntilAValueOfItChanges) {
  const std::string wave = "WAVE 0.712345", scale = "SCALE 1.2345678  ! from the monitor";
  const std::string first = "TWIN_mat 1 0 0 0 1 0 0 0 1", second = "TWIN_mat 0.3333333 0 0 0 1 0 0 0 -1";
  write("fine.red", "TITLE fine\nINPFIL in.int\nOUTFIL fine\n" + wave + "\nHKL_T 1\n" + scale +
                        "\nTWIN\nTWIN_typ 1\n" + first + "\n" + second + "\nTWIN_end\n");
  ASSERT_TRUE(load("fine.red"));
  ASSERT_TRUE(gd::write_red_file(scratch_file("fine.red")));
  std::string saved = read_file(scratch_file("fine.red"));
  for (const std::string& line : {wave, scale, first, second})
    EXPECT_NE(saved.find("\n" + line + "\n"), std::string::npos) << line << "\n" << saved;
  gd::document.wavelength = 0.8f;
  gd::document.twin_law.domain_direct(2)(3, 3) = 1.0f;
  ASSERT_TRUE(gd::write_red_file(scratch_file("fine.red")));
  saved = read_file(scratch_file("fine.red"));
  for (const std::string& line : {std::string("WAVE      0.80000"), scale, first,
                                  std::string("TWIN_mat       0.3333      0.0000      0.0000      0.0000      1.0000      "
                                              "0.0000      0.0000      0.0000      1.0000")})
    EXPECT_NE(saved.find("\n" + line + "\n"), std::string::npos) << line << "\n" << saved;
}

// WARN lines without a number load and are kept, with one warning naming each of them; a WARN
// with its number says nothing.
TEST(GcorrintaDocument, WarnLinesWithoutANumberAreNamedOnLoadAndKept) {
  write("warn.red", "TITLE t\nINPFIL a.hkl\nOUTFIL t\nWARN abc\nHKL_T 0\n\nWARN\nWARN 0.3\n");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(load("warn.red"));
  const std::string shown = testing::internal::GetCapturedStdout();
  const std::string path = scratch_file("warn.red");
  EXPECT_NE(shown.find("Line 4 of " + path + ": WARN needs a number (WARN abc)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Line 7 of " + path + ": WARN needs a number (WARN)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Corrinta stops on these lines; the editor keeps them as they are."), std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("Line 8"), std::string::npos) << shown;
  EXPECT_EQ(gd::error_flag, 0);
  EXPECT_FLOAT_EQ(gd::document.warn, 0.3f);
  EXPECT_EQ(gd::kept_lines, (std::vector<std::string>{"WARN abc", "WARN", "WARN 0.3"}));
  write("good.red", "TITLE t\nINPFIL a.hkl\nOUTFIL t\nWARN 0.3\n");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(load("good.red"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(GcorrintaDocument, AFileThatCannotBeReadIsNamedAndKeepsWhatWasReadBefore) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"TITLE t\nKVEC 0.5 0\nHKL_T 4\n", "Error reading the propagation vector!"},
      {"TITLE t\nCELL 5 5 5 90 90\nHKL_T 4\n", "Error reading the value of CELL in line 2 of the Input Corrinta File!"},
      {"TITLE t\nTWIN\nTWIN_typ 5\nTWIN_end\nHKL_T 4\n", "Illegal TWIN_typ: It should be 1,2,3 or 4!"},
      {"TITLE t\nTWIN\nTWIN_mat 1 0 0\nHKL_T 4\n", "Error reading the TWIN law file, item: TWIN_mat"},
      {"TITLE t\nINPFIL /data/names_of_257_characters\nHKL_T 4\n",
       "The name in line 2 of the Input Corrinta File has 257 characters, more than the 256 it may hold!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    if (const std::size_t at = text.find("names_of_257_characters"); at != std::string::npos)
      text.replace(at, 23, std::string(257 - 6, 'x'));
    write("bad.red", text);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(load("bad.red"));
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    EXPECT_EQ(gd::error_flag, -1);
    EXPECT_EQ(gd::document.title.substr(0, 2), "t ");  // read before the failure
    EXPECT_EQ(gd::document.hkl_type, 0);               // not read after it
  }
  // Unknown lines are passed over, but a file of none that is known is no control file.
  for (const char* text : {"\x7f\x45\x4c\x46 binary garbage\n\x01\x02\x03\n", "", "! a comment\n\n"}) {
    write("garbage.red", text);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(load("garbage.red"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("No line of the file " + scratch_file("garbage.red") +
                                                          " is a line of an Input Corrinta File!"),
              std::string::npos);
    EXPECT_EQ(gd::error_flag, -1);
  }
  write("one.red", "junk\nhkl_t 3\n");
  EXPECT_TRUE(load("one.red"));
  EXPECT_EQ(gd::document.hkl_type, 3);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(load("none.red"));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Cannot Found the Input Corrinta File!"), std::string::npos);
  // a file that cannot be written leaves the old one
  write("kept.red", "TITLE kept\n");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(gd::write_red_file(scratch_file("no such folder/kept.red")));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Save procedure was impossible for the Input Corrinta File!"),
            std::string::npos);
  EXPECT_EQ(gd::error_flag, -1);
  EXPECT_EQ(gd::code_of("/data/run.1.red"), "run");
  EXPECT_EQ(gd::code_of("run"), "run");
}

}  // namespace
