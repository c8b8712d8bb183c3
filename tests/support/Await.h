#pragma once

#include <QtTest>

#include <functional>
#include <optional>

namespace velmo::test {

// How long a test waits for an operation that talks to an emulator.
inline constexpr int kAwaitMs = 40000;

// Starts an operation and waits for the value it delivers. An operation that never delivers ends the
// test program: every request has a timeout shorter than this wait.
template <class T> std::optional<T> await(const std::function<void(std::function<void(T)>)>& start)
{
    std::optional<T> out;
    start([&out](T value) { out.emplace(std::move(value)); });
    if (!QTest::qWaitFor([&out] { return out.has_value(); }, kAwaitMs))
        qFatal("An operation delivered nothing within %d ms", kAwaitMs);
    return out;
}

} // namespace velmo::test
