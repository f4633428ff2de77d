#pragma once

// What a row of a box's key table matches a key by.
#include <QKeyEvent>
#include <QKeySequence>

namespace KeyMatches {

template <QKeySequence::StandardKey standard> bool is(const QKeyEvent* event)
{
    return event->matches(standard);
}

// The key with any modifiers.
template <Qt::Key key> bool anyWith(const QKeyEvent* event)
{
    return event->key() == key;
}

} // namespace KeyMatches
