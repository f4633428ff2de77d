/*
 * Describes the sign-in window as data, built once and shared by every window opened. The
 * constructor of frmSignIn looks the controls up by these names, so a name changed here has to
 * change there too.
 */
#include "frm_sign_in.h"

#include <resources/pictures.h>

using namespace Qt::StringLiterals;

namespace {

using namespace Control;

// Input rows are 420 apart, each label 60 lower than its box. Boxes and "Cancel" end at 5880 (1740
// + 4140, 4620 + 1260), which leaves a margin of 120 in the width of 6000.
WindowTable makeTable()
{
    // Name, place (left, top, width, height in twips), initial content, focus order.
    // clang-format off
    return WindowTable{
        .name = u"frmSignIn"_s,
        .caption = u"Sign in"_s,
        .clientArea = {6000, 4380},
        .controls = {
            label(u"lblRequest"_s, {120, 120, 5760, 1440}, {}, 0),
            label(u"lblMethod"_s, {120, 1680, 1500, 315}, u"Method"_s, 1, u"cboMethod"_s),
            comboBox(u"cboMethod"_s, {1740, 1620, 4140, 375}, 2),
            label(u"lblUser"_s, {120, 2100, 1500, 315}, u"User name"_s, 3, u"txtUser"_s),
            lineView(u"txtUser"_s, {1740, 2040, 4140, 375}, {}, 4),
            label(u"lblPassword"_s, {120, 2520, 1500, 315}, u"Password"_s, 5, u"txtPassword"_s),
            passwordBox(u"txtPassword"_s, {1740, 2460, 4140, 375}, 6),
            label(u"lblDomain"_s, {120, 2940, 1500, 315}, u"Domain"_s, 7, u"txtDomain"_s),
            lineView(u"txtDomain"_s, {1740, 2880, 4140, 375}, {}, 8),
            label(u"lblWarning"_s, {120, 3360, 5760, 315}, {}, 9),
            pushButton(u"cmdSignIn"_s, {3240, 3780, 1260, 435}, u"Sign in"_s, 10),
            pushButton(u"cmdCancel"_s, {4620, 3780, 1260, 435}, u"Cancel"_s, 11),
        },
        .icon = {Pictures::programIconName, Pictures::programIcon},
    };
    // clang-format on
}

} // namespace

const WindowTable& frmSignIn::table()
{
    static const WindowTable table = makeTable();
    return table;
}
