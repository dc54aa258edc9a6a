/*
 * Checks Read_File_Lines, which fills a File_List_Type with the lines of a file, each padded or
 * cut to 256 characters and counted from 1. Failures show in err_strfiles and err_strfiles_mess, a
 * state shared by the whole module, so tests that check it call init_err_strfiles first. A file
 * without lines leaves nlines at 0 and the list unallocated.
 */
#include <gtest/gtest.h>

#include <string>

#include "latx_structure_files.h"
#include "latx_string_utilities.h"

namespace sf = latx_structure_files;
namespace lsu = latx_string_utilities;

namespace {

std::string fixture(const char* name) { return std::string(SUITE_TEST_DATA) + "/" + name; }

// The message is compared untrimmed, so the expected text is padded to the same 150 characters.
std::string nothing_message(const std::string& name) {
  return lsu::fit_width("The file " + name + " contains nothing", 150);
}

}  // namespace

TEST(ReadFileLines, LinesKeepTheirFirst256Characters) {
  sf::init_err_strfiles();
  sf::File_List_Type flist;
  sf::Read_File_Lines(fixture("long_line.txt") + "   ", flist);
  EXPECT_FALSE(sf::err_strfiles);
  ASSERT_EQ(flist.nlines, 3);
  ASSERT_EQ(flist.line.size(), 3u);
  EXPECT_EQ(flist.line.lbound(1), 1);
  EXPECT_EQ(flist.line(1), std::string(250, 'a') + std::string(6, 'b'));
  EXPECT_EQ(flist.line(2), lsu::fit_width("second", 256));  // a "\r\n" line end is accepted
  EXPECT_EQ(flist.line(3), lsu::fit_width("third", 256));   // and a last line without one
}

TEST(ReadFileLines, OneBlankLineIsALine) {
  sf::init_err_strfiles();
  sf::File_List_Type flist;
  sf::Read_File_Lines(fixture("one_blank_line.txt"), flist);
  EXPECT_FALSE(sf::err_strfiles);
  ASSERT_EQ(flist.nlines, 1);
  EXPECT_EQ(flist.line(1), std::string(256, ' '));
}

TEST(ReadFileLines, MissingAndEmptyFilesContainNothing) {
  for (const char* name : {"empty.txt", "no_such_file.txt"}) {
    sf::init_err_strfiles();
    sf::File_List_Type flist;
    // The message names the file without these blanks: they are not part of the name.
    sf::Read_File_Lines(fixture(name) + "  ", flist);
    EXPECT_TRUE(sf::err_strfiles) << name;
    EXPECT_EQ(sf::err_strfiles_mess, nothing_message(fixture(name))) << name;
    EXPECT_EQ(flist.nlines, 0);
    EXPECT_FALSE(flist.line.allocated());
  }
}

TEST(ReadFileLines, RefillReplacesAndKeepsAnEarlierFailure) {
  sf::init_err_strfiles();
  sf::File_List_Type flist;
  sf::Read_File_Lines(fixture("long_line.txt"), flist);
  ASSERT_EQ(flist.nlines, 3);
  // The failed read must also drop the three lines held from the call before.
  sf::Read_File_Lines(fixture("empty.txt"), flist);
  EXPECT_EQ(flist.nlines, 0);
  EXPECT_FALSE(flist.line.allocated());
  sf::Read_File_Lines(fixture("one_blank_line.txt"), flist);
  EXPECT_EQ(flist.nlines, 1);
  EXPECT_EQ(flist.line.size(), 1u);
  EXPECT_TRUE(sf::err_strfiles);  // a successful call does not clear the state
  EXPECT_EQ(sf::err_strfiles_mess, nothing_message(fixture("empty.txt")));
}

// The line list is what the keyword readers search.
TEST(ReadFileLines, KeywordSearchOverTheList) {
  sf::File_List_Type flist;
  sf::Read_File_Lines(fixture("long_line.txt"), flist);
  std::string rest(20, ' ');
  int first = 1;
  // first is both the start of the search and its result: it goes in as 1 and comes back as 3, the
  // line "third".
  lsu::read_key_str(flist.line, first, flist.nlines, "thi", rest);
  EXPECT_EQ(first, 3);
}
