function varargout = constrained_product(varargin)
%CONSTRAINED_PRODUCT  Projected symmetric product y = P*W*P*x.
%   Y = CONSTRAINED_PRODUCT(X, W, B, R) returns Y = P*A*P*X, where A is the
%   symmetric n-by-n matrix whose lower half W holds (W = TRIL(A)) and
%   P = I - B*inv(B'*B)*B' projects onto the orthogonal complement of the
%   columns of the sparse n-by-k constraint matrix B. The inverse is applied
%   through the upper-triangular factor R with R'*R = B'*B, e.g. R =
%   CHOL(B'*B) or the R of QR(B, 0). Neither P nor B'*B is formed: each call
%   does two projections and one symmetric product on the sparse data.
%   P*A*P is symmetric and vanishes on the columns of B. Results are
%   reproducible bit for bit.
%
%   Arguments
%     X   dense real double array with at least n elements; the first n
%         elements (column-major order) are the vector.
%     W   sparse real double n-by-n matrix, TRIL(A); entries above the
%         diagonal would count twice, so pass TRIL(A), never A.
%     B   sparse real double n-by-k matrix, k >= 0; full column rank.
%     R   sparse real double k-by-k upper-triangular matrix with
%         R'*R = B'*B; every column must end with its diagonal entry.
%
%   Result
%     Y   dense real double n-by-1 column.
%
%   Errors (identifier: condition), checked in this order
%     Tintora:constrained_product:wrongNumInputs   fewer than four arguments
%     Tintora:constrained_product:wrongNumOutputs  more than one result requested
%     Tintora:constrained_product:invalidX         X not a dense real double array
%     Tintora:constrained_product:invalidW         W not a sparse real double matrix
%     Tintora:constrained_product:nonSquareW       W not square
%     Tintora:constrained_product:shortX           X has fewer than n elements
%     Tintora:constrained_product:invalidB         B not a sparse real double matrix
%     Tintora:constrained_product:sizeMismatchB    B does not have n rows
%     Tintora:constrained_product:invalidR         R not a sparse real double matrix
%     Tintora:constrained_product:sizeMismatchR    R not k-by-k
%     Tintora:constrained_product:missingDiagonal  a column of R does not end
%                                                  with its diagonal entry
%   Values are not checked: a singular R gives Inf or NaN.
%   Errors the host raises itself, such as running out of memory, carry
%   the host's own identifier, if it gives one.
%
%   Example
%     A = gallery('poisson', 4);             % symmetric 16-by-16
%     B = sparse([ones(16, 1), (1:16)']);    % constraints, k = 2
%     R = chol(B' * B);
%     x = rand(16, 1);
%     y = constrained_product(x, tril(A), B, R);
%     disp(norm(B' * y))                     % 0 up to rounding
%
%   See also HALFSTORED_PRODUCT, CHOL, QR, TRIL.

% Reached only without the module file beside this help file, which the host prefers.
error('Tintora:constrained_product:notCompiled', 'The module file %s is missing from %s. Tintora''s module files exist for MATLAB on Linux (.mexa64) and on Windows (.mexw64); in Octave, installing the package builds them (.mex).', ['constrained_product.' mexext], fileparts(mfilename('fullpath')));
end

% The reference: the full symmetric matrix, and P applied with Octave's
% sparse products and backslash on B'*B.
%!function y = reference (x, W, B)
%!  A = W + tril (W, -1).';
%!  G = B.' * B;
%!  project = @(v) v - B * (G \ (B.' * v));
%!  y = project (A * project (x));
%!endfunction

% Compares with the reference, to rounding scaled by the size of the
% terms, and checks that y is orthogonal to the columns of B.
%!function check_product (x, W, B, R, rel)
%!  y = constrained_product (x, W, B, R);
%!  A = W + tril (W, -1).';
%!  scale = norm (abs (A) * abs (x), Inf);
%!  assert (size (y), [rows(W) 1]);
%!  assert (y, reference (x, W, B), rel * scale);
%!  assert (norm (B.' * y, Inf) <= rel * scale * norm (B, 1));
%!endfunction

% The worked case: W = [2 1; 1 3], B = e1, R = 1, x = (1, 1): y = (0, 3).
%!assert (constrained_product ([1; 1], sparse ([2 0; 1 3]), sparse ([1; 0]), sparse (1)), [0; 3])

% Random problems, with R from chol(B'*B) and from an economy QR of B.
%!test
%! rand ("seed", 11); randn ("seed", 11);
%! for dims = [2 1; 12 3; 40 6; 80 20]'
%!   n = dims(1); k = dims(2);
%!   A = sprandsym (n, 0.2) + 4 * speye (n);
%!   B = sprandn (n, k, 0.2) + sparse (1:k, 1:k, 1, n, k);
%!   x = randn (n, 1);
%!   check_product (x, tril (A), B, chol (B.' * B), 1e-10);
%!   check_product (x, tril (A), B, qr (B, 0), 1e-10);
%! endfor

% Real problems: a QP's objective Hessian as W and its equality
% constraints as B (k = 8, 50, 1, an ill-conditioned B, and n = 1000).
%!testif ; ! isempty (__tintora_testdata__ ("dir"))
%! randn ("seed", 2);
%! for problem = {"QAFIRO", "CVXQP1_S", "DUAL1", "QSHARE1B", "CVXQP1_M"}
%!   W = __tintora_testdata__ ("mtx", ["qp/" problem{1} "_W.mtx"]);
%!   B = __tintora_testdata__ ("mtx", ["qp/" problem{1} "_B.mtx"]);
%!   R = chol (B.' * B);
%!   x = randn (rows (W), 1);
%!   check_product (x, W, B, R, 1e-10);
%! endfor

% The operator is symmetric: z'*(P*A*P*x) equals x'*(P*A*P*z).
%!test
%! rand ("seed", 4); randn ("seed", 4);
%! A = sprandsym (30, 0.3) + speye (30);
%! B = sprandn (30, 4, 0.3) + sparse (1:4, 1:4, 1, 30, 4);
%! R = chol (B.' * B);
%! x = randn (30, 1); z = randn (30, 1);
%! lhs = z.' * constrained_product (x, tril (A), B, R);
%! rhs = x.' * constrained_product (z, tril (A), B, R);
%! assert (lhs, rhs, 1e-12 * norm (A, 1) * norm (x) * norm (z));

% x in the span of B's columns: y = 0 up to rounding.
%!test
%! A = gallery ("poisson", 4);
%! B = sparse ([ones(16, 1), (1:16)']);
%! y = constrained_product (B * [2; -1], tril (A), B, chol (B.' * B));
%! assert (y, zeros (16, 1), 1e-12 * norm (A, 1) * 16);

% No constraints (k = 0): y = A*x. Constraint columns without entries:
% the solves run, but y = A*x whatever R holds.
%!test
%! A = gallery ("poisson", 3);
%! x = (1:9)';
%! y0 = constrained_product (x, tril (A), sparse (9, 0), sparse (0, 0));
%! assert (y0, A * x, 1e-14 * norm (A, 1) * norm (x, Inf));
%! y2 = constrained_product (x, tril (A), sparse (9, 2), sparse ([3 1; 0 -7]));
%! assert (y2, y0);

% W without entries gives zeros; order 0 gives a 0-by-1 result.
%!assert (constrained_product ([1; 2; 3], sparse (3, 3), sparse ([1; 1; 0]), sparse (sqrt (2))), zeros (3, 1))
%!assert (constrained_product ([], sparse (0, 0), sparse (0, 0), sparse (0, 0)), zeros (0, 1))

% Only the first n elements of x are read, whatever its shape.
%!test
%! A = sparse ([4 1 0; 1 5 2; 0 2 6]);
%! B = sparse ([1; 0; 1]);
%! y = constrained_product ([1; 2; 3], tril (A), B, sparse (sqrt (2)));
%! assert (constrained_product ([1 2 3 99], tril (A), B, sparse (sqrt (2))), y);
%! assert (constrained_product ([1 3; 2 99], tril (A), B, sparse (sqrt (2))), y);

% Errors, in the order the arguments are checked.
%!shared x, W, B, R
%! x = [1; 2; 3];
%! W = tril (sparse ([4 1 0; 1 5 2; 0 2 6]));
%! B = sparse ([1 0; 0 1; 1 1]);
%! R = chol (B.' * B);
%!error id=Tintora:constrained_product:wrongNumInputs constrained_product ()
%!error id=Tintora:constrained_product:wrongNumInputs constrained_product (x, W, B)
%!error id=Tintora:constrained_product:invalidX constrained_product (sparse (x), W, B, R)
%!error id=Tintora:constrained_product:invalidX constrained_product (complex (x, 0), W, B, R)
%!error id=Tintora:constrained_product:invalidX constrained_product (single (x), W, B, R)
%!error id=Tintora:constrained_product:invalidX constrained_product (sparse (x), full (W), B, R)
%!error id=Tintora:constrained_product:invalidW constrained_product (x, full (W), B, R)
%!error id=Tintora:constrained_product:invalidW constrained_product (x, W * 1i, B, R)
%!error id=Tintora:constrained_product:invalidW constrained_product (x, W != 0, B, R)
%!error id=Tintora:constrained_product:nonSquareW constrained_product (x, W(:, 1:2), B, R)
%!error id=Tintora:constrained_product:shortX constrained_product (x(1:2), W, B, R)
%!error id=Tintora:constrained_product:invalidB constrained_product (x, W, full (B), R)
%!error id=Tintora:constrained_product:invalidB constrained_product (x, W, B != 0, R)
%!error id=Tintora:constrained_product:invalidB constrained_product (x, W, B * 1i, R)
%!error id=Tintora:constrained_product:sizeMismatchB constrained_product (x, W, B(1:2, :), R)
%!error id=Tintora:constrained_product:sizeMismatchB constrained_product (x, W, [B; B], R)
%!error id=Tintora:constrained_product:invalidR constrained_product (x, W, B, full (R))
%!error id=Tintora:constrained_product:invalidR constrained_product (x, W, B, R * 1i)
%!error id=Tintora:constrained_product:sizeMismatchR constrained_product (x, W, B, R(1, :))
%!error id=Tintora:constrained_product:sizeMismatchR constrained_product (x, W, B, speye (3))
%!error id=Tintora:constrained_product:sizeMismatchR constrained_product (x, W, B(:, 1), R)
%!error id=Tintora:constrained_product:missingDiagonal constrained_product (x, W, B, R.')
%!error id=Tintora:constrained_product:missingDiagonal constrained_product (x, W, B, sparse ([1 1; 0 0]))
%!error id=Tintora:constrained_product:missingDiagonal constrained_product (x, W, B, sparse ([1 0; 0 0]))
%!error <column 2> constrained_product (x, W, B, sparse ([1 1; 0 0]))
% More than one result requested: refused before any work, also through a
% cs-list or a struct array, where Octave would store an undefined value.
%!error id=Tintora:constrained_product:wrongNumOutputs [a, b] = constrained_product (x, W, B, R)
%!error id=Tintora:constrained_product:wrongNumOutputs [c{1:3}] = constrained_product (x, W, B, R)
%!error id=Tintora:constrained_product:wrongNumOutputs [s(1:2).f] = constrained_product (x, W, B, R)
% Extra arguments are ignored.
%!assert (constrained_product (x, W, B, R, "ignored"), constrained_product (x, W, B, R))
