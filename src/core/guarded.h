#pragma once

#include <exception>
#include <utility>

#include "core/result.h"

namespace orvalis {

// Runs one step whose failures travel as results, turning anything it throws into the
// failure text. For steps that run later on a worker, where no caller could catch.
template <class Body>
auto guarded(Body&& body) noexcept -> decltype(std::forward<Body>(body)()) {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& error) {
        return fail(error.what());
    } catch (...) {
        return fail("erro interno");
    }
}

}  // namespace orvalis
