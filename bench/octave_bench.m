% octave_bench: each module called from Octave beside the expression an
% Octave user would write instead, in one run. Prints one Markdown table row
% per comparison: the module's call time (which includes Octave's copy on
% return of every result too small, or complex, for Octave to make it
% itself), the expression's time, their ratio and the target; then the
% host's own bound, measured in the same run: Octave creating a result of
% the same kind and size (zeros, or spalloc for a sparse one) plus one read
% of every input (sum, Octave's cheapest full pass; over a sparse matrix it
% reads the values and column pointers, not the row indices, so the bound
% errs low). bound / module says how close the module comes to what the
% host allows; alternative / bound is the most any module could reach
% against that expression.
% Run with the module folder on the path, e.g.
%   octave --eval "addpath('build/octave'); addpath('bench'); octave_bench"
function octave_bench ()
  rand ("seed", 1); randn ("seed", 1);
  printf (["| comparison | module call (ms) | alternative (ms) | alternative / module | target | met " ...
           "| host bound (ms) | bound / module | alternative / bound |\n"]);
  printf ("|---|---|---|---|---|---|---|---|---|\n");

  % A 3-D 7-point stencil by its lower half; the full matrix for the
  % expressions, as an Octave user has to store it.
  side = 80;
  A = stencil7 (side);
  W = tril (A);
  n = rows (W);
  x = randn (n, 1);
  column_bound = @() host_bound (@() zeros (n, 1), x, W);
  row ("halfstored_product(x, W) vs W*x, W stored in full, n = 512000",
       @() halfstored_product (x, W), @() A * x, column_bound, 3.5, ">=");

  for k = [100 1000]
    [B, R] = constraint (n, k);
    P = @(v) v - B * (R \ (R' \ (B' * v)));
    row (sprintf ("constrained_product vs P(W*P(x)), n = %d, k = %d", n, k),
         @() constrained_product (x, W, B, R), @() P (A * P (x)),
         @() host_bound (@() zeros (n, 1), x, W, B, R), 4, ">=");
  endfor

  m = 1e6;
  S = random_rows (m, 10);
  d1 = rand (m, 1); d2 = rand (m, 1);
  sparse_bound = @() host_bound (@() spalloc (m, m, nnz (S)), S, d1, d2);
  row ("rowcol_rescale vs diag(d1)*S*diag(d2), 1e6 x 1e6, 10 M entries",
       @() rowcol_rescale (S, d1, d2), @() diag (d1) * S * diag (d2), sparse_bound, 2.5, ">=");
  % For scale: Octave's cheapest way to make a sparse result of that size.
  row ("rowcol_rescale vs S*2 (for scale: a sparse result of the same size)",
       @() rowcol_rescale (S, d1, d2), @() S * 2, sparse_bound, 0, "");
  % For scale: a call with no factors only copies S, the least any call can do.
  row ("rowcol_rescale(S,[],[]) (for scale: a call that only copies S) vs diag(d1)*S*diag(d2)",
       @() rowcol_rescale (S, [], []), @() diag (d1) * S * diag (d2),
       @() host_bound (@() spalloc (m, m, nnz (S)), S), 0, "");
  clear S;

  side = 4000; P = 256;
  map = rand (P, 3);
  lut = uint8 (floor (map * 255 + 0.5));
  Xd = floor (rand (side) * P) + 1;
  image_result = @() zeros (side, side, 3, "uint8");
  row ("ext_palmapper(X double) vs reshape(lut(X,:),[M N 3]), 4000^2, P = 256",
       @() ext_palmapper (Xd, map), @() reshape (lut(Xd,:), [side side 3]),
       @() host_bound (image_result, Xd, map), 1.0, ">=");
  clear Xd;
  X8 = uint8 (floor (rand (side) * P));
  image_bound = @() host_bound (image_result, X8, map);
  row ("ext_palmapper(X uint8) vs lut(double(X)+1,:), 4000^2, P = 256",
       @() ext_palmapper (X8, map), @() lut(double (X8) + 1, :), image_bound, 5, ">=");
  row ("ext_palmapper(X uint8) vs uint8(ind2rgb(X,map)*255), 4000^2, P = 256",
       @() ext_palmapper (X8, map), @() uint8 (ind2rgb (X8, map) * 255), image_bound, 25, ">=");
  clear X8;

  for sz = [1 100 1000]
    row (sprintf ("[a,b,c] = unitarrays(%d,%d) vs three ones(%d,%d)", sz, sz, sz, sz),
         @() three_results (sz), @() three_ones (sz), @() three_zeros (sz), 1 / 1.3, ">=");
  endfor
endfunction

function row (what, module_call, alternative, bound, target, relation)
  tm = median_time (module_call);
  ta = median_time (alternative);
  tb = median_time (bound);
  ratio = ta / tm;
  if (isempty (relation))
    goal = "-"; met = "-";
  else
    goal = sprintf ("%s %.2f", relation, target);
    met = merge (ratio >= target, "met", "missed");
  endif
  printf ("| %s | %.3f | %.3f | %.2f | %s | %s | %.3f | %.2f | %.2f |\n", what, 1e3 * tm, 1e3 * ta, ratio,
          goal, met, 1e3 * tb, tb / tm, ta / tb);
  fflush (stdout);
endfunction

% Median of repeated timings after one warm-up call; enough repetitions for
% about half a second, at least five.
function t = median_time (f)
  f ();
  tic; f (); once = toc;
  reps = max (5, min (200, ceil (0.5 / max (once, 1e-6))));
  times = zeros (reps, 1);
  for r = 1:reps
    tic; f (); times(r) = toc;
  endfor
  t = median (times);
endfunction

% The host's bound of a call: Octave creating its result with `make`, then
% one read of every input.
function host_bound (make, varargin)
  result = make ();
  for k = 1:numel (varargin)
    if (issparse (varargin{k}))
      total = sum (sum (varargin{k}));
    else
      total = sum (varargin{k}(:));
    endif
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

function A = stencil7 (m)
  e = ones (m, 1);
  T = spdiags ([-e 2*e -e], -1:1, m, m);
  I = speye (m);
  A = kron (kron (I, I), T) + kron (kron (I, T), I) + kron (kron (T, I), I) + 0.5 * speye (m^3);
endfunction

% B: n-by-k with ten entries per column on rows no other column uses, so
% B'B is diagonal and R = sqrt(B'B) is its triangular factor.
function [B, R] = constraint (n, k)
  rows_used = randperm (n, 10 * k);
  cols = repmat (1:k, 10, 1);
  B = sparse (rows_used(:), cols(:), 0.5 + rand (10 * k, 1), n, k);
  R = sparse (1:k, 1:k, sqrt (full (sum (B .^ 2, 1))), k, k);
endfunction

% m-by-m with `per` entries per column at random rows.
function S = random_rows (m, per)
  i = randi (m, per * m, 1);
  j = repmat (1:m, per, 1);
  S = sparse (i, j(:), randn (per * m, 1), m, m);
endfunction
