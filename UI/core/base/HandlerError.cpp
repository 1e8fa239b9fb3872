/*
 * Catches a std::exception thrown by a handler body and shows it through the prompter, worded from
 * the DeskError that toDeskError derives from it, so the window goes on.
 */
#include "UI/core/base/HandlerError.h"

#include "UI/core/base/DeskError.h"

namespace qdesk {

std::string handlerErrorText(const std::string& handler, const std::exception& e) {
    const DeskError d = toDeskError(e);
    return handler + " error: num=" + std::to_string(d.number()) + ",desc=" + d.description();
}

void runHandlerReportingErrors(Prompter& prompter, const std::string& handler,
                               const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        prompter.message(handlerErrorText(handler, e));
    }
}

}  // namespace qdesk
