## ext_palmapper's calls for the tests of results inside Octave
## (tests/octave_results.m): a square image of uint8 indices from 0 and the
## same as double indices from 1 on the reversed map, RGB about `bytes`
## bytes; `shift` varies the indices. Complex indices and map count by their
## real parts. The reference looks the rounded colours up.
function calls = results_ext_palmapper (bytes, shift)
  side = max (1, ceil (sqrt (bytes / 3)));
  X = uint8 (mod (reshape (0:side^2 - 1, side, side) + shift, 4));
  map = [0 0 0; 1 1 1; 0.2 0.4 0.6; 1 0.5 0];
  calls = struct ("args", {{X, map}, {double(X) + 1, flipud(map)}, {complex(double (X) + 1, 3), complex(map, 0.25)}}, ...
                  "nargout", 1, ...
                  "expected", {{lookup_colours(X, map)}, {lookup_colours(X, flipud (map))}, {lookup_colours(X, map)}}, ...
                  "tol", 0);
endfunction

function rgb = lookup_colours (X, map)
  lut = uint8 (floor (255 * map + 0.5));
  rgb = reshape (lut(double (X) + 1, :), [size(X) 3]);
endfunction
