#pragma once

#include <stdexcept>
#include <string>

namespace tovals {

// The one error type the engine throws; its message is shown to the user as is.
class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tovals
