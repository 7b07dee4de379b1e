## rowcol_rescale's calls for the tests of results inside Octave
## (tests/octave_results.m): a random sparse S with about eight entries a
## column, T about `bytes` bytes, rows scaled by d; `shift` varies d. One
## factor makes one rounding per entry, so the reference is exact. The same
## for a complex S, with a complex factor of which only the real parts count
## (on either side), and with zero factors, which make every imaginary part
## zero: Octave then gives a real result, dropping the stored zeros.
function calls = results_rowcol_rescale (bytes, shift)
  n = max (2, round (bytes / 128));
  rand ("seed", n); randn ("seed", n);
  S = sprandn (n, n, min (1, 8 / n));
  d = 1 + shift + rand (n, 1);
  Z = complex (S, sprandn (S));
  m = max (2, round (n / 2));
  R = complex (sprandn (m, n, min (1, 8 / m)), sprandn (m, n, min (1, 8 / m)));
  e = d(1:m) + 1i * rand (m, 1);
  calls = struct ("args", {{S, d, []}, {Z, d + 3i, []}, {R, [], d.'}, {R, e, []}, {Z, zeros(n, 1), []}}, ...
                  "nargout", 1, ...
                  "expected", {{spdiags(d, 0, n, n) * S}, {spdiags(d, 0, n, n) * Z}, ...
                               {R * spdiags(d, 0, n, n)}, {spdiags(real (e), 0, m, m) * R}, ...
                               {sparse(n, n)}}, ...
                  "tol", 0);
endfunction
