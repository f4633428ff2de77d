#pragma once

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// Watches for message boxes while it lives and closes each with its first button, as a user
// would, recording what each showed and what the rest of the application looked like then.
class ModalCloser {
public:
    struct Seen {
        QString title;
        QString text;
        QStringList buttons;
        bool modal = false;
        int otherWindowsVisible = 0; // top-level windows on screen beside the box meanwhile
        int cursorShape = -1;        // the application's override cursor, -1 for none
    };

    ModalCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }

    const QList<Seen>& seen() const { return m_seen; }

private:
    void poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        Seen seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.modal = box->isModal();
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (const QWidget* window : windows) {
            seen.otherWindowsVisible += window != box && window->isVisible() ? 1 : 0;
        }
        const QCursor* cursor = QApplication::overrideCursor();
        seen.cursorShape = cursor != nullptr ? int(cursor->shape()) : -1;
        const QList<QAbstractButton*> buttons = box->buttons();
        for (const QAbstractButton* button : buttons) {
            seen.buttons.append(button->text());
        }
        m_seen.append(seen);
        if (!buttons.isEmpty()) {
            buttons.first()->click();
        } else {
            box->close();
        }
    }

    QTimer m_timer;
    QList<Seen> m_seen;
};
