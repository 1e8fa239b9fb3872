/*
 * Drives connecting and disconnecting through LinkApi and keeps the settings' connected flag and
 * the Connect menu's caption in step. Connect and disconnect both show and log the caption text
 * through ShowCaption.
 */
#include "UI/core/desk/DeskConnection.h"

#include "UI/core/desk/DeskCaption.h"
#include "UI/core/base/DeskLogs.h"

namespace qdesk {

void DeskConnection::mnuConnect_Click() {
    if (m_view.connectCaption() == kDisconnectCaption) {
        disconnect();
    } else {
        connect();
    }
}

void DeskConnection::connect() {
    SysSetting& s = m_module.ctx.settings();
    LinkApi& link = m_module.link;
    // Only the fault matters here: requireLinkValue throws when the library cannot be reached, and
    // the function's own return value is dropped.
    requireLinkValue(link.SetIPPort(s.strIP, s.iIPPort));
    if (!s.strUsbSerial.empty()) {
        requireLinkValue(link.SetUSBSerialNumber(s.strUsbSerial));
    }
    BuildHWInfo(s);
    const int r = requireLinkValue(link.QBAction(ACTION_INIT, s.iCommVer));
    // A zero from the init call counts as a failed connect. The flag and the menu caption then
    // stay unchanged, but the firmware information is still read and shown.
    if (r != 0) {
        requireLinkValue(link.QBAction(ACTION_MIB2, s.bMIB2 ? 1 : 0));
        // Only transports with codes below 30 (10 and 20) get the display and the Quelbrin init.
        if (s.iCommVer < 30) {
            if (s.bAdvMode) {
                requireLinkValue(link.QBAction(ACTION_SHOWDISPLAY, m_view.windowHandle()));
            }
            requireLinkValue(link.QBAction(ACTION_INITQUELBRIN, 0));
        }
        s.bConnected = true;
        m_view.setConnectCaption(kDisconnectCaption);
        ShowCaption("Connected", true);
    }
    ReadFwInfo(m_module, fwInfo);
    ShowCaption(GetFwInfoText(fwInfo, 0), true);
}

void DeskConnection::disconnect() {
    m_module.ctx.settings().bConnected = false;
    // The window's state follows even when the library cannot be reached.
    const LinkResult r = m_module.link.QBAction(ACTION_UNINIT, 0);
    m_view.setConnectCaption(kConnectCaption);
    ShowCaption("Disconnected!", true);
    linkState.iState = kLinkStopped;
    // The fault is raised only after the flag, the caption and the link state have changed, so the
    // window is already shown as disconnected.
    requireLinkValue(r);
}

void DeskConnection::ShowCaption(const std::string& strCaption, bool bLog) {
    m_view.setCaption(CaptionText(strCaption, m_module.ctx.settings().strHWInfo));
    if (bLog) {
        std::string path;
        AppendLog(m_module.ctx, path, strCaption, false);
    }
}

}  // namespace qdesk
