## constrained_product's calls for the tests of results inside Octave
## (tests/octave_results.m): W the lower half of a symmetric tridiagonal
## matrix of order n, two constraints and the factor R of B'B, y about
## `bytes` bytes; `shift` varies x. The reference projects with Octave's
## own solves.
function calls = results_constrained_product (bytes, shift)
  n = max (2, round (bytes / 8));
  e = ones (n, 1);
  W = spdiags ([-e, 4 * e], [-1 0], n, n);
  A = W + tril (W, -1).';
  B = sparse ([1:n, 1:n], [ones(1, n), 2 * ones(1, n)], [ones(1, n), (1:n) / n], n, 2);
  R = chol (B.' * B);
  P = @(v) v - B * (R \ (R.' \ (B.' * v)));
  x = cos ((1:n).' + shift);
  calls = struct ("args", {{x, W, B, R}}, "nargout", 1, "expected", {{P(A * P (x))}}, "tol", 1e-12);
endfunction
