% constrained_product's part of tintora_demo (octave/tintora_demo.m.in): a quadratic
% program's Hessian and equality constraints, against projections made with
% backslash.

function demo_constrained_product(testdata_dir, ~)
W = __tintora_testdata__('mtx', 'qp/CVXQP1_S_W.mtx', testdata_dir);
B = __tintora_testdata__('mtx', 'qp/CVXQP1_S_B.mtx', testdata_dir);
R = chol(B.' * B);
x = sin((1:rows(W)).');
y = constrained_product(x, W, B, R);
A = W + tril(W, -1).';
G = B.' * B;
project = @(v) v - B * (G \ (B.' * v));
reference = project(A * project(x));
fprintf(['constrained_product(x, W, B, R): QP CVXQP1_S, Hessian W %d-by-%d, ' ...
         'equality constraints B %d-by-%d, R = chol(B''*B)\n'], rows(W), columns(W), rows(B), columns(B));
fprintf('  norm(y) = %.6g, norm(B''*y) = %.1e (y is orthogonal to the constraints)\n', ...
        norm(y), norm(B.' * y));
fprintf('  against P*A*P*x with backslash on B''*B: max|y - ref| / max|ref| = %.1e\n\n', ...
        max(abs(y - reference)) / max(abs(reference)));
end
