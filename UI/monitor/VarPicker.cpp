/*
 * Keeps the picker's lists over the module's variable set: RefreshGroupCombos rebuilds the group
 * names and views "ALL", viewGroup refills the source list, and moveTo and removeFrom change the
 * destination list and then sort it again by the stored mode text. The group calls write each
 * variable's strGroup in Vars directly. Group files are read through Vars.SetGroupFromFile, and
 * after each load the group names are rebuilt from the set.
 */
#include "UI/monitor/VarPicker.h"

#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/NameText.h"
#include "UI/core/base/TextHelpers.h"

#include <algorithm>

namespace qdesk {
namespace {

// Only ASCII letters are lowered; every other byte compares as it is.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The order of a sorted list control: without regard to case.
bool listOrder(const std::string& a, const std::string& b) {
    // For example, "abc" sorts before "ABD" because 'c' < 'd' once both are lowered. Names that
    // differ only in case compare equal, so stable_sort keeps them in set order.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lowerAscii(x) < lowerAscii(y); });
}

// Only a single digit gives a mode; an empty, longer or non-digit field gives 0. With mode 0,
// CompareVarNames always returns 0, so SortVarList swaps nothing.
int sortModeOf(const std::string& modeText) {
    const std::string n = GetField(modeText, "-", 1);
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') {
        return n[0] - '0';
    }
    return 0;
}

}  // namespace

void VarPicker::RefreshGroupCombos() {
    // The three fixed views come first. "DEFAULT" is skipped in the loop so it is not listed
    // twice, and every other group is added once, in the order it first appears in the set.
    m_groups = {"ALL", "DEFAULT", "LASTSAVE"};
    for (const clsVar& v : m_module.Vars.vars) {
        if (v.strGroup != "DEFAULT" && std::find(m_groups.begin(), m_groups.end(), v.strGroup) == m_groups.end()) {
            m_groups.push_back(v.strGroup);
        }
    }
    viewGroup("ALL", "");
}

std::vector<std::string> VarPicker::unitGroupItems() const {
    // Drops "ALL", so RefreshGroupCombos must have filled m_groups first.
    return {m_groups.begin() + 1, m_groups.end()};
}

void VarPicker::viewGroup(const std::string& view, const std::string& filter) {
    m_view = view;
    m_source.clear();
    for (const clsVar& v : m_module.Vars.vars) {
        // The rows' own variables (named by their row keys) stay in the set
        // after the window closes; picked again they would give rows the
        // poll cannot read, so only the map's variables are offered.
        if (v.name.find(':') != std::string::npos || !MatchLike(v.name, filter)) {
            continue;
        }
        // "LASTSAVE" picks by the bLastSave flag, and any other view picks by exact group name.
        const bool take = view == "ALL" || (view == "LASTSAVE" ? v.bLastSave : v.strGroup == view);
        if (take) {
            m_source.push_back(v.name);
        }
    }
    std::stable_sort(m_source.begin(), m_source.end(), listOrder);
}

void VarPicker::moveTo(const std::vector<std::string>& names) {
    const std::vector<std::string> copy = names;  // names may be the source list itself
    for (const std::string& n : copy) {
        // A name already in the destination is skipped and keeps its place.
        if (std::find(m_dest.begin(), m_dest.end(), n) == m_dest.end()) {
            m_dest.push_back(n);
        }
    }
    sortDest();
}

void VarPicker::removeFrom(const std::vector<std::string>& names) {
    // Names that are not in the destination are ignored.
    std::erase_if(m_dest, [&](const std::string& d) { return std::find(names.begin(), names.end(), d) != names.end(); });
    sortDest();
}

void VarPicker::setSortMode(const std::string& modeText) {
    m_sortMode = modeText;
    sortDest();
}

