/*
 * Builds a small fixed-size logger window with a dump-kind picker and a Start button, both placed
 * by hand. Clicking Start stores the chosen item's number in m_kind.
 */
#include "UI/core/forms/frmLogger.h"

#include "UI/core/Conversions.h"
#include "UI/core/TextHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace qdesk {

frmLogger::frmLogger(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Logger"));
    auto* caption = new QLabel(QStringLiteral("Logger Name:"), this);
    caption->setGeometry(8, 10, 80, 20);
    cmbLogger = new QComboBox(this);
    cmbLogger->setObjectName(QStringLiteral("cmbLogger"));
    cmbLogger->setGeometry(90, 8, 160, 24);
    cmbLogger->addItems(
        {QStringLiteral("1-Dump OT SNRs"), QStringLiteral("2-Dump RT SNRs"), QStringLiteral("3-Dump XY Memory")});
    cmbLogger->setCurrentIndex(0);
    btnLogger = new QPushButton(QStringLiteral("Start"), this);
    btnLogger->setObjectName(QStringLiteral("btnLogger"));
    btnLogger->setGeometry(260, 8, 70, 24);
    // The number is the text before the first "-" of the current item, so "2-Dump RT SNRs" gives
    // 2. Text that does not convert gives 0.
    connect(btnLogger, &QPushButton::clicked, this, [this] {
        const Converted<std::int32_t> kind =
            tryToLong(GetField(cmbLogger->currentText().toLatin1().toStdString(), "-", 1));
        m_kind = kind.ok() ? kind.value : 0;
    });
    setFixedSize(340, 44);
}

}  // namespace qdesk
