#pragma once
#include <asio/co_spawn.hpp>
#include <asio/use_awaitable.hpp>
#include <type_traits>

namespace server {

// Runs `f` on `executor` and resumes the awaiting coroutine on its own executor with the result
// (or the exception `f` threw).
template <class Executor, class F>
asio::awaitable<std::invoke_result_t<F>> RunOn(Executor executor, F f) {
  using R = std::invoke_result_t<F>;
  // Bound to a name first: GCC 12 destroys temporaries of a co_await expression twice. Await
  // only named objects in this code base.
  auto operation = asio::co_spawn(
      executor, [f = std::move(f)]() mutable -> asio::awaitable<R> { co_return f(); }, asio::use_awaitable);
  co_return co_await std::move(operation);
}

}  // namespace server
