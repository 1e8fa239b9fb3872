#pragma once
// VarPicker: the monitor's variable picker and group set-up, without
// widgets. It holds the items of the group views (cmbGroup, and the copies
// in cmbUnitGroup and cmbDestGroup), the source list (the viewed group,
// filtered, in the list's sorted order) and the destination list (the names
// to monitor, in the chosen order), and changes the variables' groups in
// Vars. The window mirrors the lists and passes the operator's selections in
// by name.
//
// Group files: the chip's default group file (groupFilePath.h); a file
// naming variables the set lacks changes only the ones it has.
// User-interface thread only.

#include "UI/core/vars/DeskModule.h"

#include <string>
#include <vector>

namespace qdesk {

class VarPicker {
public:
    explicit VarPicker(DeskModule& module) : m_module(module) {}

    // cmbGroup: "ALL", "DEFAULT", "LASTSAVE", then each group some variable
    // carries, in set order. The unit and destination combos hold the same
    // from "DEFAULT" on. Views "ALL".
    void RefreshGroupCombos();
    const std::vector<std::string>& groupItems() const { return m_groups; }
    std::vector<std::string> unitGroupItems() const;

    // Fills the source list with the view's variables that match the filter.
    void viewGroup(const std::string& view, const std::string& filter);
    const std::string& currentView() const { return m_view; }
    const std::vector<std::string>& source() const { return m_source; }
    const std::vector<std::string>& dest() const { return m_dest; }

    // ">" with the given source names, ">>" with all; "<" removes the
    // given destination names; "<<" empties it.
    void moveTo(const std::vector<std::string>& names);
    void moveAllTo() { moveTo(m_source); }
    void removeFrom(const std::vector<std::string>& names);
    void clearDest() { m_dest.clear(); }
    // mode text as in cmbSortVar ("1-Sequence", "2-Prefix", "3-Postfix").
    void setSortMode(const std::string& modeText);
    void sortDest() { SortVarList(m_dest, m_sortMode); }

    // "" when done, else the message to show. newGroup: the name was added
    // to the group views.
    std::string SetupGroup(const std::string& name, bool& newGroup);
    void ResetGroup();
    // A group file chosen by the operator; false when it does not exist.
    bool LoadGroup(const std::string& path);
    void ClearGroup();
    void RemoveGroup(const std::string& group);
    // The group of one variable; false when the set lacks it.
    bool setUnitGroup(const std::string& name, const std::string& group);

    static bool MatchLike(const std::string& name, const std::string& filter);
    static int CompareVarNames(const std::string& a, const std::string& b, int mode);
    static void SortVarList(std::vector<std::string>& list, const std::string& modeText);

private:
    DeskModule& m_module;
    std::vector<std::string> m_groups;
    std::string m_view = "ALL";
    std::vector<std::string> m_source;
    std::vector<std::string> m_dest;
    std::string m_sortMode = "1-Sequence";
};

}  // namespace qdesk
