% rowcol_rescale's cases for bench/octave_bench.m: scaling a large random sparse
% matrix against diag(d1)*S*diag(d2), and two calls for scale.
function bench_rowcol_rescale (kit)
  m = 1e6;
  S = random_rows (m, 10);
  d1 = rand (m, 1); d2 = rand (m, 1);
  sparse_bound = @() kit.host_bound (@() spalloc (m, m, nnz (S)), S, d1, d2);
  kit.row ("rowcol_rescale vs diag(d1)*S*diag(d2), 1e6 x 1e6, 10 M entries",
           @() rowcol_rescale (S, d1, d2), @() diag (d1) * S * diag (d2), sparse_bound, 2.5, ">=");
  % For scale: Octave's cheapest way to make a sparse result of that size.
  kit.row ("rowcol_rescale vs S*2 (for scale: a sparse result of the same size)",
           @() rowcol_rescale (S, d1, d2), @() S * 2, sparse_bound, 0, "");
  % For scale: a call with no factors only copies S, the least any call can do.
  kit.row ("rowcol_rescale(S,[],[]) (for scale: a call that only copies S) vs diag(d1)*S*diag(d2)",
           @() rowcol_rescale (S, [], []), @() diag (d1) * S * diag (d2),
           @() kit.host_bound (@() spalloc (m, m, nnz (S)), S), 0, "");
endfunction

% m-by-m with `per` entries per column at random rows.
function S = random_rows (m, per)
  i = randi (m, per * m, 1);
  j = repmat (1:m, per, 1);
  S = sparse (i, j(:), randn (per * m, 1), m, m);
endfunction
