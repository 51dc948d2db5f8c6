#pragma once
// When a window painted, on the suite's clock: what a person sees of a window that must not freeze.

#include "platform/clock.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace dmtest {

struct PaintTimes : QObject {
    std::vector<int64_t> paints; // [ms]
    void watch(QWidget& w) { w.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) paints.push_back(fx::clock::now_ms());
        return false;
    }
    // The longest time between two paints [ms].
    int64_t longestWithoutPaint() const {
        int64_t longest = 0;
        for (size_t i = 1; i < paints.size(); ++i) longest = std::max(longest, paints[i] - paints[i - 1]);
        return longest;
    }
};

} // namespace dmtest
