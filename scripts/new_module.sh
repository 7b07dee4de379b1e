#!/usr/bin/env bash
# Makes modules/NAME/ from a skeleton: a module y = NAME(x) that returns the
# values of a dense real double array x as a column, with every part a
# module has (gateway, kernel stub and its test, help file with its in-host
# tests, stand-in host suite, self-test, results calls, concurrent calls,
# fuzz targets and seed, hosts' calls, demo and benchmark parts, late
# faults), and adds NAME to modules/list.cmake and a line to CHANGELOG.md.
# What it makes builds and passes its tests as it is; every place to fill in
# is marked "FILL IN".
#
#   bash scripts/new_module.sh NAME ["GROUP"]     (GROUP: Contents.m's heading; default "Arrays")
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:-}
group=${2:-Arrays}
fail() { echo "new_module: $*" >&2; exit 1; }
[[ "$name" =~ ^[a-z][a-z0-9_]*$ ]] || fail "usage: bash scripts/new_module.sh NAME [\"GROUP\"] (NAME: lower case, digits, _)"
[ ! -e "modules/$name" ] || fail "modules/$name exists already"
grep -q "^tintora_module($name " modules/list.cmake && fail "$name is in modules/list.cmake already"
upper=${name^^}
camel=$(sed -E 's/(^|_)([a-z0-9])/\U\2/g' <<<"$name")  # test suites' names: ColsumAbs
dir="modules/$name"
mkdir -p "$dir/fuzz_corpus"

# write FILE: the skeleton text from stdin, @NAME@, @UPPER@ and @CAMEL@ filled in.
write() { sed -e "s/@NAME@/$name/g" -e "s/@UPPER@/$upper/g" -e "s/@CAMEL@/$camel/g" >"$dir/$1"; }

write "$name.cpp" <<'EOF'
// y = @NAME@(x): FILL IN what the function computes. The skeleton returns
// the values of a dense real double array x as an n-by-1 column.
#include <cstdint>

#include "frame/argument_checks.h"
#include "frame/host_api.h"
#include "modules/@NAME@/@NAME@_kernel.h"

