#pragma once
// clsVars: the variable set, the one collection of firmware variables the
// whole operator program looks variables up in by name (the program holds
// exactly one, Vars). It loads the variable maps (assembler listings, plain
// or enciphered, and variable lists), adds the default variables every map
// receives, and applies and saves the group settings (VarGroups.cpp).
//
// The monitor adds one variable per row, named by the row key; loading a map
// with replacement drops them with the rest. User-interface thread only.

#include "UI/core/base/AppContext.h"
#include "UI/core/vars/VarCollection.h"

#include <string>

namespace qdesk {

class clsVars {
public:
    VarCollection vars;

    // Loads one map file into the set; bEncrypt: a listing is stored
    // enciphered; bClear: the set is replaced rather than extended. Problems
    // are shown as messages (see the .cpp); nothing is thrown.
    void LoadVar(AppContext& ctx, const std::string& strFilename, bool bEncrypt, bool bClear);

    // Adds the default variables; a default whose name the set already holds
    // is skipped. Returns the first such name ("" when none).
    std::string AddDefVar();

    // Group settings of one variable (unknown names are skipped silently).
    void SetGroup(const std::string& strKey, const std::string& strG, const std::string& strFormat,
                  const std::string& strShowLog, bool bLastSave, const std::string& strDesc);
    // Applies a group file line by line; a missing file does nothing.
    void SetGroupFromFile(AppContext& ctx, const std::string& strFilename);
    // Writes the group file of every variable but the monitor's row variables.
    void SaveGroup(AppContext& ctx, const std::string& strFilename) const;
};

// "Load Quelbrin memory map file FAIL,Maybe variable(<name>) definition is dupicated"
std::string mapLoadFailMessage(const std::string& name);

// The group file and the default group file of the chip in the settings:
// the program folder's file of that name whatever its case (FileCase.h).
std::string groupFilePath(AppContext& ctx);
std::string defaultGroupFilePath(AppContext& ctx);

}  // namespace qdesk
