## Results of the module files inside Octave. Large real results are made
## by Octave's own zeros and spalloc and filled in place; small ones are
## created directly. Each test runs both sizes, so both routes, and checks
## what a caller relies on: right values, results that share nothing, memory
## that does not grow, nothing left behind by a failed call, and no user
## file named zeros, spalloc or builtin taking part.
##
## Run with the module folder on the path: test ("tests/octave_results.m").

## Lower half of a symmetric tridiagonal matrix, and the full matrix.
%!function [W, A] = lower_band (n)
%!  e = ones (n, 1);
%!  W = spdiags ([-e, 4 * e], [-1 0], n, n);
%!  A = W + tril (W, -1).';
%!endfunction

## Two constraints and the factor R of B'B; P(v) projects v onto their
## complement.
%!function [B, R, P] = constraints (n)
%!  B = sparse ([1:n, 1:n], [ones(1, n), 2 * ones(1, n)], [ones(1, n), (1:n) / n], n, 2);
%!  R = chol (B.' * B);
%!  P = @(v) v - B * (R \ (R.' \ (B.' * v)));
%!endfunction

%!function rgb = palette_reference (X, map)
%!  lut = uint8 (floor (255 * map + 0.5));
%!  rgb = reshape (lut(double (X) + 1, :), [size(X) 3]);
%!endfunction

## Same size, structure and values within tol, compared entry by entry
## (assert would expand large sparse matrices to full ones).
%!function assert_sparse (T, expected, tol)
%!  assert (issparse (T) && size_equal (T, expected));
%!  [i, j, v] = find (T);
%!  [ie, je, ve] = find (expected);
%!  assert ([i j], [ie je]);
%!  assert (v, ve, tol);
%!endfunction

%!function kib = resident_kib ()
%!  kib = str2double (regexp (fileread ("/proc/self/status"), 'VmRSS:\s*(\d+)', "tokens", "once"));
%!endfunction

## A folder on the path holding the given function files, for the duration
## of f; returns what f returns. The path is restored before anything else
## runs, as a shadowed zeros or builtin would confuse Octave's own code.
%!function varargout = with_files_on_path (files, f)
%!  d = tempname ();
%!  mkdir (d);
%!  for i = 1:2:numel (files)
%!    fid = fopen (fullfile (d, [files{i} ".m"]), "w");
%!    fputs (fid, files{i+1});
%!    fclose (fid);
%!  endfor
%!  state = warning ("off", "Octave:shadowed-function");
%!  addpath (d);
%!  unwind_protect
%!    [varargout{1:nargout}] = f ();
%!  unwind_protect_cleanup
%!    rmpath (d);
%!    warning (state);
%!    confirm_recursive_rmdir (false, "local");
%!    rmdir (d, "s");
%!  end_unwind_protect
%!endfunction

## The products, below and above the size where Octave makes the result:
## right values; two results of successive calls share nothing (writing
## into one leaves the other, and a later call leaves an earlier result);
## a result is zero-filled where the previous one was overwritten and freed;
## the arguments are unchanged.
%!test
%! for n = [100, 100000]
%!   [W, A] = lower_band (n);
%!   [B, R, P] = constraints (n);
%!   x1 = (1:n).' / n;
%!   x2 = cos (1:n).';
%!   x1_kept = x1 + 0; W_kept = W * 1;
%!   tol = 1e-12;
%!   y1 = halfstored_product (x1, W);
%!   y2 = halfstored_product (x2, W);
%!   assert (y1, A * x1, tol);
%!   assert (y2, A * x2, tol);
%!   y2_kept = y2 + 0;
%!   y1(:) = -1;
%!   assert (y2, y2_kept);
%!   clear y1;
%!   y3 = halfstored_product (x1, W);
%!   assert (y3, A * x1, tol);
%!   assert (y2, y2_kept);
%!   c1 = constrained_product (x1, W, B, R);
%!   c2 = constrained_product (x2, W, B, R);
%!   assert (c1, P (A * P (x1)), tol);
%!   c2_kept = c2 + 0;
%!   c1(:) = NaN;
%!   clear c1;
%!   c3 = constrained_product (x1, W, B, R);
%!   assert (c3, P (A * P (x1)), tol);
%!   assert (c2, c2_kept);
%!   assert (x1, x1_kept);
%!   assert (isequal (W, W_kept));
%! endfor