std::string VarPicker::SetupGroup(const std::string& name, bool& newGroup) {
    newGroup = false;
    if (m_dest.empty()) {
        return "No item in the destination, can't setup this group";
    }
    // The group file keeps a variable's group as one blank-separated field
    // before the first "#": an empty name, or one with blanks or "#", would
    // make the file unreadable.
    if (name.empty() || name.find_first_of(" \t\r\n#") != std::string::npos) {
        return "Group name must not be empty or hold blanks or \"#\"";
    }
    // When the group already exists, its old members go back to "DEFAULT" first, so afterwards the
    // group holds exactly the destination's names.
    if (std::find(m_groups.begin(), m_groups.end(), name) != m_groups.end()) {
        RemoveGroup(name);
    } else {
        m_groups.push_back(name);
        newGroup = true;
    }
    for (const std::string& n : m_dest) {
        // Destination names the set lacks are skipped.
        if (clsVar* v = m_module.Vars.vars.find(n)) {
            v->strGroup = name;
        }
    }
    return {};
}

void VarPicker::ResetGroup() {
    ClearGroup();
    const std::string def = defaultGroupFilePath(m_module.ctx);
    // Without a default group file, every variable stays "DEFAULT" after ClearGroup.
    if (fileExists(m_module.ctx.localPath(def))) {
        m_module.Vars.SetGroupFromFile(m_module.ctx, def);
    }
    RefreshGroupCombos();
}

bool VarPicker::LoadGroup(const std::string& path) {
    if (path.empty() || !fileExists(m_module.ctx.localPath(path))) {
        return false;
    }
    m_module.Vars.SetGroupFromFile(m_module.ctx, path);
    RefreshGroupCombos();
    return true;
}

void VarPicker::ClearGroup() {
    for (clsVar& v : m_module.Vars.vars) {
        v.strGroup = "DEFAULT";
    }
}

void VarPicker::RemoveGroup(const std::string& group) {
    for (clsVar& v : m_module.Vars.vars) {
        if (v.strGroup == group) {
            v.strGroup = "DEFAULT";
        }
    }
}

bool VarPicker::setUnitGroup(const std::string& name, const std::string& group) {
    clsVar* v = m_module.Vars.vars.find(name);
    if (v == nullptr) {
        return false;
    }
    v->strGroup = group;
    return true;
}

bool VarPicker::MatchLike(const std::string& name, const std::string& filter) {
    if (filter.empty()) {
        return true;
    }
    // With a non-empty filter, names holding '+' or ':' never match.
    return name.find_first_of("+:") == std::string::npos && containsNameNoCase(name, filter);
}

int VarPicker::CompareVarNames(const std::string& a, const std::string& b, int mode) {
    // Mode 2 uses plain byte order, which is case-sensitive, unlike listOrder.
    if (mode == 2) {
        return a < b ? -1 : (a == b ? 0 : 1);
    }
    if (mode == 3) {
        const std::size_t n = std::max(a.size(), b.size());
        // Mode 3 pads both names on the left to one length and reverses them, so they compare from
        // the last character. For example, "a_x" and "b_w" become "x_a" and "w_b", so b_w sorts
        // first. A shorter name's padding ends up at its end, so "x" sorts before "ax".
        std::string ra = std::string(n - a.size(), ' ') + a;
        std::string rb = std::string(n - b.size(), ' ') + b;
        std::reverse(ra.begin(), ra.end());
        std::reverse(rb.begin(), rb.end());
        return ra < rb ? -1 : (ra == rb ? 0 : 1);
    }
    return 0;
}

void VarPicker::SortVarList(std::vector<std::string>& list, const std::string& modeText) {
    const int mode = sortModeOf(modeText);
    // Mode 1 keeps the order in which names were added.
    if (mode == 1 || list.size() < 2) {
        return;
    }
    // Exchange sort: each place j takes the least of the names after it. Pairs that compare equal
    // are not swapped.
    for (std::size_t j = 0; j + 1 < list.size(); ++j) {
        for (std::size_t k = j + 1; k < list.size(); ++k) {
            if (CompareVarNames(list[j], list[k], mode) > 0) {
                std::swap(list[j], list[k]);
            }
        }
    }
}

}  // namespace qdesk
