function varargout = halfstored_product(varargin)
%HALFSTORED_PRODUCT  Symmetric sparse product y = W*x from the lower half of W.
%   Y = HALFSTORED_PRODUCT(X, W) returns Y = A*X for the symmetric n-by-n
%   matrix A of which W holds the lower half: the diagonal and the entries
%   below it, as TRIL(A) gives them. Every entry below the diagonal acts
%   twice, once for itself and once for its mirror image above the
%   diagonal, so A is never formed. Results are reproducible bit for bit.
%
%   Arguments
%     X   dense real double array with at least n elements; the first n
%         elements (column-major order) are the vector, any shape will do.
%     W   sparse real double n-by-n matrix, TRIL(A). Entries stored above
%         the diagonal are treated like those below it, so passing the full
%         A doubles its off-diagonal part: pass TRIL(A), never A.
%
%   Result
%     Y   dense real double n-by-1 column, A*X(1:n). For n = 0 it is a
%         0-by-1 array.
%
%   Errors, checked in this order; each identifier is
%   Tintora:halfstored_product:<reason>
%     wrongNumInputs   fewer than two arguments
%     wrongNumOutputs  more than one result requested
%     invalidX         X not a dense real double array
%     invalidW         W not a sparse real double matrix
%     nonSquareW       W not square
%     shortX           X has fewer than n elements
%   Further arguments are not examined. Errors the host raises itself, such as running out of
%   memory, carry the host's own identifier, if it gives one.
%
%   Example
%     A = gallery('poisson', 3);          % symmetric 9-by-9, sparse
%     x = (1:9)';
%     y = halfstored_product(x, tril(A)); % equals A*x
%     disp(norm(y - A*x))
%
%   See also CONSTRAINED_PRODUCT, TRIL, SPARSE.

% Reached only without the module file beside this help file, which the host prefers.
error('Tintora:halfstored_product:notCompiled', 'The module file %s is missing from %s. Tintora''s module files exist for MATLAB on Linux (.mexa64) and on Windows (.mexw64); in Octave, installing the package builds them (.mex).', ['halfstored_product.' mexext], fileparts(mfilename('fullpath')));
end

% Symmetric matrix from its lower half.
%!function A = mirror (L)
%!  A = L + tril (L, -1).';
%!endfunction

% The worked case: W = [2 1; 1 3], x = (1, 1).
%!assert (halfstored_product ([1; 1], sparse ([2 0; 1 3])), [3; 4])

% Random symmetric matrices against the full product; the sum order
% differs from Octave's, so agreement is to rounding.
%!test
%! rand ("seed", 7); randn ("seed", 7);
%! for n = [2 17 60]
%!   A = sprandsym (n, 0.3) + speye (n);
%!   x = randn (n, 1);
%!   y = halfstored_product (x, tril (A));
%!   assert (size (y), [n 1]);
%!   assert (y, A * x, 1e-13 * norm (abs (A) * abs (x), Inf));
%! endfor

% Real symmetric matrices stored by their lower half, against the full
% matrix times x. Trefethen_500 has integer entries, so with an integer x
% the product is exact and must match to the bit.
%!testif ; ! isempty (__tintora_testdata__ ("dir"))
%! A = mirror (__tintora_testdata__ ("mtx", "sym/Trefethen_500.mtx"));
%! x = mod ((1:500)', 13) - 6;
%! assert (halfstored_product (x, tril (A)), A * x);
%!testif ; ! isempty (__tintora_testdata__ ("dir"))
%! randn ("seed", 3);
%! for name = {"sym/bcsstk01.mtx", "sym/bcsstk02.mtx", "sym/494_bus.mtx", "sym/gr_30_30.mtx"}
%!   L = __tintora_testdata__ ("mtx", name{1});
%!   A = mirror (L);
%!   x = randn (rows (A), 1);
%!   assert (halfstored_product (x, L), A * x, 1e-13 * norm (abs (A) * abs (x), Inf));
%! endfor

% Only the first n elements of x are read, whatever its shape; y is a column.
%!test
%! A = sparse ([4 1 0; 1 5 2; 0 2 6]);
%! assert (halfstored_product ([1 2 3 99 99], tril (A)), A * [1; 2; 3]);
%! assert (halfstored_product ([1 3; 2 99], tril (A)), A * [1; 2; 3]);

% Order 0: an empty column, and x is not read.
%!assert (halfstored_product (zeros (0, 1), sparse (0, 0)), zeros (0, 1))
%!assert (halfstored_product ([], sparse (0, 0)), zeros (0, 1))

% The identity stored as its diagonal gives x back, negative zero turned
% positive (each y(i) is 0 + x(i)*1).
%!test
%! y = halfstored_product ([-0; 2.5; -7], speye (3));
%! assert (y, [0; 2.5; -7]);
%! assert (1 / y(1), Inf);

% A matrix without stored entries gives zeros; a column whose diagonal is
% not stored gets no diagonal term.
%!assert (halfstored_product ([1; 2; 3], sparse (3, 3)), zeros (3, 1))
%!assert (halfstored_product ([1; 2], sparse ([0 0; 5 3])), [10; 11])

% The full matrix instead of its lower half doubles the off-diagonal part.
%!test
%! A = sparse ([2 1 0; 1 3 4; 0 4 5]);
%! x = [1; -2; 3];
%! assert (halfstored_product (x, A), (2 * A - diag (diag (A))) * x);

% Errors, in the order the arguments are checked.
%!shared x, W
%! x = [1; 2; 3];
%! W = tril (sparse ([2 1 0; 1 3 1; 0 1 4]));
%!error id=Tintora:halfstored_product:wrongNumInputs halfstored_product ()
%!error id=Tintora:halfstored_product:wrongNumInputs halfstored_product (x)
%!error id=Tintora:halfstored_product:invalidX halfstored_product (sparse (x), W)
%!error id=Tintora:halfstored_product:invalidX halfstored_product (complex (x, 1), W)
%!error id=Tintora:halfstored_product:invalidX halfstored_product (single (x), W)
%!error id=Tintora:halfstored_product:invalidX halfstored_product (int32 (x), W)
%!error id=Tintora:halfstored_product:invalidX halfstored_product (sparse (x), full (W))
%!error id=Tintora:halfstored_product:invalidW halfstored_product (x, full (W))
%!error id=Tintora:halfstored_product:invalidW halfstored_product (x, W * 1i)
%!error id=Tintora:halfstored_product:invalidW halfstored_product (x, W != 0)
%!error id=Tintora:halfstored_product:nonSquareW halfstored_product (x, W(:, 1:2))
%!error id=Tintora:halfstored_product:shortX halfstored_product (x(1:2), W)
%!error id=Tintora:halfstored_product:shortX halfstored_product ([], W)
% More than one result requested: refused before any work, also through a
% cs-list or a struct array, where Octave would store an undefined value.
%!error id=Tintora:halfstored_product:wrongNumOutputs [a, b] = halfstored_product (x, W)
%!error id=Tintora:halfstored_product:wrongNumOutputs [c{1:3}] = halfstored_product (x, W)
%!error id=Tintora:halfstored_product:wrongNumOutputs [s(1:2).f] = halfstored_product (x, W)
% Extra arguments are ignored.
%!assert (halfstored_product (x, W, "ignored"), full (W + tril (W, -1).') * x)
