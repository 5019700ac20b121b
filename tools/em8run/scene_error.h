// em8run's errors: a message for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace em8run {

class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error in a scene line: the message begins with "file:line: ".
class SceneError : public RunError {
public:
    using RunError::RunError;
};

}  // namespace em8run
