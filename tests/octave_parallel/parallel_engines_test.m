## The module files in the worker processes of Octave's parallel package:
## every module's calls (its results_<name>.m, at a small size and at one
## where Octave makes the result, and with its first argument made logical,
## which the modules refuse), once serially and once through parcellfun with
## two workers. Each worker's outcome must be the serial one: results bit
## for bit, a refusal with its identifier and message. In the worker each
## module file is then cleared and called again, with the same outcome.
##
##   status = parallel_engines_test (module_dir, results_dir)
## module_dir holds the module files, results_dir the results_<name>.m files
## and tintora_module_names.m. Returns 0 when every outcome agrees, 1
## otherwise, and 77 (printing why) without a parallel package that loads.
function status = parallel_engines_test (module_dir, results_dir)
  if (isempty (pkg ("list", "parallel")))
    printf ("octave_parallel: skipped, Octave's parallel package is not installed (Debian: octave-parallel)\n");
    status = 77;
    return;
  endif
  try
    pkg load parallel
  catch err
    printf ("octave_parallel: skipped, Octave's parallel package does not load here: %s\n", err.message);
    status = 77;
    return;
  end_try_catch
  addpath (module_dir);
  addpath (results_dir);
  addpath (fileparts (mfilename ("fullpath")));

  calls = every_call ();
  serial = cellfun (@call_outcome, calls, "UniformOutput", false);
  [first, again, cleared] = parcellfun (2, @worker_outcomes, calls, "UniformOutput", false);

  problems = {};
  refused = 0;
  for k = 1:numel (calls)
    what = sprintf ("%s, call %d", calls{k}.name, k);
    problems = [problems, differences(serial{k}, first{k}, what), ...
                differences(serial{k}, again{k}, [what " after clear"])];
    if (! cleared{k})
      problems{end+1} = [what ": clear left the module file loaded in the worker"];
    endif
    if (! serial{k}.ok)
      refused++;
      if (! strncmp (serial{k}.identifier, "Tintora:", 8))
        problems{end+1} = sprintf ("%s: refused without an identifier of ours ('%s')", what, serial{k}.identifier);
      endif
    endif
  endfor
  if (refused == 0)
    problems{end+1} = "no call was refused: the identifiers went untested";
  endif
  for k = 1:numel (problems)
    printf ("octave_parallel: %s\n", problems{k});
  endfor
  printf ("octave_parallel: %d calls (%d refused) through parcellfun with 2 workers, %d disagreements\n", ...
          numel (calls), refused, numel (problems));
  status = double (! isempty (problems));
endfunction

## Each module's calls at both sizes and a few shifts, and the small ones
## again with the first argument logical.
function calls = every_call ()
  calls = {};
  for name = tintora_module_names ()
    for size_shift = [800 800 800 3e5 3e5; 0 1 2 0 1]
      for c = feval (["results_" name{1}], size_shift(1), size_shift(2))
        call = struct ("name", name{1}, "args", {c.args}, "nargout", c.nargout);
        calls{end+1} = call;
        if (size_shift(1) < 1e3)
          call.args{1} = logical (call.args{1});
          calls{end+1} = call;
        endif
      endfor
    endfor
  endfor
endfunction

## How the outcome b differs from a: empty when they agree to the bit.
function problems = differences (a, b, what)
  problems = {};
  if (a.ok != b.ok || ! strcmp (a.identifier, b.identifier) || ! strcmp (a.message, b.message))
    problems{end+1} = sprintf ("%s: '%s' (%s) here, '%s' (%s) in the worker", what, ...
                               a.identifier, a.message, b.identifier, b.message);
  elseif (numel (a.results) != numel (b.results))
    problems{end+1} = [what ": a different number of results"];
  else
    for k = 1:numel (a.results)
      if (! same_bits (a.results{k}, b.results{k}))
        problems{end+1} = sprintf ("%s: result %d differs", what, k);
      endif
    endfor
  endif
endfunction

## Same class, shape, storage and complexity, and the same bits in every
## stored value (signed zeros and NaN payloads included); for sparse
## matrices the same stored entries.
function same = same_bits (x, y)
  same = strcmp (class (x), class (y)) && size_equal (x, y) && issparse (x) == issparse (y) ...
         && iscomplex (x) == iscomplex (y);
  if (! same)
    return;
  endif
  if (issparse (x))
    [ix, jx, x] = find (x);
    [iy, jy, y] = find (y);
    same = isequal ([ix jx], [iy jy]);
  endif
  same = same && isequal (bytes_of (real (x)), bytes_of (real (y))) ...
         && isequal (bytes_of (imag (x)), bytes_of (imag (y)));
endfunction

function b = bytes_of (x)
  if (islogical (x) || ischar (x))
    b = uint8 (x(:));
  else
    b = typecast (x(:), "uint8");
  endif
endfunction
