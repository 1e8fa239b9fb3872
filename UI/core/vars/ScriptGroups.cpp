/*
 * LoadScript reads the script-group file line by line into one clsscr at a time. It hands that
 * group to ScriptGroups::add when the next group line starts or the file ends. ScriptGroups keeps
 * the groups in file order in a vector, with a map from each name's case-free key to the group's
 * vector position. add checks that map, so a repeated name is refused. clsscr holds a name and its
 * command lines, read back by position counted from 1.
 */
#include "UI/core/vars/ScriptGroups.h"

#include "UI/core/base/NameText.h"
#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/FileCase.h"
#include "UI/core/base/FileLines.h"

namespace qdesk {
namespace {

// Only blanks are trimmed, not tabs; a line of blanks alone gives "".
std::string trimSpaces(std::string_view s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) {
        return {};
    }
    return std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

}  // namespace

std::string clsscr::getLine(std::int32_t iLine) const {
    if (iLine < 1 || iLine > getlines()) {
        return {};
    }
    return m_strLines[static_cast<std::size_t>(iLine - 1)];
}

bool ScriptGroups::add(clsscr group) {
    // The key is stored with the position the group is about to take, the size before push_back;
    // the third group gets 2. When the key exists, nothing changes.
    const auto [it, added] = m_index.try_emplace(nameKey(group.getname()), m_groups.size());
    if (!added) {
        return false;
    }
    m_groups.push_back(std::move(group));
    return true;
}

const clsscr* ScriptGroups::find(const std::string& name) const {
    const auto it = m_index.find(nameKey(name));
    // The pointer points into m_groups, so an add that makes the vector grow leaves it dangling.
    return it == m_index.end() ? nullptr : &m_groups[it->second];
}

void LoadScript(AppContext& ctx, ScriptGroups& groups, const std::string& path) {
    const std::string local = findFileAnyCase(ctx.localPath(path));
    if (!fileExists(local)) {
        ctx.prompter().message("Can't get default script file at " + path);
        return;
    }
    const std::string problem = "load script in " + path + " have problem, please correct script";
    std::string bytes;
    if (readFile(local, bytes)) {
        ctx.prompter().message(problem);
        return;
    }
    // The groups are cleared only after the file has been read, so a missing file leaves the old
    // groups in place.
    groups = ScriptGroups{};
    clsscr current;
    current.setname("default");
    for (const std::string& text : fileLines(bytes)) {
        const std::string_view line(text);
        if (line.find("'GROUP=") != std::string_view::npos) {
            // The group being built is added first, so "default" is added on the first group line
            // even with no lines.
            if (!groups.add(std::move(current))) {
                ctx.prompter().message(problem);
                return;
            }
            const std::size_t eq = line.find('=');
            // "'GROUP=Setup=x" names the group "Setup"; without a second "=", the name runs to the
            // line's end.
            const std::size_t next = line.find('=', eq + 1);
            current = clsscr{};
            current.setname(std::string(line.substr(eq + 1, next == std::string_view::npos ? std::string_view::npos
                                                                                          : next - eq - 1)));
        } else {
            const std::string command = trimSpaces(line.substr(0, line.find('\'')));
            if (!command.empty()) {
                current.addLine(command);
            }
        }
    }
    if (!groups.add(std::move(current))) {
        ctx.prompter().message(problem);
    }
}

}  // namespace qdesk
