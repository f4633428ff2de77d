/*
 * Makes the rows from which a window's table is written, one function for each kind of control.
 * Each passes the common columns to row() and then sets the few fields its kind adds; the others
 * keep the defaults of ControlRow. Nothing is checked here, neither that names are unique nor that
 * focus orders differ, so the table's writer must see to that.
 */
#include "control_table.h"

namespace Control {

namespace {

// The strings are taken by value and moved on, so a temporary passed to a maker reaches the row
// without a copy.
ControlRow row(QString name, ControlKind kind, Twips::Rect place, QString content, int focusOrder)
{
    ControlRow made;
    made.name = std::move(name);
    made.kind = kind;
    made.place = place;
    made.content = std::move(content);
    made.focusOrder = focusOrder;
    return made;
}

} // namespace

ControlRow label(QString name, Twips::Rect place, QString text, int focusOrder, QString buddy)
{
    ControlRow made = row(std::move(name), ControlKind::Label, place, std::move(text), focusOrder);
    // Empty unless the caller names a control, which must be given by its row's name, as in the
    // label "lblKey" for "txtKey".
    made.buddy = std::move(buddy);
    return made;
}

ControlRow lineView(QString name, Twips::Rect place, QString text, int focusOrder)
{
    return row(std::move(name), ControlKind::LineView, place, std::move(text), focusOrder);
}

ControlRow textArea(QString name, Twips::Rect place, QString text, int focusOrder)
{
    return row(std::move(name), ControlKind::TextArea, place, std::move(text), focusOrder);
}

ControlRow checkBox(QString name, Twips::Rect place, QString caption, bool checked, int focusOrder)
{
    ControlRow made =
        row(std::move(name), ControlKind::CheckBox, place, std::move(caption), focusOrder);
    made.checked = checked;
    return made;
}

ControlRow pushButton(QString name, Twips::Rect place, QString caption, int focusOrder)
{
    return row(std::move(name), ControlKind::PushButton, place, std::move(caption), focusOrder);
}

ControlRow pictureButton(QString name, Twips::Rect place, QString picture, int focusOrder,
                         QString accessibleName, QString largerPicture, QString pressedPicture,
                         QString disabledPicture)
{
    // The picture's path travels in content, where other kinds keep their text. The four strings
    // after focusOrder share one type, so the compiler does not notice if two are swapped; the
    // larger picture comes before the pressed and disabled ones.
    ControlRow made =
        row(std::move(name), ControlKind::PictureButton, place, std::move(picture), focusOrder);
    made.accessibleName = std::move(accessibleName);
    made.largerPicture = std::move(largerPicture);
    made.pressedPicture = std::move(pressedPicture);
    made.disabledPicture = std::move(disabledPicture);
    return made;
}

ControlRow pictureFrame(QString name, Twips::Rect place, QString picture, QString accessibleName)
{
    // The focus order is fixed at 0, so a frame shares that number with the table's first control.
    ControlRow made = row(std::move(name), ControlKind::PictureFrame, place, std::move(picture), 0);
    made.accessibleName = std::move(accessibleName);
    return made;
}

ControlRow list(QString name, Twips::Rect place, int focusOrder)
{
    return row(std::move(name), ControlKind::List, place, {}, focusOrder);
}

ControlRow readOnlyText(QString name, Twips::Rect place, int focusOrder)
{
    return row(std::move(name), ControlKind::ReadOnlyText, place, {}, focusOrder);
}

ControlRow passwordBox(QString name, Twips::Rect place, int focusOrder)
{
    // There is no parameter for a text, so the row's content is empty.
    return row(std::move(name), ControlKind::PasswordBox, place, {}, focusOrder);
}

} // namespace Control
