#pragma once
// What the device reply harnesses share: a device on the in-memory line, on a manual clock (silence costs no
// time), that gives for each request written the next reply of the input (a length byte and that many bytes; a
// length of 0 is silence), and the steps of a session, run while replies are left (a step past them would only
// wait out its silences). Each input starts from an empty scratch folder: what a session stores (a hardware
// file, passwords) must not reach the next.

#include "platform/clock.h"
#include "platform/comm/memory_port.h"
#include "tests/fuzz/support.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>

namespace fxfuzz {

class Replies {
public:
    // The replies start after the input's first byte.
    Replies(const uint8_t* data, size_t size) : data_(data), size_(size) {
        clearScratch();
        line->respond([this](fx::comm::MemoryLine& l, const fx::comm::Bytes&) {
            if (at_ >= size_)
                return;
            const size_t n = std::min<size_t>(data_[at_], size_ - at_ - 1);
            if (n > 0)
                l.feed(fx::comm::Bytes(data_ + at_ + 1, data_ + at_ + 1 + n));
            at_ += 1 + n;
        });
    }

    bool left() const { return at_ < size_; }

    void steps(std::initializer_list<std::function<void()>> session) const {
        for (const auto& step : session) {
            if (!left())
                return;
            step();
        }
    }

    fx::clock::Manual clock;
    std::shared_ptr<fx::comm::MemoryLine> line = std::make_shared<fx::comm::MemoryLine>(&clock);

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 1;
};

} // namespace fxfuzz
