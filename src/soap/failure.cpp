#include "failure.h"

#include <QStringView>

using namespace Qt::StringLiterals;

QString errorText(const Failure& failure)
{
    return u"Error: "_s + QString::number(failure.code) + u" - "_s + failure.description;
}

Failure outOfMemory()
{
    return Failure{FailureCode::OutOfMemory, u"Out of memory"_s};
}

Failure unexpectedFailure(const std::exception& exception)
{
    return Failure{FailureCode::Unexpected, QString::fromLocal8Bit(exception.what())};
}

void refuseLoneSurrogate(QStringView text, const QString& field)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate()) {
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        throw Failure{FailureCode::LoneSurrogate,
                      u"The %1 holds a lone surrogate (U+%2) at position %3, which UTF-8 cannot "
                      "carry"_s.arg(field)
                          .arg(QString::number(c.unicode(), 16).toUpper())
                          .arg(i + 1)};
    }
}
