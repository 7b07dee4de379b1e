function summary = tintora_fuzz (calls, seed, varargin)
% TINTORA_FUZZ  Random calls of the modules in one Octave session, each
% judged against Octave's own expressions or the documented errors.
%
%   SUMMARY = TINTORA_FUZZ (CALLS, SEED, "modules", NAMES) makes CALLS
%   calls, numbered 1 to CALLS, spread over the modules NAMES (a cell array
%   of names, as the module list gives them). Call I draws everything from a
%   generator seeded with [SEED; I] alone, so any call can be replayed on
%   its own. Most calls are nearly valid (the right kinds and shapes with
%   zero to three things changed, as the libFuzzer targets make them); the
%   changes draw from every class Octave has, any number of arguments and
%   of requested results.
%
%   What a module's calls are and how they are judged is the module's part,
%   fuzz_NAME.m in the module's folder, which must be on the path. It
%   returns a struct of handles, each called with fuzz_kit's struct KIT
%   first:
%     build (KIT)                      [ARGS, NOUT]: a nearly valid call
%     predict (KIT, ARGS, NOUT)        WANT: kind "ok" or "error" (id and
%                                      message, "" when only the identifier
%                                      is documented), or "judged" when the
%                                      part judges every outcome itself
%     judge (KIT, ARGS, NOUT, GOT)     "" or what is wrong; for a predicted
%                                      success only once GOT holds one result
%     fixed_call (KIT)                 "" or what is wrong with a worked
%                                      case of the help file, after the run
%   and optionally
%     affordable (KIT, ARGS, NOUT)     ARGS made small enough to run, after
%                                      the changes to the call
%
%   Each call must either return what the reference gives, or raise the
%   error the help file documents for the first argument that breaks its
%   rules, in the documented order. Anything else is a finding: it is
%   printed with its seed, index, arguments and a replay command, and
%   counted. At the end the fixed call of each module must still give the
%   right answer.
%
%   Options (name, value):
%     "modules"  cell array of module names (required)
%     "first"    index of the first call (default 1), to split a run
%     "replay"   true: print every argument and outcome (for one call)
%     "trace"    file name: each call's index is written there before the
%                call is made, so a crash names its call
%     "tally"    file name: the counts, one "module<TAB>outcome<TAB>count"
%                line each, for merging the summaries of parallel sessions
%     "quiet"    true: no summary table
%
%   SUMMARY has fields calls, seconds, findings and the tally cell array.

  opts = struct ("modules", {{}}, "first", 1, "replay", false, "trace", "", "tally", "", ...
                 "quiet", false);
  for a = 1:2:numel (varargin)
    opts.(varargin{a}) = varargin{a + 1};
  endfor
  if (isempty (opts.modules))
    error ("tintora_fuzz: no modules given (option \"modules\")");
  endif
  warn = warning ();
  warning ("off", "all");
  cleanup = onCleanup (@() warning (warn));

  modules = opts.modules;
  [parts, kit] = load_parts (modules);
  tally = cell (0, 3);   % rows: module, outcome, count
  findings = 0;
  trace_fid = -1;
  if (! isempty (opts.trace))
    trace_fid = fopen (opts.trace, "w");
  endif

  start = tic ();
  for index = opts.first:(opts.first + calls - 1)
    if (trace_fid >= 0)
      fprintf (trace_fid, "%d\n", index);
      fflush (trace_fid);
    endif
    rand ("state", [seed; index]);
    t0 = tic ();
    pick = 1 + kit.rint (numel (modules));
    module = modules{pick};
    part = parts{pick};
    args = {};
    nout = 0;
    got = struct ("ok", false, "results", {{}}, "id", "", "message", "");
    want = struct ("kind", "ok", "id", "", "message", "");
    try
      [args, nout] = part.build (kit);
      [args, nout] = fuzz_mutate (kit, args, nout);
      if (isfield (part, "affordable"))
        args = part.affordable (kit, args, nout);
      endif
      copies = deep_copies (args);
      got = invoke (module, args, nout);
      want = part.predict (kit, args, nout);
      problem = judge (kit, part, module, args, nout, got, want);
      if (isempty (problem) && ! same_arguments (args, copies))
        problem = "an argument was changed by the call";
      endif
      tally = count (tally, module, outcome_key (module, got));
    catch err
      % A mistake of the fuzzer's own: reported like a finding, and the
      % session goes on.
      problem = ["the fuzzer itself failed: " err.message];
      if (! isempty (err.stack))
        problem = sprintf ("%s (line %d of %s)", problem, err.stack(1).line, err.stack(1).name);
      endif
      tally = count (tally, module, "fuzzer error");
    end_try_catch
    if (toc (t0) > 5)
      printf ("slow call: seed %d call %d (%s) took %.1f s\n", seed, index, module, toc (t0));
    endif
    if (opts.replay)
      show_call (kit, module, args, nout, got, want);
    endif
    if (! isempty (problem))
      findings += 1;
      report (kit, seed, index, module, args, nout, got, problem);
    endif
  endfor
  if (trace_fid >= 0)
    fclose (trace_fid);
  endif
  seconds = toc (start);

  % The session goes on: the worked cases of the help files still hold.
  for m = 1:numel (modules)
    try
      problem = parts{m}.fixed_call (kit);
    catch err
      problem = ["a fixed valid call raised: " err.message];
    end_try_catch
    if (! isempty (problem))
      findings += 1;
      printf ("FINDING after the run: %s: %s\n", modules{m}, problem);
    endif
  endfor

  summary = struct ("calls", calls, "seconds", seconds, "findings", findings);
  summary.tally = tally;
  if (! isempty (opts.tally))
    fid = fopen (opts.tally, "w");
    for r = 1:rows (tally)
      fprintf (fid, "%s\t%s\t%d\n", tally{r, :});
    endfor
    fprintf (fid, "#calls\t%d\n#seconds\t%.3f\n#findings\t%d\n", calls, seconds, findings);
    fclose (fid);
  endif
  if (! opts.quiet)
    print_summary (tally, calls, seconds, findings);
  endif
