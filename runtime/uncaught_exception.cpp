/*
 * Rethrows the current exception into local catch clauses to learn its type; with no exception in
 * flight the answer is false.
 */
#include "runtime/uncaught_exception.h"

#include <exception>
#include <new>

namespace rt {

bool EndsInOutOfMemory() {
  const std::exception_ptr exception = std::current_exception();
  if (!exception) return false;
  try {
    std::rethrow_exception(exception);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace rt
