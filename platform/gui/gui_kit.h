#pragma once
// The GUI kit layer of the graphical programs, on Qt 6 Widgets: the one
// header the programs include. Its modules:
//
// - gui_kit_messages.h: the application, the message queue and its wait,
//   timers, the error indicator and the cursor;
// - gui_kit_frames.h: main and child windows, panes, menus, toolbars and
//   status bars;
// - gui_kit_dialogs.h: dialogs declared as tables, their fields, tab pages
//   and tree views;
// - gui_kit_grids.h: the grids of dialogs;
// - gui_kit_standard.h: message boxes, file, directory, colour and font
//   choice, the help viewer;
// - gui_kit_editor.h: the text editor of windows and panes;
// - gui_kit_graphics.h: 2-D graphics on windows, bitmaps and picture fields,
//   image files and the clipboard;
// - gui_kit_presentation.h: plots, scales, contours, surfaces and charts;
// - gui_kit_hardcopy.h: PostScript, PDF and image files of a drawing, printing;
// - gui_kit_os.h: starting programs, files, folders and the environment.
//
// gui_kit_script.h tells how a test drives a real program through the event
// script that the environment variable GUI_EVENT_SCRIPT names.

#include "gui_kit_3d.h"
#include "gui_kit_dialogs.h"
#include "gui_kit_editor.h"
#include "gui_kit_frames.h"
#include "gui_kit_gl.h"
#include "gui_kit_graphics.h"
#include "gui_kit_grids.h"
#include "gui_kit_hardcopy.h"
#include "gui_kit_messages.h"
#include "gui_kit_os.h"
#include "gui_kit_presentation.h"
#include "gui_kit_standard.h"
