function summary = tintora_fuzz (calls, seed, varargin)
% TINTORA_FUZZ  Random calls of every module in one Octave session, each
% judged against Octave's own expressions or the documented errors.
%
%   SUMMARY = TINTORA_FUZZ (CALLS, SEED) makes CALLS calls, numbered 1 to
%   CALLS, spread over the five modules. Call I draws everything from a
%   generator seeded with [SEED; I] alone, so any call can be replayed on
%   its own. Most calls are nearly valid (the right kinds and shapes with
%   zero to three things changed, as the libFuzzer targets make them); the
%   changes draw from every class Octave has, any number of arguments and
%   of requested results.
%
%   Each call must either return what the reference gives, or raise the
%   error the help file documents for the first argument that breaks its
%   rules, in the documented order. Anything else is a finding: it is
%   printed with its seed, index, arguments and a replay command, and
%   counted. At the end a fixed valid call of each module must still give
%   the right answer.
%
%   Options (name, value):
%     "first"    index of the first call (default 1), to split a run
%     "replay"   true: print every argument and outcome (for one call)
%     "trace"    file name: each call's index is written there before the
%                call is made, so a crash names its call
%     "tally"    file name: the counts, one "module<TAB>outcome<TAB>count"
%                line each, for merging the summaries of parallel sessions
%     "quiet"    true: no summary table
%
%   SUMMARY has fields calls, seconds, findings and the tally cell array.

  opts = struct ("first", 1, "replay", false, "trace", "", "tally", "", "quiet", false);
  for a = 1:2:numel (varargin)
    opts.(varargin{a}) = varargin{a + 1};
  endfor
  warn = warning ();
  warning ("off", "all");
  cleanup = onCleanup (@() warning (warn));

  modules = {"halfstored_product", "constrained_product", "rowcol_rescale", ...
             "ext_palmapper", "unitarrays"};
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
    module = modules{1 + rint(5)};
    args = {};
    nout = 0;
    got = struct ("ok", false, "results", {{}}, "id", "", "message", "");
    want = struct ("kind", "ok", "id", "", "message", "");
    try
      [args, nout] = build_call (module);
      [args, nout] = mutate_call (args, nout);
      if (strcmp (module, "unitarrays") && nout > 0)
        args = safe_ones_arguments (args);
      endif
      copies = deep_copies (args);
      got = invoke (module, args, nout);
      want = predict (module, args, nout);
      problem = judge (module, args, nout, got, want);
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
      show_call (module, args, nout, got, want);
    endif
    if (! isempty (problem))
      findings += 1;
      report (seed, index, module, args, nout, got, want, problem);
    endif
  endfor
  if (trace_fid >= 0)
    fclose (trace_fid);
  endif
  seconds = toc (start);

  % The session goes on: the worked cases of the help files still hold.
  after = fixed_calls_problems ();
  for k = 1:numel (after)
    findings += 1;
    printf ("FINDING after the run: %s\n", after{k});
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

%% ---- Random draws ------------------------------------------------------------

function k = rint (n)
  % 0 .. n-1
  k = floor (n * rand ());
endfunction

% numel, without overflow for sparse matrices of 2^62 rows.
function n = element_count (a)
  n = prod (size (a));
endfunction

function t = one_in (n)
  t = rand () * n < 1;
endfunction

% Doubles as arguments hold them: mostly small whole numbers and fractions,
% now and then NaN, infinities, huge, tiny, negative zero or raw bits.
function v = any_double (count)
  kind = floor (16 * rand (count, 1));
  b = floor (256 * rand (count, 1));
  sgn = 1 - 2 * (b >= 128);
  v = mod (b, 9) - 2;
  sel = kind >= 6 & kind <= 8;   v(sel) = (b(sel) - 128) / 32;
  sel = kind == 9;               v(sel) = NaN;
  sel = kind == 10;              v(sel) = sgn(sel) * Inf;
  sel = kind == 11;              v(sel) = sgn(sel) .* (realmax * mod (b(sel), 2) + 1e300 * (1 - mod (b(sel), 2)));
  sel = kind == 12;              v(sel) = -0;
  sel = kind == 13;              v(sel) = sgn(sel) .* (4.9e-324 * mod (b(sel), 2) + 1e-310 * (1 - mod (b(sel), 2)));
  powers = [2147483647; 2147483648; 4294967296; 9007199254740993; ...
            9223372036854775808; 18446744073709551616; 65535.5; 255.5];
  sel = kind == 14;              v(sel) = sgn(sel) .* powers(mod (b(sel), 8) + 1);
  sel = find (kind == 15);
  if (! isempty (sel))
    v(sel) = typecast (uint8 (floor (256 * rand (8 * numel (sel), 1))), "double");
  endif
endfunction

% Usually small; now and then 0 or a large count.
function s = small_size (typical_max)
  b = rint (256);
  if (b < 200)
    s = mod (b, typical_max + 1);
  elseif (b < 225)
    s = 0;
  elseif (b < 250)
    s = typical_max + 1 + rint (64);
  else
    s = 200 + rint (256);
  endif
endfunction

% Sizes no array with elements could have, for empty arrays.
function s = huge_size ()
  sizes = [2^31, 2^31 + 1, 2^32 + 2, 2^40, 2147483647, 2^62];
  s = sizes(1 + rint (6));
endfunction

function n = requested_results ()
  table = [1 1 1 1 1 0 2 3 1 1 0 4];
  n = table(1 + rint (12));
endfunction

%% ---- Arrays --------------------------------------------------------------------

function c = any_class ()
  classes = {"double", "double", "double", "single", "int8", "uint8", "int16", "uint16", ...
             "int32", "uint32", "int64", "uint64", "logical", "char", "uint8", "uint16"};
  c = classes{1 + rint (16)};
endfunction

