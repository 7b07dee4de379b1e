% octave_package_ratios: what an Octave user gets from the installed package
% against the module files of the build, and what a small call costs against
% an empty MEX file given the same arguments. Prints one Markdown table.
%
%   octave_package_ratios (package_dir, build_dir, empty_mex [, earlier_dir])
%
% package_dir and build_dir hold the module files (<name>.mex); empty_mex is
% a MEX file whose mexFunction does nothing; earlier_dir, where given, holds
% the module files of an earlier package, installed in the same Octave.
% Fresh copies of them, renamed, sit in one scratch folder, so all run in
% this one process; each timing is a loop of direct calls written out as a function
% file, so the loop costs the same for every contender. Rounds interleave the
% contenders; each ratio is by the minimum over the rounds (what the code
% costs when nothing interferes). Matrices: the 1-D Laplacian (three entries
% per column) and its lower half.
function octave_package_ratios (package_dir, build_dir, empty_mex, earlier_dir = "")
  scratch = tempname ();
  mkdir (scratch);
  cleanup = onCleanup (@() confirm_recursive_rmdir (false, "local") || rmdir (scratch, "s"));
  copyfile (empty_mex, fullfile (scratch, "empty_call.mex"));
  addpath (scratch);
  printf ("| comparison | n | ratio (by minimum) | times (minimum) |\n|---|---|---|---|\n");
  for n = [1e4 1e5]
    ratio_row ("package / build", n, scratch, package_dir, build_dir);
  endfor
  if (! isempty (earlier_dir))
    for n = [10 1e4 1e6]
      ratio_row ("package / earlier package", n, scratch, package_dir, earlier_dir);
    endfor
  endif
  ratio_row ("small call / empty MEX call", 10, scratch, package_dir, "");
endfunction

% One row per function: the time of the module file in folder `first` over
% that in folder `second`, or over the empty MEX file where `second` is
% empty. Every row loads fresh copies, under names of its own: in Octave 11
% a module file that has made large results in this harness went on to take
% some 40 us longer per call (not so in a plain loop), and a row must not
% inherit what an earlier row did.
function ratio_row (what, n, scratch, first, second)
  [x, W, S, d1, d2] = laplacian_case (n);
  cases = {"halfstored_product", "x, W", {x, W}; "rowcol_rescale", "S, d1, d2", {S, d1, d2}};
  for c = 1:rows (cases)
    [name, arg_list, args] = cases{c, :};
    contenders = {fresh_copy(scratch, first, name), "empty_call"};
    if (! isempty (second))
      contenders{2} = fresh_copy (scratch, second, name);
    endif
    t = interleaved_minimum (scratch, contenders, arg_list, n, args{:});
    printf ("| %s: %s | %d | %.3f | %s |\n", what, name, n, t(1) / t(2), times_text (t));
    fflush (stdout);
  endfor
endfunction

% A copy of folder/name.mex in the scratch folder under a name not used
% before; the name is returned.
function copy = fresh_copy (scratch, folder, name)
  persistent count = 0;
  count++;
  copy = sprintf ("c%d_%s", count, name);
  copyfile (fullfile (folder, [name ".mex"]), fullfile (scratch, [copy ".mex"]));
  rehash ();
endfunction

% The 1-D Laplacian (three entries per column), its lower half, and factors.
function [x, W, S, d1, d2] = laplacian_case (n)
  e = ones (n, 1);
  S = spdiags ([-e 2*e -e], -1:1, n, n);
  W = tril (S);
  x = (1:n)' / n;
  d1 = 1 + x;
  d2 = 2 - x;
endfunction

function text = times_text (t)
  text = sprintf ("%.3g us, %.3g us", 1e6 * t(1), 1e6 * t(2));
endfunction

% Per call time of each function, by the minimum over 25 interleaved rounds
% of up to 20000 calls each.
function t = interleaved_minimum (scratch, functions, arg_list, n, varargin)
  loops = cellfun (@(f) write_loop (scratch, f, arg_list, numel (varargin)), functions, "uniformoutput", false);
  calls = min (2e4, max (1, round (2e5 / n)));
  for k = 1:numel (loops)
    feval (loops{k}, calls, varargin{:});   % warm: loaded, pages touched
  endfor
  rounds = 25;
  times = inf (rounds, numel (loops));
  for r = 1:rounds
    for k = randperm (numel (loops))
      times(r, k) = feval (loops{k}, calls, varargin{:}) / calls;
    endfor
  endfor
  t = min (times, [], 1);
endfunction

% A function file timing `calls` direct calls of `name` with the arguments
% named in arg_list; its name is returned.
function loop = write_loop (scratch, name, arg_list, count)
  loop = sprintf ("loop_%s_%d", name, count);
  file = fullfile (scratch, [loop ".m"]);
  if (exist (file, "file"))
    return;
  endif
  fid = fopen (file, "w");
  fprintf (fid, "function t = %s (calls, %s)\n", loop, arg_list);
  fprintf (fid, "  tic;\n  for k = 1:calls\n    %s (%s);\n  endfor\n  t = toc;\nendfunction\n", name, arg_list);
  fclose (fid);
  rehash ();
endfunction
