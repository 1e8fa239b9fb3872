#pragma once
// What a window does when one of its event handlers fails: the operator sees
// "<handler> error: num=<n>,desc=<description>" in a message box and the
// window goes on. The number and description are those of the DeskError the
// exception stands for (toDeskError), so every window words it the same way.
// Exceptions that are not std::exception pass through. User-interface thread
// only (the prompter shows a dialog).

#include "UI/core/base/Prompter.h"

#include <exception>
#include <functional>
#include <string>

namespace qdesk {

// The message text for a failed handler.
std::string handlerErrorText(const std::string& handler, const std::exception& e);

// Runs body; a std::exception it throws is shown through prompter.
void runHandlerReportingErrors(Prompter& prompter, const std::string& handler,
                               const std::function<void()>& body);

}  // namespace qdesk