% A dense array of a class, values from the draws: any_double for double and
% single, raw bits for the integer classes.
function a = dense_array (dims, cls, cplx)
  count = prod (dims);
  if (count > 2^14)
    dims = [0 0];
    count = 0;
  elseif (count == 0 && max (dims) >= 2^31)
    try
      zeros (dims, "uint8");
    catch
      dims = [0 0];   % sizes whose product Octave cannot index, zeros or not
    end_try_catch
  endif
  switch (cls)
    case {"double", "single"}
      a = reshape (any_double (count), dims);
      if (cplx)
        a = complex (a, reshape (any_double (count), dims));
      endif
      if (strcmp (cls, "single"))
        a = single (a);
      endif
    case "logical"
      a = reshape (rand (count, 1) < 0.5, dims);
    case "char"
      a = reshape (char (32 + floor (95 * rand (count, 1))), dims);
    otherwise
      bytes = numel (typecast (zeros (1, 1, cls), "uint8"));
      a = reshape (typecast (uint8 (floor (256 * rand (bytes * count, 1))), cls), dims);
  endswitch
endfunction

% A dense real double vector, now and then kept as a range.
function x = dense_vector (n, as_row)
  if (one_in (8) && n > 0)
    x = (rint (5) - 2) + (0:n-1) * (rint (5) - 2) / 2;   % a range
    if (! as_row)
      x = x.';
    endif
  elseif (as_row)
    x = any_double (n).';
  else
    x = any_double (n);
  endif
endfunction

% Which entries a sparse matrix stores: 1 random, 2 lower with diagonal,
% 3 lower without, 4 upper with, 5 upper without, 6 symmetric, 7 none.
function S = sparse_matrix (m, n, pattern, cplx, logic)
  if (m > 4096 || m * n > 2^14)
    % Tall: a few entries anywhere below 2^63 rows; n stays affordable.
    n = min (n, 4096);
    count = rint (8) * (pattern != 7) * (n > 0) * (m > 0);
    i = 1 + floor (rand (count, 1) * m);
    j = 1 + floor (rand (count, 1) * n);
    v = nonzero (any_double (count));
  else
    if (pattern == 6 && m != n)
      pattern = 1;
    endif
    density = (1 + rint (256)) / 256;
    mask = rand (m, n) < density;
    with_diagonal = false;
    switch (pattern)
      case 2, mask = tril (mask); with_diagonal = true;
      case 3, mask = tril (mask, -1);
      case 4, mask = triu (mask); with_diagonal = true;
      case 5, mask = triu (mask, 1);
      case 6, mask = tril (mask) | tril (mask).';
      case 7, mask(:) = false;
    endswitch
    if (with_diagonal)
      mask(1:m+1:m*min (m, n)) = true;
    endif
    [i, j] = find (mask);
    i = i(:);
    j = j(:);
    v = nonzero (any_double (numel (i)));
    if (pattern == 6)
      % The upper half mirrors the lower one.
      full_v = zeros (m, n);
      full_v(sub2ind ([m n], i, j)) = v;
      lower = i >= j;
      v(! lower) = full_v(sub2ind ([m n], j(! lower), i(! lower)));
    endif
  endif
  if (logic)
    S = sparse (i, j, true, m, n);
  elseif (cplx)
    S = sparse (i, j, complex (v, any_double (numel (v))), m, n);
  else
    S = sparse (i, j, v, m, n);
  endif
  if (one_in (40) && ! logic && nnz (S) > 0)
    S = with_stored_zeros (S);
  endif
endfunction

% Octave drops zeros when it builds a sparse matrix; most zeros become 0.5
% so that diagonals and patterns survive, a few stay and are dropped.
function v = nonzero (v)
  zero = v == 0 & rand (size (v)) < 0.9;
  v(zero) = 0.5;
endfunction

% Octave keeps stored zeros only in what a module returns: a row factor of
% zero in a rescale makes them.
function S = with_stored_zeros (S)
  if (rows (S) > 0 && rows (S) <= 2^14)
    d = double (rand (rows (S), 1) < 0.7);
    try
      S = rowcol_rescale (S, d, []);
    catch
    end_try_catch
  endif
endfunction

function S = any_sparse ()
  if (one_in (10))
    m = huge_size ();
  else
    m = small_size (8);
  endif
  S = sparse_matrix (m, small_size (8), 1 + rint (7), one_in (3), one_in (5));
endfunction

% What Octave has beyond numeric arrays, and awkward numeric values.
function a = octave_value_kind ()
  switch (rint (16))
    case 0, a = {};
    case 1, a = {1, "two"};
    case 2, a = cell (2, 3);
    case 3, a = struct ();
    case 4, a = struct ("a", {1, 2, 3});
    case 5, a = struct ("a", {});
    case 6, a = @sin;
    case 7, a = @(x) x + 1;
    case 8, a = char (32 + floor (95 * rand (1, rint (6))));
    case 9, a = (rint (7) - 3):(rint (3) + 1) / 2:(rint (9) - 2);   % a range, maybe empty
    case 10, a = rand () < 0.5;
    case 11
      values = {intmin("int64"), intmax("int64"), intmax("uint64"), intmin("int8"), ...
                intmax("uint16"), int32(-1)};
      a = values{1 + rint (numel (values))};
    case 12
      values = {NaN, Inf, -Inf, -0, realmax, realmin, eps, complex(NaN, Inf), ...
                single(NaN), 1e300, -1, 0.5, 2.5};
      a = values{1 + rint (numel (values))};
    case 13, a = zeros (rint (3), rint (3), rint (3));
    case 14, a = [];
    otherwise, a = complex (1:rint (4), 0);
  endswitch
endfunction

% Any kind of value: dense of every class, real or complex, N-d, empty,
% sparse double or logical, or one of Octave's other kinds.
function a = any_array ()
  kind = rint (10);
  if (kind <= 4)
    dims = [small_size(5), small_size(5)];
    if (one_in (4)) dims(end+1) = small_size (4); endif
    if (one_in (8)) dims(end+1) = small_size (3); endif
    cls = any_class ();
    a = dense_array (dims, cls, one_in (4) && any (strcmp (cls, {"double", "single"})));
  elseif (kind == 5)
    dims = [0 0];
    if (one_in (2))
      if (one_in (2)) dims(1 + rint (2)) = huge_size (); else dims(1 + rint (2)) = small_size (5); endif
    endif
    a = zeros (dims, any_numeric_class ());
  elseif (kind <= 7)
    a = any_sparse ();
  else
    a = octave_value_kind ();
  endif
