% octave_bench: each module called from Octave beside the expression an
% Octave user would write instead, in one run. Prints one Markdown table row
% per comparison: the module's call time (which includes Octave's copy on
% return of every result too small, or complex, for Octave to make it
% itself), the expression's time, their ratio and the target.
% Run with the module folder on the path, e.g.
%   octave --eval "addpath('build/octave'); addpath('bench'); octave_bench"
function octave_bench ()
  rand ("seed", 1); randn ("seed", 1);
  printf ("| comparison | module call (ms) | alternative (ms) | alternative / module | target | met |\n");
  printf ("|---|---|---|---|---|---|\n");

  % A 3-D 7-point stencil by its lower half; the full matrix for the
  % expressions, as an Octave user has to store it.
  side = 80;
  A = stencil7 (side);
  W = tril (A);
  n = rows (W);
  x = randn (n, 1);
  row ("halfstored_product(x, W) vs W*x, W stored in full, n = 512000",
       @() halfstored_product (x, W), @() A * x, 3.5, ">=");

  for k = [100 1000]
    [B, R] = constraint (n, k);
    P = @(v) v - B * (R \ (R' \ (B' * v)));
    row (sprintf ("constrained_product vs P(W*P(x)), n = %d, k = %d", n, k),
         @() constrained_product (x, W, B, R), @() P (A * P (x)), 4, ">=");
  endfor

  m = 1e6;
  S = random_rows (m, 10);
  d1 = rand (m, 1); d2 = rand (m, 1);
  row ("rowcol_rescale vs diag(d1)*S*diag(d2), 1e6 x 1e6, 10 M entries",
       @() rowcol_rescale (S, d1, d2), @() diag (d1) * S * diag (d2), 2.5, ">=");
  % For scale: Octave's cheapest way to make a sparse result of that size.
  row ("rowcol_rescale vs S*2 (for scale: a sparse result of the same size)",
       @() rowcol_rescale (S, d1, d2), @() S * 2, 0, "");
  % For scale: a call with no factors only copies S, the least any call can do.
  row ("rowcol_rescale(S,[],[]) (for scale: a call that only copies S) vs diag(d1)*S*diag(d2)",
       @() rowcol_rescale (S, [], []), @() diag (d1) * S * diag (d2), 0, "");
  clear S;

  side = 4000; P = 256;
  map = rand (P, 3);
  lut = uint8 (floor (map * 255 + 0.5));
  Xd = floor (rand (side) * P) + 1;
  row ("ext_palmapper(X double) vs reshape(lut(X,:),[M N 3]), 4000^2, P = 256",
       @() ext_palmapper (Xd, map), @() reshape (lut(Xd,:), [side side 3]), 1.5, ">=");
  % For scale: what Octave spends making a result of that size, computing nothing.
  row ("ext_palmapper(X double) vs zeros(M,N,3,'uint8') (for scale: an empty result)",
       @() ext_palmapper (Xd, map), @() zeros (side, side, 3, "uint8"), 0, "");
  clear Xd;
  X8 = uint8 (floor (rand (side) * P));
  row ("ext_palmapper(X uint8) vs lut(double(X)+1,:), 4000^2, P = 256",
       @() ext_palmapper (X8, map), @() lut(double (X8) + 1, :), 5, ">=");
  row ("ext_palmapper(X uint8) vs uint8(ind2rgb(X,map)*255), 4000^2, P = 256",
       @() ext_palmapper (X8, map), @() uint8 (ind2rgb (X8, map) * 255), 25, ">=");
  clear X8;

  for sz = [1 100 1000]
    row (sprintf ("[a,b,c] = unitarrays(%d,%d) vs three ones(%d,%d)", sz, sz, sz, sz),
         @() three_results (sz), @() three_ones (sz), 1 / 1.3, ">=");
  endfor
endfunction

function row (what, module_call, alternative, target, relation)
  tm = median_time (module_call);
  ta = median_time (alternative);
  ratio = ta / tm;
  if (isempty (relation))
    goal = "-"; met = "-";
  else
    goal = sprintf ("%s %.2f", relation, target);
    met = merge (ratio >= target, "met", "missed");
  endif
  printf ("| %s | %.3f | %.3f | %.2f | %s | %s |\n", what, 1e3 * tm, 1e3 * ta, ratio, goal, met);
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
