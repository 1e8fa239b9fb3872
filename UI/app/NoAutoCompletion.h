#pragma once
// What was typed is what runs: no editable combo box of the program
// completes the operator's text from its own list. An editable QComboBox
// completes inline by default, so typing "msg" and Enter would run an
// earlier "msg into-dir-1". The list stays, as a history to pick from.
//
// An application-wide event filter takes the completer off every editable
// combo box when it is shown or gets the focus, whichever window made it.
// Install one per program, after the QApplication; user-interface thread.

#include <QObject>

class QComboBox;

namespace qdesk {

class NoAutoCompletion final : public QObject {
public:
    // Filters the running QApplication's events; does nothing without one.
    NoAutoCompletion();
    ~NoAutoCompletion() override;
    NoAutoCompletion(const NoAutoCompletion&) = delete;
    NoAutoCompletion& operator=(const NoAutoCompletion&) = delete;

    // Takes the completer off one combo box (editable or not; a box made
    // editable later gets a new one, which the filter takes off in turn).
    static void apply(QComboBox* combo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qdesk
