/*
 * Drives the cascade of MIB picker combos (group, table, parameter and index, plus port and
 * interval) from the node catalogue read from the header. Getnode must fill m_nodes before
 * ShowNode builds the lists. A successful select call also runs the matching click handler, which
 * refills the combos below it. A group fills tables from the nodes whose Parent is the group's
 * name, a table fills parameters and the index list, and a parameter asks the link for its
 * description and sets the OID label. numbers() turns the current texts into the numbers the link
 * takes, and MIBToJS walks the whole cascade to write it out as script lines.
 */
#include "UI/workbench/mib/MibPicker.h"

#include "UI/core/base/AsciiText.h"
#include "UI/core/base/Conversions.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/workbench/mib/MibTableTexts.h"

#include <cstdio>

namespace qdesk {
namespace {

constexpr int kIntervals = 96;
constexpr int kMib2Indexes = 10;
constexpr std::size_t kDescRoom = 2048;

// The text of an item after its first "-" (the name the cascade matches).
std::string afterDash(const std::string& item) {
    const std::size_t dash = item.find('-');
    // An item without a dash gives empty text, which matches nodes whose Parent is empty, as for
    // defines read before any "%" line.
    return dash == std::string::npos ? std::string() : item.substr(dash + 1);
}

bool isBlank(const std::string& s) {
    return trimBlanksAndTabs(s).empty();
}

std::string twoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) {
            text += ' ';
        }
        text += item;
    }
    return text;
}

}  // namespace

std::int32_t pickerNumber(const std::string& item) {
    // The first dash-separated field: "12-Ivl12" gives 12.
    return ToLong(GetField(item, "-", 1));
}

std::string MibPicker::headerPath() const {
    return m_module.ctx.programFile(m_module.ctx.settings().bMIB2 ? kMib2HeaderFile : kMibHeaderFile);
}

std::int32_t MibPicker::Getnode(const std::string& path) {
    // The list is emptied first, so if reading throws, the picker holds no nodes rather than the
    // old catalogue. Success always returns 0.
    m_nodes.clear();
    m_nodes = qdesk::Getnode(path);
    return 0;
}

void MibPicker::ShowNode() {
    m_group.clear();
    for (const MibNode& n : m_nodes) {
        if (n.Level == 1) {
            m_group.add(std::to_string(n.Number) + "-" + n.Name);
        }
    }
    m_interval.clear();
    const bool mib2 = m_module.ctx.settings().bMIB2;
    for (int i = 0; i < kIntervals; ++i) {
        // In MIB2 mode the items run "1-Ivl01" to "96-Ivl96", otherwise "0-Ivl00" to "95-Ivl95".
        const int n = mib2 ? i + 1 : i;
        m_interval.add(std::to_string(n) + "-Ivl" + twoDigits(n));
    }
    m_interval.select(0);
    selectGroup(0);
    m_index.select(0);
    m_port.clear();
    for (int p = 1; p <= m_module.ctx.settings().iPorts; ++p) {
        m_port.add(std::to_string(p) + "-P" + twoDigits(p));
    }
    // The ports are built last; selecting the first one stores port 1 in the settings' iPort when
    // at least one port is configured.
    selectPort(0);
}

void MibPicker::setPortItems(const std::vector<std::string>& items) {
    m_port.clear();
    for (const std::string& item : items) {
        m_port.add(item);
    }
    selectPort(0);
}

// Going through select rather than setting text runs the click handler, which the dump's walk and
// MIBToJS rely on to refill the lower combos.
bool MibPicker::selectPort(int index) {
    if (!m_port.select(index)) {
        return false;
    }
    cmbPort_Click();
    return true;
}

bool MibPicker::selectInterval(int index) {
    return m_interval.select(index);
}

bool MibPicker::selectGroup(int index) {
    if (!m_group.select(index)) {
        return false;
    }
    cmbGroup_Click();
    return true;
}

bool MibPicker::selectTable(int index) {
    if (!m_table.select(index)) {
        return false;
    }
    cmbTable_Click();
    return true;
}

bool MibPicker::selectIndex(int index) {
    return m_index.select(index);
}

bool MibPicker::selectParam(int index) {
    if (!m_param.select(index)) {
        return false;
    }
    cmbParam_Click();
    return true;
}

MibObjectNumbers MibPicker::numbers() const {
    MibObjectNumbers n;
    n.port = pickerNumber(m_port.text);
    n.interval = pickerNumber(m_interval.text);
    n.group = pickerNumber(m_group.text);
    n.table = pickerNumber(m_table.text);
    n.index = pickerNumber(m_index.text);
    n.param = pickerNumber(m_param.text);
    return n;
}

void MibPicker::cmbPort_Click() {
    m_module.ctx.settings().iPort = pickerNumber(m_port.text);
}

