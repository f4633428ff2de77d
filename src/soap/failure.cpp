#include "failure.h"

QString errorText(const Failure& failure)
{
    return QStringLiteral("Error: ") + QString::number(failure.code) + QStringLiteral(" - ") +
           failure.description;
}