## Rescaled sparse results, small and large (the large ones 40000 and
## 300000 entries), including matrices with room for more entries than they
## hold: the result keeps S's room, entries and structure, and results of
## successive calls share nothing.
%!test
%! rand ("seed", 7); randn ("seed", 7);
%! spare = spalloc (3000, 3000, 50000);
%! spare(5, 2) = 1.5; spare(2999, 2) = -2; spare(17, 3000) = 4;
%! assert (nzmax (spare) > nnz (spare));
%! small_spare = spalloc (20, 20, 30);
%! small_spare(3, 4) = 2;
%! for S = {sprandn(30, 20, 0.2), sprandn(2000, 2000, 0.01), sprandn(100000, 100000, 3e-5), spare, small_spare}
%!   S = S{1};
%!   [m, n] = size (S);
%!   d1 = 1 + rand (m, 1); d2 = 1 + rand (n, 1);
%!   S_kept = S * 1;
%!   T1 = rowcol_rescale (S, d1, d2);
%!   T2 = rowcol_rescale (S, [], 2 * d2);
%!   expected = spdiags (d1, 0, m, m) * S * spdiags (d2, 0, n, n);
%!   assert_sparse (T1, expected, 4 * eps * max (abs (nonzeros (expected))));
%!   assert_sparse (T2, S * spdiags (2 * d2, 0, n, n), 0);
%!   assert (nzmax (T1), nzmax (S));
%!   assert (nnz (T1), nnz (S));
%!   T2_kept = T2 * 1;
%!   [i, j] = find (T1, 1);
%!   T1(i, j) = 1e300;
%!   assert (isequal (T2, T2_kept));
%!   clear T1;
%!   T3 = rowcol_rescale (S, [], 2 * d2);
%!   assert (isequal (T3, T2_kept));
%!   assert (isequal (T2, T2_kept));
%!   assert (isequal (S, S_kept));
%! endfor

## Mapped images, small and large (the large one 360 kB), from double and
## uint8 indices, and two results of one call of unitarrays: each result
## its own.
%!test
%! map = [0 0 0; 1 1 1; 0.2 0.4 0.6; 1 0.5 0];
%! for side = [10, 400]
%!   X = uint8 (mod (reshape (0:side^2 - 1, side, side), 4));
%!   rgb1 = ext_palmapper (X, map);
%!   rgb2 = ext_palmapper (double (X) + 1, flipud (map));
%!   assert (rgb1, palette_reference (X, map));
%!   assert (rgb2, palette_reference (X, flipud (map)));
%!   rgb2_kept = rgb2 + 0;
%!   rgb1(:) = 9;
%!   clear rgb1;
%!   rgb3 = ext_palmapper (X, map);
%!   assert (rgb3, palette_reference (X, map));
%!   assert (rgb2, rgb2_kept);
%!   [a, b] = unitarrays (side, side);
%!   a(1) = 5;
%!   assert (b, ones (side));
%! endfor

## Memory stays flat over 200 calls of each module with a result of
## megabytes; a kept copy per call would add hundreds of megabytes.
%!testif ; exist ("/proc/self/status", "file")
%! n = 1e6;
%! [W, ~] = lower_band (n);
%! x = ones (n, 1);
%! S = sprandn (1e5, 1e5, 5e-5);
%! d = rand (1e5, 1);
%! X = uint8 (mod (reshape (0:1e6 - 1, 1000, 1000), 4));
%! map = rand (4, 3);
%! calls = {@() halfstored_product(x, W), 8 * n;
%!          @() rowcol_rescale(S, d, d), 16 * nzmax(S);
%!          @() ext_palmapper(X, map), 3 * numel(X)};
%! for c = 1:rows (calls)
%!   [f, bytes] = calls{c, :};
%!   result = f ();
%!   before = resident_kib ();
%!   for k = 1:200
%!     result = f ();
%!   endfor
%!   growth = resident_kib () - before;
%!   assert (growth < 4 * bytes / 1024, "%s: resident memory grew by %d KiB", func2str (f), growth);
%! endfor

