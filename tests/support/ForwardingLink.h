#pragma once
// A link that passes every call on to another link (a fake or the real
// library), so a test's link overrides only the calls it answers or watches
// itself. The target is held by reference and must outlive the first call;
// a derived class may hand over one of its own members.

#include "UI/core/binding/LinkApi.h"

#include <string>

namespace deskwin {

class ForwardingLink : public qdesk::LinkApi {
public:
    explicit ForwardingLink(qdesk::LinkApi& target) : m_target(target) {}

    qdesk::LinkResult QBAction(int code, int value) override { return m_target.QBAction(code, value); }
    qdesk::LinkResult QBGetLastError(int u, int& e) override { return m_target.QBGetLastError(u, e); }
    qdesk::LinkResult ReadMemory(int p, const std::string& a, std::string& v, int s) override {
        return m_target.ReadMemory(p, a, v, s);
    }
    qdesk::LinkResult WriteMemory(int p, const std::string& a, const std::string& v, int s) override {
        return m_target.WriteMemory(p, a, v, s);
    }
    qdesk::LinkResult ReadMIB(int p, int g, int t, int i, int pa, int iv, std::string& v) override {
        return m_target.ReadMIB(p, g, t, i, pa, iv, v);
    }
    qdesk::LinkResult WriteMIB(int p, int g, int t, int i, int pa, const std::string& v) override {
        return m_target.WriteMIB(p, g, t, i, pa, v);
    }
    qdesk::LinkResult DescMIB(int p, int g, int t, int i, int pa, int iv, std::string& v) override {
        return m_target.DescMIB(p, g, t, i, pa, iv, v);
    }
    qdesk::LinkResult DescDriver(std::string& v) override { return m_target.DescDriver(v); }
    qdesk::LinkResult DumpMemory(int p, int s, const std::string& a, int c, const std::string& f, int fo) override {
        return m_target.DumpMemory(p, s, a, c, f, fo);
    }
    qdesk::LinkResult DumpMemoryWithCount(int c, const std::string& a, int s, const std::string& a2,
                                          int s2) override {
        return m_target.DumpMemoryWithCount(c, a, s, a2, s2);
    }
    qdesk::LinkResult ReadRemoteFile(const std::string& l, const std::string& r) override {
        return m_target.ReadRemoteFile(l, r);
    }
    qdesk::LinkResult WriteRemoteFile(const std::string& l, const std::string& r) override {
        return m_target.WriteRemoteFile(l, r);
    }
    qdesk::LinkResult RawCommand(const std::string& t) override { return m_target.RawCommand(t); }
    qdesk::LinkResult SetIPPort(const std::string& a, int p) override { return m_target.SetIPPort(a, p); }
    qdesk::LinkResult SetUSBSerialNumber(const std::string& s) override { return m_target.SetUSBSerialNumber(s); }

private:
    qdesk::LinkApi& m_target;
};

}  // namespace deskwin
