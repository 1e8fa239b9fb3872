#pragma once
// frmLogger: the logger window, "Logger": a list of three logging kinds and
// a Start button that reads the chosen kind's number. Nothing in the program
// opens it. User-interface thread only.

#include <QWidget>

class QComboBox;
class QPushButton;

namespace qdesk {

class frmLogger final : public QWidget {
public:
    explicit frmLogger(QWidget* parent = nullptr);

    // The number of the chosen kind, as the Start button last read it.
    int chosenKind() const { return m_kind; }

private:
    QComboBox* cmbLogger = nullptr;
    QPushButton* btnLogger = nullptr;
    int m_kind = 0;
};

}  // namespace qdesk