## A call that fails after one result exists (here unitarrays, whose second
## ones call fails) leaves nothing behind: no output is assigned and memory
## stays flat over 50 such calls with an 8 MB first result.
%!function [before, after, ids, assigned] = fail_repeatedly ()
%!  global tintora_ones_calls
%!  ids = cell (50, 1);
%!  assigned = false (50, 1);
%!  before = resident_kib ();
%!  for k = 1:50
%!    tintora_ones_calls = 0;
%!    clear a b;
%!    try
%!      [a, b] = unitarrays (1000, 1000);
%!    catch err
%!      ids{k} = err.identifier;
%!    end_try_catch
%!    assigned(k) = exist ("a", "var") || exist ("b", "var");
%!  endfor
%!  after = resident_kib ();
%!endfunction

%!testif ; exist ("/proc/self/status", "file")
%! failing_ones = ["function a = ones (varargin)\n" ...
%!                 "  global tintora_ones_calls\n" ...
%!                 "  tintora_ones_calls += 1;\n" ...
%!                 "  if (tintora_ones_calls == 2)\n" ...
%!                 "    error ('Tintora:test:onesFailed', 'second ones call fails');\n" ...
%!                 "  endif\n" ...
%!                 "  a = builtin ('ones', varargin{:});\n" ...
%!                 "endfunction\n"];
%! [W, ~] = lower_band (1000);
%! warm = unitarrays (1000, 1000);
%! [before, after, ids, assigned] = with_files_on_path ({"ones", failing_ones}, @fail_repeatedly);
%! clear -global tintora_ones_calls
%! assert (all (strcmp (ids, "Tintora:test:onesFailed")));
%! assert (! any (assigned));
%! assert (after - before < 3 * 8e6 / 1024, "resident memory grew by %d KiB", after - before);

## The module calls of the shadow tests, made from a file of their own so
## that a function local to that file, or private to its folder, is in
## their scope. Each input holds every module's arguments.
%!function write_caller (folder, name, local_functions)
%!  fid = fopen (fullfile (folder, [name ".m"]), "w");
%!  fputs (fid, ["function out = " name " (inputs)\n" ...
%!               "  out = {};\n" ...
%!               "  for k = 1:numel (inputs)\n" ...
%!               "    in = inputs{k};\n" ...
%!               "    out(end+1:end+4) = {halfstored_product(in.x, in.W), ...\n" ...
%!               "                        constrained_product(in.x, in.W, in.B, in.R), ...\n" ...
%!               "                        rowcol_rescale(in.S, in.d, []), ext_palmapper(in.X, in.map)};\n" ...
%!               "  endfor\n" ...
%!               "endfunction\n" local_functions]);
%!  fclose (fid);
%!endfunction

%!function write_file (path, text)
%!  [folder, ~] = fileparts (path);
%!  if (! exist (folder, "dir"))
%!    mkdir (folder);
%!  endif
%!  fid = fopen (path, "w");
%!  fputs (fid, text);
%!  fclose (fid);
%!endfunction

