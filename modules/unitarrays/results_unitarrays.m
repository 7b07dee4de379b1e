## unitarrays's calls for the tests of results inside Octave
## (tests/octave_results.m): two square arrays of ones, each about `bytes`
## bytes, made by Octave's ones.
function calls = results_unitarrays (bytes, shift)
  side = max (1, ceil (sqrt (bytes / 8))) + shift;
  calls = struct ("args", {{side, side}}, "nargout", 2, "expected", {{ones(side), ones(side)}}, "tol", 0);
endfunction
