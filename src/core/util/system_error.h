// File: system_error.h
//
// The system error text passed on to users when the operating system refuses something:
// the standard description of errno, a space, "(os error N)" — e.g.
// "No such file or directory (os error 2)".
#pragma once

#include <string>

namespace quillo {

std::string systemErrorText(int errnoValue);

}  // namespace quillo
