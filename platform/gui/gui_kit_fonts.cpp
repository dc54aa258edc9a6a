// The families the kit draws and measures text with. The programs ask for the
// classic names (Courier, Helvetica, Times, Symbol, Arial, monospace, ...);
// left to fontconfig, such a name is answered by whatever face of that metric
// or look the machine happens to have, so that the same program showed other
// letters, of other widths, from one machine to the next. The kit answers
// those names itself with the families of the font packages that
// scripts/packages-build.txt installs, and starts the application's own font
// (that of every widget) in the sans-serif one.

#include "gui_kit_internal.h"

#include <QApplication>
#include <QFontDatabase>

#include <map>

namespace gui::detail {

QString SansFamily() { return QStringLiteral("DejaVu Sans"); }
QString SerifFamily() { return QStringLiteral("DejaVu Serif"); }
QString FixedFamily() { return QStringLiteral("DejaVu Sans Mono"); }

QString FamilyFor(const QString& asked) {
  enum Kind { Sans, Serif, Fixed };
  // Symbol stands for the Greek letters and signs, which the programs write as
  // Unicode characters: the sans-serif family has them all.
  static const std::map<QString, Kind> standard = {
      {"courier", Fixed},     {"courier new", Fixed}, {"monospace", Fixed},       {"mono", Fixed},
      {"fixed", Fixed},       {"helvetica", Sans},    {"arial", Sans},            {"helvetica/arial", Sans},
      {"sans", Sans},         {"sans serif", Sans},   {"sans-serif", Sans},       {"symbol", Sans},
      {"times", Serif},       {"times roman", Serif}, {"times new roman", Serif}, {"serif", Serif}};
  const QString name = asked.trimmed();
  if (name.isEmpty()) return SansFamily();
  const auto found = standard.find(name.toLower());
  if (found == standard.end()) return name;
  switch (found->second) {
    case Fixed: return FixedFamily();
    case Serif: return SerifFamily();
    default: return SansFamily();
  }
}

QFont FixedFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setFamily(FixedFamily());
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

void UseKitFonts() {
  QFont font = QApplication::font();  // the platform's, of its size
  font.setFamily(SansFamily());
  font.setStyleHint(QFont::SansSerif);
  QApplication::setFont(font);
}

}  // namespace gui::detail
