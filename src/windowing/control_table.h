#pragma once

#include "twips.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class ControlKind {
    Label,
    LineView, // one-line text box, for texts of any size
    TextArea, // several-line text box
    CheckBox,
    PushButton,    // with a caption
    PictureButton, // with a picture in place of a caption
    PictureFrame,
    List,         // a list of items to pick one from
    ReadOnlyText, // several lines shown, wrapped, read-only (a TextArea)
    PasswordBox,  // one-line text box that hides what is typed
    ComboBox,     // a drop-down list of items to pick one from
};

// One control of a window: what it is, where it sits and what it holds when the window opens.
struct ControlRow {
    QString name;
    ControlKind kind = ControlKind::Label;
    Twips::Rect place;
    // The text or caption; for picture buttons and frames the picture's resource path.
    QString content;
    // Place in the focus order, 0 first. Labels have one too but take no focus.
    int focusOrder = 0;
    bool checked = false;
    // For labels: the control the label names, for assistive technology.
    QString buddy;
    // For picture buttons and frames: what assistive technology says.
    QString accessibleName;
    // For picture buttons: the pictures of the pressed and the disabled state, if any.
    QString pressedPicture;
    QString disabledPicture;
    // For picture buttons: a larger rendering of the picture, drawn from on denser screens.
    QString largerPicture;
};

// Rows of a window's table, one maker for each kind, with the columns in the table's order.
namespace Control {

ControlRow label(QString name, Twips::Rect place, QString text, int focusOrder, QString buddy = {});
ControlRow lineView(QString name, Twips::Rect place, QString text, int focusOrder);
ControlRow textArea(QString name, Twips::Rect place, QString text, int focusOrder);
ControlRow checkBox(QString name, Twips::Rect place, QString caption, bool checked, int focusOrder);
ControlRow pushButton(QString name, Twips::Rect place, QString caption, int focusOrder);
ControlRow pictureButton(QString name, Twips::Rect place, QString picture, int focusOrder,
                         QString accessibleName, QString largerPicture = {},
                         QString pressedPicture = {}, QString disabledPicture = {});
ControlRow pictureFrame(QString name, Twips::Rect place, QString picture, QString accessibleName);
ControlRow list(QString name, Twips::Rect place, int focusOrder);
ControlRow readOnlyText(QString name, Twips::Rect place, int focusOrder);
ControlRow passwordBox(QString name, Twips::Rect place, int focusOrder);
ControlRow comboBox(QString name, Twips::Rect place, int focusOrder);

} // namespace Control

// A window's icon: its name in the desktop's icon theme, and the pictures, one for each size,
// shown where the theme does not have it.
struct WindowIcon {
    QString themeName;
    QStringList pictures;
};

struct WindowTable {
    QString name;
    QString caption;
    Twips::Size clientArea;
    QList<ControlRow> controls;
    WindowIcon icon;
};
