/*
 * Adapts a QTcpSocket to NoiseGenSocket by turning Qt signals into the four callbacks. One
 * single-shot timer serves as both deadlines. connectTo or send starts it, the connected and
 * readyRead signals stop it, and its timeout raises an error worded by whether a connection was
 * made. m_quiet drops the signals of a close the object makes itself.
 */
#include "UI/workbench/gear/QtNoiseGenSocket.h"

namespace qdesk {

QtNoiseGenSocket::QtNoiseGenSocket() {
    m_deadline.setSingleShot(true);
    QObject::connect(&m_socket, &QTcpSocket::connected, &m_socket, [this] {
        m_deadline.stop();
        if (m_events.onConnect) {
            m_events.onConnect();
        }
    });
    QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] {
        m_deadline.stop();
        const QByteArray bytes = m_socket.readAll();
        if (m_events.onData) {
            // Each readyRead hands over whatever bytes are buffered at that moment as one data
            // event.
            m_events.onData(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        }
    });
    QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket, [this] {
        m_deadline.stop();
        if (!m_quiet && m_events.onClose) {
            m_events.onClose();
        }
    });
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &m_socket,
                     [this](QAbstractSocket::SocketError error) {
                         // A remote close is the close event, not an error.
                         if (error == QAbstractSocket::RemoteHostClosedError || m_quiet) {
                             return;
                         }
                         raiseError(m_socket.errorString().toStdString());
                     });
    QObject::connect(&m_deadline, &QTimer::timeout, &m_socket, [this] {
        // Any state other than connected counts as still connecting, so the message names the
        // connect time-out.
        const bool connecting = m_socket.state() != QAbstractSocket::ConnectedState;
        raiseError(connecting ? "Connection time-out" : "No reply from the noise generator in time");
    });
}

QtNoiseGenSocket::~QtNoiseGenSocket() {
    m_events = {};
    // Clearing the events and setting quiet before abort keeps any signal it raises from reaching
    // the owner.
    m_quiet = true;
    m_socket.abort();
}

int QtNoiseGenSocket::state() const {
    switch (m_socket.state()) {
    case QAbstractSocket::UnconnectedState: return 0;
    case QAbstractSocket::HostLookupState: return 4;
    case QAbstractSocket::ConnectingState: return 6;
    case QAbstractSocket::ConnectedState: return 7;
    case QAbstractSocket::ClosingState: return 8;
    // Any other Qt state, such as bound or listening, maps to 9.
    default: return 9;
    }
}

void QtNoiseGenSocket::connectTo(const std::string& host, int port, int connectTimeoutMs) {
    m_quiet = false;
    m_socket.connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
    if (connectTimeoutMs > 0) {
        m_deadline.start(connectTimeoutMs);
    }
}

void QtNoiseGenSocket::send(std::string_view data, int replyTimeoutMs) {
    m_socket.write(data.data(), static_cast<qint64>(data.size()));
    m_socket.flush();
    if (replyTimeoutMs > 0) {
        m_deadline.start(replyTimeoutMs);
    }
}

void QtNoiseGenSocket::close() {
    m_deadline.stop();
    m_quiet = true;
    // Quiet holds only while abort runs, so its signals are dropped while a later connection's
    // signals are events again.
    m_socket.abort();
    m_quiet = false;
}

void QtNoiseGenSocket::raiseError(const std::string& description) {
    m_deadline.stop();
    if (m_events.onError) {
        m_events.onError(description);
    }
}

}  // namespace qdesk
