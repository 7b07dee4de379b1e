function varargout = unitarrays(varargin)
%UNITARRAYS  One array of ones per requested result.
%   [R1, ..., RK] = UNITARRAYS(ARGS...) gives each of the K requested results
%   its own array ONES(ARGS...): the host function ONES is called once per
%   result with the arguments exactly as given.
%
%   Arguments
%     ARGS  anything ONES accepts: nothing, a size, several sizes, a size
%           vector, a class name such as 'uint8', ...
%
%   Results
%     R1, ..., RK  K arrays, each equal to ONES(ARGS...). With no result
%                  requested (a call as a statement) nothing is called and
%                  nothing is returned, not even ANS.
%
%   Errors
%     Whatever ONES raises for arguments it does not accept, with its own
%     identifier and message.
%
%   Example
%     [a, b, c] = unitarrays(2, 3);     % three separate 2-by-3 arrays of ones
%     a(1, 1) = 7;                      % b and c stay ones
%     disp(isequal(b, c, ones(2, 3)))
%
%   See also ONES, ZEROS.

% Reached only without the module file beside this help file, which the host prefers.
error('Tintora:unitarrays:notCompiled', 'The module file %s is missing from %s. Tintora''s module files exist for MATLAB on Linux (.mexa64) and on Windows (.mexw64); in Octave, installing the package builds them (.mex).', ['unitarrays.' mexext], fileparts(mfilename('fullpath')));
end

% Three results for (2, 3): each what ones gives, separately.
%!test
%! [a, b, c] = unitarrays (2, 3);
%! assert (a, ones (2, 3));
%! assert (b, ones (2, 3));
%! assert (c, ones (2, 3));
%! a(1) = 7;
%! assert (b(1), 1);

% The arguments reach ones untouched, whatever form ones accepts.
%!test
%! cases = {{}, {0}, {3}, {2, 0}, {[2 3 4]}, {2, 3, 4}, {-1}, {2, "uint8"}, ...
%!          {[1 2], "int16"}, {2, "single"}, {1, 2, "like", single(1i)}};
%! for i = 1:numel (cases)
%!   args = cases{i};
%!   [r1, r2] = unitarrays (args{:});
%!   expected = ones (args{:});
%!   assert (r1, expected);
%!   assert (r2, expected);
%!   assert (class (r1), class (expected));
%! endfor

% One result, requested by assignment or by use in an expression.
%!assert (unitarrays (2, 2) * 3, 3 * ones (2))
%!assert (size (unitarrays ([5 1])), [5 1])

% Many results: each its own call of ones.
%!test
%! out = cell (1, 12);
%! [out{:}] = unitarrays (1, 2);
%! assert (all (cellfun (@(r) isequal (r, [1 1]), out)));

% No result requested: ones is not called, so not even its errors arise,
% and ans is left as it was.
%!test
%! ans = "before";
%! unitarrays (2);
%! assert (ans, "before");
%! unitarrays ("no such class name", 1, 2, 3);
%! assert (ans, "before");

% A call that fails after one result exists (here the second ones call
% fails, in a user's ones) leaves nothing behind: no output is assigned and
% memory stays flat over 50 such calls with an 8 MB first result.
%!function kib = resident_kib ()
%!  kib = str2double (regexp (fileread ("/proc/self/status"), 'VmRSS:\s*(\d+)', "tokens", "once"));
%!endfunction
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
%! warm = unitarrays (1000, 1000);
%! folder = tempname ();
%! mkdir (folder);
%! fid = fopen (fullfile (folder, "ones.m"), "w");
%! fputs (fid, ["function a = ones (varargin)\n" ...
%!              "  global tintora_ones_calls\n" ...
%!              "  tintora_ones_calls += 1;\n" ...
%!              "  if (tintora_ones_calls == 2)\n" ...
%!              "    error ('Tintora:test:onesFailed', 'second ones call fails');\n" ...
%!              "  endif\n" ...
%!              "  a = builtin ('ones', varargin{:});\n" ...
%!              "endfunction\n"]);
%! fclose (fid);
%! % The path is restored before anything else runs: Octave's own code calls ones.
%! state = warning ("off", "Octave:shadowed-function");
%! addpath (folder);
%! unwind_protect
%!   [before, after, ids, assigned] = fail_repeatedly ();
%! unwind_protect_cleanup
%!   rmpath (folder);
%!   warning (state);
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (folder, "s");
%!   clear -global tintora_ones_calls
%! end_unwind_protect
%! assert (all (strcmp (ids, "Tintora:test:onesFailed")));
%! assert (! any (assigned));
%! assert (after - before < 3 * 8e6 / 1024, "resident memory grew by %d KiB", after - before);

% Errors come from ones itself.
%!test
%! try
%!   ones (2, "no such class name");
%!   assert (false);
%! catch expected
%! end_try_catch
%! try
%!   r = unitarrays (2, "no such class name");
%!   assert (false);
%! catch raised
%! end_try_catch
%! assert (raised.message, expected.message);
%! assert (raised.identifier, expected.identifier);
%!error <invalid data type> r = unitarrays (2, "no such class name")
%!error [r1, r2] = unitarrays ({})
