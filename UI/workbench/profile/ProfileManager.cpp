/*
 * Fills and runs the line profile tab. The constructor sets the field defaults and hides the
 * annex-dependent pickers. load fills the pickers and runs the standard profile and annex Clicks.
 * The quick presets overwrite some fields. btnProfGo_Click checks the eight fields, may run the
 * system profile group, writes the ten variables and then retrains. Field i of txtConfProf for i
 * in 0..7 pairs with fieldVariables()[i], and 10..12 hold the PSD mask texts from ShowPsdMaskConf.
 * The protection variable names depend on whether the standard profile choice is "8", so the label
 * shown and the variable written stay in step.
 */
#include "UI/workbench/profile/ProfileManager.h"

#include "UI/core/base/Conversions.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/core/vars/VarAccess.h"

#include <cstdio>

namespace qdesk {

namespace {

constexpr const char* kProtDs = "xdsl2ChConfProfMinProtectionDs0";
constexpr const char* kProtUs = "xdsl2ChConfProfMinProtectionUs0";
constexpr const char* kProt8Ds = "xdsl2ChConfProfMinProtection8Ds0";
constexpr const char* kProt8Us = "xdsl2ChConfProfMinProtection8Us0";
constexpr int kMsgMinLow = 4;
constexpr int kMsgMinHigh = 248;

// The number of a choice item: the text before its first "-".
std::string choice(const std::string& item) {
    return GetField(item, "-", 1);
}

std::string firstOf(const std::vector<std::string>& items) {
    // An empty list leaves the picker with empty text instead of reading past the end.
    return items.empty() ? std::string() : items.front();
}

}  // namespace

// The order matters. Index i names the variable btnProfGo_Click writes from txtConfProf[i], and
// the constructor and presets fill fields by the same indices: 2 and 3 are MsgMin, 4 and 5 max
// delay, 6 and 7 max data rate.
const std::array<const char*, 8>& ProfileManager::fieldVariables() {
    static const std::array<const char*, 8> names = {
        "xdsl2LConfProfTargetSnrmDs",    "xdsl2LConfProfTargetSnrmUs",    "xdsl2LConfProfMsgMinUs",
        "xdsl2LConfProfMsgMinDs",        "xdsl2ChConfProfMaxDelayDs0",    "xdsl2ChConfProfMaxDelayUs0",
        "xdsl2ChConfProfMaxDataRateDs0", "xdsl2ChConfProfMaxDataRateUs0",
    };
    return names;
}

std::vector<std::string> ProfileManager::protectionItems() {
    static const char* const names[] = {
        "NO_PROTECTION",   "HALF_SYMBOL",      "SINGLE_SYMBOL",     "TWO_SYMBOLS",      "THREE_SYMBOLS",
        "FOUR_SYMBOLS",    "FIVE_SYMBOLS",     "SIX_SYMBOLS",       "SEVEN_SYMBOLS",    "EIGHT_SYMBOLS",
        "NINE_SYMBOLS",    "TEN_SYMBOLS",      "ELEVEN_SYMBOLS",    "TWELVE_SYMBOLS",   "THIRTEEN_SYMBOLS",
        "FOURTEEN_SYMBOLS", "FIFTEEN_SYMBOLS", "SIXTEEN_SYMBOLS",
    };
    std::vector<std::string> items;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        // Numbering starts at 1, so an item's number is one more than its index in names.
        // btnProfGo_Click writes that number, for example 4 for "4-THREE_SYMBOLS".
        items.push_back(std::to_string(i + 1) + "-" + names[i]);
    }
    return items;
}

ProfileManager::ProfileManager(DeskModule& module, ProfileServices& services)
    : m_module(module), m_services(services) {
    // The standard profile and annex lists stay hidden: the annex list
    // offers annex A alone, and the designators and band plan follow the
    // annex.
    for (ComboState* hidden : {&cmbStdProfile, &cmbAnnex, &cmbRDesignator, &cmbODesignator, &cmbBp}) {
        hidden->visible = false;
    }
    // These defaults differ from quick preset 1, which sets delay 1 and rate 2097152. lblConf[i]
    // captions field i with the variable it will write.
    const std::array<const char*, 8> defaults = {"60", "60", "4", "4", "8", "8", "200000", "200000"};
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        txtConfProf[i] = defaults[i];
        lblConf[i] = fieldVariables()[i];
    }
    // The protection pickers' labels start with the design's names; the
    // standard profile's Click sets the ones in use.
    lblINPDs = kProt8Ds;
    lblINPUs = kProt8Us;
    // Fields 8 and 9 stay empty. 10..12 start at "0" until ShowPsdMaskConf fills them.
    for (std::size_t i = 10; i <= 12; ++i) {
        txtConfProf[i] = "0";
    }
}

