#pragma once
// What the MIB watch list and the MIB dumps need from the rest of the
// workbench window and the main window: the caption (with its program-log
// line) and the test condition frame's line length (cmbDistance) and noise
// check box (chkNoise). The window implements it; tests give a fake.
// User-interface thread only.

#include <string>

namespace qdesk {

class MibWorkbenchHost {
public:
    virtual ~MibWorkbenchHost() = default;
    // The main window's caption; with bLog the text also goes to the program log.
    virtual void ShowCaption(const std::string& text, bool bLog) = 0;
    virtual std::string distanceText() const = 0;
    virtual bool noiseTicked() const = 0;
};

}  // namespace qdesk
