#include "message_box.h"

#include "application_title.h"

#include <QMessageBox>

void messageBox(const QString& text, QWidget* parent)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
