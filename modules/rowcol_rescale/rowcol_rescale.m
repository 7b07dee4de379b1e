function varargout = rowcol_rescale(varargin)
%ROWCOL_RESCALE  Row and column scaling diag(d1)*S*diag(d2), keeping S's structure.
%   T = ROWCOL_RESCALE(S, D1, D2) returns DIAG(D1)*S*DIAG(D2) without forming
%   either diagonal matrix: every stored entry S(r,j) becomes
%   (S(r,j)*D1(r))*D2(j) in the same position. T has exactly the sparsity
%   structure of S: an entry scaled by a zero factor stays stored, as an
%   explicit zero. Either factor may be [] (0-by-0) to leave that side alone;
%   with both [] T is a copy of S.
%
%   Arguments
%     S   sparse double m-by-n matrix, real or complex.
%     D1  dense double row factors: [] or an array whose larger dimension is
%         m (a column or a row vector; of a matrix the first m elements in
%         column-major order are used). Only the real part is used.
%     D2  dense double column factors: [] or an array whose larger dimension
%         is n, read like D1.
%
%   Result
%     T   sparse double m-by-n matrix, complex exactly when S is; the
%         imaginary parts are scaled by the same real factors. At most one
%         result may be requested. (Octave itself turns a complex result
%         whose imaginary parts are all zero into a real matrix, dropping
%         its stored zeros as it does so.)
%
%   Errors (checked in this order; the first six carry no identifier)
%     'Three input arguments required'                  not three arguments
%     'Too many output arguments.'                      more than one result
%     'Input argument #1 must be of type sparse'        S full
%     'Input argument #2 & #3 must be of type full'     D1 or D2 sparse
%     'Row multiplication dimension mismatch.'          D1 not [] and its length is not m
%     'Column multiplication dimension mismatch.'       D2 not [] and its length is not n
%     'Input argument #1 must be of type double'        S not double (e.g. logical),
%                                          identifier Tintora:rowcol_rescale:notDouble
%     'Input argument #2 & #3 must be of type double'   D1 or D2 not double,
%                                          identifier Tintora:rowcol_rescale:factorNotDouble
%   The length of a factor is the larger of its two dimensions; a factor of
%   that length holding fewer values (m-by-0, say) is a dimension mismatch.
%   Errors the host raises itself, such as running out of memory, carry
%   the host's own identifier, if it gives one.
%
%   Example
%     S = sparse([1 0; 2 3]);
%     T = rowcol_rescale(S, [10; 100], [1; 2]);   % full(T) is [10 0; 200 600]
%     % Equilibrate the rows of a badly scaled matrix:
%     A = spdiags(10.^(6 * rand(50, 1)), 0, 50, 50) * sprandn(50, 50, 0.1);
%     B = rowcol_rescale(A, 1 ./ max(abs(A), [], 2), []);
%
%   See also SPDIAGS, DIAG, SPARSE, NNZ.

% Reached only without the module file beside this help file, which the host prefers.
error('Tintora:rowcol_rescale:notCompiled', 'The module file %s is missing from %s. Tintora''s module files exist for MATLAB on Linux (.mexa64) and on Windows (.mexw64); in Octave, installing the package builds them (.mex).', ['rowcol_rescale.' mexext], fileparts(mfilename('fullpath')));
end

% The reference, entry by entry in S's own structure: (S(r,j)*d1(r))*d2(j),
% the same two roundings, so the result must match to the bit; the
% structure must be S's, explicit zeros included.
%!function check_rescale (S, d1, d2)
%!  T = rowcol_rescale (S, d1, d2);
%!  [m, n] = size (S);
%!  [i, j, v] = find (S);
%!  if (! isempty (d1))
%!    v = v .* real (d1(i(:)))(:);
%!  endif
%!  if (! isempty (d2))
%!    v = v .* real (d2(j(:)))(:);
%!  endif
%!  [iT, jT, vT] = find (T);
%!  assert (issparse (T) && isa (T, "double"));
%!  assert (size (T), [m n]);
%!  assert (iscomplex (T), iscomplex (S));
%!  assert ([iT jT], [i j]);
%!  assert (vT, v);
%!endfunction

% The worked case.
%!test
%! T = rowcol_rescale (sparse ([1 0; 2 3]), [10; 100], [1; 2]);
%! assert (full (T), [10 0; 200 600]);
%! assert (nnz (T), 3);

