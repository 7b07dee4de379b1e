## rowcol_rescale's calls for the tests of results inside Octave
## (tests/octave_results.m): a random sparse S with about eight entries a
## column, T about `bytes` bytes, rows scaled by d; `shift` varies d. One
## factor makes one rounding per entry, so the reference is exact.
function calls = results_rowcol_rescale (bytes, shift)
  n = max (2, round (bytes / 128));
  rand ("seed", n); randn ("seed", n);
  S = sprandn (n, n, min (1, 8 / n));
  d = 1 + shift + rand (n, 1);
  calls = struct ("args", {{S, d, []}}, "nargout", 1, "expected", {{spdiags(d, 0, n, n) * S}}, "tol", 0);
endfunction
