/*
 * Turns a LinkResult fault into the error callers raise: a missing function becomes an entry-point
 * error, and any other fault becomes file-not-found.
 */
#include "UI/core/binding/LinkApi.h"

namespace qdesk {

LinkFaultError linkFaultError(const LinkResult& r) {
    if (r.fault == LinkFault::FunctionMissing) {
        return LinkFaultError(ErrorNumber::EntryPointNotFound, "Can't find DLL entry point " + r.detail);
    }
    return LinkFaultError(ErrorNumber::FileNotFound, "File not found: " + r.detail);
}

int requireLinkValue(const LinkResult& r) {
    if (!r.reached()) {
        throw linkFaultError(r);
    }
    return r.value;
}

}  // namespace qdesk