endfunction

% Each module's part of the fuzzer, found by its name, and the kit.
function [parts, kit] = load_parts (modules)
  parts = cell (size (modules));
  for m = 1:numel (modules)
    name = ["fuzz_" modules{m}];
    if (! any (exist (name) == [2 3 5 103]))
      error ("tintora_fuzz: %s.m, the module's part of the fuzzer, is not on the path", name);
    endif
    parts{m} = feval (name);
  endfor
  kit = fuzz_kit ();
endfunction

%% ---- Making the call ---------------------------------------------------------------

% Results, or the error raised. With no result requested the call is a
% statement, and what it leaves in ans is its result.
function got = invoke (module, args, nout)
  got = struct ("ok", true, "results", {{}}, "id", "", "message", "");
  marker = "tintora fuzz: no result";
  try
    if (nout == 0)
      ans = marker;
      feval (module, args{:});
      if (! (ischar (ans) && strcmp (ans, marker)))
        got.results = {ans};
      endif
    else
      % Named outputs: Octave checks that each is defined, as a caller's
      % [a, b] = f (...) would (a cs-list of a cell would not).
      switch (nout)
        case 1, [r1] = feval (module, args{:}); got.results = {r1};
        case 2, [r1, r2] = feval (module, args{:}); got.results = {r1, r2};
        case 3, [r1, r2, r3] = feval (module, args{:}); got.results = {r1, r2, r3};
        case 4, [r1, r2, r3, r4] = feval (module, args{:}); got.results = {r1, r2, r3, r4};
        otherwise, [r1, r2, r3, r4, r5] = feval (module, args{:}); got.results = {r1, r2, r3, r4, r5};
      endswitch
    endif
  catch err
    got.ok = false;
    got.id = err.identifier;
    got.message = err.message;
  end_try_catch
endfunction

% What a call must leave unchanged of an argument, as a value sharing
% nothing with it: the triplets of a sparse one, the elements of a full one;
% {} for an argument too large, or of a kind, not compared.
function s = snapshot (v)
  s = {};
  if ((isnumeric (v) || islogical (v) || ischar (v)) && prod (size (v)) > 0 && prod (size (v)) <= 2^14)
    if (issparse (v))
      [i, j, x] = find (v);
      s = {i, j, x};
    else
      v(1) = v(1);   % unshares the data
      s = {v};
    endif
  endif
endfunction

% Copies that share nothing with the arguments, to see that the call
% changed none of them.
function copies = deep_copies (args)
  copies = cellfun (@snapshot, args, "UniformOutput", false);
endfunction

function same = same_arguments (args, copies)
  same = true;
  for a = 1:numel (args)
    now = snapshot (args{a});
    % Part by part: isequaln on cells holding N-d char arrays fails.
    same = same && numel (now) == numel (copies{a}) && all (cellfun (@isequaln, now, copies{a}));
  endfor
endfunction

%% ---- Judging -----------------------------------------------------------------------

