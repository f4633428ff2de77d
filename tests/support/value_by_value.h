#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

// Value k into every "@Parametro<k>" that no further decimal digit follows, one value after the
// other over the whole text: the plain way the one-pass substitution is checked and timed
// against. `stop`, when given, is asked after each value; true ends the filling there. nullopt
// when a step's text would pass maxLength (found while it is built, so nothing larger is made).
inline std::optional<QString> valueByValueWithin(QString text, const QStringList& values,
                                                 qsizetype maxLength,
                                                 const std::function<bool()>& stop = {})
{
    for (qsizetype k = 0; k < values.size(); ++k) {
        const QString token = u"@Parametro"_s + QString::number(k + 1);
        QString next;
        qsizetype copied = 0;
        for (qsizetype at = text.indexOf(token); at >= 0; at = text.indexOf(token, at + 1)) {
            const qsizetype end = at + token.size();
            if (end < text.size() && text[end] >= u'0' && text[end] <= u'9') {
                continue;
            }
            next += QStringView(text).sliced(copied, at - copied);
            next += values[k];
            copied = end;
            if (next.size() > maxLength) {
                return std::nullopt;
            }
        }
        next += QStringView(text).sliced(copied);
        if (next.size() > maxLength) {
            return std::nullopt;
        }
        text = std::move(next);
        if (stop && stop()) {
            break;
        }
    }
    return text;
}

inline QString valueByValue(QString text, const QStringList& values,
                            const std::function<bool()>& stop = {})
{
    return *valueByValueWithin(std::move(text), values, std::numeric_limits<qsizetype>::max(),
                               stop);
}
