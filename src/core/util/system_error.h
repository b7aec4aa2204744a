// File: system_error.h
//
// The system error text passed on to users when the operating system refuses something:
// the standard description of errno, a space, "(os error N)" — e.g.
// "No such file or directory (os error 2)".
#pragma once

#include <string>

namespace quillo {

std::string systemErrorText(int errnoValue);

// The same in Chinese for the failures of reading files and folders ("没有访问权限 (os error
// 13)"), for messages that are Chinese throughout; other numbers keep the system's text.
std::string chineseSystemErrorText(int errnoValue);

}  // namespace quillo
