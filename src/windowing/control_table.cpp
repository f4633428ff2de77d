#include "control_table.h"

namespace Control {

namespace {

ControlSpec row(QString name, ControlKind kind, Twips::Rect place, QString content, int focusOrder)
{
    ControlSpec spec;
    spec.name = std::move(name);
    spec.kind = kind;
    spec.place = place;
    spec.content = std::move(content);
    spec.focusOrder = focusOrder;
    return spec;
}

} // namespace

ControlSpec label(QString name, Twips::Rect place, QString text, int focusOrder, QString buddy)
{
    ControlSpec spec = row(std::move(name), ControlKind::Label, place, std::move(text), focusOrder);
    spec.buddy = std::move(buddy);
    return spec;
}

ControlSpec lineBox(QString name, Twips::Rect place, QString text, int focusOrder)
{
    return row(std::move(name), ControlKind::LineBox, place, std::move(text), focusOrder);
}

ControlSpec textArea(QString name, Twips::Rect place, QString text, int focusOrder)
{
    return row(std::move(name), ControlKind::TextArea, place, std::move(text), focusOrder);
}

ControlSpec checkBox(QString name, Twips::Rect place, QString caption, bool checked, int focusOrder)
{
    ControlSpec spec =
        row(std::move(name), ControlKind::CheckBox, place, std::move(caption), focusOrder);
    spec.checked = checked;
    return spec;
}

ControlSpec pushButton(QString name, Twips::Rect place, QString caption, int focusOrder)
{
    return row(std::move(name), ControlKind::PushButton, place, std::move(caption), focusOrder);
}

ControlSpec pictureButton(QString name, Twips::Rect place, QString picture, int focusOrder,
                          QString accessibleName, QString largerPicture, QString pressedPicture,
                          QString disabledPicture)
{
    ControlSpec spec =
        row(std::move(name), ControlKind::PictureButton, place, std::move(picture), focusOrder);
    spec.accessibleName = std::move(accessibleName);
    spec.largerPicture = std::move(largerPicture);
    spec.pressedPicture = std::move(pressedPicture);
    spec.disabledPicture = std::move(disabledPicture);
    return spec;
}

ControlSpec pictureFrame(QString name, Twips::Rect place, QString picture, QString accessibleName)
{
    ControlSpec spec =
        row(std::move(name), ControlKind::PictureFrame, place, std::move(picture), 0);
    spec.accessibleName = std::move(accessibleName);
    return spec;
}

} // namespace Control
