% constrained_product's cases for bench/octave_bench.m: the projected product on a 3-D
% stencil against the projections written with backslash.
function bench_constrained_product (kit)
  [A, W, x] = kit.stencil_case (80);
  n = rows (W);

  for k = [100 1000]
    [B, R] = constraint (n, k);
    P = @(v) v - B * (R \ (R' \ (B' * v)));
    kit.row (sprintf ("constrained_product vs P(W*P(x)), n = %d, k = %d", n, k),
             @() constrained_product (x, W, B, R), @() P (A * P (x)),
             @() kit.host_bound (@() zeros (n, 1), x, W, B, R), 4, ">=");
  endfor
endfunction

% B: n-by-k with ten entries per column on rows no other column uses, so
% B'B is diagonal and R = sqrt(B'B) is its triangular factor.
function [B, R] = constraint (n, k)
  rows_used = randperm (n, 10 * k);
  cols = repmat (1:k, 10, 1);
  B = sparse (rows_used(:), cols(:), 0.5 + rand (10 * k, 1), n, k);
  R = sparse (1:k, 1:k, sqrt (full (sum (B .^ 2, 1))), k, k);
endfunction
