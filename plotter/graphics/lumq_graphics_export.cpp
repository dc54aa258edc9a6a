// The export of the current graph into a graphics file.
#include <array>
#include <string>

#include "gui_kit.h"
#include "latx_gui_messages.h"
#include "latx_string_utilities.h"
#include "lumq_checked_write.h"
#include "lumq_graphics.h"
#include "lumq_main_state.h"

namespace lumq_graphics {

namespace lsu = latx_string_utilities;

namespace {

// The formats of the dialog: radio button, text and the kit's hard-copy driver.
struct Export_Format {
  int button;
  const char* text;
  int driver;
};

constexpr std::array<Export_Format, 6> formats = {{
    {1020, "PostScript (PS)", gui::HcPostScript},
    {1021, "Scalable Vector Graphics (SVG)", gui::HcSvg},
    {1022, "BMP, PCX or PNG", gui::HcBitmap},
    {1023, "Autocad (DXF)", gui::HcDxf},
    {1024, "Computer Graphics Metafile (CGM)", 9},
    {1285, "Windows Metafile (XMF, EMF)", 11},
}};

// The dialog, with the reason under each format that cannot be written here.
void register_export_dialog() {
  gui::DialogTable table{Export_Dialog, "Select Graphic Format File", {}};
  table.fields.push_back({.id = 1001, .kind = gui::FieldGroup, .caption = "Format to export"});
  int note = 1290;
  for (const Export_Format& f : formats) {
    table.fields.push_back({.id = f.button, .kind = gui::FieldRadio, .caption = f.text, .parent = 1001,
                            .checked = f.button == 1020});
    const std::string reason = gui::WHardcopyUnavailable(f.driver);
    if (!reason.empty())
      table.fields.push_back({.id = note++, .kind = gui::FieldStatic, .caption = "      " + reason, .parent = 1001});
  }
  table.fields.push_back({.id = 1, .kind = gui::FieldPushButton, .caption = "OK", .default_button = true});
  table.fields.push_back({.id = 2, .kind = gui::FieldPushButton, .caption = "Cancel", .beside = true});
  gui::WDialogRegister(table);
}

// The driver chosen in the dialog; 0 when it was cancelled or nothing was chosen.
int choose_driver() {
  register_export_dialog();
  gui::WDialogLoad(Export_Dialog);
  for (const Export_Format& f : formats)
    if (!gui::WHardcopyUnavailable(f.driver).empty()) gui::WDialogFieldState(f.button, gui::FieldDisabled);
  gui::WDialogShow(gui::DialogModal);
  int position = 0;
  gui::WDialogGetRadioButton(1020, position);
  const bool confirmed = gui::WDialogExitButton() == 1;
  gui::WDialogUnload(Export_Dialog);
  if (!confirmed || position < 1 || position > static_cast<int>(formats.size())) return 0;
  return formats[static_cast<std::size_t>(position - 1)].driver;
}

}  // namespace

void Export_Graphics() {
  const int driver = choose_driver();
  if (driver == 0) return;
  gui::IGrHardCopySelect(1, driver);
  std::string filename = lsu::fit_width("filename", 250);
  gui::WSelectFile("Saving Graphics|*|", gui::SelectSave, filename, "Exporting Graphics");
  if (gui::WCommonDialogResult() != 1) return;
  gui::WHardcopyOptions(1, &filename);
  if (lsu::is_blank(filename)) {
    latx_gui_messages::Error_Message("Incorrect Filename ");
    return;
  }
  // An image of the export has the window's size, so that it shows the window's picture.
  gui::IGrSelect(gui::DrawWin, lumq_main_state::Root_Window);
  gui::IGrHardCopyOptions(gui::HcWidth, gui::InfoGraphicsTarget(1));
  gui::IGrHardCopyOptions(gui::HcHeight, gui::InfoGraphicsTarget(2));
  gui::WKitLastError();
  gui::IGrHardCopy(lsu::trim(filename));
  Plot_Draw_Mode();
  Plot_Program_Label();
  gui::IGrHardCopy("S");
  if (const int error = gui::WKitLastError(); error == gui::ErrNoFile || error == gui::ErrHardcopy)
    latx_gui_messages::Error_Message(lumq_checked_write::failure(lsu::trim(filename), gui::WHardcopyFailure()));
}

}  // namespace lumq_graphics
