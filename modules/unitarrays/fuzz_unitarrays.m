function part = fuzz_unitarrays ()
% FUZZ_UNITARRAYS  unitarrays' part of the Octave fuzzer (tintora_fuzz): a
% nearly valid call is what ones takes (nothing, sizes, a size vector or any
% value, maybe with a class name); ones itself is the judge of every
% outcome, results and errors alike.

  part = struct ("build", @build, "affordable", @affordable, "predict", @predict, ...
                 "judge", @judge, "fixed_call", @fixed_call);
endfunction

function [args, nout] = build (kit)
  nout = kit.rint (5);
  args = ones_call (kit);
endfunction

% Nothing is predicted: ones, called with the same arguments, judges.
function want = predict (kit, args, nout)
  want = struct ("kind", "judged", "id", "", "message", "");
endfunction

% Only calls that ask for a result build an array.
function args = affordable (kit, args, nout)
  if (nout > 0)
    args = safe_ones_arguments (kit, args);
  endif
endfunction

% What ones takes: nothing, sizes, a size vector or any value, maybe with
% a class name.
function args = ones_call (kit)
  switch (kit.rint (5))
    case 0
      args = {};
    case {1, 2}
      args = num2cell (size_values (kit, 1 + kit.rint (4)).');
    case 3
      args = {size_values(kit, kit.rint (5)).'};
    otherwise
      args = {kit.any_array()};
  endswitch
  if (kit.one_in (3))
    names = {"double", "single", "int8", "uint8", "int16", "uint16", "int32", ...
             "uint32", "int64", "uint64", "logical", "complex"};
    args{end+1} = names{1 + kit.rint (numel (names))};
  elseif (kit.one_in (12))
    likes = {single(1i), int8(1), true, sparse(1), {}, "a"};
    args(end+1:end+2) = {"like", likes{1 + kit.rint (numel (likes))}};
  endif
endfunction

function v = size_values (kit, count)
  v = floor (5 * rand (count, 1));
  odd = rand (count, 1) < 1 / 6;
  v(odd) = kit.any_double (nnz (odd));
endfunction

% ones(args) must not build an array too large to hold, nor one so large
% that it fills memory: with a million elements or more (by any reading of
% the size arguments) the sizes between 2 and 1e13 become small. Sizes of
% 1e13 and more stay: no array of them can be allocated, which fails at once.
function args = safe_ones_arguments (kit, args)
  last = numel (args);
  for a = 1:numel (args)
    if (! (isnumeric (args{a}) || islogical (args{a})))
      last = a - 1;
      break;
    elseif (kit.element_count (args{a}) > 2^14)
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

% Each requested result is what ones gives for the same arguments, or the
% call raises what ones raises; with no result requested nothing happens.
function problem = judge (kit, args, nout, got)
  problem = "";
  if (nout == 0)
    if (! got.ok || ! isempty (got.results))
      problem = sprintf ("%s with no result requested; expected nothing at all", kit.outcome_text (got));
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
      problem = sprintf ("returned where ones raises %s", kit.error_text (err.identifier, err.message));
    elseif (! strcmp (got.id, err.identifier) || ! strcmp (got.message, err.message))
      problem = sprintf ("raised %s; ones raises %s", kit.error_text (got.id, got.message), ...
                         kit.error_text (err.identifier, err.message));
    endif
  elseif (! got.ok)
    problem = sprintf ("raised %s where ones returns", kit.error_text (got.id, got.message));
  elseif (numel (got.results) != nout)
    problem = sprintf ("gave %d results for %d requested", numel (got.results), nout);
  else
    for r = 1:nout
      value = got.results{r};
      if (! (isequal (value, expected) && strcmp (class (value), class (expected)) ...
             && issparse (value) == issparse (expected) && iscomplex (value) == iscomplex (expected)))
        problem = sprintf ("result %d is %s; ones gives %s", r, kit.describe (value), kit.describe (expected));
        return;
      endif
    endfor
  endif
endfunction

function problem = fixed_call (kit)
  problem = "";
  [a, b] = unitarrays (2, 3);
  if (! (isequal (a, ones (2, 3)) && isequal (b, ones (2, 3))))
    problem = "unitarrays(2, 3) does not give ones(2, 3)";
  endif
endfunction
