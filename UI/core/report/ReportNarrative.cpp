/*
 * Turns the histories of report variables into queued report lines. CRInitBase names the four base
 * variables, gives each one its 24 position labels and switches ModemStatus to value-style
 * reporting (rptType 2). At each tick, CRGetBase reads those variables, and DescBase walks their
 * newest history entries, writing one line per event and calling DescAdv, which adds the values
 * that belong to that event. DescAdv also keeps the state the class shares: bShowtime, which gates
 * DescCont's counter lines, and iToneTick, which times the run from tone detection to showtime.
 * Every line goes through add into the shared ReportLines queue.
 */
#include "UI/core/report/ReportNarrative.h"

#include "UI/core/base/Conversions.h"
#include "UI/core/report/ReportLabels.h"

#include <charconv>
#include <cstdio>

namespace qdesk {

namespace {

constexpr const char* kModemStatus = "ModemStatus";
constexpr const char* kDiagInit = "vdslLineDiagInit";
constexpr const char* kDiagTrn = "vdslLineDiagTrn";
constexpr const char* kDiagSt = "vdslLineDiagSt";
// Prefix of eight spaces for value lines, which sets them apart from event lines.
constexpr const char* kIndent = "        ";

// Read in this order by DescCont; if one of them is missing, the rest of that pass is skipped.
constexpr std::array<const char*, 8> kContinuationCounters{
    "vdslOtPhysCurrLineRate",     "vdslRtPhysCurrLineRate",     "vdslOtIntlvChanBadBlks", "vdslRtIntlvChanBadBlks",
    "vdslOtIntlvChanFixedOctets", "vdslRtIntlvChanFixedOctets", "DrsCwHistAccCorr",       "DrsCwHistAccUnCorr"};

// For example, missingLine("ElectricLen") gives "----- Can't get ElectricLen value -----".
std::string missingLine(const std::string& name) { return "----- Can't get " + name + " value -----"; }

// A quotient as the report has always printed it: the shortest decimal
// form, without trailing zeros.
std::string plainDecimal(double value) {
    // std::to_chars without a format writes the shortest form that reads back to the same value,
    // so 32.5 becomes "32.5" and 3.0 becomes "3". The buffer is far larger than any such form.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

}  // namespace

// Holds references only, so the module, the line queue and the firmware information must outlive
// the narrative.
ReportNarrative::ReportNarrative(DeskModule& module, ReportLines& report, const FwInfo& fwInfo)
    : m_module(module), m_report(report), m_fwInfo(fwInfo) {}

// The tick that AddReportLine returns is not needed here.
void ReportNarrative::add(const std::string& text) { AddReportLine(m_module.ctx, m_report, text); }

std::int64_t ReportNarrative::tick() { return static_cast<std::int64_t>(m_module.ctx.clock().tickMs()); }

bool ReportNarrative::CRInitBase() {
    // strBaseVars is filled before the lookups, so DescBase has its list even when this call fails
    // part-way.
    strBaseVars = {kModemStatus, kDiagInit, kDiagTrn, kDiagSt};
    const bool remote = m_fwInfo.bRT;
    const struct {
        const char* name;
        const ReportLabelSet& labels;
    } sets[] = {{kDiagInit, diagInitLabels(remote)},
                {kDiagTrn, diagTrnLabels(remote)},
                {kDiagSt, diagStLabels()},
                {kModemStatus, modemStatusLabels(remote)}};
    // Stops at the first missing variable; the sets before it already have their labels.
    for (const auto& s : sets) {
        clsVar* v = m_module.Vars.vars.find(s.name);
        if (v == nullptr) {
            m_module.ctx.prompter().message("Connection report variable does not exist");
            return false;
        }
        for (int pos = 0; pos < kReportPositions; ++pos) {
            v->SetState(pos, std::string(s.labels[static_cast<std::size_t>(pos)]));
        }
        // Only ModemStatus is switched to value-style reporting; the other three keep their
        // rptType, and DescBase reads rptType 1 as bit-wise reporting.
        if (std::string_view(s.name) == kModemStatus) {
            v->rptType = 2;
        }
    }
    return true;
}

void ReportNarrative::CRGetBase() {
    for (const auto& name : {kModemStatus, kDiagInit, kDiagTrn, kDiagSt}) {
        if (clsVar* v = m_module.Vars.vars.find(name)) {
            v->GetCurrentValue(m_module.ctx, m_module.link);
        }
    }
}

// Each variable's newest entry is described once: entries that are empty, missing, without history
// or already marked are skipped, and setHisCheckd marks the entry afterwards.
void ReportNarrative::DescBase() {
    std::string lastValue;
    try {
        for (const std::string& name : strBaseVars) {
            clsVar* v = name.empty() ? nullptr : m_module.Vars.vars.find(name);
            if (v == nullptr || v->iHisCount() == 0 || v->getHisCheckd()) {
                continue;
            }
            lastValue = v->GetHisValue(v->iHisCount() - 1);
            if (v->rptType == 1) {
                for (std::int32_t pos = 0; pos < kReportPositions; ++pos) {
                    // hisCheck 1 means the position was entered and gets its label line plus
                    // DescAdv. hisCheck 3 prints the raw value once and ends the scan of that
                    // variable.
                    const std::int32_t change = v->hisCheck(pos);
                    if (change == 1) {
                        add(name + "-" + "Enter " + v->GetState(pos));
                        DescAdv(name, pos, m_fwInfo.bRT);
                    } else if (change == 3) {
                        add(name + "-" + "value=" + lastValue);
                        break;
                    }
                }
            } else if (v->rptType == 2 && v->hisCheck(0) > 0) {
                // The status word is parsed as hex, e.g. "11" gives 17. The label is printed only
                // for 0..23, but DescAdv sees every value, so with bRT false state 17 also logs
                // Tone Detect.
                const std::int32_t state = valueOrThrow(tryHexToLong(lastValue));
                if (state >= 0 && state < kReportPositions) {
                    add(name + "-" + "state=" + v->GetState(state));
                }
                DescAdv(name, state, m_fwInfo.bRT);
            }
            v->setHisCheckd();
        }
    } catch (const std::exception&) {
        // A value that is not hex lands here and ends the pass. That variable is left unmarked, so
        // the same entry is tried again at the next call.
        m_module.ctx.prompter().message("value=" + lastValue);
    }
}

// Passing an offset of 0 makes ShowVariable read and print each variable's current value.
void ReportNarrative::values(std::initializer_list<const char*> names) {
    for (const char* n : names) {
        ShowVariable(n, 1, 0);
    }
}

void ReportNarrative::marginBlock() {
    values({"InitLoadMargin", "nMarginAdj", "uMarginFudge", "vdslRtPhysCurrAttainableRate", "uBitsToLoad", "uMaxBits",
            "byInterleaverDelay", "nR_DsInterleaverSetting", "nR_DsFastPathRsSetting"});
}

// Prints the three gain values, then reads one word at RxTdPower's address plus word; for example,
// gains(1) reads the word just after it.
void ReportNarrative::gains(std::int32_t word) {
    values({"PeakSignal", "RxPgaSelect", "RxPgaCurrent"});
    ShowVariable("RxTdPower", 1, word);
}

void ReportNarrative::DescAdv(const std::string& varname, std::int32_t pos, bool bRT) {
    if (varname == kModemStatus) {
        if (pos == 0) {
            add("----- Modem Start -----");
            values({"vdslLineDiagInitD", "vdslLineDiagTrnD", "vdslLineDiagStD", "vdslLineDiagInitDD",
                    "vdslLineDiagTrnDD", "vdslLineDiagStDD"});
            // bShowtime is cleared here, so DescCont stays silent until the DiagSt showtime
            // position is reached again.
            bShowtime = false;
        } else if ((pos == 17 && !bRT) || (pos == 18 && bRT)) {
            add("----- Tone Detect -----");
            iToneTick = tick();
        } else if (pos == 21) {
            values({"vdslRtFirmwareVer", "vdslOtFirmwareVer"});
        }
    } else if (varname == kDiagInit) {
        if (pos == 17) {
            add("----- hardware initial done -----");
        } else if (pos == 20) {
            add("----- Handshake start -----");
            DescSets(4);
        } else if (pos == 22) {
            add("----- HandShake End -----");
            DescSets(2);
        }
    } else if (varname == kDiagSt) {
        if (pos == 3) {
            ShowVariable("SystemFlag4", 1, 0);
            // Elapsed time since Tone Detect; for example, a tone at tick 10000 and showtime at
            // 42500 give "Using 32.5 seconds".
            const double seconds = static_cast<double>(tick() - iToneTick) / 1000.0;
            add("----- Show time , Using " + plainDecimal(seconds) + " seconds -----");
            bShowtime = true;
        }
    } else if (varname == kDiagTrn) {
        if (pos >= 0 && pos <= 2) {
            gains(pos);
        } else if ((pos == 3 || pos == 4) && !bRT) {
            gains(pos - 2);
        } else if (bRT) {
            switch (pos) {
            case 7: case 13: case 15: values({"FifoTxWrDelta", "MinPilotNoiseIndex"}); break;
            case 8: values({"SystemFlag4"}); break;
            case 9: add("----- Display FEQ successfully! -----"); break;
            case 12: values({"ElectricLen"}); break;
            case 16:
                add("Display Haved calculated far end Tx power");
                values({"vdslRtPhysCurrAtn", "RxPgaSelect", "RxPgaCurrent"});
                break;
            case 23: marginBlock(); break;
            default: break;
            }
        } else {
            switch (pos) {
            case 9: values({"byEcTrainingFlag"}); break;
            case 13: values({"ElectricLen"}); break;
            case 14: marginBlock(); break;
            default: break;
            }
        }
    }
}

// After showtime, each counter is read at every call and forced to value-style reporting. Its
// newest entry is printed only once, and only when hisCheck(0) reports a change.
void ReportNarrative::DescCont() {
    if (!bShowtime) {
        return;
    }
    for (const char* name : kContinuationCounters) {
        clsVar* v = m_module.Vars.vars.find(name);
        if (v == nullptr) {
            // A missing counter writes one line and ends the pass, so the line reappears at every
            // tick.
            add(missingLine(name));
            return;
        }
        v->GetCurrentValue(m_module.ctx, m_module.link);
        v->rptType = 2;
        if (!v->getHisCheckd() && v->hisCheck(0) > 0) {
            add(std::string(kIndent) + name + "=" + v->GetHisValue(v->iHisCount() - 1));
        }
        v->setHisCheckd();
    }
}

// Set 1 is the firmware text, set 2 the boot parameters and set 4 the init counters; any other
// number adds nothing. DescAdv asks for set 4 at handshake start and set 2 at handshake end.
void ReportNarrative::DescSets(std::int32_t iSets) {
    if (iSets == 1) {
        add("----- Firmware version information -----");
        add(GetFwInfoText(m_fwInfo, 0));
    } else if (iSets == 2) {
        add("----- Boot parameter information -----");
        values({"vdslLineConfDownMaxInterDelay", "vdslLineConfDownSlowMaxDataRate", "vdslLineConfDownTargetSnrMgn",
                "vdslLineConfUpMaxInterDelay", "vdslLineConfUpSlowMaxDataRate", "vdslLineConfUpTargetSnrMgn"});
    } else if (iSets == 4) {
        values({"vdslOtPerfDataInits", "vdslRtPerfDataInits"});
    }
}

void ReportNarrative::ShowVariable(const std::string& strVar, std::int32_t /*iType*/, std::int32_t iDiffAdd) {
    clsVar* v = m_module.Vars.vars.find(strVar);
    if (v == nullptr) {
        add(missingLine(strVar));
        return;
    }
    // Offset 0 reads the variable through its own access and prints its newest history entry.
    if (iDiffAdd == 0) {
        v->GetCurrentValue(m_module.ctx, m_module.link);
        if (v->iHisCount() == 0) {
            add(missingLine(strVar));
            return;
        }
        add(kIndent + v->name + "=" + v->GetHisValue(v->iHisCount() - 1));
        return;
    }
    // Any other offset reads one word straight from memory. The variable's hex address plus the
    // offset is kept to 24 bits, so "1F00" with offset 2 reads at "1F02", and FFFFFF plus 1 wraps
    // to 0.
    const auto base = tryHexToLong(v->addr);
    if (!base.ok()) {
        return;
    }
    char address[16];
    std::snprintf(address, sizeof address, "%X",
                  static_cast<unsigned>((static_cast<std::int64_t>(base.value) + iDiffAdd) & 0xFFFFFF));
    std::string word;
    const LinkResult r =
        m_module.link.ReadMemory(m_module.ctx.settings().iPort, address, word, memSpaceOf(v->memtype));
    // A failed read or an address that is not hex prints nothing at all, not even the "Can't get"
    // line.
    if (r.reached() && r.value == 1) {
        add(kIndent + v->name + "[" + std::to_string(iDiffAdd) + "]=" + word);
    }
}

}  // namespace qdesk
