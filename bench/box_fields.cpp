/*
 * Passes the response and result texts straight to their text boxes.
 */
#include "box_fields.h"

#include "windowing/fast_text_view.h"

void BoxFields::setTxtWsResponse(const QString& text)
{
    m_response->setText(text);
}

void BoxFields::setTxtResult(const QString& text)
{
    m_result->setText(text);
}
