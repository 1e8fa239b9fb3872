/*
 * The model, then a server built on it, then the library connected to that server's port: each
 * needs the one before. close disconnects the link before stopping the server, and reads the
 * model's violations before anything is released.
 */
#include "BoxLinkSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace deskwin {

void BoxLinkSession::open() {
    m_model = std::make_unique<qsim::BoxModel>();
    m_server = std::make_unique<qsim::TcpBoxServer>(*m_model);
    ASSERT_TRUE(m_server->start());
    const char* bin = std::getenv("QUELBRIN_BIN");
    ASSERT_NE(bin, nullptr);
    m_link = std::make_unique<qdesk::QuelbrinLinkLibrary>(bin);
    m_link->SetIPPort("127.0.0.1", m_server->port());
    const qdesk::LinkResult r = m_link->QBAction(ACTION_INIT, 30);
    ASSERT_TRUE(r.reached()) << r.detail;
    ASSERT_EQ(r.value, 1);
}

void BoxLinkSession::close() {
    if (m_link) {
        m_link->QBAction(ACTION_UNINIT, 0);
    }
    if (m_server) {
        m_server->stop();
    }
    const std::vector<std::string> violations = m_model ? m_model->violations() : std::vector<std::string>{};
    EXPECT_EQ(violations, std::vector<std::string>{});
    m_link.reset();
    m_server.reset();
    m_model.reset();
}

}  // namespace deskwin
