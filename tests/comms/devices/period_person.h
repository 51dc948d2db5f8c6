#pragma once
// The person in the from/to dialog of a period download, as soon as it comes up: reads the span it proposes,
// lets `choose` move the start, and presses OK.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QTimeEdit>
#include <QTimer>

#include <functional>

struct PeriodPerson {
    QString proposedFrom, proposedTo; // "dd/MM/yy HH:mm:ss"

    explicit PeriodPerson(std::function<void(QDateEdit& fromDate, QTimeEdit& fromTime)> choose)
        : choose_(std::move(choose)) {
        look(0);
    }

private:
    std::function<void(QDateEdit&, QTimeEdit&)> choose_;

    // The span's request is waited for beside the event loop: the dialog comes up some turns later.
    void look(int turns) {
        QTimer::singleShot(0, [this, turns] {
            auto* period = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!period && turns < 100000) return look(turns + 1);
            ASSERT_NE(period, nullptr);
            EXPECT_EQ(period->objectName(), "CSelectDateTimeDlg");
            auto* fromDate = period->findChild<QDateEdit*>("1136");
            auto* fromTime = period->findChild<QTimeEdit*>("1132");
            proposedFrom = fromDate->date().toString("dd/MM/yy") + " " + fromTime->time().toString("HH:mm:ss");
            proposedTo = period->findChild<QDateEdit*>("1139")->date().toString("dd/MM/yy") + " " +
                         period->findChild<QTimeEdit*>("1134")->time().toString("HH:mm:ss");
            choose_(*fromDate, *fromTime);
            period->findChild<QPushButton*>("1")->click();
        });
    }
};
