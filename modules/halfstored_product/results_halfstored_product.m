## halfstored_product's calls for the tests of results inside Octave
## (tests/octave_results.m): W the lower half of a symmetric tridiagonal
## matrix of order n, y = A*x about `bytes` bytes; `shift` varies x.
function calls = results_halfstored_product (bytes, shift)
  n = max (1, round (bytes / 8));
  e = ones (n, 1);
  W = spdiags ([-e, 4 * e], [-1 0], n, n);
  A = W + tril (W, -1).';
  x = cos ((1:n).' + shift);
  calls = struct ("args", {{x, W}}, "nargout", 1, "expected", {{A * x}}, "tol", 1e-12);
endfunction
