/*
 * Passes success or an error text back by value, marked [[nodiscard]] so that a dropped outcome
 * draws a compiler warning; callers test ok() before reading the value or relying on error().
 */
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace velmo {

// A value or the text of what went wrong. Used by every operation that can fail without throwing.
template <class T>
class [[nodiscard]] Result {
public:
    // A plain return of a T converts to success, so even when T is QString an error text has to go
    // through failure().
    Result(T value) : m_value(std::move(value)) {} // NOLINT(google-explicit-constructor)
    static Result failure(QString error)
    {
        Result r;
        r.m_error = std::move(error);
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Needs ok() first: the optional is dereferenced unchecked here and in the accessors below,
    // which is undefined behaviour on a failure.
    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T* operator->() const { return &*m_value; }
    const T& operator*() const { return *m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    const QString& error() const { return m_error; }

private:
    Result() = default;
    std::optional<T> m_value;
    QString m_error;
};

// Success or the text of what went wrong.
class [[nodiscard]] Status {
public:
    Status() = default;
    static Status failure(QString error)
    {
        Status s;
        // The flag marks the failure, not the text, so a failure with an empty text still counts
        // as one.
        s.m_failed = true;
        s.m_error = std::move(error);
        return s;
    }
    template <class T>
    static Status of(const Result<T>& r)
    {
        return r.ok() ? Status() : failure(r.error());
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }

private:
    bool m_failed = false;
    QString m_error;
};

} // namespace velmo
