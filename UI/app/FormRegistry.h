#pragma once
// Each group of child windows registers its factories with the main window's
// options before the program starts. A factory runs when its menu item is
// first clicked, when `running` points at the started program.

#include "UI/app/MDI.h"

namespace qdesk {

class DeskProgram;
class NumericTool;
class ProgramLauncher;

struct FormServices {
    DeskProgram*& running;      // set once the program exists
    ProgramLauncher& launcher;  // starts outside programs from argument lists
    NumericTool* numericTool = nullptr;  // the program's one numeric tool; null: none
};

void registerMonitorForms(MdiOptions& options, FormServices services);
void registerSettingForms(MdiOptions& options, FormServices services);
void registerToolForms(MdiOptions& options, FormServices services);
void registerWorkbenchForms(MdiOptions& options, FormServices services);
void registerMibTableForms(MdiOptions& options, FormServices services);

}  // namespace qdesk
