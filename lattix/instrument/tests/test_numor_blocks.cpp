// The block layer: counting and locating the blocks of a numor, and reading
// each kind of block back from lines written in the block format.
#include <string>
#include <vector>

#include "instrument_test_support.h"

namespace {

using namespace instrument_test;

TEST(NumorBlocks, CountsAndLimitsOfEveryKind) {
  numor_writer w;
  w.r(4711, {"a text"}).a("JxxQ header", {}).s(7).f({1, 2, 3}).f({4}).i({5, 6}).j({7}).v({"v1", "v2"});
  const std::vector<std::string> lines = numor_lines(w);
  const int n = static_cast<int>(lines.size());
  lid::Count_Numor_Blocks(lines, n);
  EXPECT_EQ(std::vector<int>(lid::Num_Blocks.begin(), lid::Num_Blocks.end()), (std::vector<int>{1, 1, 1, 2, 1, 1, 1}));
  lid::Locate_Numor_Blocks(lines, n);
  ASSERT_TRUE(lid::Block_Limits.allocated());
  EXPECT_EQ(lid::Block_Limits.extent(2), 2);
  // R: marker, header, one text line; the next block starts right after.
  EXPECT_EQ(lid::Block_Limits(1, 1, 1), 1);
  EXPECT_EQ(lid::Block_Limits(1, 1, 2), 3);
  // Two F blocks in a row: the first ends on the line before the second's marker.
  const int f2 = lid::Block_Limits(4, 2, 1);
  EXPECT_EQ(lid::Block_Limits(4, 1, 2), f2 - 1);
  EXPECT_TRUE(lines[static_cast<std::size_t>(f2 - 1)].starts_with("FFFFFFFFFF"));
  // The last block ends on the last line of the file.
  EXPECT_EQ(lid::Block_Limits(7, 1, 2), n);
  EXPECT_EQ(lid::Block_Limits(5, 1, 2) + 1, lid::Block_Limits(6, 1, 1));

  const std::vector<std::string> none{"no marker", "RRRRRRRRR only nine R"};
  lid::Count_Numor_Blocks(none, 2);
  EXPECT_EQ(std::vector<int>(lid::Num_Blocks.begin(), lid::Num_Blocks.end()), std::vector<int>(7, 0));
  lid::Locate_Numor_Blocks(none, 2);
  EXPECT_FALSE(lid::Block_Limits.allocated());
}

TEST(NumorBlocks, ValuesOfFIAndJBlocksRoundTrip) {
  const std::vector<float> seven{1.5f, -2.25f, 3.0e-4f, 4.0e5f, 5.0f, -6.125f, 7.0f};
  numor_writer w;
  w.f(seven, {"label one", "label two"});
  std::vector<std::string> lines = numor_lines(w);
  ASSERT_EQ(lines.size(), 2u + 2u + 2u);  // marker, header, two texts, two value lines
  lid::Read_F_Block(lines, 1, static_cast<int>(lines.size()));
  EXPECT_FALSE(lid::Err_Instrm);
  ASSERT_EQ(lid::Num_Real, 7);
  for (int k = 1; k <= 7; ++k) EXPECT_FLOAT_EQ(lid::Block_Real(k), seven[static_cast<std::size_t>(k - 1)]);
  ASSERT_EQ(lid::Num_Text, 2);
  EXPECT_EQ(trimmed(lid::Block_Text(2)), "label two");
  EXPECT_EQ(lid::Block_Text(1).size(), 80u);

  numor_writer iw;
  std::vector<int> ints;
  for (int k = 1; k <= 25; ++k) ints.push_back(k * (k % 2 ? 1 : -1) * 1000);
  iw.i(ints);
  lines = numor_lines(iw);
  lid::Read_I_Block(lines, 1, static_cast<int>(lines.size()));
  ASSERT_EQ(lid::Num_Int, 25);
  EXPECT_EQ(lid::Block_Int(25), 25000);
  EXPECT_EQ(lid::Block_Int(24), -24000);
  // A J block: eight I10 fields a line.
  numor_writer jw;
  jw.j({1, 2, 3, 4, 5, 6, 7, 8, 123456789});
  lines = numor_lines(jw);
  lid::Read_J_Block(lines, 1, static_cast<int>(lines.size()));
  ASSERT_EQ(lid::Num_Int, 9);
  EXPECT_EQ(lid::Block_Int(9), 123456789);
}

TEST(NumorBlocks, MissingValuesAreAnErrorAndWrongMarkersFail) {
  // An I block announcing 25 values with only its first value line present
  // (the file was cut): an error that says how many values it holds.
  numor_writer w;
  w.line(std::string(80, 'I')).line(format_line("(10i8)", 25, 0)).line(format_line("(10i8)", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
  std::vector<std::string> lines = numor_lines(w);
  lid::Read_I_Block(lines, 1, 3);
  EXPECT_TRUE(lid::Err_Instrm);
  EXPECT_EQ(message(), " The Block I-Type (line 2) ends after 5 of its 25 values: the numor file is cut");
  EXPECT_EQ(lid::Block_Int(5), 5);  // the only value line is the last line: it gives its first 5 fields
  // A block that ends right after its header.
  lid::Read_I_Block(lines, 1, 2);
  EXPECT_TRUE(lid::Err_Instrm);
  EXPECT_EQ(message(), " The Block I-Type (line 2) ends after 0 of its 25 values: the numor file is cut");

  // Each reader called on a line that is not its marker.
  lid::Read_F_Block(lines, 1, 3);
  EXPECT_TRUE(lid::Err_Instrm);
  EXPECT_EQ(message(), " A bad Block F-Type has been found");
  EXPECT_EQ(lid::Num_Real, 0);
  EXPECT_FALSE(lid::Block_Real.allocated());
  int numor = -1, v3 = -1;
  lid::Read_R_Block(lines, 1, 3, numor, v3);
  EXPECT_EQ(message(), " A bad Block R-Type has been found");
  EXPECT_EQ(numor, 0);
  lid::Read_V_Block(lines, 1, 3);
  EXPECT_EQ(message(), " A bad Block V-Type has been found");
  // A reader that succeeds clears the flag.
  numor_writer whole;
  whole.line(std::string(80, 'I')).line(format_line("(10i8)", 10, 0)).line(format_line("(10i8)", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
  const std::vector<std::string> complete = numor_lines(whole);
  lid::Read_I_Block(complete, 1, 3);
  EXPECT_FALSE(lid::Err_Instrm) << message();
}

TEST(NumorBlocks, AFieldThatHoldsNoNumberIsAnErrorNamingItsPlace) {
  // A value field, a header count field and a real that is not finite; blank fields read 0.
  const std::string marker(80, 'I');
  const std::vector<std::string> values{marker, format_line("(10i8)", 3, 0), format_line("(2i8)", 1, 2) + "     abc"};
  lid::Read_I_Block(values, 1, 3);
  EXPECT_TRUE(lid::Err_Instrm);
  EXPECT_EQ(message(), " line 3, columns 17-24 of the I block: 'abc' is not a number");
  EXPECT_EQ(lid::Block_Int(3), 0);
  const std::vector<std::string> count{marker, "     abc       0"};
  lid::Read_I_Block(count, 1, 2);
  EXPECT_EQ(message(), " line 2, columns 1-8 of the I block: 'abc' is not a number");
  EXPECT_EQ(lid::Num_Int, 0);
  const std::vector<std::string> reals{std::string(80, 'F'), format_line("(10i8)", 2, 0),
                                       "             NaN  1.00000000E+00"};
  lid::Read_F_Block(reals, 1, 3);
  EXPECT_EQ(message(), " line 3, columns 1-16 of the F block: 'NaN' is not a number");
  const std::vector<std::string> blank{marker, format_line("(10i8)", 3, 0), format_line("(i8)", 7) + std::string(16, ' ')};
  lid::Read_I_Block(blank, 1, 3);
  EXPECT_FALSE(lid::Err_Instrm);
  EXPECT_EQ(lid::Block_Int(2), 0);
  // A sign or a point alone is no number, where the fixed-field rules read it as 0.
  for (const char* bare : {"       -", "       .", "      +.", "  -     "}) {
    const std::vector<std::string> marks{marker, format_line("(10i8)", 3, 0), format_line("(i8)", 7) + bare + "       9"};
    lid::Read_I_Block(marks, 1, 3);
    EXPECT_TRUE(lid::Err_Instrm) << bare;
    EXPECT_EQ(message(), " line 3, columns 9-16 of the I block: '" + latx_string_utilities::trim(latx_string_utilities::adjustl(bare)) +
                             "' is not a number");
  }
  // A value line that ends before its last value is cut: its values are not taken in part, nor as
  // zeros when none of them is left.
  const std::vector<std::string> cut_inside{std::string(80, 'F'), format_line("(10i8)", 3, 0),
                                            "  0.22600000E+03  0.222"};
  lid::Read_F_Block(cut_inside, 1, 3);
  EXPECT_TRUE(lid::Err_Instrm);
  EXPECT_EQ(message(), " line 3, columns 17-32 of the F block: the line ends before this value: the numor file is cut");
  const std::vector<std::string> cut_between{marker, format_line("(10i8)", 3, 0), format_line("(2i8)", 1, 2)};
  lid::Read_I_Block(cut_between, 1, 3);
  EXPECT_EQ(message(), " line 3, columns 17-24 of the I block: the line ends before this value: the numor file is cut");
}

TEST(NumorBlocks, TextBlocks) {
  const std::string eighty = "first line of eighty" + std::string(60, ' ');
  numor_writer w;
  w.r(12345, {"r text 1", "r text 2"}, 99).a(eighty + "second  ").s(3, {"s text"});
  const std::vector<std::string> lines = numor_lines(w);
  int numor = 0, v3 = 0;
  lid::Read_R_Block(lines, 1, 4, numor, v3);
  EXPECT_FALSE(lid::Err_Instrm);
  EXPECT_EQ(numor, 12345);
  EXPECT_EQ(v3, 99);
  EXPECT_EQ(lid::Num_Text, 2);
  // The block cut before its second text line.
  lid::Read_R_Block(lines, 1, 3, numor, v3);
  EXPECT_EQ(lid::Err_Instrm_Mess.substr(0, 43), "  Impossible to read a line for this block!");
  EXPECT_EQ(numor, 12345);

  // A block of 88 characters: longer texts get the value lines joined by line
  // feeds; in 80 characters the second line follows the last non-blank of the first.
  int n_chars = 0;
  std::string text;
  lid::Read_A_Block(lines, 5, 8, n_chars, text, 80);
  EXPECT_EQ(n_chars, 88);
  EXPECT_EQ(text, latx_string_utilities::fit_width("first line of eightysecond", 80));
  lid::Read_A_Block(lines, 5, 8, n_chars, text, 1024);
  EXPECT_EQ(text.size(), 1024u);
  EXPECT_EQ(trimmed(text), "first line of eighty" + std::string(60, ' ') + "\n" + "second" + std::string(74, ' ') + "\n");

  // A full first line is the whole 80-character text.
  numor_writer full;
  full.a(std::string(79, 'x') + "y" + "next");
  const std::vector<std::string> a_lines = numor_lines(full);
  lid::Read_A_Block(a_lines, 1, 4, n_chars, text, 80);
  EXPECT_EQ(text, std::string(79, 'x') + "y");

  int s1 = 0, s2 = 0, s3 = 0, s4 = 0, s6 = 0;
  lid::Read_S_Block(lines, 9, 11, s1, s2, s3, s4, s6);
  EXPECT_FALSE(lid::Err_Instrm);
  EXPECT_EQ(s1, 3);
  EXPECT_EQ(trimmed(lid::Block_Text(1)), "s text");

  // A V block from line 10 to line 14 holds three texts.
  std::vector<std::string> v(14, std::string(80, ' '));
  v[9] = std::string(80, 'V');
  for (int k = 11; k <= 14; ++k) v[static_cast<std::size_t>(k - 1)] = latx_string_utilities::fit_width("v" + std::to_string(k), 80);
  lid::Read_V_Block(v, 10, 14);
  ASSERT_EQ(lid::Num_Text, 3);
  EXPECT_EQ(trimmed(lid::Block_Text(1)), "v11");
  EXPECT_EQ(trimmed(lid::Block_Text(3)), "v13");
}

TEST(NumorBlocks, HeaderCountsBeyondTheFileAreBounded) {
  // A damaged header announcing a huge count sizes nothing beyond the file,
  // and the block that cannot give that many values is an error.
  numor_writer w;
  w.line(std::string(80, 'F')).line(format_line("(10i8)", 99999999, 99999999)).line(format_line("(5e16.8)", 1.0f));
  const std::vector<std::string> lines = numor_lines(w);
  lid::Read_F_Block(lines, 1, 3);
  EXPECT_TRUE(lid::Err_Instrm);
  EXPECT_LE(lid::Num_Real, 5 * 3);
  EXPECT_LE(lid::Num_Text, 3);
}

}  // namespace