void MibPicker::addChildren(ComboState& combo, const std::string& parentItem) const {
    const std::string parent = afterDash(parentItem);
    for (const MibNode& n : m_nodes) {
        // Matching is by exact text, so case and spacing must agree between the item's name and
        // the header's parent text.
        if (n.Parent == parent) {
            combo.add(std::to_string(n.Number) + "-" + n.Name);
        }
    }
}

void MibPicker::cmbGroup_Click() {
    m_table.clear();
    addChildren(m_table, m_group.text);
    if (m_table.count() > 0) {
        selectTable(0);
        return;
    }
    // A group without tables leaves nothing below it to address.
    m_param.clear();
    m_index.clear();
    m_lblOid.clear();
}

void MibPicker::cmbTable_Click() {
    m_param.clear();
    addChildren(m_param, m_table.text);
    // The index list is filled before the first parameter is chosen, so its
    // description is asked for with an index of this table.
    FillIndexList(m_group.text, m_table.text);
    if (m_param.count() > 0) {
        selectParam(0);
    }
    // With no parameters, the label ends in "." with no number.
    setOidLabel(m_param.count() > 0 ? m_param.items.front() : std::string());
}

void MibPicker::FillIndexList(const std::string& group, const std::string& table) {
    m_index.clear();
    // A blank group or table leaves the index list empty and its enabled flag as it was.
    if (isBlank(group) || isBlank(table)) {
        return;
    }
    for (std::string& item : indexItems(pickerNumber(group), pickerNumber(table))) {
        m_index.add(std::move(item));
    }
    m_index.select(0);
    m_index.enabled = true;
}

std::vector<std::string> MibPicker::indexItems(std::int32_t group, std::int32_t table) const {
    // MIB2 mode offers indexes 1 to 10 for every group and table.
    if (m_module.ctx.settings().bMIB2) {
        std::vector<std::string> items;
        for (int i = 1; i <= kMib2Indexes; ++i) {
            items.push_back(std::to_string(i));
        }
        return items;
    }
    const auto in = [table](std::initializer_list<std::int32_t> set) {
        for (std::int32_t t : set) {
            if (t == table) {
                return true;
            }
        }
        return false;
    };
    // Otherwise the list follows the group and table numbers: group 0 with table 5 gives "0-OT"
    // and "1-RT", group 2 with table 3 gives "0-Near", and a group above 2 gives "0-Near".
    if (group == 0) {
        if (in({2, 4, 5, 6})) {
            return {"0-OT", "1-RT"};
        }
        if (in({3, 7, 8, 9})) {
            return {"1-OTIntl", "3-RTIntl"};
        }
        return {"0-Near"};
    }
    if (group == 1) {
        return {"0", "1", "2", "3"};
    }
    if (group == 2) {
        if (in({1, 3})) {
            return {"0-Near"};
        }
        return {"0-OT", "1-RT"};
    }
    return {"0-Near"};
}

void MibPicker::setOidLabel(const std::string& paramItem) {
    // Table item "4-..." with parameter item "7-..." gives "Oid:", table 4's OID text, then ".7".
    std::string text = "Oid:" + GetMIBTableOID(pickerNumber(m_table.text)) + ".";
    if (!paramItem.empty()) {
        text += std::to_string(pickerNumber(paramItem));
    }
    m_lblOid = text;
}

void MibPicker::cmbParam_Click() {
    // An empty port text skips the link call and leaves both labels unchanged.
    if (m_port.text.empty()) {
        return;
    }
    const MibObjectNumbers n = numbers();
    std::string buffer(kDescRoom, ' ');
    // The numbers come from the current texts, but the interval passed is always 0, whatever the
    // interval picker shows.
    requireLinkValue(m_module.link.DescMIB(n.port, n.group, n.table, n.index, n.param, 0, buffer));
    setOidLabel(m_param.text);
    m_lblDescMIB = StripNulls(buffer);
}

std::vector<std::string> MibPicker::MIBToJS() {
    std::vector<std::string> lines;
    const std::vector<std::string> groups = m_group.items;
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        selectGroup(g);
        const std::vector<std::string> tables = m_table.items;
        for (int t = 0; t < static_cast<int>(tables.size()); ++t) {
            selectTable(t);
            // Each parameter is selected so that its description is asked of the link, as the
            // user's clicks would; this does not change the parameter list.
            for (int p = 0; p < m_param.count(); ++p) {
                selectParam(p);
            }
            // One line per table, its parameter items joined by blanks, comes before its group's
            // line, which lists the group's table items the same way.
            lines.push_back("mib[\"" + afterDash(tables[static_cast<std::size_t>(t)]) + "\"]=\"" +
                            joined(m_param.items) + "\"");
        }
        lines.push_back("mib[\"" + afterDash(groups[static_cast<std::size_t>(g)]) + "\"]=\"" + joined(tables) + "\"");
    }
    // The group list ends the output; when there are groups, the walk leaves the last group and
    // its last table selected.
    lines.push_back("mib[\"Group\"]=\"" + joined(groups) + "\"");
    return lines;
}

}  // namespace qdesk
