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
% Each module's cases come from its folder, modules/<name>/bench_<name>.m
% (beside this folder), in the order of the module list: bench_<name> (KIT)
% calls KIT.row (what, module_call, alternative, bound, target, relation) per
% comparison, with KIT.host_bound (make, inputs...) for the bound and
% [A, W, x] = KIT.stencil_case (side) for the symmetric products' case, and
% KIT.peak_row (what, setup, call, result_bytes, target) for a call's peak
% memory (see peak_row below).
% Run with the module folder on the path, e.g.
%   octave --eval "addpath('build/octave'); addpath('bench'); octave_bench"
function octave_bench ()
  rand ("seed", 1); randn ("seed", 1);
  printf (["| comparison | module call (ms) | alternative (ms) | alternative / module | target | met " ...
           "| host bound (ms) | bound / module | alternative / bound |\n"]);
  printf ("|---|---|---|---|---|---|---|---|---|\n");

  modules_dir = fullfile (fileparts (mfilename ("fullpath")), "..", "modules");
  kit = struct ("row", @row, "host_bound", @host_bound, "stencil_case", @stencil_case, "peak_row", @peak_row);
  for name = module_names (modules_dir)
    folder = fullfile (modules_dir, name{1});
    part = ["bench_" name{1}];
    if (! exist (fullfile (folder, [part ".m"]), "file"))
      printf ("| %s: no cases (%s.m) | | | | | | | | |\n", name{1}, part);
      continue;
    endif
    % After everything else on the path, so the module files stay ahead of
    % the help files in the same folder.
    addpath (folder, "-end");
    feval (part, kit);
    rmpath (folder);
  endfor
endfunction

% The modules in the order of the module list, modules/list.cmake.
function names = module_names (modules_dir)
  text = fileread (fullfile (modules_dir, "list.cmake"));
  names = regexp (text, '^tintora_module\((\w+)', "tokens", "lineanchors");
  names = cellfun (@(t) t{1}, names, "UniformOutput", false);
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

% A 3-D 7-point stencil on a side^3 grid, by its lower half W; the full
% matrix A for the expressions, as an Octave user has to store it; a random x.
function [A, W, x] = stencil_case (side)
  A = stencil7 (side);
  W = tril (A);
  x = randn (rows (W), 1);
endfunction

function A = stencil7 (m)
  e = ones (m, 1);
  T = spdiags ([-e 2*e -e], -1:1, m, m);
  I = speye (m);
  A = kron (kron (I, I), T) + kron (kron (I, T), I) + kron (kron (T, I), I) + 0.5 * speye (m^3);
endfunction

% A row of peak memory: in an Octave process of its own, with the same
% module files first on the path, the M code `setup` makes the inputs, the
% process's peak resident size is reset to what it holds then
% (/proc/self/clear_refs) and `call` runs; the peak above that, read from
% VmHWM, is divided by the result's size (1: the result and nothing more), the value of the expression
% `result_bytes` evaluated after the call (T names the result). The target
% is an upper bound of that ratio. Linux only.
function peak_row (what, setup, call, result_bytes, target)
  modules = fileparts (which (strtok (call, " (=")));
  kib = "str2double (regexp (fileread ('/proc/self/status'), '%s:\\s*(\\d+)', 'tokens', 'once'))";
  lines = {sprintf("addpath ('%s');", modules), [setup ";"], ...
           "fid = fopen ('/proc/self/clear_refs', 'w'); fputs (fid, '5'); fclose (fid);", ...
           ["before = " sprintf(kib, "VmRSS") ";"], ["T = " call ";"], ...
           ["printf ('%.3f\\n', 1024 * (" sprintf(kib, "VmHWM") " - before) / (" result_bytes "));"]};
  file = [tempname() ".m"];
  fid = fopen (file, "w"); fputs (fid, strjoin (lines, "\n")); fclose (fid);
  % Every block from 64 KiB up gets pages of its own, given back when freed,
  % so that what the setup freed does not stay resident and serve the call.
  [status, out] = system (sprintf ("MALLOC_MMAP_THRESHOLD_=65536 '%s' --norc --no-history -q '%s'", ...
                                   fullfile (OCTAVE_HOME (), "bin", "octave-cli"), file));
  delete (file);
  ratio = str2double (strtrim (out));
  if (status != 0 || isnan (ratio))
    printf ("| %s | failed: %s | | | | | | | |\n", what, strtrim (out));
    return;
  endif
  printf ("| %s | - | - | %.2f | <= %.2f | %s | - | - | - |\n", what, ratio, target,
          merge (ratio <= target, "met", "missed"));
  fflush (stdout);
endfunction
