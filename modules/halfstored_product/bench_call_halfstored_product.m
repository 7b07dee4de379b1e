% halfstored_product's call for bench/octave_package_ratios.m: order n, W the
% lower half of the 1-D Laplacian (three entries per column). arg_list names
% the arguments as the timing loop's parameters; args holds them.
function [arg_list, args] = bench_call_halfstored_product (n)
  e = ones (n, 1);
  W = tril (spdiags ([-e 2*e -e], -1:1, n, n));
  x = (1:n)' / n;
  arg_list = "x, W";
  args = {x, W};
endfunction
