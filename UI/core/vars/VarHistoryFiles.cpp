/*
 * Writes the two files a variable's history plot needs. DumpHis turns the history into a log of
 * "seconds value" lines for ids "1"/"2" or "value count" lines for ids "3"/"4", and
 * GenHisPlotScript writes the gnuplot script that plots that log. tickSeconds and cleanPlotText
 * shape the numbers and the title that go into them. Both writers go through writeFileAtomically;
 * DumpHis makes the work folder first.
 */
#include "UI/core/vars/VarHistoryFiles.h"
#include "UI/core/base/DeskFolder.h"

#include "UI/core/base/DeskFiles.h"
#include "UI/core/vars/clsVar.h"

#include <sys/stat.h>

#include <cerrno>
#include <unordered_map>
#include <vector>

namespace qdesk {

std::string tickSeconds(long long tickMs) {
    std::string s;
    unsigned long long v;
    if (tickMs < 0) {
        s.push_back('-');  // not = "-": g++ 12 at -O3 warns falsely (-Wrestrict) on that
        // Negating tickMs + 1 and then adding 1 keeps the most negative value from overflowing:
        // -1500 gives 1499 + 1 = 1500, and the result is "-1.5".
        v = static_cast<unsigned long long>(-(tickMs + 1)) + 1;
    } else {
        v = static_cast<unsigned long long>(tickMs);
    }
    s += std::to_string(v / 1000);
    unsigned long long frac = v % 1000;
    if (frac != 0) {
        std::string digits = std::to_string(frac);
        // Left-pads the millisecond part to three digits before trailing zeros are cut: 1050 gives
        // frac 50, then "050", then "05", so the result is "1.05".
        digits.insert(0, 3 - digits.size(), '0');
        while (digits.back() == '0') {
            digits.pop_back();
        }
        s += "." + digits;
    }
    return s;
}

std::string cleanPlotText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\'' || c == '`' || c == '\\' || u < 32 || u == 127) {
            continue;
        }
        out += c;
    }
    return out;
}

void GenHisPlotScript(const std::string& id, const std::string& path, const std::string& title) {
    std::string s;
    // Any other id leaves s empty, so an empty script file is written.
    if (id == "1" || id == "2" || id == "3" || id == "4") {
        const bool time = id == "1" || id == "2";
        s = "show style data\r\n";
        s += time ? "set xlabel \"time(secs)\"\r\n" : "set ylabel \"count\"\r\n";
        s += "set grid\r\n";
        s += "set title \"" + cleanPlotText(title) + "\"\r\n";
        s += "plot \"varhis.log\"\r\n";
    }
    (void)writeFileAtomically(path, s);
}

void clsVar::DumpHis(AppContext& ctx, const std::string& id) const {
    const std::string folder = ctx.programFile("work");
    // An existing folder is accepted; any other mkdir failure is thrown as a file error.
    if (::mkdir(throughHeldFolder(folder).c_str(), 0777) != 0 && errno != EEXIST) {
        throw fileError(errno, true);
    }
    std::string out;
    const std::int32_t n = iHisCount();
    if (id == "1" || id == "2") {
        // The reserve is only a capacity guess per line and does not limit the output.
        out.reserve(static_cast<std::size_t>(n) * 18);
        const bool skipZero = id == "2";
        for (std::int32_t i = 0; i < n; ++i) {
            const std::uint32_t v = hisNumber(i);
            if (skipZero && v == 0) {
                continue;
            }
            out += tickSeconds(m_his->ticks[static_cast<std::size_t>(i)]);
            out += ' ';
            out += std::to_string(v);
            out += "\r\n";
        }
    } else if (id == "3" || id == "4") {
        const bool skipZero = id == "4";
        // Values are counted in the order they first appear, and at maps each value to its slot in
        // counts: values 5, 7, 5 give the lines "5 2" and "7 1".
        std::vector<std::pair<std::uint32_t, std::int64_t>> counts;  // first-appearance order
        std::unordered_map<std::uint32_t, std::size_t> at;
        for (std::int32_t i = 0; i < n; ++i) {
            const std::uint32_t v = hisNumber(i);
            if (skipZero && v == 0) {
                continue;
            }
            const auto [it, added] = at.try_emplace(v, counts.size());
            if (added) {
                counts.emplace_back(v, 0);
            }
            ++counts[it->second].second;
        }
        for (const auto& [v, count] : counts) {
            out += std::to_string(v) + " " + std::to_string(count) + "\r\n";
        }
    }
    if (FileError e = writeFileAtomically(ctx.programFile(kVarHistoryLog), out)) {
        throw *e;
    }
}

}  // namespace qdesk
