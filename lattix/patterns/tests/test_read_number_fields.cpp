// The pattern readers refuse a number field that does not read whole
// ("1.2.3", a number glued to a slash), that is not finite or that is a word,
// naming its line, rather than taking a part of it or a zero: one field of a
// real file of each format, replaced by each value in the field's columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patterns_test_support.h"

namespace {

using namespace patterns_test;

struct Field_Case {
  std::string name, file, mode;
  int line;               // from 1
  std::string field;      // its columns on that line, replaced by each value right-aligned in them
  std::string named;      // what the message says of the line
  bool word_is_title = false;  // a word there makes the line a header line: not swept with "abc"
};

TEST(ReadNumberFields, EachFormatRefusesAFieldThatIsNoNumberNamingItsLine) {
  const Field_Case cases[] = {
      {"xy sigma", "x3lactos.xye", "XYSIGMA", 5, "291", "line 5"},
      {"xy sigma abscissa", "x3lactos.xye", "XYSIGMA", 5, "3.020", "line 5"},
      {"free format counts", "PSI_DMC.dat", "FreeFormat", 5, "7844.", "line 5: value 11"},
      {"free format range", "PSI_DMC.dat", "FreeFormat", 3, "0.050", "line 3: value 2", true},
      {"DMC counts", "PSI_DMC.dat", "DMC", 5, "7844.", "line 5: columns 1-8"},
      {"DMC range", "PSI_DMC.dat", "DMC", 3, "0.050", "(third line)"},
      {"GSAS ESD", "Quinoli.gda", "GSAS", 3, "350.7", "line 3: columns 17-24"},
      {"GSAS STD", "FAP.XRA", "GSAS", 3, "     612", "line 3: columns 11-16"},
      {"UXD", "bruker.UXD", "SOCABIM", 61, "2464.0", "line 61"},
      {"UXD abscissa", "bruker.UXD", "SOCABIM", 61, "5.0000", "line 61"},
      {"CSV", "210520step1_30min.csv", "PANALYTICAL", 29, "1766.0", "line 29"},
      {"CSV abscissa", "210520step1_30min.csv", "PANALYTICAL", 29, "5.025066899", "line 29"},
      {"XRDML", "empyrean.xrdml", "PANALYTICAL", 111, " 11 ", "line 111"},
  };
  for (const Field_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = file_lines(fixture(c.file));
    ASSERT_GE(lines.size(), std::size_t(c.line));
    const std::string& line = lines[std::size_t(c.line - 1)];
    const std::size_t at = line.find(c.field);
    ASSERT_NE(at, std::string::npos);
    for (const std::string bad : {"1.2.3", "1/0", "NaN", "Inf", "-Inf", "abc"}) {
      if (bad == "abc" && c.word_is_title) continue;
      SCOPED_TRACE(bad);
      std::string text;
      for (int k = 1; k <= int(lines.size()); ++k) {
        std::string l = lines[std::size_t(k - 1)];
        if (k == c.line) {
          const std::size_t room = c.field.size() - (c.field.back() == ' ' ? 1 : 0);
          l.replace(at, room, std::string(room > bad.size() ? room - bad.size() : 0, ' ') + bad);
        }
        text += l + "\n";
      }
      const std::string message = read_error(write_file("changed" + c.file.substr(c.file.rfind('.')), text), c.mode);
      EXPECT_NE(message.find(c.named), std::string::npos) << message;
    }
  }
}

}  // namespace
