// The scaling case of a rescale: whether rows are scaled, whether columns
// are, whether the matrix is complex. Each case is compiled on its own so
// that the inner loops carry no branch on it; for_case picks it once per call.
#ifndef TINTORA_MODULES_ROWCOL_RESCALE_RESCALE_CASE_H
#define TINTORA_MODULES_ROWCOL_RESCALE_RESCALE_CASE_H

#include <type_traits>

// Calls run(rows, columns, complex) with each fact as a std::bool_constant,
// so that run can pass them on as template arguments.
template <typename Run>
void for_case(bool rows, bool columns, bool complex, Run&& run) {
  using Yes = std::true_type;
  using No = std::false_type;
  if (rows && columns) {
    complex ? run(Yes{}, Yes{}, Yes{}) : run(Yes{}, Yes{}, No{});
  } else if (rows) {
    complex ? run(Yes{}, No{}, Yes{}) : run(Yes{}, No{}, No{});
  } else if (columns) {
    complex ? run(No{}, Yes{}, Yes{}) : run(No{}, Yes{}, No{});
  } else {
    complex ? run(No{}, No{}, Yes{}) : run(No{}, No{}, No{});
  }
}

#endif  // TINTORA_MODULES_ROWCOL_RESCALE_RESCALE_CASE_H