## Every module's arguments at size n (small, or large enough for Octave to
## make the result); `shift` varies the values between calls.
%!function in = module_inputs (n, shift)
%!  [in.W, ~] = lower_band (n);
%!  [in.B, in.R] = constraints (n);
%!  in.x = cos ((1:n).' + shift);
%!  rand ("seed", n); 
%!  in.S = sprandn (n, n, 30 / n);
%!  in.d = 1 + shift + rand (n, 1);
%!  side = ceil (sqrt (n));
%!  in.X = uint8 (mod (reshape (0:side^2 - 1, side, side) + shift, 4));
%!  in.map = [0 0 0; 1 1 1; 0.2 0.4 0.6; 1 0.5 0];
%!endfunction

## The modules reach Octave's zeros and spalloc through the name builtin,
## which Octave resolves in the caller's scope. A user's builtin there, in
## any of four places and whatever it does, must change nothing: results
## are bit for bit those of an unshadowed call, a result kept from an
## earlier call stays as it was, and an array the user's builtin keeps is
## never written into.
%!test
%! inputs = {{module_inputs(100, 0), module_inputs(100000, 0)}, ...
%!           {module_inputs(100, 1), module_inputs(100000, 1)}};
%! root = tempname ();
%! mkdir (root);
%! confirm_recursive_rmdir (false, "local");
%! unwind_protect
%!   write_caller (root, "plain_caller", "");
%!   addpath (root);
%!   expected = {plain_caller(inputs{1}), plain_caller(inputs{2})};
%!   rmpath (root);
%!   behaviours = {"function r = builtin (varargin)\n  r = feval (varargin{:}) + 7;\nendfunction\n", ...
%!                 ["function r = builtin (varargin)\n  global tintora_kept\n  r = feval (varargin{:});\n" ...
%!                  "  if (size_equal (r, tintora_kept) && strcmp (class (r), class (tintora_kept)))\n" ...
%!                  "    r = tintora_kept;\n  else\n    tintora_kept = r;\n  endif\nendfunction\n"], ...
%!                 "function builtin (name)\nendfunction\n", ...
%!                 "function r = builtin (varargin)\n  error ('user:builtin', 'the user''s builtin');\nendfunction\n"};
%!   places = {"local", "private", "path", "char method"};
%!   case_number = 0;
%!   for b = 1:numel (behaviours)
%!     for p = 1:numel (places)
%!       case_number += 1;
%!       folder = fullfile (root, sprintf ("case%d", case_number));
%!       mkdir (folder);
%!       caller = sprintf ("shadowed_caller_%d", case_number);
%!       builtin_file = {"", fullfile(folder, "private", "builtin.m"), fullfile(folder, "builtin.m"), ...
%!                       fullfile(folder, "@char", "builtin.m")}{p};
%!       if (p == 1)
%!         write_caller (folder, caller, behaviours{b});
%!       else
%!         write_caller (folder, caller, "");
%!         write_file (builtin_file, behaviours{b});
%!       endif
%!       global tintora_kept
%!       tintora_kept = [];
%!       state = warning ("off", "Octave:shadowed-function");
%!       addpath (folder);
%!       unwind_protect
%!         first = feval (caller, inputs{1});
%!         first_kept = cellfun (@(a) a * 1, first, "UniformOutput", false);  % copies
%!         second = feval (caller, inputs{2});
%!       unwind_protect_cleanup
%!         rmpath (folder);
%!         warning (state);
%!       end_unwind_protect
%!       what = sprintf ("builtin %d, %s", b, places{p});
%!       assert (isequal (first, expected{1}), "%s: first call's results differ", what);
%!       assert (isequal (second, expected{2}), "%s: second call's results differ", what);
%!       assert (isequal (first, first_kept), "%s: a kept result changed", what);
%!       assert (isempty (tintora_kept) || ! any (tintora_kept(:)), "%s: the user's array was written", what);
%!     endfor
%!   endfor
%! unwind_protect_cleanup
%!   clear -global tintora_kept
%!   rmdir (root, "s");
%! end_unwind_protect

## Every module at a size Octave makes its result, called while a user's
## zeros, spalloc or builtin shadows Octave's: the first two are never
## called, and a builtin that returns something else (here a scalar) is
## not written into; the results stay right.
%!function [y, c, T, rgb, shadowed] = large_calls (W, x, B, R, S, d, X, map)
%!  shadowed = ! isequal (builtin ("zeros", 1, 2), [0 0]) || ! isequal (zeros (1, 2), [0 0]);
%!  y = halfstored_product (x, W);
%!  c = constrained_product (x, W, B, R);
%!  T = rowcol_rescale (S, d, []);
%!  rgb = ext_palmapper (X, map);
%!endfunction

%!test
%! n = 100000;
%! [W, A] = lower_band (n);
%! [B, R, P] = constraints (n);
%! x = (1:n).' / n;
%! S = sprandn (n, n, 3e-5);
%! d = rand (n, 1);
%! X = uint8 (mod (reshape (0:400^2 - 1, 400, 400), 4));
%! map = [0 0 0; 1 1 1; 0.2 0.4 0.6; 1 0.5 0];
%! shadows = {{"zeros", "function z = zeros (varargin)\n  z = 7 * ones (varargin{:});\nendfunction\n", ...
%!             "spalloc", "function s = spalloc (varargin)\n  error ('user spalloc called');\nendfunction\n"}, ...
%!            {"builtin", "function r = builtin (varargin)\n  r = 7;\nendfunction\n"}};
%! for files = shadows
%!   [y, c, T, rgb, shadowed] = with_files_on_path (files{1}, @() large_calls (W, x, B, R, S, d, X, map));
%!   assert (shadowed);
%!   assert (y, A * x, 1e-12);
%!   assert (c, P (A * P (x)), 1e-12);
%!   assert_sparse (T, spdiags (d, 0, n, n) * S, 0);
%!   assert (nzmax (T), nzmax (S));
%!   assert (rgb, palette_reference (X, map));
%! endfor