void ProfileManager::load() {
    cmbUserProf.items = {"CurrentProfile"};
    cmbUserProf.text = firstOf(cmbUserProf.items);
    cmbProfAction.items = {"1-SetupAll", "2-SetupWIthoutSystemProfile", "3-SetupAllwithoutRetrain"};
    cmbProfAction.text = firstOf(cmbProfAction.items);
    cmbSysProfile.items.clear();
    for (const clsscr& group : m_module.scriptGroups) {
        // rfind at position 0 is a prefix test. Only groups named "PROF_…" are offered, shown
        // without the five-character prefix, which cmdSetupBpPSD_Click and btnProfGo_Click add
        // back.
        if (group.getname().rfind("PROF_", 0) == 0) {
            cmbSysProfile.items.push_back(group.getname().substr(5));
        }
    }
    cmbSysProfile.text = firstOf(cmbSysProfile.items);
    cmbINPDs.items = protectionItems();
    cmbINPUs.items = cmbINPDs.items;
    cmbINPDs.text = firstOf(cmbINPDs.items);
    cmbINPUs.text = firstOf(cmbINPUs.items);
    cmbConfQuick.items = {"1-Default", "2-FastMode", "3-InterleaveMode", "4-MaxRate"};
    cmbConfQuick.text = firstOf(cmbConfQuick.items);
    cmbStdProfile.items = {"5-12a", "7-17a", "8-30a"};
    cmbStdProfile.text = firstOf(cmbStdProfile.items);
    // This runs after cmbSysProfile has its text, so the system profile run it may trigger sees
    // the first profile. It also sets the protection labels for "5-12a".
    cmbStdProfile_Click();
    cmbAnnex.items = {"1-AnnexA"};
    cmbAnnex.text = firstOf(cmbAnnex.items);
    // With annex "1" the designator lists are filled but stay hidden, and the band plan list stays
    // empty.
    cmbAnnex_Click();
}

void ProfileManager::cmdSetupBpPSD_Click() {
    // Nothing runs while bFormOpen[6] is unset or no PROF_ group exists.
    if (m_module.ctx.settings().bFormOpen[6] && !cmbSysProfile.text.empty()) {
        m_services.RunGrp("PROF_" + cmbSysProfile.text);
    }
}

void ProfileManager::cmbStdProfile_Click() {
    // Only "8-30a" uses the …8Ds0/…8Us0 variables. "5" and "7" use the plain ones.
    const bool eight = choice(cmbStdProfile.text) == "8";
    lblINPDs = eight ? kProt8Ds : kProtDs;
    lblINPUs = eight ? kProt8Us : kProtUs;
    cmdSetupBpPSD_Click();
}

void ProfileManager::btnConfQuick_Click() {
    const std::string preset = choice(cmbConfQuick.text);
    // Preset 1 resets all eight fields and both protections to their first item. Presets 2 to 4
    // change only some fields, and preset 4 leaves the protections alone.
    if (preset == "1") {
        const std::array<const char*, 8> values = {"60", "60", "4", "4", "1", "1", "2097152", "2097152"};
        for (std::size_t i = 0; i < values.size(); ++i) {
            txtConfProf[i] = values[i];
        }
        // at() throws std::out_of_range if load has not filled the protection lists.
        cmbINPDs.text = cmbINPDs.items.at(0);
        cmbINPUs.text = cmbINPUs.items.at(0);
    } else if (preset == "2") {
        txtConfProf[4] = "1";
        txtConfProf[5] = "1";
        cmbINPDs.text = cmbINPDs.items.at(0);
        cmbINPUs.text = cmbINPUs.items.at(0);
    } else if (preset == "3") {
        txtConfProf[4] = "8";
        txtConfProf[5] = "8";
        // Item 3 is "4-THREE_SYMBOLS".
        cmbINPDs.text = cmbINPDs.items.at(3);
        cmbINPUs.text = cmbINPUs.items.at(3);
    } else if (preset == "4") {
        txtConfProf[6] = "200000";
        txtConfProf[7] = "200000";
    }
}

