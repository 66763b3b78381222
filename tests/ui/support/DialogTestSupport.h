#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

#include <functional>
#include <string>

namespace ui_test {

// Runs inside as soon as an event loop deeper than outerLevel runs; never
// once context, when given, is gone.
inline void RunInLoopDeeperThan(int outerLevel, const std::function<void()>& inside,
                                const QObject* context = nullptr) {
    QTimer::singleShot(0, context, [outerLevel, inside, context] {
        if (QThread::currentThread()->loopLevel() > outerLevel)
            inside();
        else
            RunInLoopDeeperThan(outerLevel, inside, context);
    });
}

// Runs inside once the next modal loop has been entered; inside must close
// the dialog (the test watchdog fails a test whose dialog stays open). A
// timer may fire while the dialog is still being shown, before its loop runs,
// and a dialog closed then would leave its loop running for ever. A test
// that expects no modal loop passes the dialog as context, so that the wait
// ends with it.
inline void WhileModal(const std::function<void()>& inside, const QObject* context = nullptr) {
    RunInLoopDeeperThan(QThread::currentThread()->loopLevel(), inside, context);
}

// The class and text of a control, for a failure message.
inline std::string DescribeControl(QWidget* child) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(child))
        text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(child))
        text = button->text();
    else if (auto* field = qobject_cast<QLineEdit*>(child))
        text = field->text();
    return std::string(child->metaObject()->className()) + " \"" + text.toStdString() + "\"";
}

// Lays the dialog out as it shows and checks every visible control of it: it
// lies inside the dialog and its caption or text fits.
inline void ExpectNothingCutOff(QDialog& dialog) {
    dialog.show();
    QApplication::processEvents();
    const QRect inside = dialog.rect();
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        if (!child->isVisible())
            continue;
        const QRect place(child->mapTo(&dialog, QPoint(0, 0)), child->size());
        EXPECT_TRUE(inside.contains(place)) << DescribeControl(child) << " outside the dialog";
        if (auto* label = qobject_cast<QLabel*>(child); label && label->pixmap().isNull()) {
            const int needed =
                label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            EXPECT_GE(label->height(), needed) << DescribeControl(child);
            if (!label->wordWrap()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << DescribeControl(child);
            }
        }
        if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QGroupBox*>(child)) {
            EXPECT_GE(child->width(), child->minimumSizeHint().width()) << DescribeControl(child);
        }
        if (auto* field = qobject_cast<QLineEdit*>(child)) {
            constexpr int TextMargins = 4; // QLineEdit keeps 2 pixels either side of its text
            EXPECT_GE(field->width() - TextMargins, field->fontMetrics().horizontalAdvance(field->text()))
                << DescribeControl(child);
        }
    }
    dialog.hide();
}

} // namespace ui_test
