#pragma once
// A port that passes every call on to the line it wraps: a case derives from it and overrides the calls it
// watches or changes, between a driver and its peer.

#include "platform/comm/port.h"

#include <memory>
#include <utility>

namespace fxtest {

class PortTap : public fx::comm::Port {
public:
    explicit PortTap(std::shared_ptr<fx::comm::Port> line) : line_(std::move(line)) {}
    bool setLine(const fx::comm::LineSettings& s) override { return line_->setLine(s); }
    bool setFlow(fx::comm::Flow flow) override { return line_->setFlow(flow); }
    void setDtr(bool on) override { line_->setDtr(on); }
    void setRts(bool on) override { line_->setRts(on); }
    bool cts() override { return line_->cts(); }
    bool dcd() override { return line_->dcd(); }
    size_t pending() override { return line_->pending(); }
    bool waitReadable(int timeout_ms) override { return line_->waitReadable(timeout_ms); }
    size_t read(uint8_t* buffer, size_t max) override { return line_->read(buffer, max); }
    size_t write(const uint8_t* bytes, size_t n) override { return line_->write(bytes, n); }
    void purgeInput() override { line_->purgeInput(); }
    void purgeOutput() override { line_->purgeOutput(); }
    void drainOutput() override { line_->drainOutput(); }
    void setBusyAbort(std::function<bool()> abort) override { line_->setBusyAbort(std::move(abort)); }
    void pause(int ms) override { line_->pause(ms); }

private:
    std::shared_ptr<fx::comm::Port> line_;
};

} // namespace fxtest
