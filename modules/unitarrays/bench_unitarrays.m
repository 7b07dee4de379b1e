% unitarrays's cases for bench/octave_bench.m: three results against three calls
% of ones.
function bench_unitarrays (kit)
  for sz = [1 100 1000]
    kit.row (sprintf ("[a,b,c] = unitarrays(%d,%d) vs three ones(%d,%d)", sz, sz, sz, sz),
             @() three_results (sz), @() three_ones (sz), @() three_zeros (sz), 1 / 1.3, ">=");
  endfor
endfunction

function three_zeros (sz)
  a = zeros (sz, sz); b = zeros (sz, sz); c = zeros (sz, sz);
endfunction

function three_results (sz)
  [a, b, c] = unitarrays (sz, sz);
endfunction

function three_ones (sz)
  a = ones (sz, sz); b = ones (sz, sz); c = ones (sz, sz);
endfunction
