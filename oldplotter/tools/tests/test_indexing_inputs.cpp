// The file names of the indexing programs' inputs: the data file's name up to its first point.
#include <gtest/gtest.h>

#include "lmo_cf06.h"

TEST(IndexingInputs, TheNameEndsAtTheFirstPointOfTheDataFileName) {
  const struct {
    const char *data, *input;
  } cases[] = {{"C:\\data\\run.1.dat", "C:\\data\\run.cfd"},
               {"C:\\d.x\\a.dat", "C:\\d.cfd"},
               {"/data/pbso4  ", "/data/pbso4.cfd"}};
  for (const auto& c : cases) EXPECT_EQ(lmo_tools::indexing_input_name(c.data, ".cfd"), c.input) << c.data;
}