namespace {

enum Argument { kX, kArgumentCount };
enum Result { kY, kResultCount };

// In the documented order: the argument count, the result count, then
// argument by argument. FILL IN the checks of further arguments
// (frame/argument_checks.h; modules/README.md).
void check_arguments(int nlhs, int nrhs, const mxArray* prhs[]) {
  const char* const function = "@NAME@";
  check_argument_count(function, nrhs, kArgumentCount, "x");
  check_result_count(function, nlhs, kResultCount, "y");
  const CheckedArgument x = {function, "x", kX + 1, prhs[kX]};
  check_kind(x, ArgumentKind::dense_real_double_array);
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_arguments(nlhs, nrhs, prhs);
  const mxArray* x = prhs[kX];
  const std::int64_t n = static_cast<std::int64_t>(mxGetNumberOfElements(x));
  plhs[kY] = mxCreateDoubleMatrix_730(static_cast<std::size_t>(n), 1, mxREAL);
  @NAME@_values(n, mxGetPr(x), mxGetPr(plhs[kY]));
}
EOF

write "${name}_kernel.h" <<'EOF'
// @NAME@'s computing part, free of the host.
#ifndef TINTORA_MODULES_@UPPER@_KERNEL_H
#define TINTORA_MODULES_@UPPER@_KERNEL_H

#include <cstdint>

// FILL IN: y = f(x) for the n values of x; y holds n values.
void @NAME@_values(std::int64_t n, const double* x, double* y);

#endif  // TINTORA_MODULES_@UPPER@_KERNEL_H
EOF

write "${name}_kernel.cpp" <<'EOF'
#include "modules/@NAME@/@NAME@_kernel.h"

void @NAME@_values(std::int64_t n, const double* x, double* y) {
  for (std::int64_t i = 0; i < n; ++i) y[i] = x[i];  // FILL IN
}
EOF

write "test_$name.cpp" <<'EOF'
// @NAME@: its kernel on hand-worked values, and the module through the
// stand-in host: the result's kind, shape and values, and every argument it
// rejects. FILL IN the cases of the real function.
#include <gtest/gtest.h>

#include <vector>

#include "host/standin_host.h"
#include "modules/@NAME@/@NAME@_kernel.h"
#include "testkit/files.h"
#include "testkit/host_arrays.h"
#include "tests/support/outcome_checks.h"

namespace {

const standin::ModuleFile& module() {
  static standin::ModuleFile file(testkit::mex_path("@NAME@"));
  return file;
}

}  // namespace

TEST(@CAMEL@Kernel, HandWorkedValues) {
  const std::vector<double> x = {1.5, -2, 0};
  std::vector<double> y(3);
  @NAME@_values(3, x.data(), y.data());
  EXPECT_EQ(y, (std::vector<double>{1.5, -2, 0}));
}

TEST(@CAMEL@Module, GivesAnNBy1ColumnOfTheKernelsValues) {
  standin::Array x = standin::make_dense(2, 2, {1, 2, 3, 4});
  const standin::CallOutcome out = standin::call_module(module(), 1, {x.get()});
  expect_clean_success(out);
  ASSERT_TRUE(out.ok);
  const mxArray* y = out.results[0].get();
  EXPECT_TRUE(mxIsDouble(y) && !mxIsSparse(y) && !mxIsComplex(y));
  EXPECT_EQ(standin::dimensions(y), (std::vector<std::size_t>{4, 1}));
  EXPECT_EQ(standin::real_values(y), (std::vector<double>{1, 2, 3, 4}));
}

TEST(@CAMEL@Module, RejectsArgumentsItCannotRead) {
  standin::Array x = standin::make_dense(2, 1, {1, 2});
  standin::Array single = standin::make_numeric({2, 1}, mxSINGLE_CLASS);
  expect_rejections(module(), "Tintora:@NAME@:",
                    {{"no arguments", {}, "wrongNumInputs"},
                     {"two results", {x.get()}, "wrongNumOutputs", 2},
                     {"single x", {single.get()}, "invalidX"}});
}
EOF

write "$name.m" <<'EOF'
function varargout = @NAME@(varargin)
%@UPPER@  FILL IN a one-line summary.
%   Y = @UPPER@(X) returns FILL IN. The skeleton returns the values of X
%   as a column.
%
%   Arguments
%     X   dense real double array
%
%   Result
%     Y   dense real double NUMEL(X)-by-1 column
%
%   Errors, checked in this order; each identifier is
%   Tintora:@NAME@:<reason>
%     wrongNumInputs   no argument
%     wrongNumOutputs  more than one result requested
%     invalidX         X not a dense real double array
%   Further arguments are not examined.
%
%   Example
%     y = @NAME@([1 2; 3 4])   % [1; 3; 2; 4]
%
%   See also CONTENTS.

% Reached only without the module file beside this help file, which the host prefers.
error('Tintora:@NAME@:notCompiled', 'The module file %s is missing from %s.', ['@NAME@.' mexext], fileparts(mfilename('fullpath')));
end

%!assert (@NAME@ ([1 2; 3 4]), [1; 3; 2; 4])
%!assert (size (@NAME@ (zeros (0, 3))), [0 1])

%!error id=Tintora:@NAME@:wrongNumInputs @NAME@ ()
%!error id=Tintora:@NAME@:wrongNumOutputs [a, b] = @NAME@ (1)
%!error id=Tintora:@NAME@:invalidX @NAME@ (single (1))
%!error id=Tintora:@NAME@:invalidX @NAME@ (sparse (1))
%!error id=Tintora:@NAME@:invalidX @NAME@ (1i)
EOF

write "selftest_$name.m" <<'EOF'
% @NAME@'s part of tintora_selftest (octave/tintora_selftest.m.in):
% calls with known answers, worked by hand from the help file. FILL IN.
function problems = selftest_@NAME@()
problems = {};
problems = expect(problems, 'the help file''s example', @NAME@([1 2; 3 4]), [1; 3; 2; 4]);
problems = expect(problems, 'seven values', @NAME@((1:7) / 8), ((1:7) / 8).');
problems = expect_error(problems, 'single x', @() @NAME@(single(1)), 'Tintora:@NAME@:invalidX', '');
end
EOF

write "faults_$name.cmake" <<'EOF'
# @NAME@'s late faults for the self-test's fault rounds
# (octave/selftest_tests.cmake): the self-test's calls hold 7 values at
# most. FILL IN one round per size where the code changes path.
selftest_fault(@NAME@ 1 4)
EOF

write "results_$name.m" <<'EOF'
## @NAME@'s calls for the tests of results inside Octave
## (tests/octave_results.m): y about `bytes` bytes; `shift` varies x.
function calls = results_@NAME@ (bytes, shift)
  x = cos ((1:max (1, round (bytes / 8))).' + shift);
  calls = struct ("args", {{x}}, "nargout", 1, "expected", {{x}}, "tol", 0);
endfunction
EOF

write "reentrancy_$name.cpp" <<'EOF'
// @NAME@'s calls for the concurrent-call test: a success, then a call
// lacking x.
#include "testkit/host_arrays.h"
#include "tests/support/reentrancy_cases.h"

namespace {

ReentrancyCalls calls() {
  ReentrancyCalls list;
  list.push_back(reentrancy_call(1, testkit::column({1.0, 2.0, 3.0})));
  list.push_back(reentrancy_call(1));
  return list;
}

const ReentrancyRegistration kCalls("@NAME@", calls);

}  // namespace
EOF

write "fuzz_$name.cpp" <<'EOF'
// Fuzz target: y = @NAME@(x). A nearly valid call is a dense real double x;
// a success must have had such an x and give its values as an n-by-1
// column, bit for bit. FILL IN.
#include <vector>

#include "fuzz/fuzz_target.h"

namespace {
using namespace fuzzargs;

Call build(ByteSource& src) {
  Call call{requested_results(src), {}};
  call.args.push_back(dense_vector(src, small_size(src, 12), src.one_in(4)));
  return call;
}

void check(const Call& call, const standin::CallOutcome& out) {
  if (call.args.empty()) fail("succeeded without x", call, out);
  if (call.nlhs > 1) fail("succeeded with more than one requested result", call, out);
  const mxArray* x = call.args[0].get();
  if (!mxIsDouble(x) || mxIsSparse(x) || mxIsComplex(x)) fail("succeeded on an x it must refuse", call, out);
  const std::size_t n = mxGetNumberOfElements(x);
  const mxArray* y = out.results[0].get();
  if (y == nullptr || mxIsSparse(y) || mxIsComplex(y) || standin::dimensions(y) != std::vector<std::size_t>{n, 1}) {
    fail("y is not a real n-by-1 column", call, out);
  }
  const double* values = mxGetPr(x);
  check_result_values(call, out, std::vector<double>(values, values + n));
}

}  // namespace

const fuzzargs::FuzzTarget fuzzargs::kFuzzTarget = {build, check, {}};
EOF
printf '\x01\x03\x10\x20\x30\x40\x50\x60\x70\x80' >"$dir/fuzz_corpus/seed-three-values"

write "fuzz_$name.m" <<'EOF'
function part = fuzz_@NAME@ ()
% FUZZ_@UPPER@  @NAME@'s part of the Octave fuzzer (tintora_fuzz): a nearly
% valid call is a dense real double x; the errors come in the documented
% order; a result must be x's values as a column, bit for bit. FILL IN.

  part = struct ("build", @build, "predict", @predict, "judge", @judge, "fixed_call", @fixed_call);
endfunction

function [args, nout] = build (kit)
  nout = kit.requested_results ();
  args = {kit.dense_vector(kit.small_size (12), kit.one_in (4))};
endfunction

function want = predict (kit, args, nout)
  want = struct ("kind", "ok", "id", "", "message", "");
  if (numel (args) < 1)
    want = kit.fail_with (want, "Tintora:@NAME@:wrongNumInputs", "");
  elseif (nout > 1)
    want = kit.fail_with (want, "Tintora:@NAME@:wrongNumOutputs", "");
  elseif (! (isa (args{1}, "double") && ! issparse (args{1}) && isreal (args{1})))
    want = kit.fail_with (want, "Tintora:@NAME@:invalidX", "");
  endif
endfunction

function problem = judge (kit, args, nout, got)
  problem = "";
  if (! kit.same_bits (got.results{1}, reshape (args{1}, [], 1)))
    problem = sprintf ("y is %s, not x's values as a column", kit.describe (got.results{1}));
  endif
endfunction

function problem = fixed_call (kit)
  problem = "";
  if (! isequal (@NAME@ ([1 2; 3 4]), [1; 3; 2; 4]))
    problem = "@NAME@([1 2; 3 4]) is not [1; 3; 2; 4]";
  endif
endfunction
EOF

write "hosts_$name.m" <<'EOF'
## @NAME@'s calls for the hosts' real-data hashes
## (tests/hosts/real_data_hashes.m). FILL IN calls on the real test data.
function calls = hosts_@NAME@ (kit)
  calls = cell (0, 2);
  for n = [1 100 10000]
    calls(end + 1, :) = {sprintf("@NAME@ x%d", n), @NAME@(kit.exact_vector (n, 1))};
  endfor
endfunction
EOF

write "demo_$name.cpp" <<'EOF'
// @NAME@'s section of the stand-in host demo. FILL IN a hand-checkable case.
#include <cstdio>

#include "tools/demo_sections.h"

namespace {

void section() {
  standin::Array x = standin::make_dense(2, 2, {1, 2, 3, 4});
  std::printf("\n@NAME@(x), x = [1 3; 2 4]; expected (1, 2, 3, 4)\n");
  if (auto out = demo_call("@NAME@", 1, {x.get()}); out.ok) {
    print_values("y", standin::real_values(out.results[0].get()));
  }
}

const DemoRegistration kSection("@NAME@", section);

}  // namespace
EOF

write "demo_$name.m" <<'EOF'
% @NAME@'s part of tintora_demo (octave/tintora_demo.m.in). FILL IN a call on
% real data, checked against Octave's own expression.

function demo_@NAME@(~, ~)
x = magic(4);
y = @NAME@(x);
fprintf('@NAME@(magic(4)): %s\n', mat2str(size(y)));
fprintf('  against x(:): %s\n\n', yes_no(isequal(y, x(:))));
end
EOF

write "bench_$name.cpp" <<'EOF'
// @NAME@'s benchmark cases: whole calls beside a memcpy of the same bytes.
// FILL IN the sizes and the bound the function is judged against.
#include <string>

#include "bench/bench_matrices.h"
#include "bench/module_bench.h"
#include "testkit/host_arrays.h"

namespace {

void cases() {
  for (std::size_t n : {1000, 1000000}) {
    const std::string tag = "n" + std::to_string(n);
    benchmark::RegisterBenchmark(("@NAME@/" + tag + "/module").c_str(), [tag, n](benchmark::State& state) {
      auto& x = bench::kept<standin::Array>(tag, [n] { return testkit::column(bench::random_vector(n, 1)); });
      bench::time_module(state, "@NAME@", 1, {x.get()});
    });
    bench::register_copy_bound("@NAME@/" + tag + "/memcpy", 8 * n);
  }
}

const bench::BenchRegistration kCases("@NAME@", cases);

}  // namespace
EOF

write "bench_$name.m" <<'EOF'
% @NAME@'s cases for bench/octave_bench.m: FILL IN the expression an Octave
% user would write instead.
function bench_@NAME@ (kit)
  x = randn (1000, 1000);
  kit.row ("@NAME@(x) vs x(:), 1000^2",
           @() @NAME@ (x), @() x(:) + 0, @() kit.host_bound (@() zeros (numel (x), 1), x), 0, "");
endfunction
EOF

write "bench_$name.py" <<'EOF'
"""@NAME@'s rows of bench/ratios.py: the module against a memcpy of its bytes. FILL IN."""


def module_rows(t, kit):
    for n in (1000, 1000000):
        kit.copy_rows("@NAME@", f"n{n}", "memcpy", "memcpy of x", "memcpy", "y", with_creation=False,
                      with_own_time=False)
EOF

printf 'tintora_module(%s API 0x07300000 GROUP "%s")\n' "$name" "$group" >>modules/list.cmake
python3 - "$name" <<'EOF'
import pathlib, sys
path = pathlib.Path("CHANGELOG.md")
text = path.read_text()
marker = "## Unreleased\n\n"
if marker in text:
    text = text.replace(marker, marker + f"- `{sys.argv[1]}`: FILL IN what it does.\n", 1)
    path.write_text(text)
EOF
echo "new_module: made $dir, added $name to modules/list.cmake and CHANGELOG.md"
echo "new_module: fill in what is marked: grep -rn 'FILL IN' $dir CHANGELOG.md"
