/*
 * Routes the libraries' message-box requests to the program's prompter by installing a handler for
 * the lifetime of a LibraryBoxes object. The previous handler is restored when the object is
 * destroyed. Requests made on the user-interface thread are shown at once. Requests from other
 * threads are queued to m_receiver on that thread, or, once unattended, written to standard error
 * at once.
 */
#include "UI/app/LibraryBoxes.h"

#include "UI/core/base/AppContext.h"

#include <QMetaObject>

#include <cstdio>

namespace qdesk {
namespace {

// The None case and any value outside the switch both fall through to PromptIcon::None.
PromptIcon promptIcon(qplat::MessageIcon icon) {
    switch (icon) {
        case qplat::MessageIcon::Information:
            return PromptIcon::Information;
        case qplat::MessageIcon::Warning:
            return PromptIcon::Warning;
        case qplat::MessageIcon::Critical:
            return PromptIcon::Critical;
        case qplat::MessageIcon::None:
            break;
    }
    return PromptIcon::None;
}

}  // namespace

LibraryBoxes::LibraryBoxes(AppContext& ctx) : m_ctx(ctx), m_uiThread(std::this_thread::get_id()) {
    m_previous = qplat::setMessageHandler([this](const qplat::MessageBoxRequest& box) {
        if (std::this_thread::get_id() == m_uiThread) {
            show(box);
        } else if (m_unattended) {
            // Joined as "caption: text", or the text alone when the caption is empty.
            const std::string text = box.caption.empty() ? box.text : box.caption + ": " + box.text;
            std::fprintf(stderr, "QuelbrinDesk: %s\n", text.c_str());
            std::fflush(stderr);
        } else {
            // The box is captured by copy because the caller returns before the queued call runs.
            QMetaObject::invokeMethod(&m_receiver, [this, box] { show(box); }, Qt::QueuedConnection);
        }
    });
}

LibraryBoxes::~LibraryBoxes() {
    qplat::setMessageHandler(std::move(m_previous));
}

void LibraryBoxes::show(const qplat::MessageBoxRequest& box) {
    // A library box has its own caption ("Digital Quelbrin", "Socket Error"),
    // empty before the first connect, where the program's title stands.
    m_ctx.prompter().message(box.text, box.caption, PromptButtons::Ok, promptIcon(box.icon));
}

}  // namespace qdesk
