#pragma once
// A value or one error text. Host commands fail with exactly one text that the page shows unchanged,
// so the error side is a plain string rather than a code.
#include <string>
#include <utility>
#include <variant>

namespace zelmo {

struct error {
    std::string message;
};

inline error fail(std::string message) { return error{std::move(message)}; }

template <class T>
class [[nodiscard]] result {
public:
    result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    result(error e) : state_(std::in_place_index<1>, std::move(e)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& error_message() const { return std::get<1>(state_).message; }

private:
    std::variant<T, error> state_;
};

// For operations whose success carries nothing.
struct ok_t {};
inline constexpr ok_t ok_v{};
using status = result<ok_t>;

}  // namespace zelmo