endfunction

function c = any_numeric_class ()
  c = any_class ();
  if (strcmp (c, "char"))
    c = "double";
  elseif (strcmp (c, "logical"))
    c = "double";
  endif
endfunction

%% ---- Nearly valid calls ------------------------------------------------------------

function [args, nout] = build_call (module)
  switch (module)
    case "halfstored_product"
      nout = requested_results ();
      n = small_size (12);
      pattern = 2;
      if (one_in (6)) pattern = 1 + rint (7); endif
      args = {dense_vector(n, one_in (4)), sparse_matrix(n, n, pattern, false, false)};
    case "constrained_product"
      nout = requested_results ();
      args = constrained_call ();
    case "rowcol_rescale"
      if (one_in (4)) nout = requested_results (); else nout = 1 - rint (2); endif
      if (one_in (12))
        m = 2^31 + rint (2^31) * 3;   % more rows than 32 bits count
      else
        m = small_size (8);
      endif
      n = small_size (8);
      pattern = 1;
      if (one_in (8)) pattern = 7; endif
      S = sparse_matrix (m, n, pattern, one_in (3), false);
      args = {S, factor(m), factor(n)};
    case "ext_palmapper"
      nout = requested_results ();
      p = 1 + small_size (6);
      if (one_in (8)) p = 250 + rint (20); endif
      args = {index_image(p), colour_table(p)};
    otherwise
      nout = rint (5);
      args = ones_call ();
  endswitch
endfunction

