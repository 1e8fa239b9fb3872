#pragma once
// Firmware variables by name over the link: read or write words of a named
// variable on a line port, take a monitor row key apart, change a variable
// by a step, make the modem drop or retrain its line, and read far-end
// memory through the firmware's command mailbox (its variables VmeDslCmd,
// VmeDslCmdReg, VmeRxNsfRdId and CfgParamsTempBuf on line port 1).
//
// Names are looked up in Vars without regard to case. A variable whose
// address is not hexadecimal, and a library that cannot be reached, throw
// DeskError to the caller. User-interface thread only; the mailbox blocks
// for up to three times (100 polls of 10 ms plus the link's read time).

#include "UI/core/vars/DeskModule.h"

#include <cstdint>
#include <string>

namespace qdesk {

// Read (bRead) or write the word at the variable's address + offset. The
// result: the word read (six hex digits as the library gives them) or
// "ffffff" after a write, formatted unless fmt is 1 (2 upper-case hex, any
// other signed 24-bit decimal); "" when the name is unknown, the library
// refuses, or a multi-word value is refused (a value longer than six digits
// must be a multiple of six: one word each, at consecutive addresses). An
// L variable reached by its plain name is read and written through its X
// word; the monitor's row variables carry their half's own memory type.
std::string AccessVarByName(DeskModule& m, std::int32_t port, bool bRead, const std::string& name,
                            const std::string& value, std::int32_t offset, std::int32_t fmt);

// A write by name that the caller must not pass over: AccessVarByName's
// write, and DeskError (Device I/O error, naming the variable) when the
// name is unknown or the library refused the word, so the handler that
// started it says the word is unchanged (a multi-word value of the wrong
// length has said so with its own message, and throws nothing).
void WriteVarByName(DeskModule& m, std::int32_t port, const std::string& name, const std::string& value,
                    std::int32_t offset = 0);
// The same write without the throw, for a caller that writes on and says
// every refusal at its end: "" when the word was written (or its refusal
// said already), else the refusal's text.
std::string TryWriteVarByName(DeskModule& m, std::int32_t port, const std::string& name, const std::string& value,
                              std::int32_t offset = 0);

// part "p": the port, "id": the name, "o": the offset text; any other part
// gives "". "3:Foo+2" gives 3, Foo, 2; "Foo" gives 1, Foo, 0.
std::string ParseVarName(const std::string& name, const std::string& part);

// Sets the variable's first word: "+n"/"-n" steps the current word by the
// decimal n, anything else is the new value (decimal, or "&H" hex). A step
// needs the current word: when it cannot be read nothing is written and
// DeskError (13) goes to the caller; a refused write is WriteVarByName's
// DeskError. Returns 0.
std::int32_t ModifyVar(DeskModule& m, std::int32_t port, const std::string& name, const std::string& value);

// "disconnect" sets bit 0x000100 of SystemFlag3; "soft_retrain" writes
// 810007 to VmeDslCmd. Both count in ModemCount.iManualDisc and log it;
// a refused write throws WriteVarByName's DeskError before anything is
// counted. Any other action does nothing. Returns 0.
std::int32_t ModemAction(DeskModule& m, std::int32_t port, const std::string& action);

// count words of far-end memory from address (hex), six hex digits each,
// through the mailbox on line port 1 (port and space are not used). ""
// when count is above 128, or when three attempts failed
// (m.lastMailboxError says why).
std::string ReadMemoryR(DeskModule& m, std::int32_t port, const std::string& address, std::int32_t space,
                        std::int32_t count);

}  // namespace qdesk