void ProfileManager::btnProfGo_Click() {
    AppContext& ctx = m_module.ctx;
    const std::string action = choice(cmbProfAction.text);
    // Nothing is run or written until every field parses and both MsgMin values are in range.
    std::array<std::int32_t, 8> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto v = tryToLong(txtConfProf[i]);
        if (!v.ok()) {
            ctx.prompter().message("parameter must be numeric");
            return;
        }
        values[i] = v.value;
    }
    // Fields 2 and 3 are MsgMinUs and MsgMinDs, checked inclusively: 4 and 248 pass, 3 and 249
    // fail.
    for (const std::size_t i : {2u, 3u}) {
        if (values[i] > kMsgMinHigh || values[i] < kMsgMinLow) {
            ctx.prompter().message("MsgMin range 4-248");
            return;
        }
    }
    // Action 2 skips the system profile group. For 1 and 3 the group runs before the field writes,
    // so the writes come after it.
    if (action == "1" || action == "3") {
        m_services.RunGrp("PROF_" + cmbSysProfile.text);
    }
    // Every field is written; the ones the box did not take are said at the
    // end, so the operator knows the profile is not the one shown.
    std::string refused;
    const auto write = [this, &refused](const std::string& name, std::int32_t value) {
        // A non-empty return from TryWriteVarByName counts as refused, and the name joins a comma
        // list such as "a, b". Values go out as upper-case hex, so 200000 becomes "30D40".
        if (!TryWriteVarByName(m_module, 1, name, upperHexText(value)).empty()) {
            refused += (refused.empty() ? "" : ", ") + name;
        }
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        write(fieldVariables()[i], values[i]);
    }
    const bool eight = choice(cmbStdProfile.text) == "8";
    // A protection item that is not a number writes nothing for that direction.
    const auto ds = tryToLong(choice(cmbINPDs.text));
    if (ds.ok()) {
        write(eight ? kProt8Ds : kProtDs, ds.value);
    }
    const auto us = tryToLong(choice(cmbINPUs.text));
    if (us.ok()) {
        write(eight ? kProt8Us : kProtUs, us.value);
    }
    // A retrain would start the line on a profile the box did not take.
    if (!refused.empty()) {
        throw DeskError(ErrorNumber::DeviceIo, "The box did not take the write of " + refused +
                                                   "; the line was not retrained");
    }
    // Only action 3 ("SetupAllwithoutRetrain") skips the retrain.
    if (action != "3") {
        ModemAction(m_module, 1, "soft_retrain");
    }
}

void ProfileManager::cmbAnnex_Click() {
    // Lists and texts are cleared first so an annex change keeps no earlier choice. Annex "3" ends
    // with all three empty, and any other number also hides nothing.
    cmbBp.items.clear();
    cmbRDesignator.items.clear();
    cmbODesignator.items.clear();
    cmbBp.text.clear();
    cmbRDesignator.text.clear();
    cmbODesignator.text.clear();
    const std::string annex = choice(cmbAnnex.text);
    if (annex == "1") {
        cmbRDesignator.visible = cmbODesignator.visible = cmbBp.visible = false;
        cmbRDesignator.items = {"1-EU-32",    "2-EU-36",    "3-EU-40",    "4-EU-44",    "5-EU-48",
                                "6-EU-52",    "7-EU-56",    "8-EU-60",    "9-EU-64",    "11-ADLU-32",
                                "12-ADLU-36", "13-ADLU-40", "14-ADLU-44", "15-ADLU-48", "16-ADLU-52",
                                "17-ADLU-56", "18-ADLU-60", "19-ADLU-64"};
        cmbODesignator.items = {"1-D-32", "2-D-48", "3-D-64", "4-D-128"};
        cmbRDesignator.text = firstOf(cmbRDesignator.items);
        cmbODesignator.text = firstOf(cmbODesignator.items);
    } else if (annex == "2") {
        cmbRDesignator.visible = cmbODesignator.visible = false;
        // Annex "2" shows only the band plan picker.
        cmbBp.visible = true;
        cmbBp.items = {"1-997-M1c-A-7", "2-997-M1x-M-8", "3-997-M1x-M",    "4-997-M2x-M-8",   "5-997-M2x-A",
                       "6-997-M2x-M",   "11-998-M1x-A",  "12-998-M1x-B-7", "13-998-M1x-NUS0", "14-998-M2x-A",
                       "15-998-M2x-B",  "16-998-M2x-B",  "17-998-M2x-NUS0"};
        cmbBp.text = firstOf(cmbBp.items);
    } else if (annex == "3") {
        cmbRDesignator.visible = cmbODesignator.visible = cmbBp.visible = false;
    }
}

void ProfileManager::ShowPsdMaskConf() {
    // Nothing changes while no annex is chosen.
    if (cmbAnnex.text.empty()) {
        return;
    }
    const std::string a = choice(cmbAnnex.text);
    const std::string s = choice(cmbStdProfile.text);
    std::string keys[3];
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        if (a == "1") {
            // With standard profile "5" this gives "PCONF_1_0_5_1" to "_3". Annex "2" with band
            // plan "11-998-M1x-A" gives "PCONF_2_11_0_1".
            keys[i] = "PCONF_1_0_" + s + "_" + n;
        } else if (a == "2") {
            keys[i] = "PCONF_2_" + choice(cmbBp.text) + "_0_" + n;
        } else if (a == "3") {
            keys[i] = "PCONF_3_0_" + s + "_" + n;
        } else {
            // An unknown annex number returns before any label or text changes.
            return;
        }
    }
    const char* const labels[3] = {"xdsl2LConfProfVdsl2CarMask (", "xdsl2LConfProfPsdMaskDs (",
                                   "xdsl2LConfProfPsdMaskUs ("};
    for (int i = 0; i < 3; ++i) {
        // The caption reads, for example, "xdsl2LConfProfPsdMaskDs (PCONF_1_0_5_2)". The value is
        // "" when the key is missing.
        lblConf[10 + i] = labels[i] + keys[i] + ")";
        txtConfProf[10 + i] = m_services.GetConfProfValue(keys[i]);
    }
}

}  // namespace qdesk
