// File: workbook_xls_functions.h
//
// The built-in worksheet functions of legacy workbook formulas by their index (tFunc, tFuncVar).
#pragma once

#include <cstdint>

namespace quillo::intake::xls {

struct BuiltinFunction {
  std::uint16_t index;
  const char* name;
  int fixedArguments;  // the count tFunc implies
};

// Nothing for an index outside the worksheet functions.
const BuiltinFunction* builtinFunction(std::uint16_t index);

}  // namespace quillo::intake::xls
