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
% costs when nothing interferes). The calls come from the modules' folders,
% in the order of the module list: modules/<name>/bench_call_<name>.m gives
% [arg_list, args] = bench_call_<name> (n), a call on order-n arguments
% (arg_list names them as the timing loop's parameters, "x, W"); a module
% without one has no rows.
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
  for [file, name] = module_calls ()
    folder = fileparts (file);
    % After everything else on the path: the help files there must not
    % shadow module files.
    addpath (folder, "-end");
    [arg_list, args] = feval (["bench_call_" name], n);
    rmpath (folder);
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

% The modules that give a call, in the order of the module list: a struct
% from each name to its bench_call_<name>.m.
function calls = module_calls ()
  modules_dir = fullfile (fileparts (mfilename ("fullpath")), "..", "modules");
  names = regexp (fileread (fullfile (modules_dir, "list.cmake")), '^tintora_module\((\w+)', "tokens",
                  "lineanchors");
  calls = struct ();
  for name = cellfun (@(t) t{1}, names, "UniformOutput", false)
    file = fullfile (modules_dir, name{1}, ["bench_call_" name{1} ".m"]);
    if (exist (file, "file"))
      calls.(name{1}) = file;
    endif
  endfor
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
