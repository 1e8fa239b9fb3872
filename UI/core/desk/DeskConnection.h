#pragma once
// The link to the box as the main window drives it: the Connect menu (connect
// or disconnect by its caption), the caption with its program-log line, and
// the records the rest of the program reads after a connect: FwInfo and the
// link check's LinkState.
//
// Connect: SetIPPort, SetUSBSerialNumber (when a serial is set), the
// hardware part of the caption, code 1 with the transport; on success code
// 35 with the MIB setting and, below TCP, code 8 (advanced mode) and code 4;
// then, connected or not, the firmware information into the caption.
// Disconnect: code 2, "&Connect", "Disconnected!", LinkState stopped.
//
// Calls block for as long as the library does (connect settles for a
// second). A library that cannot be reached throws DeskError to the caller
// (the window's handler shows it). User-interface thread only.

#include "UI/core/vars/DeskModule.h"
#include "UI/core/desk/DeskView.h"
#include "UI/core/vars/FwInfo.h"
#include "UI/core/desk/LinkCheck.h"

#include <string>

namespace qdesk {

constexpr const char* kConnectCaption = "&Connect";
constexpr const char* kDisconnectCaption = "dis&Connect";

class DeskConnection {
public:
    DeskConnection(DeskModule& module, DeskView& view) : m_module(module), m_view(view) {}
    DeskConnection(const DeskConnection&) = delete;
    DeskConnection& operator=(const DeskConnection&) = delete;

    // The Connect menu: disconnects when it reads "dis&Connect", else connects.
    void mnuConnect_Click();
    void connect();
    void disconnect();

    // Sets the caption; with bLog the text also goes to the program log
    // (an empty text too).
    void ShowCaption(const std::string& strCaption, bool bLog);

    FwInfo fwInfo;
    LinkState linkState;

private:
    DeskModule& m_module;
    DeskView& m_view;
};

}  // namespace qdesk
