/*
 * Replaces the combo box's items with PortListItems' strings, in order, then selects the first.
 */
#include "UI/app/PortList.h"

#include "UI/core/desk/DeskCaption.h"

#include <QComboBox>

namespace qdesk {

void FillPortList(QComboBox& combo, const SysSetting& settings) {
    combo.clear();
    for (const std::string& item : PortListItems(settings)) {
        combo.addItem(QString::fromStdString(item));
    }
    combo.setCurrentIndex(0);
}

}  // namespace qdesk
