#pragma once
// FillPortList: a line-port picker filled from the enabled ports ("1-P01",
// "3-P03"; "1-P01" when none is enabled) with its first item selected, so
// the picker's selection handler makes that port the current one. The
// monitor, the workbench and the preference window use it. User-interface
// thread only.

#include "UI/core/base/SysSetting.h"

class QComboBox;

namespace qdesk {

void FillPortList(QComboBox& combo, const SysSetting& settings);

}  // namespace qdesk
