#pragma once
// The download dialogs' file lists keep their columns at fixed shares of the visible width.

#include <QCoreApplication>
#include <QHeaderView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

inline void expectColumnShares(QWidget& dialog, QTreeWidget& list, const std::vector<int>& percents) {
    for (int width : {420, 760}) {
        dialog.resize(width, 360);
        QCoreApplication::processEvents();
        const int visible = list.viewport()->width();
        for (size_t i = 0; i < percents.size(); ++i)
            EXPECT_EQ(list.header()->sectionSize(int(i)), visible * percents[i] / 100)
                << "column " << i << " at a dialog " << width << " wide";
    }
}