% "" when the outcome is right, else what is wrong: a documented error with
% its identifier and message (which starts with the function's name), or
% one result, which the module's part judges.
function problem = judge (kit, part, module, args, nout, got, want)
  problem = "";
  if (strcmp (want.kind, "judged"))
    problem = part.judge (kit, args, nout, got);
    return;
  endif
  if (strcmp (want.kind, "error"))
    if (got.ok)
      problem = sprintf ("returned; expected the error %s", kit.error_text (want.id, want.message));
    elseif (! strcmp (got.id, want.id))
      problem = sprintf ("raised %s; expected %s", kit.error_text (got.id, got.message), ...
                         kit.error_text (want.id, want.message));
    elseif (! isempty (want.message) && ! strcmp (got.message, [module ": " want.message]))
      problem = sprintf ("raised the message '%s'; expected '%s: %s'", got.message, module, want.message);
    elseif (isempty (want.message) && strncmp (want.id, "Tintora:", 8) ...
            && ! strncmp (got.message, [module ": "], numel (module) + 2))
      problem = sprintf ("raised the message '%s' without the function's name", got.message);
    endif
    return;
  endif
  if (! got.ok)
    problem = sprintf ("raised %s; expected a result", kit.error_text (got.id, got.message));
    return;
  endif
  if (numel (got.results) != 1)
    problem = sprintf ("gave %d results; expected 1", numel (got.results));
    return;
  endif
  problem = part.judge (kit, args, nout, got);
endfunction

%% ---- Reporting ------------------------------------------------------------------------

function key = outcome_key (module, got)
  if (got.ok)
    key = "returned";
  elseif (! isempty (got.id))
    key = got.id;
  else
    message = regexprep (got.message, ["^" module ": "], "");
    % Values named in a host message do not make another kind of error.
    message = regexprep (message, "(?<=conversion of )\\S+", "#");
    key = ["'" message "'"];
  endif
endfunction

function tally = count (tally, module, key)
  r = find (strcmp (tally(:, 1), module) & strcmp (tally(:, 2), key), 1);
  if (isempty (r))
    tally(end+1, :) = {module, key, 1};
  else
    tally{r, 3} += 1;
  endif
endfunction

function text = expression (kit, a)
  if (issparse (a))
    if (nnz (a) > 200)
      text = ["<" kit.describe(a) ">"];
      return;
    endif
    [i, j, v] = find (a);
    if (islogical (v))
      values = mat2str (v(:).');
    else
      values = mat2str (v(:).', 17);
    endif
    text = sprintf ("sparse (%s, %s, %s, %d, %d)", mat2str (i(:).'), mat2str (j(:).'), ...
                    values, rows (a), columns (a));
  elseif (ischar (a) && ndims (a) == 2 && rows (a) <= 1)
    text = ["'" strrep(a, "'", "''") "'"];
  elseif ((isnumeric (a) || islogical (a) || ischar (a)) && numel (a) <= 200)
    if (ischar (a))
      text = sprintf ("char (%s)", expression (kit, double (a)));
    elseif (ndims (a) > 2 || isempty (a))
      text = sprintf ("reshape (%s, %s)", mat2str (a(:).', 17, "class"), mat2str (size (a)));
    else
      text = mat2str (a, 17, "class");
    endif
  elseif (isa (a, "function_handle"))
    text = func2str (a);
    if (text(1) != "@") text = ["@" text]; endif
  else
    text = ["<" kit.describe(a) ">"];
  endif
endfunction

function report (kit, seed, index, module, args, nout, got, problem)
  printf ("FINDING seed %d call %d: %s with %d argument(s), %d result(s) requested: %s\n", ...
          seed, index, module, numel (args), nout, problem);
  for a = 1:numel (args)
    printf ("  arg %d: %s = %s\n", a, kit.describe (args{a}), expression (kit, args{a}));
  endfor
  printf ("  outcome: %s\n", kit.outcome_text (got));
  printf ("  replay: bash scripts/fuzz_octave.sh --seed %d --replay %d\n", seed, index);
endfunction

function show_call (kit, module, args, nout, got, want)
  printf ("%s with %d result(s) requested\n", module, nout);
  for a = 1:numel (args)
    printf ("  arg %d: %s = %s\n", a, kit.describe (args{a}), expression (kit, args{a}));
  endfor
  printf ("  outcome: %s\n", kit.outcome_text (got));
  for r = 1:numel (got.results)
    printf ("  result %d: %s = %s\n", r, kit.describe (got.results{r}), expression (kit, got.results{r}));
  endfor
  if (strcmp (want.kind, "error"))
    printf ("  expected: %s\n", kit.error_text (want.id, want.message));
  elseif (strcmp (want.kind, "ok"))
    printf ("  expected: a result equal to the reference\n");
  endif
endfunction

function print_summary (tally, calls, seconds, findings)
  printf ("%d calls in %.1f s: %.0f calls/s\n", calls, seconds, calls / seconds);
  modules = unique (tally(:, 1));
  for m = 1:numel (modules)
    rowsof = find (strcmp (tally(:, 1), modules{m}));
    total = sum ([tally{rowsof, 3}]);
    printf ("%s: %d calls\n", modules{m}, total);
    [~, order] = sort (-[tally{rowsof, 3}]);
    for r = rowsof(order).'
      printf ("  %9d  %s\n", tally{r, 3}, tally{r, 2});
    endfor
  endfor
  printf ("findings: %d\n", findings);
endfunction
