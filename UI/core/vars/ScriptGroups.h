#pragma once
// Script groups: named lists of command lines for the workbench's command
// runner, read from the script-group file ("default.scr" in the program
// folder).
//
// File: a line holding "'GROUP=" starts a group named by the text between
// its first "=" and the next "=" (or the line's end), blanks included. Any
// other line is cut at its first "'" (a comment) and trimmed; what is left,
// if anything, is a command line of the current group. Lines before the
// first group line form the group "default", which always exists. Group
// names compare as they read without regard to case (NameText.h) and must
// be unique.
// User-interface thread only.

#include "UI/core/base/AppContext.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qdesk {

class clsscr {
public:
    void setname(const std::string& strname) { m_strName = strname; }
    const std::string& getname() const { return m_strName; }
    void addLine(const std::string& strline) { m_strLines.push_back(strline); }
    std::int32_t getlines() const { return static_cast<std::int32_t>(m_strLines.size()); }
    // Line iLine counted from 1; "" outside 1..getlines().
    std::string getLine(std::int32_t iLine) const;

private:
    std::string m_strName;
    std::vector<std::string> m_strLines;
};

// The collection of script groups, in file order.
class ScriptGroups {
public:
    // False (nothing added) when a group of that name, in any case, is there.
    bool add(clsscr group);
    const clsscr* find(const std::string& name) const;
    std::size_t size() const { return m_groups.size(); }
    auto begin() const { return m_groups.begin(); }
    auto end() const { return m_groups.end(); }

private:
    std::vector<clsscr> m_groups;
    std::unordered_map<std::string, std::size_t> m_index;  // nameKey of the name
};

// Loads a script-group file into groups. A missing file shows "Can't get
// default script file at " & path and keeps the groups; a file that cannot
// be read, or a group name used twice, shows "load script in " & path & "
// have problem, please correct script" (the groups added before a repeated
// name stay; it and the lines after it are not loaded).
void LoadScript(AppContext& ctx, ScriptGroups& groups, const std::string& path);

}  // namespace qdesk
