#pragma once

class QString;
class QWidget;

// Shows text in a modal box with one OK button and the application's title as caption;
// returns when the user has closed it.
void messageBox(const QString& text, QWidget* parent = nullptr);
