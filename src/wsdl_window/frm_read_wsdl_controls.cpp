/*
 * Describes the window as data: the table from which buildWindow() makes the controls. The
 * constructor finds them again by the names given here, so a name changed in one place must be
 * changed in the other.
 */
#include "frm_read_wsdl.h"

#include <resources/pictures.h>

using namespace Qt::StringLiterals;

namespace {

using namespace Control;

// Across, the list ends at 120 + 3300 = 3420 and the sample starts at 3540, a gap of 120; the
// sample ends at 9480, again 120 short of the width 9600.
WindowTable makeTable()
{
    // Name, place (left, top, width, height in twips), initial content, focus order.
    // clang-format off
    return WindowTable{
        .name = u"frmReadWsdl"_s,
        .caption = u"Read WSDL"_s,
        .clientArea = {9600, 8400},
        .controls = {
            label(u"lblAddress"_s, {120, 180, 1575, 375}, u"WSDL address:"_s, 0, u"txtAddress"_s),
            lineView(u"txtAddress"_s, {1740, 120, 6300, 375}, {}, 1),
            pushButton(u"cmdRead"_s, {8160, 90, 1320, 435}, u"Read"_s, 2),
            label(u"lblOperations"_s, {120, 660, 3300, 375}, u"Operations"_s, 3, u"lstOperations"_s),
            list(u"lstOperations"_s, {120, 1020, 3300, 6060}, 4),
            label(u"lblSample"_s, {3540, 660, 5940, 375}, u"Sample request"_s, 5, u"txtSample"_s),
            readOnlyText(u"txtSample"_s, {3540, 1020, 5940, 6060}, 6),
            label(u"lblStatus"_s, {120, 7200, 9360, 375}, {}, 7),
            pushButton(u"cmdUse"_s, {6840, 7740, 1260, 495}, u"Use"_s, 8),
            pushButton(u"cmdClose"_s, {8220, 7740, 1260, 495}, u"Close"_s, 9),
        },
        .icon = {Pictures::programIconName, Pictures::programIcon},
    };
    // clang-format on
}

} // namespace

const WindowTable& frmReadWsdl::table()
{
    // Built at the first call and kept, so the reference stays valid.
    static const WindowTable table = makeTable();
    return table;
}
