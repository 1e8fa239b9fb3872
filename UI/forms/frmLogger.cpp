/*
 * Builds the Logger window with controls at fixed pixel positions. The Start button takes the
 * chosen item's text, splits it on "-", converts field 1 and stores the result in m_kind, which
 * chosenKind() returns. Nothing is sent anywhere; the value only waits to be read.
 */
#include "UI/forms/frmLogger.h"

#include "UI/core/base/Conversions.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/forms/FormText.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace qdesk {

frmLogger::frmLogger(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Logger"));
    cmbLogger = new QComboBox(this);
    cmbLogger->setObjectName(QStringLiteral("cmbLogger"));
    cmbLogger->setGeometry(96, 8, 160, 24);
    // The label sits to the left of the combo box, from x 8 to x 94.
    labelFor(QStringLiteral("Logger Name:"), cmbLogger, this)->setGeometry(8, 10, 86, 20);
    cmbLogger->addItems(
        {QStringLiteral("1-Dump OT SNRs"), QStringLiteral("2-Dump RT SNRs"), QStringLiteral("3-Dump XY Memory")});
    cmbLogger->setCurrentIndex(0);
    btnLogger = new QPushButton(QStringLiteral("Start"), this);
    btnLogger->setObjectName(QStringLiteral("btnLogger"));
    btnLogger->setGeometry(260, 8, 70, 24);
    connect(btnLogger, &QPushButton::clicked, this, [this] {
        // The item text is converted with toLatin1 rather than localString.
        const Converted<std::int32_t> kind =
            tryToLong(GetField(cmbLogger->currentText().toLatin1().toStdString(), "-", 1));
        // Text that does not convert stores 0 instead of raising an error.
        m_kind = kind.ok() ? kind.value : 0;
    });
    // Controls are placed by hand first so fitCaptions can widen any whose caption does not fit.
    fitCaptions(*this);
    // A sizable window that never hides its controls.
    setMinimumSize(340, 44);
    resize(340, 44);
}

}  // namespace qdesk
