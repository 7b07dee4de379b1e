% halfstored_product's part of tintora_demo (octave/tintora_demo.m.in): a symmetric test
% matrix by its lower half, against the product with the full matrix.

function demo_halfstored_product(testdata_dir, ~)
name = 'sym/bcsstk01.mtx';
W = __tintora_testdata__('mtx', name, testdata_dir);
A = W + tril(W, -1).';
x = cos((1:rows(W)).');
y = halfstored_product(x, W);
fprintf('halfstored_product(x, W): W = lower half of %s, %d-by-%d, %d of %d entries stored\n', ...
        name, rows(W), columns(W), nnz(W), nnz(A));
fprintf('  y(1:3) = %s\n', mat2str(y(1:3).', 6));
fprintf('  against A*x with the full symmetric A: max|y - A*x| / max|A*x| = %.1e\n\n', ...
        max(abs(y - A * x)) / max(abs(A * x)));
end
