% rowcol_rescale's call for bench/octave_package_ratios.m: S the n-by-n 1-D
% Laplacian (three entries per column), both factors near 1. arg_list names
% the arguments as the timing loop's parameters; args holds them.
function [arg_list, args] = bench_call_rowcol_rescale (n)
  e = ones (n, 1);
  S = spdiags ([-e 2*e -e], -1:1, n, n);
  x = (1:n)' / n;
  arg_list = "S, d1, d2";
  args = {S, 1 + x, 2 - x};
endfunction