% An n-element x, a lower-half n-by-n W, an n-by-k B and an upper k-by-k R.
% A third of the calls are well posed: moderate values and R = chol(B'*B),
% so the tolerance check against Octave's solves means something.
function args = constrained_call ()
  n = small_size (10);
  k = rint (min (n, 4) + 1);
  if (one_in (3) && n <= 64)
    A = round (8 * rand (n)) - 4;
    W = sparse (tril (A + A.' + 8 * n * eye (n)));
    B = sparse (round (6 * rand (n, k)) - 3) + speye (n, k);
    try
      [R, failed] = chol (B.' * B);
    catch
      failed = true;
    end_try_catch
    if (failed)
      R = speye (k);
    endif
    args = {8 * rand(n, 1) - 4, W, B, sparse(R)};
    return;
  endif
  k_r = k;
  if (one_in (8))
    if (one_in (2)) k_r = k + 1; elseif (k > 0) k_r = k - 1; else k_r = 2; endif
  endif
  x_length = n;
  if (one_in (10)) x_length = max (n - 1, 0); endif
  w_pattern = 2;
  if (one_in (8)) w_pattern = 1 + rint (7); endif
  b_pattern = 1;
  if (one_in (8)) b_pattern = 7; endif
  r_pattern = 4;
  if (one_in (8)) r_pattern = 1 + rint (7); endif
  args = {dense_vector(x_length, one_in (4)), sparse_matrix(n, n, w_pattern, false, false), ...
          sparse_matrix(n, k, b_pattern, false, false), sparse_matrix(k_r, k_r, r_pattern, false, false)};
endfunction

function d = factor (len)
  if (len > 2^15)
    d = [];
    return;
  endif
  switch (rint (5))
    case 0, d = [];
    case 1, d = dense_vector (len, true);
    otherwise, d = dense_vector (len, false);
  endswitch
endfunction

% Indices around 1..P, some out of range, fractional, raw or NaN.
function X = index_image (p)
  m = small_size (10);
  n = small_size (10);
  classes = {"double", "uint8", "uint16"};
  cls = classes{1 + rint (3)};
  X = dense_array ([m n], cls, false);
  count = numel (X);
  index = floor (rand (count, 1) * (p + 3));
  if (strcmp (cls, "double"))
    fractional = rand (count, 1) < 0.25;
    index(fractional) += (floor (256 * rand (nnz (fractional), 1)) - 128) / 256;
  endif
  keep_raw = rand (count, 1) < 1 / 6;
  X(! keep_raw) = cast (index(! keep_raw), cls);
endfunction

function map = colour_table (p)
  map = dense_array ([p 3], "double", false);
  table = (floor (256 * rand (p, 3)) - 12) / 230;
  plain = rand (p, 3) >= 1 / 8;
  map(plain) = table(plain);
endfunction

% What ones takes: nothing, sizes, a size vector or any value, maybe with
% a class name.
function args = ones_call ()
  switch (rint (5))
    case 0
      args = {};
    case {1, 2}
      args = num2cell (size_values (1 + rint (4)).');
    case 3
      args = {size_values(rint (5)).'};
    otherwise
      args = {any_array()};
  endswitch
  if (one_in (3))
    names = {"double", "single", "int8", "uint8", "int16", "uint16", "int32", ...
             "uint32", "int64", "uint64", "logical", "complex"};
    args{end+1} = names{1 + rint (numel (names))};
  elseif (one_in (12))
    likes = {single(1i), int8(1), true, sparse(1), {}, "a"};
    args(end+1:end+2) = {"like", likes{1 + rint (numel (likes))}};
  endif
endfunction

function v = size_values (count)
  v = floor (5 * rand (count, 1));
  odd = rand (count, 1) < 1 / 6;
  v(odd) = any_double (nnz (odd));
endfunction

% ones(args) must not build an array too large to hold, nor one so large
% that it fills memory: with a million elements or more (by any reading of
% the size arguments) the sizes between 2 and 1e13 become small. Sizes of
% 1e13 and more stay: no array of them can be allocated, which fails at once.
function args = safe_ones_arguments (args)
  last = numel (args);
  for a = 1:numel (args)
    if (! (isnumeric (args{a}) || islogical (args{a})))
      last = a - 1;
      break;
    elseif (element_count (args{a}) > 2^14)
      args = {2, 3};
      return;
    endif
  endfor
  for pass = 1:3
    most = 1;
    for a = 1:last
      v = size_candidates (args{a});
      most *= prod (v(middle_size (v)))^2;
    endfor
    if (most <= 1e6)
      return;
    endif
    for a = 1:last
      value = args{a};
      v = size_candidates (value);
      mid = middle_size (v);
      try
        if (pass == 1)
          value(mid) = mod (v(mid), 4);
        else
          value(mid) = 1;
        endif
      catch
        value = 2;
      end_try_catch
      args{a} = value;
    endfor
  endfor
endfunction

function v = size_candidates (a)
  v = real (double (full (a(:))));
endfunction

function mid = middle_size (v)
  mid = v == round (v) & v >= 2 & v < 1e13;
endfunction

%% ---- Changes to a call -------------------------------------------------------------

function [args, nout] = mutate_call (args, nout)
  how_many = rint (8);
  changes = (how_many >= 4) + (how_many >= 6) + (how_many == 7);
  for c = 1:changes
    kind = rint (16);
    if (kind < 10 && ! isempty (args))
      j = 1 + rint (numel (args));
      args{j} = changed (args{j});
    elseif (kind == 10 && ! isempty (args))
      args(1 + rint (numel (args))) = [];
    elseif (kind == 11)
      if (! isempty (args) && one_in (2))
        args{end+1} = args{1 + rint(numel (args))};
      else
        args{end+1} = any_array ();
      endif
    elseif (kind == 12 && numel (args) >= 2)
      i = 1 + rint (numel (args));
      j = 1 + rint (numel (args));
      args([i j]) = args([j i]);
    elseif (kind == 13)
      args = {};
    else
      nout = rint (6);
    endif
  endfor
endfunction

function b = changed (a)
  switch (rint (9))
    case 0
      b = any_array ();
    case 1   % another class
      cls = any_class ();
      if (issparse (a) && any (strcmp (cls, {"double", "logical"})))
        if (strcmp (cls, "logical"))
          b = sparse (a != 0);
        else
          b = sparse (double (a));
        endif
      elseif (isnumeric (a) || islogical (a) || ischar (a))
        b = dense_array (size (a), cls, false);
      else
        b = dense_array ([1 1], cls, false);
      endif
    case 2   % complex for real, real for complex
      if (! (isnumeric (a) && isfloat (a)))
        b = a;
      elseif (iscomplex (a))
        b = real (a);
      elseif (issparse (a))
        [i, j, v] = find (a);
        b = sparse (i, j, complex (v(:), any_double (numel (v))), rows (a), columns (a));
      else
        b = complex (a, reshape (any_double (numel (a)), size (a)));
      endif
    case 3   % dense for sparse, sparse for dense
      if (issparse (a))
        if (element_count (a) <= 2^14) b = full (a); else b = a; endif
      elseif ((isnumeric (a) || islogical (a)) && ndims (a) == 2 && element_count (a) <= 2^14 && columns (a) <= 2^14)
        if (islogical (a)) b = sparse (a); else b = sparse (double (a)); endif
      else
        b = a;
      endif
    case 4
      b = reshaped (a);
    case {5, 6}
      b = with_special_values (a);
    case 7   % the diagonal dropped
      if (issparse (a))
        [i, j, v] = find (a);
        keep = i != j;
        b = sparse (i(keep), j(keep), v(keep), rows (a), columns (a));
      else
        b = with_special_values (a);
      endif
    otherwise   % empty, of the same kind
      dims = [0 0];
      if (one_in (2))
        if (one_in (3)) dims(1 + rint (2)) = huge_size (); else dims(1 + rint (2)) = 1 + rint (4); endif
      endif
      if (issparse (a))
        b = sparse (dims(1), min (dims(2), 64) * (dims(2) <= 64));
        if (islogical (a)) b = logical (b); endif
      elseif (islogical (a))
        b = false (dims);
      elseif (ischar (a))
        b = char (zeros (dims));
      elseif (isnumeric (a))
        b = zeros (dims, class (a));
      else
        b = [];
      endif
  endswitch
endfunction

function b = reshaped (a)
  if (issparse (a))
    switch (rint (4))
      case 0, if (rows (a) <= 4096) b = a.'; else b = a; endif
      case 1, [i, j, v] = find (a); b = sparse (i, j, v, rows (a) + 1, columns (a));
      case 2, [i, j, v] = find (a); b = sparse (i, j, v, rows (a), columns (a) + 1);
      otherwise, if (rows (a) > 0 && rows (a) <= 2^20) b = a(1:end-1, :); else b = a; endif
    endswitch
    return;
  endif
  if (! (isnumeric (a) || islogical (a) || ischar (a)))
    b = a;
    return;
  endif
  dims = size (a);
  switch (rint (6))
    case 0, dims([1 2]) = dims([2 1]);
    case 1, dims = [prod(dims), 1];
    case 2, d = 1 + rint (numel (dims)); dims(d) += 1;
    case 3, dims(1) = max (dims(1) - 1, 0);
    case 4, dims(end+1) = 1 + rint (3); if (one_in (2)) dims(end+1) = 2; endif
    otherwise, dims(1 + rint (numel (dims))) = 0;
  endswitch
  b = dense_array (dims, class (a), iscomplex (a));
  count = min (numel (a), numel (b));
  b(1:count) = a(1:count);
endfunction

function b = with_special_values (a)
  b = a;
  if (! (isnumeric (b) || islogical (b)) || (issparse (b) && nnz (b) == 0) ...
      || (! issparse (b) && isempty (b)))
    return;
  endif
  specials = [NaN, Inf, -Inf, realmax, -realmax, -0, 4.9e-324, 1e300, 0, ...
              2147483648, 65536, 256, -1];
  if (issparse (b))
    [i, j, v] = find (b);
    v = double (v);
    for k = 1:1 + rint (4)
      p = 1 + rint (numel (v));
      if (one_in (3)) v(p) = any_double (1); else v(p) = specials(1 + rint (13)); endif
    endfor
    if (islogical (b))
      b = sparse (i, j, v != 0, rows (b), columns (b));
    else
      b = sparse (i, j, v, rows (b), columns (b));
    endif
    return;
  endif
  for k = 1:1 + rint (4)
    p = 1 + rint (numel (b));
    if (one_in (3)) value = any_double (1); else value = specials(1 + rint (13)); endif
    if (islogical (b)) value = value != 0 && ! isnan (value); endif
    b(p) = value;
  endfor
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
  if ((isnumeric (v) || islogical (v) || ischar (v)) && element_count (v) > 0 && element_count (v) <= 2^14)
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

%% ---- What should happen ------------------------------------------------------------

% want.kind is "ok" (want.check tells how to judge the results) or "error"
% (want.id and want.message, the documented text or "" when only the
% identifier is documented).
function want = predict (module, args, nout)
  want = struct ("kind", "ok", "id", "", "message", "");
  switch (module)
    case "halfstored_product"
      want = predict_products (want, "halfstored_product", args, nout, 2);
    case "constrained_product"
      want = predict_products (want, "constrained_product", args, nout, 4);
    case "rowcol_rescale"
      want = predict_rescale (want, args, nout);
    case "ext_palmapper"
      want = predict_ext_palmapper (want, args, nout);
  endswitch
  % unitarrays: ones is the judge
endfunction

function want = fail_with (want, id, message)
  want.kind = "error";
  want.id = id;
  want.message = message;
endfunction

function t = dense_real_double (a)
  t = isa (a, "double") && ! issparse (a) && ! iscomplex (a);
endfunction

function t = sparse_real_double (a)
  t = isa (a, "double") && issparse (a) && ! iscomplex (a);
endfunction

function want = predict_products (want, fn, args, nout, needed)
  id = ["Tintora:" fn ":"];
  if (numel (args) < needed)
    want = fail_with (want, [id "wrongNumInputs"], "");
  elseif (nout > 1)
    want = fail_with (want, [id "wrongNumOutputs"], "");
  elseif (! dense_real_double (args{1}))
    want = fail_with (want, [id "invalidX"], "");
  elseif (! sparse_real_double (args{2}))
    want = fail_with (want, [id "invalidW"], "");
  elseif (rows (args{2}) != columns (args{2}))
    want = fail_with (want, [id "nonSquareW"], "");
  elseif (numel (args{1}) < rows (args{2}))
    want = fail_with (want, [id "shortX"], "");
  elseif (needed == 2)
    return;
  elseif (! sparse_real_double (args{3}))
    want = fail_with (want, [id "invalidB"], "");
  elseif (rows (args{3}) != rows (args{2}))
    want = fail_with (want, [id "sizeMismatchB"], "");
  elseif (! sparse_real_double (args{4}))
    want = fail_with (want, [id "invalidR"], "");
  elseif (any (size (args{4}) != columns (args{3})))
    want = fail_with (want, [id "sizeMismatchR"], "");
  elseif (! ends_on_diagonals (args{4}))
    want = fail_with (want, [id "missingDiagonal"], "");
  endif
endfunction

% Every column's last stored entry is its diagonal.
function t = ends_on_diagonals (R)
  [i, j] = find (R);
  i = i(:);
  j = j(:);
  if (isempty (i))
    t = columns (R) == 0;
    return;
  endif
  last = [j(1:end-1) != j(2:end); true];
  t = numel (unique (j)) == columns (R) && all (i(last) == j(last));
endfunction

function len = factor_length (d)
  dims = size (d);
  len = max (dims(1), prod (dims(2:end)));
endfunction

function want = predict_rescale (want, args, nout)
  plain = @(text) fail_with (want, "", text);
  if (numel (args) != 3)
    want = plain ("Three input arguments required");
  elseif (nout > 1)
    want = plain ("Too many output arguments.");
  elseif (! issparse (args{1}))
    want = plain ("Input argument #1 must be of type sparse");
  elseif (issparse (args{2}) || issparse (args{3}))
    want = plain ("Input argument #2 & #3 must be of type full");
  elseif (factor_length (args{2}) > 0 && factor_length (args{2}) != rows (args{1}))
    want = plain ("Row multiplication dimension mismatch.");
  elseif (factor_length (args{3}) > 0 && factor_length (args{3}) != columns (args{1}))
    want = plain ("Column multiplication dimension mismatch.");
  elseif (! isa (args{1}, "double"))
    want = fail_with (want, "Tintora:rowcol_rescale:notDouble", "Input argument #1 must be of type double");
  elseif (! isa (args{2}, "double") || ! isa (args{3}, "double"))
    want = fail_with (want, "Tintora:rowcol_rescale:factorNotDouble", ...
                      "Input argument #2 & #3 must be of type double");
  elseif (numel (args{2}) < factor_length (args{2}))
    want = plain ("Row multiplication dimension mismatch.");
  elseif (numel (args{3}) < factor_length (args{3}))
    want = plain ("Column multiplication dimension mismatch.");
  endif
endfunction

function want = predict_ext_palmapper (want, args, nout)
  id = "Tintora:palmapper:";
  if (numel (args) != 2)
    want = fail_with (want, [id "wrongNumInputs"], "PALMAPPER expected two input arguments.");
    return;
  elseif (nout > 1)
    want = fail_with (want, [id "wrongNumOutputs"], "PALMAPPER expected at most one output argument.");
    return;
  endif
  [X, map] = args{:};
  if (! (isa (X, "double") || isa (X, "uint8") || isa (X, "uint16")))
    want = fail_with (want, [id "invalidInputType"], "X must be uint8, uint16, or double.");
  elseif (ndims (X) != 2)
    want = fail_with (want, [id "inputNot2D"], "X must be two-dimensional.");
  elseif (issparse (X))
    want = fail_with (want, [id "sparseInput"], "X must not be sparse.");
  elseif (ndims (map) != 2 || columns (map) != 3)
    want = fail_with (want, [id "invalidMapSize"], "CMAP must be a P-by-3 matrix.");
  elseif (! isa (map, "double"))
    want = fail_with (want, [id "invalidMapType"], "CMAP must be double.");
  elseif (issparse (map))
    want = fail_with (want, [id "sparseMap"], "CMAP must not be sparse.");
  elseif (rows (map) == 0)
    want = fail_with (want, [id "emptyMap"], "CMAP must have at least one row.");
  elseif (max (size (X)) >= 2^31 && ! can_make_rgb (size (X)))
    % An M-by-N-by-3 array that Octave itself cannot make (its sizes'
    % product overflows, zeros or not): the host fails to create it.
    want = fail_with (want, "Octave:bad-alloc", "");
  endif
endfunction

function t = can_make_rgb (dims)
  try
    zeros ([dims 3], "uint8");
    t = true;
  catch
    t = false;
  end_try_catch
endfunction

%% ---- Judging -----------------------------------------------------------------------

% "" when the outcome is right, else what is wrong.
function problem = judge (module, args, nout, got, want)
  problem = "";
  if (strcmp (module, "unitarrays"))
    problem = judge_unitarrays (args, nout, got);
    return;
  endif
  if (strcmp (want.kind, "error"))
    if (got.ok)
      problem = sprintf ("returned; expected the error %s", error_text (want.id, want.message));
    elseif (! strcmp (got.id, want.id))
      problem = sprintf ("raised %s; expected %s", error_text (got.id, got.message), ...
                         error_text (want.id, want.message));
    elseif (! isempty (want.message) && ! strcmp (got.message, [module ": " want.message]))
      problem = sprintf ("raised the message '%s'; expected '%s: %s'", got.message, module, want.message);
    elseif (isempty (want.message) && strncmp (want.id, "Tintora:", 8) ...
            && ! strncmp (got.message, [module ": "], numel (module) + 2))
      problem = sprintf ("raised the message '%s' without the function's name", got.message);
    endif
    return;
  endif
  if (! got.ok)
    problem = sprintf ("raised %s; expected a result", error_text (got.id, got.message));
    return;
  endif
  if (numel (got.results) != 1)
    problem = sprintf ("gave %d results; expected 1", numel (got.results));
    return;
  endif
  result = got.results{1};
  switch (module)
    case "halfstored_product"
      problem = judge_halfstored (args, result);
    case "constrained_product"
      problem = judge_constrained (args, result);
    case "rowcol_rescale"
      problem = judge_rescale (args, result);
    case "ext_palmapper"
      problem = judge_ext_palmapper (args, result);
  endswitch
endfunction

function t = error_text (id, message)
  if (isempty (id))
    t = sprintf ("'%s'", message);
  elseif (isempty (message))
    t = id;
  else
    t = sprintf ("%s ('%s')", id, message);
  endif
endfunction

function t = outcome_text (got)
  if (got.ok)
    t = "returned";
  else
    t = ["raised " error_text(got.id, got.message)];
  endif
endfunction

% Equal bit for bit, any NaN matching any NaN.
function t = same_bits (a, b)
  t = isequal (size (a), size (b));
  if (t)
    a = a(:); b = b(:);
    nan_a = isnan (a);
    t = isequal (nan_a, isnan (b)) ...
        && isequal (typecast (a(! nan_a), "uint64"), typecast (b(! nan_a), "uint64"));
  endif
endfunction

function problem = judge_halfstored (args, y)
  [x, W] = args{1:2};
  n = rows (W);
  x = @() reshape (x(1:n), n, 1);
  problem = judge_product (y, n, @() against_dense_product (W, x (), y), ...
                           @() symmetric_product_in_order (n, W, x ()));
endfunction

% What is wrong with a product's y: not a real dense n-by-1 double, beyond
% rounding of Octave's own expression (against ()), or not the bits of the
% documented order of operations (exact ()); "" when nothing is. The
% references are computed only once y has the shape they need.
function problem = judge_product (y, n, against, exact)
  if (! (isa (y, "double") && ! issparse (y) && isreal (y) && isequal (size (y), [n 1])))
    problem = sprintf ("y is %s, not a real dense %d-by-1 double", describe (y), n);
    return;
  endif
  problem = against ();
  if (isempty (problem))
    expected = exact ();
    if (! same_bits (y, expected))
      problem = sprintf ("y differs in its bits from the documented order of operations (max |diff| %g)", ...
                         max (abs (y - expected)));
    endif
  endif
endfunction

% The symmetric matrix the lower half stands for (entries above the
% diagonal count for both halves too), times x, to rounding.
function problem = against_dense_product (W, x, y)
  problem = "";
  A = mirrored (W);
  reference = full (A * x);
  % From every stored entry on its own: an entry and its mirror image both
  % stored sum into one entry of A, which may cancel.
  magnitude = mirrored (abs (W));
  bound = full (magnitude * abs (x));
  terms = full (sum (magnitude != 0, 2)) + 1;
  tol = 2 * terms * eps .* bound + 2 * terms * realmin;
  % A stored zero times Inf or NaN is NaN in the module, but Octave drops
  % stored zeros when it builds A: such rows are left to the exact check.
  [r, c] = find (W);
  stored = sparse ([r(:); c(:)], [c(:); r(:)], 1, rows (W), columns (W));
  check = isfinite (bound) & isfinite (reference) & ! (stored * double (! isfinite (x)));
  bad = check & ! (abs (y - reference) <= tol);
  if (any (bad))
    problem = sprintf ("y differs from (W + tril(W,-1).')*x beyond rounding at row %d: %.17g, expected %.17g", ...
                       find (bad, 1), y(find (bad, 1)), reference(find (bad, 1)));
  endif
endfunction

% The symmetric matrix W stands for: every entry off the diagonal, above or
% below it, counts for itself and its mirror image; the diagonal once.
function A = mirrored (W)
  [r, c, v] = find (W);
  r = r(:); c = c(:); v = v(:);
  d = r == c;
  A = sparse ([r(! d); c(! d); r(d)], [c(! d); r(! d); c(d)], [v(! d); v(! d); v(d)], ...
              rows (W), columns (W));
endfunction

% y = W*x for W by its lower half, in the documented order: per column an
% accumulator from y(i), the diagonal first, then every other entry
% scattered into y(r) and gathered into the accumulator in storage order.
function y = symmetric_product_in_order (n, W, x)
  [r, c, v] = find (W);
  r = r(:); c = c(:); v = v(:);
  y = zeros (n, 1);
  for i = 1:n
    idx = find (c == i);
    acc = y(i);
    if (! isempty (idx) && r(idx(1)) == i)
      acc = acc + x(i) * v(idx(1));
      idx = idx(2:end);
    endif
    if (! isempty (idx))
      rr = r(idx);
      vv = v(idx);
      y(rr) = y(rr) + x(i) * vv;
      s = cumsum ([acc; x(rr) .* vv]);
      acc = s(end);
    endif
    y(i) = acc;
  endfor
endfunction

function problem = judge_constrained (args, y)
  [x, W, B, R] = args{1:4};
  n = rows (W);
  x = @() reshape (x(1:n), n, 1);
  exact = @() projection_in_order (B, R, symmetric_product_in_order (n, W, projection_in_order (B, R, x ())));
  problem = judge_product (y, n, @() against_projected_product (x (), W, B, R, y), exact);
endfunction

% P*A*P*x with P = I - B*inv(R'*R)*B' by Octave's own sparse products and
% triangular solves; the tolerance grows with the sizes of the terms and
% with R's condition (each projection solves twice with it).
function problem = against_projected_product (x, W, B, R, y)
  problem = "";
  % Octave's sparse solves skip zero terms, so an Inf or NaN does not
  % spread as it does in the documented order: such calls are left to
  % the exact check.
  if (! (all (isfinite (x)) && all (isfinite (nonzeros (W))) && all (isfinite (nonzeros (B))) ...
         && all (isfinite (nonzeros (R)))))
    return;
  endif
  A = mirrored (W);
  project = @(v) v - B * (R \ (R.' \ (B.' * v)));
  reference = full (project (A * project (x)));
  Rinv = inv (full (R));
  normB = norm (full (B), 1) + norm (full (B), Inf);
  kappa = norm (full (R), 1) * norm (Rinv, 1);
  normP = 1 + normB^2 * norm (Rinv, 1)^2;
  tol = 64 * eps * (rows (B) + columns (B) + 2) * (1 + kappa)^2 * normP^2 ...
        * norm (full (A), 1) * norm (x, Inf) + realmin;
  if (isfinite (tol) && all (isfinite (reference)) && ! (norm (y - reference, Inf) <= tol))
    problem = sprintf ("y differs from P*A*P*x beyond rounding: |y - ref| = %g > %g", ...
                       norm (y - reference, Inf), tol);
  endif
endfunction

% out = P*in in the documented order: B'*in column by column (each sum
% from 0, then added to 0), the forward solve with R', the back solve with
% R, and the subtraction of B times the solution column by column.
function out = projection_in_order (B, R, in)
  k = columns (B);
  [br, bc, bv] = find (B);
  br = br(:); bc = bc(:); bv = bv(:);
  [rr, rc, rv] = find (R);
  rr = rr(:); rc = rc(:); rv = rv(:);
  c = zeros (k, 1);
  for j = 1:k
    idx = find (bc == j);
    s = cumsum ([0; in(br(idx)) .* bv(idx)]);
    c(j) = s(end) + 0;
  endfor
  z = zeros (k, 1);
  for i = 1:k
    idx = find (rc == i);
    on = rr(idx) == i;
    off = idx(! on);
    s = cumsum ([0; z(rr(off)) .* rv(off)]);
    z(i) = (c(i) - s(end)) / rv(idx(on));
  endfor
  w = z;
  for col = k:-1:1
    idx = find (rc == col);
    value = w(col) / rv(idx(end));
    w(col) = value;
    above = idx(1:end-1);
    w(rr(above)) = w(rr(above)) - value * rv(above);
  endfor
  out = in;
  for j = 1:k
    idx = find (bc == j);
    out(br(idx)) = out(br(idx)) - w(j) * bv(idx);
  endfor
endfunction

% T has S's structure, each entry (S(r,j)*d1(r))*d2(j) with the real parts
% of the factors. Octave turns a complex result whose imaginary parts are
% all zero into a real one and drops its zero entries then.
function problem = judge_rescale (args, T)
  [S, d1, d2] = args{:};
  problem = "";
  [m, n] = size (S);
  [i, j, v] = find (S);
  i = i(:); j = j(:); v = v(:);
  cplx = iscomplex (S);
  re = real (v);
  im = imag (v);
  if (factor_length (d1) > 0)
    f = real (d1(:));
    re = re .* f(i);
    if (cplx) im = im .* f(i); endif
  endif
  if (factor_length (d2) > 0)
    f = real (d2(:));
    re = re .* f(j);
    if (cplx) im = im .* f(j); endif
  endif
  if (cplx && all (im == 0))
    cplx = false;
    kept = re != 0;
    i = i(kept)(:); j = j(kept)(:); re = re(kept)(:); im = zeros (size (re));
  endif
  if (! (issparse (T) && isa (T, "double") && isequal (size (T), [m n])))
    problem = sprintf ("T is %s, not a sparse double %d-by-%d", describe (T), m, n);
  elseif (iscomplex (T) != cplx)
    problem = sprintf ("T is %s; expected complex %d", describe (T), cplx);
  else
    [iT, jT, vT] = find (T);
    iT = iT(:); jT = jT(:); vT = vT(:);
    if (! isequal ([iT jT], [i j]))
      problem = sprintf ("T stores %d entries in another structure than S's %d", numel (iT), numel (i));
    elseif (! same_bits (real (vT), re) || ! same_bits (imag (vT), im))
      bad = find (real (vT) != re | imag (vT) != im, 1);
      if (isempty (bad)) bad = 1; endif
      problem = sprintf ("entry (%d,%d) is %.17g%+.17gi; expected %.17g%+.17gi", i(bad), j(bad), ...
                         real (vT(bad)), imag (vT(bad)), re(bad), im(bad));
    endif
  endif
endfunction

% The colour table in bytes, FLOOR(255*v + 0.5) clamped, looked up with the
% clamped one-based index of every pixel.
function problem = judge_ext_palmapper (args, rgb)
  [X, map] = args{:};
  problem = "";
  P = rows (map);
  map = real (map);
  bytes = floor (255 * map + 0.5);
  bytes(isnan (map) | map < 0) = 0;
  bytes(map > 1) = 255;
  if (isinteger (X))
    idx = min (double (X) + 1, P);
  else
    X = real (X);
    idx = floor (X + 0.5);
    idx(isnan (X) | X < 1) = 1;
    idx(X > P) = P;
  endif
  expected = reshape (uint8 (bytes(idx(:), :)), [size(X) 3]);
  if (! (isa (rgb, "uint8") && isreal (rgb) && ! issparse (rgb) && isequal (size (rgb), [size(X) 3])))
    problem = sprintf ("RGB is %s, not a uint8 %d-by-%d-by-3 array", describe (rgb), rows (X), columns (X));
  elseif (! isequal (rgb, expected))
    bad = find (rgb != expected, 1);
    problem = sprintf ("RGB element %d is %d; expected %d", bad, rgb(bad), expected(bad));
  endif
endfunction

% Each requested result is what ones gives for the same arguments, or the
% call raises what ones raises; with no result requested nothing happens.
function problem = judge_unitarrays (args, nout, got)
  problem = "";
  if (nout == 0)
    if (! got.ok || ! isempty (got.results))
      problem = sprintf ("%s with no result requested; expected nothing at all", outcome_text (got));
    endif
    return;
  endif
  try
    expected = ones (args{:});
    fails = false;
  catch err
    fails = true;
  end_try_catch
  if (fails)
    if (got.ok)
      problem = sprintf ("returned where ones raises %s", error_text (err.identifier, err.message));
    elseif (! strcmp (got.id, err.identifier) || ! strcmp (got.message, err.message))
      problem = sprintf ("raised %s; ones raises %s", error_text (got.id, got.message), ...
                         error_text (err.identifier, err.message));
    endif
  elseif (! got.ok)
    problem = sprintf ("raised %s where ones returns", error_text (got.id, got.message));
  elseif (numel (got.results) != nout)
    problem = sprintf ("gave %d results for %d requested", numel (got.results), nout);
  else
    for r = 1:nout
      value = got.results{r};
      if (! (isequal (value, expected) && strcmp (class (value), class (expected)) ...
             && issparse (value) == issparse (expected) && iscomplex (value) == iscomplex (expected)))
        problem = sprintf ("result %d is %s; ones gives %s", r, describe (value), describe (expected));
        return;
      endif
    endfor
  endif
endfunction

%% ---- After the run --------------------------------------------------------------------

function problems = fixed_calls_problems ()
  problems = {};
  try
    W = sparse ([2 0; 1 3]);
    if (! isequal (halfstored_product ([1; 1], W), [3; 4]))
      problems{end+1} = "halfstored_product([1;1], sparse([2 0;1 3])) is not [3;4]";
    endif
    if (! isequal (constrained_product ([1; 1], W, sparse ([1; 0]), sparse (1)), [0; 3]))
      problems{end+1} = "constrained_product([1;1], W, sparse([1;0]), sparse(1)) is not [0;3]";
    endif
    T = rowcol_rescale (sparse ([1 0; 2 3]), [10; 100], [1; 2]);
    if (! (isequal (full (T), [10 0; 200 600]) && nnz (T) == 3))
      problems{end+1} = "rowcol_rescale(sparse([1 0;2 3]), [10;100], [1;2]) is not [10 0;200 600]";
    endif
    map = [1 0 0; 0 1 0; 0 0 1; 0.5 0.5 0.5];
    rgb = ext_palmapper ([1 2 3; 4 1 2], map);
    if (! isequal (rgb(:,:,1), uint8 ([255 0 0; 128 255 0])) || ! isequal (ext_palmapper (uint8 ([0 1 2; 3 0 1]), map), rgb))
      problems{end+1} = "ext_palmapper of the worked case gives other colours";
    endif
    [a, b] = unitarrays (2, 3);
    if (! (isequal (a, ones (2, 3)) && isequal (b, ones (2, 3))))
      problems{end+1} = "unitarrays(2, 3) does not give ones(2, 3)";
    endif
  catch err
    problems{end+1} = ["a fixed valid call raised: " err.message];
  end_try_catch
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

function text = describe (a)
  dims = sprintf ("%dx", size (a))(1:end-1);
  text = class (a);
  if (iscomplex (a)) text = ["complex " text]; endif
  if (issparse (a)) text = sprintf ("sparse %s %s nnz %d", text, dims, nnz (a));
  else text = sprintf ("%s %s", text, dims); endif
endfunction

% An Octave expression for a value (exact for the values the fuzzer makes,
% apart from NaN payloads), or a description when it is large.
function text = expression (a)
  if (issparse (a))
    if (nnz (a) > 200)
      text = ["<" describe(a) ">"];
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
      text = sprintf ("char (%s)", expression (double (a)));
    elseif (ndims (a) > 2 || isempty (a))
      text = sprintf ("reshape (%s, %s)", mat2str (a(:).', 17, "class"), mat2str (size (a)));
    else
      text = mat2str (a, 17, "class");
    endif
  elseif (isa (a, "function_handle"))
    text = func2str (a);
    if (text(1) != "@") text = ["@" text]; endif
  else
    text = ["<" describe(a) ">"];
  endif
endfunction

function report (seed, index, module, args, nout, got, want, problem)
  printf ("FINDING seed %d call %d: %s with %d argument(s), %d result(s) requested: %s\n", ...
          seed, index, module, numel (args), nout, problem);
  for a = 1:numel (args)
    printf ("  arg %d: %s = %s\n", a, describe (args{a}), expression (args{a}));
  endfor
  printf ("  outcome: %s\n", outcome_text (got));
  printf ("  replay: bash scripts/fuzz_octave.sh --seed %d --replay %d\n", seed, index);
endfunction

function show_call (module, args, nout, got, want)
  printf ("%s with %d result(s) requested\n", module, nout);
  for a = 1:numel (args)
    printf ("  arg %d: %s = %s\n", a, describe (args{a}), expression (args{a}));
  endfor
  printf ("  outcome: %s\n", outcome_text (got));
  for r = 1:numel (got.results)
    printf ("  result %d: %s = %s\n", r, describe (got.results{r}), expression (got.results{r}));
  endfor
  if (! strcmp (module, "unitarrays"))
    if (strcmp (want.kind, "error"))
      printf ("  expected: %s\n", error_text (want.id, want.message));
    else
      printf ("  expected: a result equal to the reference\n");
    endif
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
