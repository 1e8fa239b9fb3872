#pragma once
// The MIB-2 tables as readable text, and the fixed vocabulary of the MIB-2
// tables that the pickers and plots share: table name to number, table
// number to OID suffix, and the G.994.1 vendor id decoder.
//
// GetMIB2TableText reads the objects of one table through GetMIBValue (port
// SysSetting.iPort, group 0, interval 0; near-end indexes from 1, far-end
// from 129) and, for the vendor block, firmware variables on line port 1.
// It blocks the user-interface thread for its reads. The other three are
// pure functions without state.

#include "UI/core/vars/DeskModule.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qdesk {

inline constexpr int kMibTextColumn = 60;
inline constexpr const char* kLocalBanner = "------------------------      Local      ------------------------";
inline constexpr const char* kRemoteBanner = "------------------------      Remote      ------------------------";

// The table number as decimal text; "0" for CorvaneT, LineSegmentT and any
// unknown name. The name is compared exactly.
std::string GetMIBTableNo(std::string_view tableName);

// The OID suffix of tables 1 to 19 (".1.1", ...); "" for any other number.
std::string GetMIBTableOID(std::int32_t tableNumber);

// Mode 1: "Country code:" + the first four characters + ",Vendor=" + up to
// seven characters from the hex pairs at characters 5 to 18 ("00" pairs
// leave no mark). A shorter text decodes the pairs it has. Any other mode
// gives "". A pair that is not hexadecimal throws DeskError (Type mismatch).
std::string DecodeVendorID(std::string_view vendorIdText, std::int32_t mode);

// The two band-plan lines of a value text of six-hex-digit words (missing
// words count as 0), each padded or cut to the text column and followed by
// its description, joined by CR LF. Throws DeskError for a word that is not
// hexadecimal.
std::string BandPlanLines(std::string_view value);

// The listing of one table for the local or the remote side: CR LF and the
// banner, then CR LF and one line per object (label and value in the first
// 60 characters, then the description), with "Index=" block lines for the
// tables of blocks. The remote side is "" when SysSetting.bStandard is set.
// An error while reading ends the listing: it shows "Describe MIB have
// exceptions, err num =<n>,desc=<description>" and gives the text so far.
std::string GetMIB2TableText(DeskModule& m, std::string_view tableName, bool bRemote);

}  // namespace qdesk
