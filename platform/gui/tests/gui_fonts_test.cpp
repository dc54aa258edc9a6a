// The families the kit draws with: the classic names that the programs ask for
// are answered with the families of the listed font packages, and the tests
// see those packages' fonts alone (platform/testing/fonts.conf).

#include "gui_kit.h"
#include "gui_kit_internal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include <string>
#include <utility>

namespace {

using namespace gui;

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override { WKitStart(); }
  void TearDown() override { WKitShutdown(); }
};

TEST_F(Fonts, ClassicNamesAreAnsweredWithTheListedFamilies) {
  const std::pair<const char*, const char*> cases[] = {
      {"Courier", "DejaVu Sans Mono"},   {"courier new", "DejaVu Sans Mono"}, {"monospace", "DejaVu Sans Mono"},
      {"Helvetica", "DejaVu Sans"},      {"ARIAL", "DejaVu Sans"},            {"Helvetica/Arial", "DejaVu Sans"},
      {"sans-serif", "DejaVu Sans"},     {"Symbol", "DejaVu Sans"},           {"  ", "DejaVu Sans"},
      {"Times", "DejaVu Serif"},         {"Times New Roman", "DejaVu Serif"}, {"Times Roman", "DejaVu Serif"},
      {"serif", "DejaVu Serif"},         {" DejaVu Serif ", "DejaVu Serif"},  {"Lucida Sans", "Lucida Sans"}};
  const QStringList installed = QFontDatabase::families();
  for (const auto& [asked, family] : cases) {
    EXPECT_EQ(detail::FamilyFor(asked).toStdString(), family) << asked;
    if (std::string(family) != "Lucida Sans") { EXPECT_TRUE(installed.contains(family)) << family; }
  }
}

TEST_F(Fonts, WidgetsAndFixedPitchTextAreDrawnInTheListedFamilies) {
  EXPECT_EQ(QFontInfo(QApplication::font()).family().toStdString(), "DejaVu Sans");
  const QFontInfo fixed(detail::FixedFont());
  EXPECT_EQ(fixed.family().toStdString(), "DejaVu Sans Mono");
  EXPECT_TRUE(fixed.fixedPitch());
  // The size stays the platform's.
  EXPECT_GT(QApplication::font().pointSizeF(), 0.0);
  EXPECT_EQ(detail::FixedFont().pointSizeF(), QFontDatabase::systemFont(QFontDatabase::FixedFont).pointSizeF());
}

// What every picture and text measure of the tests rests on: no other font of
// the machine reaches them.
TEST_F(Fonts, TheTestsSeeTheListedPackagesFontsAlone) {
  const QStringList generic = {"Sans Serif", "Serif", "Monospace"};  // Qt's own names for fontconfig's aliases
  for (const QString& family : QFontDatabase::families())
    EXPECT_TRUE(family.startsWith("DejaVu") || generic.contains(family))
        << family.toStdString() << ": FONTCONFIG_FILE is not the tests' own";
}

}  // namespace
