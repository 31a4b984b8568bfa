#pragma once
// The error a result holds, none when it succeeded: what a table of cases
// compares.
#include <optional>

#include "core/result.h"

template <class T, class E>
std::optional<E> ErrorOf(const core::Result<T, E>& result) {
  if (result) return std::nullopt;
  return result.error();
}
