#pragma once

#include "modal_closer.h"

#include <main_window/frm_main.h>

#include <QTest>

#include <memory>

// The main window as the program starts it, its greeting answered: a suite's init() opens one
// for each case and its cleanup() closes it.
class MainWindowFixture {
protected:
    void openWindow()
    {
        const ModalCloser closer;
        m_window = frmMain::start();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void closeWindow() { m_window.reset(); }

    // The window's control of that name.
    template <typename T> T* control(const QString& name) const
    {
        return m_window->findChild<T*>(name, Qt::FindDirectChildrenOnly);
    }

    std::unique_ptr<frmMain> m_window;
};
