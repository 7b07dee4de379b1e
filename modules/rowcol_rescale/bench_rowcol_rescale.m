% rowcol_rescale's cases for bench/octave_bench.m: scaling a large random sparse
% matrix against diag(d1)*S*diag(d2), two calls for scale, and a complex S.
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
  % Complex S, tridiagonal: against the expression users would write, against
  % the real call on the same structure, and its peak memory.
  n = 1e6;
  [Z, R] = tridiagonal (n);
  D1 = spdiags (d1, 0, n, n); D2 = spdiags (d2, 0, n, n);
  kit.row ("rowcol_rescale complex S vs spdiags(d1)*S*spdiags(d2), tridiagonal 1e6 x 1e6",
           @() rowcol_rescale (Z, d1, d2), @() D1 * Z * D2, @() kit.host_bound (@() complex (spalloc (n, n, nnz (Z))), Z, d1, d2),
           2.0, ">=");
  kit.row ("rowcol_rescale complex S vs real S, the same structure (ratio: real time / complex time)",
           @() rowcol_rescale (Z, d1, d2), @() rowcol_rescale (R, d1, d2), @() kit.host_bound (@() complex (spalloc (n, n, nnz (Z))), Z, d1, d2),
           0.5, ">=");
  kit.peak_row ("rowcol_rescale complex S, tridiagonal 1e6 x 1e6: peak memory above the inputs / result size",
                "n = 1e6; e = ones (n, 1); S = complex (spdiags ([e 2*e e], -1:1, n, n), spdiags ([e -e 3*e], -1:1, n, n)); d1 = rand (n, 1); d2 = rand (n, 1)",
                "rowcol_rescale (S, d1, d2)", "24 * nzmax (T) + 8 * (columns (T) + 1)", 1.2);
endfunction

% A complex n-by-n tridiagonal matrix and a real one of the same structure.
function [Z, R] = tridiagonal (n)
  e = ones (n, 1);
  R = spdiags ([e 2*e e], -1:1, n, n);
  Z = complex (R, spdiags ([e -e 3*e], -1:1, n, n));
endfunction

% m-by-m with `per` entries per column at random rows.
function S = random_rows (m, per)
  i = randi (m, per * m, 1);
  j = repmat (1:m, per, 1);
  S = sparse (i, j(:), randn (per * m, 1), m, m);
endfunction