% Against spdiags products on random matrices: rows only, columns only,
% both, factors as rows or columns, rectangular shapes.
%!test
%! rand ("seed", 5); randn ("seed", 5);
%! for dims = [1 1; 7 4; 4 7; 30 30]'
%!   m = dims(1); n = dims(2);
%!   S = sprandn (m, n, 0.4);
%!   d1 = randn (m, 1); d2 = randn (n, 1);
%!   D1 = spdiags (d1, 0, m, m); D2 = spdiags (d2, 0, n, n);
%!   assert (rowcol_rescale (S, d1, d2), D1 * S * D2, 4 * eps * max (abs (nonzeros (S))) * max (abs (d1)) * max (abs (d2)));
%!   assert (rowcol_rescale (S, d1, []), D1 * S);
%!   assert (rowcol_rescale (S, [], d2.'), S * D2);
%!   assert (rowcol_rescale (S, d1.', d2), rowcol_rescale (S, d1, d2));
%!   check_rescale (S, d1, d2);
%!   check_rescale (S, d1.', []);
%!   check_rescale (S, [], d2);
%! endfor

% Real matrices: badly scaled (row equilibration), extreme magnitudes,
% rectangular, and complex ones (imaginary parts scaled alike); compared
% with broadcasting as well.
%!testif ; ! isempty (__tintora_testdata__ ("dir"))
%! for name = {"unsym/west0479.mtx", "unsym/fs_183_1.mtx", "rect/lp_share1b.mtx", ...
%!             "complex/young1c.mtx", "complex/qc324.mtx"}
%!   S = __tintora_testdata__ ("mtx", name{1});
%!   [m, n] = size (S);
%!   d1 = 1 ./ max (abs (S), [], 2);
%!   d1(! isfinite (d1)) = 1;
%!   d2 = 2 .^ mod ((1:n)', 7);
%!   check_rescale (S, d1, d2);
%!   check_rescale (S, d1, []);
%!   check_rescale (S, [], d2.');
%!   assert (full (rowcol_rescale (S, d1, d2)), (d1 .* full (S)) .* d2.');
%! endfor
%!testif ; ! isempty (__tintora_testdata__ ("dir"))
%! S = __tintora_testdata__ ("mtx", "unsym/west0479.mtx");
%! row_max = max (abs (S), [], 2);
%! assert (all (row_max > 0));
%! T = rowcol_rescale (S, 1 ./ row_max, []);
%! assert (full (max (abs (T), [], 2)), ones (rows (S), 1), eps);

% No factors: a copy of S, structure and values.
%!test
%! S = sprandn (9, 6, 0.3) + 1i * sprandn (9, 6, 0.3);
%! assert (rowcol_rescale (S, [], []), S);
%! check_rescale (S, [], []);

% A zero factor leaves explicit zeros where S has entries.
%!test
%! S = sparse ([1 0 4; 2 3 0]);
%! T = rowcol_rescale (S, [0; 1], [1; 0; 2]);
%! [i, j, v] = find (T);
%! assert ([i j v], [1 1 0; 2 1 2; 2 2 0; 1 3 0]);
%! assert (nnz (T), nnz (S));
%! check_rescale (S, [0; 1], [1; 0; 2]);

% Complex S with real factors; only the real part of a complex factor.
%!test
%! S = sparse ([1+2i 0; 0 -3i]);
%! assert (full (rowcol_rescale (S, [2; 10], [])), [2+4i 0; 0 -30i]);
%! assert (full (rowcol_rescale (sparse ([1 0; 0 1]), [2+5i; 3], [])), [2 0; 0 3]);

% Octave turns a complex result whose imaginary parts are all zero into a
% real one, and drops its stored zeros then; the values stay right.
%!test
%! T = rowcol_rescale (complex (sparse ([1 0; 0 2]), sparse (2, 2)), [3; 4], []);
%! assert (full (T), [3 0; 0 8]);
%! T = rowcol_rescale (sparse ([1i 0; 0 2i]), [0; 0], []);
%! assert (full (T), zeros (2));

% Any dense array whose larger dimension matches passes; its first m
% values are the factors.
%!assert (full (rowcol_rescale (sparse ([1 1; 1 1]), [2 99; 3 99], [])), [2 2; 3 3])

% Empty shapes: no columns, no rows, no entries.
%!test
%! assert (size (rowcol_rescale (sparse (3, 0), [1; 2; 3], [])), [3 0]);
%! assert (size (rowcol_rescale (sparse (0, 4), [], 1:4)), [0 4]);
%! assert (rowcol_rescale (sparse (3, 3), 1:3, 1:3), sparse (3, 3));

% Small and large results (the large ones, 40000 and 300000 entries, made by
% Octave), including matrices with room for more entries than they hold:
% the result keeps S's room, entries and structure.
%!test
%! rand ("seed", 7); randn ("seed", 7);
%! spare = spalloc (3000, 3000, 50000);
%! spare(5, 2) = 1.5; spare(2999, 2) = -2; spare(17, 3000) = 4;
%! assert (nzmax (spare) > nnz (spare));
%! small_spare = spalloc (20, 20, 30);
%! small_spare(3, 4) = 2;
%! for S = {sprandn(30, 20, 0.2), sprandn(2000, 2000, 0.01), sprandn(100000, 100000, 3e-5), spare, small_spare}
%!   S = S{1};
%!   [m, n] = size (S);
%!   d1 = 1 + rand (m, 1); d2 = 1 + rand (n, 1);
%!   check_rescale (S, d1, d2);
%!   check_rescale (S, [], 2 * d2);
%!   T = rowcol_rescale (S, d1, d2);
%!   assert (nzmax (T), nzmax (S));
%!   assert (nnz (T), nnz (S));
%! endfor

% No result requested: T still goes to ans.
%!test
%! rowcol_rescale (sparse ([1 0; 0 2]), [3; 4], []);
%! assert (full (ans), [3 0; 0 8]);

% Errors, in the order they are checked.
%!shared S, d1, d2
%! S = sparse ([1 0 2; 0 3 0]);
%! d1 = [1; 2];
%! d2 = [1; 2; 3];
%!error <Three input arguments required> rowcol_rescale (S, d1)
%!error <Three input arguments required> rowcol_rescale (S, d1, d2, d2)
%!error <Three input arguments required> [a, b] = rowcol_rescale (S, d1)
%!error <Too many output arguments\.> [a, b] = rowcol_rescale (S, d1, d2)
%!error <Input argument #1 must be of type sparse> rowcol_rescale (full (S), d1, d2)
%!error <Input argument #1 must be of type sparse> rowcol_rescale (full (S), sparse (d1), d2)
%!error <Input argument #2 & #3 must be of type full> rowcol_rescale (S, sparse (d1), d2)
%!error <Input argument #2 & #3 must be of type full> rowcol_rescale (S, d1, sparse (d2))
%!error <Input argument #2 & #3 must be of type full> rowcol_rescale (S, [1; 2; 3], sparse (d2))
%!error <Row multiplication dimension mismatch\.> rowcol_rescale (S, [1; 2; 3], d2)
%!error <Row multiplication dimension mismatch\.> rowcol_rescale (S, zeros (1, 0), d2)
%!error <Row multiplication dimension mismatch\.> rowcol_rescale (S, [1; 2; 3], [1; 2])
%!error <Column multiplication dimension mismatch\.> rowcol_rescale (S, d1, [1; 2])
%!error <Column multiplication dimension mismatch\.> rowcol_rescale (S, [], ones (2, 4))
%!error id=Tintora:rowcol_rescale:notDouble rowcol_rescale (S != 0, d1, d2)
%!error <Input argument #1 must be of type double> rowcol_rescale (S != 0, d1, d2)
%!error id=Tintora:rowcol_rescale:factorNotDouble rowcol_rescale (S, single (d1), d2)
%!error <Input argument #2 & #3 must be of type double> rowcol_rescale (S, d1, int8 (d2))
%!error <Input argument #2 & #3 must be of type double> rowcol_rescale (S, "ab", d2)
%!error <Row multiplication dimension mismatch\.> rowcol_rescale (S, zeros (2, 0), d2)
%!error <Column multiplication dimension mismatch\.> rowcol_rescale (S, d1, zeros (0, 3))
% The long-standing messages carry no identifier.
%!test
%! err = [];
%! try
%!   rowcol_rescale (S, d1);
%! catch err
%! end_try_catch
%! assert (! isempty (err));
%! assert (err.identifier, "");
