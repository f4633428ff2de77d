/*
 * Runs a modal message box whose text is taken as plain, so that tags in it show literally.
 */
#include "message_box.h"

#include "application_title.h"

#include <QMessageBox>

using namespace Qt::StringLiterals;

void messageBox(const QString& text, QWidget* parent)
{
    QMessageBox box(QMessageBox::NoIcon, Windowing::applicationTitle, text, QMessageBox::Ok,
                    parent);
    box.setObjectName(u"messageBox"_s);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
