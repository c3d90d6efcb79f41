// The run time's error model: an error carries a signed 32-bit number (a kit call's HRESULT)
// and a description. Ending the program is a separate unwinding type no handler catches.
#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace rt {

class Error : public std::runtime_error {
 public:
  Error(std::int32_t number, std::string description)
      : std::runtime_error(description), number_(number), description_(std::move(description)) {}
  std::int32_t number() const { return number_; }
  const std::string& description() const { return description_; }

 private:
  std::int32_t number_;
  std::string description_;
};

// Thrown by End: unwinds through modal loops, message boxes and handlers alike.
struct EndProgram {
  int exitCode = 0;
};

// Run-time error numbers the program relies on.
inline constexpr std::int32_t kErrInvalidCall = 5;
inline constexpr std::int32_t kErrOverflow = 6;
inline constexpr std::int32_t kErrOutOfMemory = 7;
inline constexpr std::int32_t kErrSubscript = 9;
inline constexpr std::int32_t kErrInternal = 51;
inline constexpr std::int32_t kErrFileNotFound = 53;
inline constexpr std::int32_t kErrInvalidPicture = 481;

// The standard text of one of the run time's own numbers; any other number raises error 5.
std::string errorText(std::int32_t number);

// Raise one of the run time's own errors with its standard text.
[[noreturn]] void raise(std::int32_t number);

// The run time's error for a failure of the standard library: out of memory 7, a subscript out
// of range 9, anything else 51. The program's handlers see only the run time's errors.
Error errorFrom(const std::exception& failure);

// Runs code of the program for the run time (an event handler, a timer): a failure of the
// standard library leaves it as the run time's error.
template <class Code>
void asProgramCode(Code&& code) {
  try {
    code();
  } catch (const Error&) {
    throw;
  } catch (const std::exception& failure) {
    throw errorFrom(failure);
  }
}

// The run time's error handler around body: an error body raises, a failure of the standard
// library included, goes to handler, which runs once body has been left. An error the handler
// raises goes on to the caller, and ending the program passes through both.
template <class Body, class Handler>
void onError(Body&& body, Handler&& handler) {
  try {
    asProgramCode(body);
  } catch (const Error& e) {
    handler(e);
  }
}

}  // namespace rt
