#pragma once

#include <windowing/control_table.h>

#include <QPointer>
#include <QWidget>

// The three help windows: a line of instruction above a picture of a service's description
// pages in a browser.
namespace HelpWindows {

const WindowTable& frmUrl();
const WindowTable& frmSoapAction();
const WindowTable& frmXMLPeticion();

} // namespace HelpWindows

// Shows the help window of table held in slot, modeless; creates it when there is none.
void showHelpWindow(QPointer<QWidget>& slot, const WindowTable& table);
