/*
 * Checks the routine that derives a read format from a data line and a string of field codes, and
 * the helpers it is built on. Most tests go through describe, which resets the state, passes the
 * line with unit 0 and collects the error code, the format and the line as it was left. The error
 * code, line counter and message record are globals, so a test resets them before a case or sets
 * the code by hand. Other tests read lines from files through units. The column count of a numeric
 * format is checked last and reports through err_string instead.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "latx_string_utilities.h"
#include "runtime_format.h"
#include "runtime_units.h"
#include "suite_testing.h"

namespace lsu = latx_string_utilities;

namespace {

// What one call leaves behind. The format and the line are trimmed, and the line is the one
// FindFMT may have changed, with tabs turned into blanks, so it is the one to read with the
// format.
struct described {
  int error;
  std::string format;
  std::string line;
};

// FindFMT on a given line (unit 0), with a format text of 40 characters.
described describe(std::string_view line, std::string_view fields, std::size_t format_width = 40) {
  std::string text = lsu::fit_width(line, 80);
  std::string format(format_width, ' ');
  // Without the reset the line counter would run on from the case before, and the expected line
  // number 1 in the messages would be wrong.
  lsu::init_findfmt();
  lsu::FindFMT(0, text, fields, format);
  return {lsu::findfmt_error, lsu::trim(format), lsu::trim(text)};
}

// Takes k from 1, as the message lines are counted, and trims the padding of the stored line.
std::string message(int k) { return lsu::trim(lsu::findfmt_messages.lines[k - 1]); }

std::string check_line(int n) {
  return runtime_format::format_line("(a,i6,a)", " => Please check your input file at line: ", n, " !");
}

}  // namespace

TEST(FindFMT, FormatsOfWellFormedLines) {
  // A number's width takes in the blanks before it: in "   5   -3" three blanks and the 5 give i4,
  // three blanks and -3 give i5. A sign can start a new number, so "1.5-2.5" splits into widths 3
  // and 4. Blanks before a text are skipped with tr instead. A digit or letter code is the
  // greatest text width, with A for 10, and the format holds the width found: "ab\tc" with "22"
  // ends in a1.
  const struct {
    const char* line;
    const char* fields;
    const char* format;
  } cases[] = {
      {"   5   -3", "II", "(i4,i5)"},
      {"1.5-2.5", "FF", "(f3.0,f4.0)"},
      {"12 ab", "I2", "(i2,tr1,a2)"},
      {"1.5E-3 2", "FI", "(f6.0,i2)"},
      {"1.5E 3", "FF", "(f4.0,f2.0)"},
      {"  12  3.5 abc", "IF3", "(i4,f5.0,tr1,a3)"},
      {"  12  3.5 abc", "IF3I", "(i4,f5.0,tr1,a3,i1)"},
      {"  12  3.5 abc", "if3f2", "(i4,f5.0,tr1,a3,f1.0,tr1,a2)"},
      {".5 15e3 -2", "FII", "(f2.0,i5,i3)"},
      {"abcdefghijklm", "A", "(a10)"},
      {"ab    cd", "22", "(a2,tr4,a2)"},
      {"x  y", "11", "(a1,tr2,a1)"},
      {"ab\tc", "22", "(a2,tr1,a1)"},
      {"7 rest of the line is ignored", "I", "(i1)"},
      {"", "3I", "(a3,i1)"},
  };
  for (const auto& c : cases) {
    const described d = describe(c.line, c.fields);
    EXPECT_EQ(d.error, 0) << c.line << " / " << c.fields;
    EXPECT_EQ(d.format, c.format) << c.line << " / " << c.fields;
  }
}

TEST(FindFMT, CodesOfMalformedLines) {
  // The code depends on the field type as well as on the line: ".5" is refused with 3 in an
  // integer field, while a real field takes it. In "abc12" the text fills its three columns and no
  // separator follows, which gives 10, as does "abcd", too long for a width of 2.
  const struct {
    const char* line;
    const char* fields;
    int error;
  } cases[] = {
      {"1.5-2.5", "II", 3},   {"12ab", "I2", 7},     {"abc12", "3I", 10},  {"1.5EE3", "F", 4},
      {"- 5", "I", 12},       {"1 2", "IQ", 6},      {"abcd 5", "2I", 10}, {"E5", "F", 11},
      {"E5", "I", 5},         {".5", "I", 3},        {"1..5", "F", 4},     {"1.5E--3", "F", 4},
      {"1.5E- 3", "F", 12},   {"1.5-E3", "FF", 11},  {"-\t5", "I", 12},    {"1 2", "II", 9},
      // a sign or a point alone holds no number, at the end of the line too
      {"1.5 -", "FF", 12},    {"1.5 +", "FF", 12},   {"1 -", "II", 12},    {"1.5 .", "FF", 12},
      {". 2", "FF", 12},      {"-. 2", "FF", 12},    {".E5", "F", 12},     {"1.5 -.", "FF", 12},
      {".-5", "FF", 12},
      // a sign after a sign, before the number as inside it
      {"+-80", "F", 4},       {"1.5 -+10", "FF", 4}, {"--1", "I", 4},
  };
  for (const auto& c : cases) {
    // The cases with two integers get a format text of only 6 characters. "(i1,i2)" needs 7, so "1
    // 2" fails with 9, while the other such lines fail on their content before the room runs out.
    const described d = describe(c.line, c.fields, std::string_view(c.fields) == "II" ? 6 : 40);
    EXPECT_EQ(d.error, c.error) << c.line << " / " << c.fields;
    // At least the message, the quoted line and the line number are recorded; a caret line may
    // stand before the number, which is why the last line is looked up by the count.
    EXPECT_GE(lsu::findfmt_messages.nlines, 3) << c.line << " / " << c.fields;
    EXPECT_EQ(message(lsu::findfmt_messages.nlines), lsu::trim(check_line(1))) << c.line;
  }
}

// The formats that FindFMT builds read the values back from their lines.
TEST(FindFMT, FormatsReadTheirLines) {
  const described d = describe("  12  -3.5e1 Fe1   7", "IFAI");
  ASSERT_EQ(d.error, 0);
  int i = 0;
  float x = 0.0f;
  std::string label(10, ' ');
  int j = 0;
  ASSERT_EQ(runtime_format::read_formatted(d.line, d.format, i, x, label, j), 0) << d.format;
  EXPECT_EQ(i, 12);
  // The descriptor has no decimals, but a point in the data overrides that, so -3.5e1 is read as
  // -35.
  EXPECT_FLOAT_EQ(x, -35.0f);
  EXPECT_EQ(lsu::trim(label), "Fe1");
  EXPECT_EQ(j, 7);
}

// A real field takes a signed exponent, with D as with E, as most programs write their numbers.
TEST(FindFMT, SignedExponentsReadBack) {
  // The sign after the exponent letter belongs to the number and does not start a new field,
  // unlike the one in "1.5-2.5". The widths with the blanks before them are 7, 8, 9 and 7.
  const described d = describe("1.0E+00 1.5D+02  -1.0e+0 2.5d-1", "FFFF");
  ASSERT_EQ(d.error, 0);
  EXPECT_EQ(d.format, "(f7.0,f8.0,f9.0,f7.0)");
  std::array<float, 4> x{};
  ASSERT_EQ(runtime_format::read_formatted(d.line, d.format, x[0], x[1], x[2], x[3]), 0);
  // Exact comparison works because all four values have exact binary forms.
  EXPECT_EQ(x, (std::array<float, 4>{1.0f, 150.0f, -1.0f, 0.25f}));
  for (const char* line : {"1E+-5", "1E++5"}) EXPECT_EQ(describe(line, "F").error, 4) << line;
  // an exponent without its digits is left to the read, which refuses it
  const described bare = describe("1E+", "F");
  float y = 0.0f;
  EXPECT_TRUE(bare.error != 0 || runtime_format::read_formatted(bare.line, bare.format, y) != 0);
}

// A tab separates fields as a blank does: a run of tabs and blanks is one
// separator, and a tab before the first field or after the last is white
// space. Each line reads the values of its line with blanks.
TEST(FindFMT, TabsAreBlanks) {
  // A tab counts as one column and is not expanded: in "5 \t \t6" four separator characters and
  // the digit make i5.
  const struct {
    const char* line;
    const char* format;
  } cases[] = {
      {"5\t6 7", "(i1,i2,i2)"},
      {"5\t\t6 7", "(i1,i3,i2)"},
      {"5 \t \t6\t7", "(i1,i5,i2)"},
      {"\t5 6 7", "(i2,i2,i2)"},
      {"\t\t 5 6 7\t", "(i4,i2,i2)"},
      {"5 6 7\t\t", "(i1,i2,i2)"},
  };
  for (const auto& c : cases) {
    const described d = describe(c.line, "III");
    ASSERT_EQ(d.error, 0) << c.line;
    EXPECT_EQ(d.format, c.format) << c.line;
    std::array<int, 3> v{};
    // Reads the returned line, where the tabs are already blanks, and not the line of the case.
    ASSERT_EQ(runtime_format::read_formatted(d.line, d.format, v[0], v[1], v[2]), 0) << c.line;
    EXPECT_EQ(v, (std::array<int, 3>{5, 6, 7})) << c.line;
  }
  EXPECT_EQ(describe("5\t6", "II").line, "5 6");  // the tab is turned into a blank that the format reads
  // texts and numbers alike
  EXPECT_EQ(describe("ab \tc", "22").format, "(a2,tr2,a1)");
  // The separators before a text become tr1 and tr2, while the tab before the number is counted in
  // its width: one column and "0.5" make f4.0.
  EXPECT_EQ(describe("\tPb\t\tPB\t0.5", "44F").format, "(tr1,a2,tr2,a2,f4.0)");
  // a line of tabs holds no number, as a blank line holds none
  EXPECT_EQ(describe("\t\t", "I").error, describe("", "I").error);
}

TEST(FindFMT, BlankLineWithNumericFieldIsSilent) {
  const described d = describe("", "I");
  // The code alone tells of the blank line, so a caller that looks only at the messages would miss
  // it.
  EXPECT_EQ(d.error, 8);
  EXPECT_EQ(lsu::findfmt_messages.nlines, 0);
}

TEST(FindFMT, MessageLinesOfAnError) {
  lsu::init_findfmt(11);
  std::string line = lsu::fit_width("1234x", 80);
  std::string format(40, ' ');
  lsu::FindFMT(0, line, "I", format);
  EXPECT_EQ(lsu::findfmt_error, 7);
  ASSERT_EQ(lsu::findfmt_messages.nlines, 4);
  EXPECT_EQ(message(1), " FindFMT: invalid character in a numeric field !");
  EXPECT_EQ(message(2), " '1234x'");
  // The five dashes run under the opening quote and the four digits, which puts the caret below
  // the x.
  EXPECT_EQ(message(3), " -----^");
  // Compared untrimmed, to show that a stored line is padded to 132 characters.
  EXPECT_EQ(lsu::findfmt_messages.lines[3], lsu::fit_width(check_line(12), 132));

  lsu::init_findfmt();
  // Blank field codes count as no fields. The error belongs to no column, so there is no caret
  // line and the record has three lines, not four.
  lsu::FindFMT(0, line, "   ", format);
  EXPECT_EQ(lsu::findfmt_error, 1);
  ASSERT_EQ(lsu::findfmt_messages.nlines, 3);
  EXPECT_EQ(message(1), " FindFMT: empty format descriptor (0 field) !");
  EXPECT_EQ(message(2), " '1234x'");
  EXPECT_EQ(message(3), lsu::trim(check_line(1)));
}

TEST(FindFMT, CaretLines) {
  // findfmt_err picks its message by the global code, so the code is set before each call.
  lsu::findfmt_error = 7;
  lsu::findfmt_err("x", 1);
  // For column 1 the dashes follow the caret; for later columns they lead up to it.
  EXPECT_EQ(message(3), "   ^----");
  lsu::findfmt_err("abc", 0);
  // Position 0 means no column, so only the message and the quoted line are recorded.
  EXPECT_EQ(lsu::findfmt_messages.nlines, 2);

  const std::string long_line = std::string(129, '1') + "x";
  lsu::findfmt_err(long_line, 130);
  ASSERT_EQ(lsu::findfmt_messages.nlines, 3);
  // With a blank and two quotes, 130 characters would need 133 columns, more than the 132 of a
  // stored line, so the line appears without quotes and the caret moves one column left.
  EXPECT_EQ(message(2), " " + long_line);
  EXPECT_EQ(message(3), " " + std::string(129, '-') + "^");

  lsu::findfmt_error = -105;
  lsu::findfmt_err("abc", 0);
  // The read error number is the distance below -100, so -105 is shown as 5.
  EXPECT_EQ(message(1), " FindFMT: data line FORTRAN read error nber:   5");
  lsu::findfmt_error = 13;
  lsu::findfmt_err("abc", 0);
  // A code without a text of its own is reported by its number.
  EXPECT_EQ(message(1), " FMT decode error number:13");
  lsu::findfmt_error = 0;
}

TEST(FindFMT, ReadsDataLinesFromAUnitAndCountsThem) {
  namespace fs = std::filesystem;
  const fs::path dir = suite_testing::scratch_path();
  fs::create_directories(dir);
  const std::string data = (dir / "data.txt").string();
  const std::string echo = (dir / "echo.txt").string();
  // a line of tabs is blank, and a comment indented by blanks or a tab is a comment
  std::ofstream(data) << "! comment\n# comment\n\n \t\n7\n  ! indented\n\t# after a tab\n 8 !\n";
  ASSERT_EQ(runtime_units::open(31, data, {.status = "old"}), 0);
  ASSERT_EQ(runtime_units::open(32, echo, {.status = "replace"}), 0);

  lsu::init_findfmt();
  std::string line(80, ' ');
  std::string format(20, ' ');
  lsu::FindFMT(31, line, "I", format, 32);
  EXPECT_EQ(lsu::findfmt_error, 0);
  EXPECT_EQ(lsu::findfmt_line, 5);
  EXPECT_EQ(lsu::trim(format), "(i1)");
  EXPECT_EQ(lsu::trim(line), "7");

  lsu::FindFMT(31, line, "1", format);
  EXPECT_EQ(lsu::findfmt_error, 0);
  EXPECT_EQ(lsu::findfmt_line, 8);
  EXPECT_EQ(lsu::trim(format), "(tr1,a1)");
  EXPECT_EQ(lsu::trim(line), " 8 !");
  // Moves the counter on without reading, here from 8 to 18.
  lsu::inc_linenum(10);
  EXPECT_EQ(lsu::findfmt_line, 18);

  lsu::FindFMT(31, line, "I", format);
  EXPECT_EQ(lsu::findfmt_error, -1);
  ASSERT_EQ(lsu::findfmt_messages.nlines, 1);
  EXPECT_EQ(message(1), " => Non FATAL End of file !,  logical unit:   31");

  runtime_units::close(31);
  runtime_units::close(32);
  std::ifstream in(echo);
  const std::string echoed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The skipped lines are echoed with the line found, unchanged. The later calls had no echo unit,
  // so nothing follows the 7.
  EXPECT_EQ(echoed, "! comment\n# comment\n\n \t\n7\n");
}

TEST(FindFMT, MessageRecordHoldsFiveLines) {
  namespace fs = std::filesystem;
  const fs::path empty = suite_testing::scratch_path() / "empty.txt";
  std::ofstream(empty.string()).close();
  ASSERT_EQ(runtime_units::open(33, empty.string(), {.status = "old"}), 0);
  lsu::init_findfmt();
  std::string line(10, ' ');
  std::string format(10, ' ');
  // Each end of file adds one message and nothing resets the record in between, so seven calls
  // would need seven lines; the count has to stop at 5.
  for (int k = 0; k < 7; ++k) lsu::FindFMT(33, line, "I", format);
  EXPECT_EQ(lsu::findfmt_error, -1);
  EXPECT_EQ(lsu::findfmt_messages.nlines, 5);
  runtime_units::close(33);
  fs::remove(empty);
}

TEST(Buildfmt, DescriptorsAndWidthLimit) {
  std::string format = lsu::fit_width("(", 30);
  int last = 1;
  lsu::findfmt_error = 0;
  lsu::buildfmt(-1, 12, last, format);
  lsu::buildfmt(-2, 7, last, format);
  lsu::buildfmt(53, 0, last, format);
  lsu::buildfmt(62, 105, last, format);
  lsu::buildfmt(0, 0, last, format);
  EXPECT_EQ(lsu::findfmt_error, 0);
  // Codes -1 and -2 give i and f with the second argument as width. A text code is 48 more than
  // its width, 53 for a5 and 62 for a14, and the second argument is then the columns to skip, with
  // none written for 0. Code 0 adds only a comma.
  EXPECT_EQ(lsu::trim(format), "(i12,f7.0,a5,tr105,a14,,");
  // The last position used, counted from 1: the bracket, then pieces of 4, 5, 3, 6, 4 and 1
  // characters make 24.
  EXPECT_EQ(last, 24);

  std::string small = lsu::fit_width("(", 4);
  last = 1;
  lsu::buildfmt(-1, 12, last, small);
  // The bracket and "i12," need 5 characters and the text has 4. The position still moves on to 5,
  // so after an error it can lie outside the text.
  EXPECT_EQ(lsu::findfmt_error, 9);
  EXPECT_EQ(last, 5);
  lsu::findfmt_error = 0;
}

TEST(Sgetftmfield, CodesOfFieldCharacters) {
  const struct {
    char c;
    // A digit gives its character code and the letters go on from there, A being 58 after 57 for
    // 9, so that 48 less is the width throughout. Lower case is refused here, although FindFMT
    // itself accepts it.
    int code;
  } cases[] = {{'I', -1}, {'F', -2}, {'1', 49}, {'9', 57}, {'A', 58}, {'E', 62}, {'i', 0}, {'G', 0}};
  for (const auto& c : cases) {
    lsu::findfmt_error = 0;
    int code = 99;
    int index = 0;
    lsu::sgetftmfield(code, std::string(1, c.c), index, 1);
    EXPECT_EQ(code, c.code) << c.c;
    EXPECT_EQ(index, 1);
    EXPECT_EQ(lsu::findfmt_error, c.code == 0 ? 6 : 0) << c.c;
  }
  int code = 99;
  int index = 1;
  // The index already stands at the end of the one-character text, so no field is left and the
  // code is 0.
  lsu::sgetftmfield(code, "I", index, 1);
  EXPECT_EQ(code, 0);
  lsu::findfmt_error = 0;
}

TEST(Treatnumerfield, TabInFirstColumnIsABlank) {
  std::string line = "\t5";
  int code = -1;
  int position = 0;
  int width = 9;
  // The starting width of 9 must be overwritten: the tab and the digit make 2. The tab is also
  // replaced in the line itself.
  lsu::treatnumerfield(code, line, 2, position, width);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(line, " 5");
  EXPECT_EQ(lsu::findfmt_error, 0);
}

TEST(NumColFromNumFmt, ColumnsOfFormats) {
  const struct {
    const char* format;
    // Repeat counts multiply the widths and decimals do not count: 3 times 10, 2 skipped and 5
    // make 37. Blanks and lower case are accepted.
    int ncol;
  } cases[] = {{"(3F10.4,2X,I5)", 37}, {"(I5)", 5}, {"(2I5,F8.3)", 18}, {" ( e12.4 , 1x , g10.3 ) ", 23}};
  for (const auto& c : cases) {
    lsu::init_err_string();
    int ncol = -1;
    lsu::NumCol_from_NumFmt(c.format, ncol);
    EXPECT_FALSE(lsu::err_string) << c.format;
    EXPECT_EQ(ncol, c.ncol) << c.format;
  }
  // None of these describes a plain numeric record: a text field, a skip without its count, a tab
  // position and an empty text.
  for (const char* bad : {"(A10)", "(X)", "(F8.3,T10)", ""}) {
    lsu::init_err_string();
    int ncol = -1;
    lsu::NumCol_from_NumFmt(bad, ncol);
    EXPECT_TRUE(lsu::err_string) << bad;
    // Starting from -1 shows that a refusal sets the count to 0 and does not leave the old value.
    EXPECT_EQ(ncol, 0) << bad;
    EXPECT_EQ(lsu::trim(lsu::err_string_mess), "Illegal format string passed to subroutine:  NumCol_from_NumFmt");
  }
}
