## Results of the module files inside Octave, for every module of the list.
## Large results are made by Octave (zeros, spalloc, ones) and filled in
## place; small ones are created directly. Each test runs both sizes, so both
## routes, and checks what a caller relies on: right values, results that
## share nothing, memory that does not grow, and no user file named zeros,
## spalloc or builtin taking part.
##
## Each module's folder gives its calls in results_<name>.m:
##   calls = results_<name> (bytes, shift)
## a struct array of calls whose results hold about `bytes` bytes each,
## `shift` varying the values, with the fields
##   args      the arguments
##   nargout   the number of results to request
##   expected  a cell of the results, from a reference independent of the module
##   tol       the tolerance as assert takes it (0: equal)
##
## Run with the module files and the results_<name>.m files on the path,
## and tintora_module_names.m, which lists the modules:
## test ("tests/octave_results.m").

## Below and above the size (256 KiB) from which Octave makes the result.
%!function bytes = small_and_large ()
%!  bytes = [800, 8e5];
%!endfunction

## Every module's calls, each with the field `name`.
%!function calls = every_call (bytes, shift)
%!  calls = {};
%!  for name = tintora_module_names ()
%!    maker = ["results_" name{1}];
%!    assert (exist (maker, "file") == 2, "%s.m is missing from the module's folder", maker);
%!    for c = feval (maker, bytes, shift)
%!      c.name = name{1};
%!      calls{end+1} = c;
%!    endfor
%!  endfor
%!endfunction

%!function r = run_call (c)
%!  r = cell (1, c.nargout);
%!  [r{:}] = feval (c.name, c.args{:});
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

## Results `which` (all by default) of r are what the call c expects.
%!function assert_results (r, c, which)
%!  if (nargin < 3)
%!    which = 1:numel (r);
%!  endif
%!  for k = which
%!    try
%!      if (issparse (c.expected{k}))
%!        assert_sparse (r{k}, c.expected{k}, c.tol);
%!      else
%!        assert (r{k}, c.expected{k}, c.tol);
%!      endif
%!    catch err
%!      error ("%s, result %d: %s", c.name, k, err.message);
%!    end_try_catch
%!  endfor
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

## Right values; two results of successive calls share nothing (writing
## into one leaves the other, and a later call leaves an earlier result),
## nor do two results of one call; a result is right where the previous one
## was overwritten and freed; the arguments are unchanged.
%!test
%! for bytes = small_and_large ()
%!   first = every_call (bytes, 0);
%!   second = every_call (bytes, 1);
%!   for c = 1:numel (first)
%!     a = first{c};
%!     args_kept = cellfun (@(v) v * 1, a.args, "UniformOutput", false);
%!     r1 = run_call (a);
%!     r2 = run_call (second{c});
%!     assert_results (r1, a);
%!     assert_results (r2, second{c});
%!     r2_kept = cellfun (@(v) v * 1, r2, "UniformOutput", false);
%!     y = r1{1};
%!     r1{1} = [];
%!     if (issparse (y))
%!       [i, j] = find (y, 1);
%!       y(i, j) = 1e300;
%!     else
%!       y(:) = 9;
%!     endif
%!     clear y;
%!     assert_results (r1, a, 2:numel (r1));
%!     clear r1;
%!     assert (isequal (r2, r2_kept), "%s: writing into a result changed another", a.name);
%!     assert_results (run_call (a), a);
%!     assert (isequal (r2, r2_kept), "%s: a later call changed a result", a.name);
%!     assert (isequal (a.args, args_kept), "%s: the arguments changed", a.name);
%!   endfor
%! endfor

## Memory stays flat over 200 calls of each module with results of
## megabytes; a kept copy per call would add hundreds of megabytes.
%!testif ; exist ("/proc/self/status", "file")
%! bytes = 8e6;
%! for c = every_call (bytes, 0)
%!   result = run_call (c{1});
%!   before = resident_kib ();
%!   for k = 1:200
%!     result = run_call (c{1});
%!   endfor
%!   growth = resident_kib () - before;
%!   assert (growth < 4 * numel (result) * bytes / 1024, "%s: resident memory grew by %d KiB", c{1}.name, growth);
%! endfor

## The module calls of the shadow tests, made from a file of their own so
## that a function local to that file, or private to its folder, is in
## their scope (a call through feval sees them as a direct call does).
%!function write_caller (folder, name, local_functions)
%!  fid = fopen (fullfile (folder, [name ".m"]), "w");
%!  fputs (fid, ["function out = " name " (calls)\n" ...
%!               "  out = {};\n" ...
%!               "  for k = 1:numel (calls)\n" ...
%!               "    c = calls{k};\n" ...
%!               "    r = cell (1, c.nargout);\n" ...
%!               "    [r{:}] = feval (c.name, c.args{:});\n" ...
%!               "    out = [out, r];\n" ...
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

## The modules reach Octave's zeros and spalloc through the name builtin,
## which Octave resolves in the caller's scope. A user's builtin there, in
## any of four places and whatever it does, must change nothing: results
## are bit for bit those of an unshadowed call, a result kept from an
## earlier call stays as it was, and an array the user's builtin keeps is
## never written into.
%!test
%! sizes = small_and_large ();
%! inputs = {[every_call(sizes(1), 0), every_call(sizes(2), 0)], ...
%!           [every_call(sizes(1), 1), every_call(sizes(2), 1)]};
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
%!function [results, shadowed] = shadowed_calls (calls)
%!  shadowed = ! isequal (builtin ("zeros", 1, 2), [0 0]) || ! isequal (zeros (1, 2), [0 0]);
%!  results = cellfun (@run_call, calls, "UniformOutput", false);
%!endfunction

%!test
%! calls = every_call (small_and_large ()(2), 0);
%! shadows = {{"zeros", "function z = zeros (varargin)\n  z = 7 * ones (varargin{:});\nendfunction\n", ...
%!             "spalloc", "function s = spalloc (varargin)\n  error ('user spalloc called');\nendfunction\n"}, ...
%!            {"builtin", "function r = builtin (varargin)\n  r = 7;\nendfunction\n"}};
%! for files = shadows
%!   [results, shadowed] = with_files_on_path (files{1}, @() shadowed_calls (calls));
%!   assert (shadowed);
%!   for c = 1:numel (calls)
%!     assert_results (results{c}, calls{c});
%!   endfor
%! endfor
