function kit = fuzz_kit ()
% FUZZ_KIT  The random draws and array makers the Octave fuzzer and every
% module's part of it share, and the helpers for judging and describing an
% outcome, as a struct of function handles.
%
%   KIT = FUZZ_KIT () gives the handles; every draw comes from rand, so a
%   call seeded with rand ("state", ...) makes the same values again.
%
%   Draws:   rint (n) is 0..n-1; one_in (n); any_double (count);
%            small_size (typical_max); huge_size (); requested_results ();
%            any_class (); element_count (a).
%   Arrays:  dense_array (dims, cls, cplx); dense_vector (n, as_row);
%            sparse_matrix (m, n, pattern, cplx, logic) with pattern 1
%            random, 2 lower with diagonal, 3 lower without, 4 upper with,
%            5 upper without, 6 symmetric, 7 none; any_array ().
%   Judging: fail_with (want, id, message); same_bits (a, b);
%            describe (a); error_text (id, message); outcome_text (got).

  kit = struct ("rint", @rint, "one_in", @one_in, "any_double", @any_double, ...
                 "small_size", @small_size, "huge_size", @huge_size, ...
                 "requested_results", @requested_results, "any_class", @any_class, ...
                 "element_count", @element_count, "dense_array", @dense_array, ...
                 "dense_vector", @dense_vector, "sparse_matrix", @sparse_matrix, ...
                 "any_array", @any_array, "fail_with", @fail_with, "same_bits", @same_bits, ...
                 "describe", @describe, "error_text", @error_text, "outcome_text", @outcome_text);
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

% S with the rows where d is 0 scaled by it: the entries there become
% stored zeros (or NaN, from an infinity or NaN), which Octave drops from
% every matrix it builds but keeps in one it reads from a file.
function S = with_stored_zeros (S)
  if (rows (S) > 0 && rows (S) <= 2^14)
    d = double (rand (rows (S), 1) < 0.7);
    [i, j, v] = find (S);
    try
      S = sparse_as_stored (i(:), j(:), v(:) .* d(i(:)), rows (S), columns (S));
    catch
    end_try_catch
  endif
endfunction

% The m-by-n sparse matrix that stores exactly the entries (i, j, v) given in
% column order, zeros included, read back from Octave's text format, which
% lists a sparse matrix's stored entries as they are. The digits give every
% value's bits back, apart from NaN payloads.
function S = sparse_as_stored (i, j, v, m, n)
  file = [tempname() ".txt"];
  unwind_protect
    fid = fopen (file, "w");
    if (iscomplex (v))
      fprintf (fid, "# name: S\n# type: sparse complex matrix\n");
      entries = sprintf ("%d %d (%.17g,%.17g)\n", [i j real(v) imag(v)].');
    else
      fprintf (fid, "# name: S\n# type: sparse matrix\n");
      entries = sprintf ("%d %d %.17g\n", [i j v].');
    endif
    fprintf (fid, "# nnz: %d\n# rows: %d\n# columns: %d\n%s", numel (v), m, n, entries);
    fclose (fid);
    loaded = load ("-text", file);
    S = loaded.S;
  unwind_protect_cleanup
    if (exist (file, "file"))
      delete (file);
    endif
  end_unwind_protect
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

%% ---- Judging and describing an outcome ---------------------------------------------

% want.kind is "ok" (the part judges the result) or "error" (want.id and
% want.message, the documented text or "" when only the identifier is
% documented).
function want = fail_with (want, id, message)
  want.kind = "error";
  want.id = id;
  want.message = message;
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

function text = describe (a)
  dims = sprintf ("%dx", size (a))(1:end-1);
  text = class (a);
  if (iscomplex (a)) text = ["complex " text]; endif
  if (issparse (a)) text = sprintf ("sparse %s %s nnz %d", text, dims, nnz (a));
  else text = sprintf ("%s %s", text, dims); endif
endfunction

% An Octave expression for a value (exact for the values the fuzzer makes,
% apart from NaN payloads), or a description when it is large.
