#pragma once
// The MIB exports and a reader that tells a result from the caller's blanks.

#include <string>
#include <vector>

#include "Dll/QuelbrinLink.h"

namespace mibtest {

struct MibText {
    int result = 0;
    std::string text;  // the output text on 1; "" when the blanks stayed, else "touched"
};

inline MibText callInto(int (*f)(int, int, int, int, int, int, char*), int port, int group, int table, int index,
                        int param) {
    std::vector<char> buf(4096, ' ');
    buf.back() = '\0';
    MibText r;
    r.result = f(port, group, table, index, param, 1, buf.data());
    if (r.result == 1) {
        r.text = buf.data();
    } else if (buf.front() != ' ') {
        r.text = "touched";
    }
    return r;
}

inline MibText readMib(int port, int group, int table, int index, int param) {
    return callInto(ReadMIB, port, group, table, index, param);
}

inline MibText descMib(int port, int group, int table, int index, int param) {
    return callInto(DescMIB, port, group, table, index, param);
}

}  // namespace mibtest
