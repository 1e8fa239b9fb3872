#pragma once
// The workbench's MIB object pickers: port, interval, group, table, index
// and parameter, with the cascade group -> tables -> parameters and index
// list, the OID label lblOid and the description label lblDescMIB.
//
// The groups, tables and parameters come from the node catalogue of the MIB
// header file (MibHeader.h). Selecting an item through select*() runs that
// picker's Click as a user's choice does (lists refilled, labels, and a
// DescMIB call for a parameter). Items read "<number>-<text>"; the number is
// what goes to the link.
//
// Owns its combo states; holds the module (settings, link, prompter) by
// reference. User-interface thread only. Link faults and picker texts
// without a number throw DeskError to the caller (the window's handler or
// load shows it).

#include "UI/core/vars/DeskModule.h"
#include "UI/workbench/mib/MibCombo.h"
#include "UI/workbench/mib/MibHeader.h"

#include <string>
#include <vector>

namespace qdesk {

class MibPicker {
public:
    explicit MibPicker(DeskModule& module) : m_module(module) {}
    MibPicker(const MibPicker&) = delete;
    MibPicker& operator=(const MibPicker&) = delete;

    // The header file the settings choose, in the program folder.
    std::string headerPath() const;
    // Reads the catalogue afresh from a file (MibHeader.h's Getnode); returns 0.
    std::int32_t Getnode(const std::string& path);
    void setCatalogue(std::vector<MibNode> nodes) { m_nodes = std::move(nodes); }
    const std::vector<MibNode>& nodes() const { return m_nodes; }

    // Fills the groups, the intervals (first selected), runs the cascade of
    // the first group, and adds the ports 1..SysSetting.iPorts (first selected).
    void ShowNode();
    // Replaces the port items (the window's enabled ports) and selects the first.
    void setPortItems(const std::vector<std::string>& items);

    // Selections; each runs the picker's Click. False for no such item.
    bool selectPort(int index);
    bool selectInterval(int index);
    bool selectGroup(int index);
    bool selectTable(int index);
    bool selectIndex(int index);
    bool selectParam(int index);
    // The interval combo also takes typed text (the index has no handler).
    void setIntervalText(const std::string& text) { m_interval.text = text; }

    const ComboState& cmbPort() const { return m_port; }
    const ComboState& cmbInterval() const { return m_interval; }
    const ComboState& cmbGroup() const { return m_group; }
    const ComboState& cmbTable() const { return m_table; }
    const ComboState& cmbIndex() const { return m_index; }
    const ComboState& cmbParam() const { return m_param; }
    const std::string& lblOid() const { return m_lblOid; }
    const std::string& lblDescMIB() const { return m_lblDescMIB; }

    // The numbers of the six pickers' texts (throws for a text without one).
    MibObjectNumbers numbers() const;

    // The index items of a group and table in the current mode: MIB2 "1" to
    // "10"; otherwise the fixed lists by group and table number.
    std::vector<std::string> indexItems(std::int32_t group, std::int32_t table) const;

    // The tree export: mib["<table>"]="<parameter items>" per table,
    // mib["<group>"]="<table items>" after each group's tables, then
    // mib["Group"]="<group items>". Selects every group, table and
    // parameter on the way (their Clicks run) and leaves the last ones.
    std::vector<std::string> MIBToJS();

private:
    void cmbPort_Click();
    void cmbGroup_Click();
    void cmbTable_Click();
    void cmbParam_Click();
    void FillIndexList(const std::string& group, const std::string& table);
    void setOidLabel(const std::string& paramItem);
    void addChildren(ComboState& combo, const std::string& parentItem) const;

    DeskModule& m_module;
    std::vector<MibNode> m_nodes;
    ComboState m_port;
    ComboState m_interval;
    ComboState m_group;
    ComboState m_table;
    ComboState m_index;
    ComboState m_param;
    std::string m_lblOid;
    std::string m_lblDescMIB;
};

}  // namespace qdesk
