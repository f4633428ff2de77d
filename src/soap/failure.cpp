#include "failure.h"

using namespace Qt::StringLiterals;

QString errorText(const Failure& failure)
{
    return u"Error: "_s + QString::number(failure.code) + u" - "_s + failure.description;
}
