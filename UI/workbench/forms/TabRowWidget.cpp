#include "UI/workbench/forms/TabRowWidget.h"

#include "UI/workbench/forms/TabRowBar.h"

namespace qdesk {

TabRowWidget::TabRowWidget(int perRow, QWidget* parent) : QTabWidget(parent) {
    auto* bar = new TabRowBar(perRow, this);
    // Named as the tab control's own strip is.
    bar->setObjectName(QStringLiteral("qt_tabwidget_tabbar"));
    setTabBar(bar);
}

}  // namespace qdesk
