#pragma once
// The message boxes of a close that nobody watches. A library that runs Qt
// itself (QuelbrinLink, for its display window) shows its boxes through its
// own copy of the host services, past the program's prompter: a socket error
// of a box that stopped answering would hold the close until someone clicks
// OK. Once installed, every message box that shows is said on standard
// error and in the program log, and closed at once through its escape
// button (OK, Cancel or No), so the close goes on. It lives until the
// process ends. User-interface thread only.

#include <QObject>

namespace qdesk {

class AppContext;

class UnattendedBoxes : public QObject {
public:
    explicit UnattendedBoxes(AppContext& ctx, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& m_ctx;
};

}  // namespace qdesk
