% halfstored_product's cases for bench/octave_bench.m: the product on a 3-D stencil
% against W*x with W stored in full.
function bench_halfstored_product (kit)
  [A, W, x] = kit.stencil_case (80);
  n = rows (W);
  column_bound = @() kit.host_bound (@() zeros (n, 1), x, W);
  kit.row ("halfstored_product(x, W) vs W*x, W stored in full, n = 512000",
           @() halfstored_product (x, W), @() A * x, column_bound, 3.5, ">=");
endfunction
